// The order in which Tab reaches the controls: as one reads the window, the top strip from left
// to right first. Hidden controls keep their place; Qt skips them while they are hidden.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/layout.h"

namespace caldovan {
namespace {

TEST(FocusOrder, FollowsReadingOrder) {
  std::vector<std::string> names;
  for (const ControlSpec* c : FocusOrder()) {
    std::string name(c->name);
    // Appended piece by piece: GCC 12 warns (-Wrestrict) on the chained operator+ here.
    if (c->index >= 0) {
      name += '(';
      name += std::to_string(c->index);
      name += ')';
    }
    names.push_back(name);
  }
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

}  // namespace
}  // namespace caldovan
