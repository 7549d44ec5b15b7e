// The order in which Tab reaches the controls: as one reads the window, the top strip from left
// to right first. Hidden controls keep their place; Qt skips them while they are hidden.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "engine/layout.h"

namespace caldovan {
namespace {

std::string NameOf(const ControlSpec& c) {
  std::string name(c.name);
  // Appended piece by piece: GCC 12 warns (-Wrestrict) on the chained operator+ here.
  if (c.index >= 0) {
    name += '(';
    name += std::to_string(c.index);
    name += ')';
  }
  return name;
}

TEST(FocusOrder, FollowsReadingOrder) {
  std::vector<std::string> names;
  for (const ControlSpec* c : FocusOrder()) names.push_back(NameOf(*c));
  const std::vector<std::string> expected = {
      // top strip, at the top edge of the client area
      "BtRel", "OptR", "OptL", "BtGo", "BtStep", "BtStepb", "BtStop", "btexit",
      // the upper arrow, alone in its row
      "BtPp",
      // the row of the lower arrow, Clear and the two groups of options
      "BtPm", "BtClear", "OpT(0)", "OpT(1)", "OpT(2)", "OpT(3)", "OpV(0)", "OpV(1)", "OpV(2)",
      "OpV(3)",
      // the report
      "Tx1"};
  EXPECT_EQ(names, expected);
}

// A page built in this order has its Tab order, and each container holds one run of it.
TEST(ReadingOrder, HoldsEveryControlOnceWithTheFocusOrderInIt) {
  const std::vector<const ControlSpec*> order = ReadingOrder();
  const auto table = LayoutTable();
  EXPECT_EQ(std::set<const ControlSpec*>(order.begin(), order.end()).size(), table.size());
  EXPECT_EQ(order.size(), table.size());

  std::vector<const ControlSpec*> stops;
  const std::vector<const ControlSpec*> focus = FocusOrder();
  for (const ControlSpec* c : order)
    if (std::find(focus.begin(), focus.end(), c) != focus.end()) stops.push_back(c);
  EXPECT_EQ(stops, focus);

  // What a container holds comes right after it, before anything it does not hold.
  auto holds = [](const ControlSpec& holder, const ControlSpec* c) {
    while (!c->container.empty()) {
      if (c->container == holder.name) return true;
      c = &*std::find_if(LayoutTable().begin(), LayoutTable().end(), [&](const ControlSpec& h) {
        return h.name == c->container && h.index < 0;
      });
    }
    return false;
  };
  for (auto it = order.begin(); it != order.end(); ++it) {
    auto end =
        std::find_if(it + 1, order.end(), [&](const ControlSpec* c) { return !holds(**it, c); });
    for (auto rest = end; rest != order.end(); ++rest)
      EXPECT_FALSE(holds(**it, *rest)) << NameOf(**rest) << " is apart from " << NameOf(**it);
  }

  // The top strip as one reads it: the heading, then the options and the run buttons.
  std::vector<std::string> top;
  for (const ControlSpec* c : order)
    if (c->container.empty() && c->shown && c->top <= 0) top.push_back(NameOf(*c));
  const std::vector<std::string> strip = {"Label22", "Label5", "Frame1",
                                          "BtGo",    "BtStop", "btexit"};
  EXPECT_EQ(top, strip);
}

}  // namespace
}  // namespace caldovan
