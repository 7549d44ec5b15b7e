// The option frames and the isotherm captions are laid out from the option tables: these are the
// places, captions and colours the window has always shown.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "engine/layout.h"

namespace caldovan {
namespace {

std::string Row(const ControlSpec& c) {
  std::ostringstream row;
  row << c.name << '(' << int{c.index} << ") " << c.left << ' ' << c.top << ' ' << c.width << 'x'
      << c.height << ' ' << c.container << " '" << c.caption << "' " << c.fore;
  return row.str();
}

std::vector<std::string> RowsFrom(std::string_view name, std::size_t count) {
  const auto table = LayoutTable();
  std::vector<std::string> rows;
  for (std::size_t i = 0; i < table.size(); ++i) {
    if (table[i].name != name) continue;
    for (std::size_t j = i; j < table.size() && j < i + count; ++j) rows.push_back(Row(table[j]));
    break;
  }
  return rows;
}

// In the table's order, which is the controls' stacking order.
TEST(OptionLayout, FramesHoldTheirButtonsHighestIndexFirst) {
  const std::vector<std::string> expected = {
      "Frm2(-1) 5640 120 3855x615 Pct 'Volume camera membrana' -1",
      "OpV(3) 2160 240 735x375 Frm2 '5 litri' -1",
      "OpV(2) 1440 240 735x375 Frm2 '3 litri' -1",
      "OpV(1) 720 240 735x375 Frm2 '2 litri' -1",
      "OpV(0) 0 240 735x375 Frm2 '1 litro' -1",
      "Lb1(-1) 3000 240 735x375 Frm2 'Label1' -1",
      "Frm1(-1) 2640 120 2895x615 Pct 'Temperatura parete calda' -1",
      "OpT(3) 2160 240 735x375 Frm1 '200°' -1",
      "OpT(2) 1440 240 735x375 Frm1 '150°' -1",
      "OpT(1) 720 240 735x375 Frm1 '100°' -1",
      "OpT(0) 0 240 735x375 Frm1 '50°' -1",
  };
  EXPECT_EQ(RowsFrom("Frm2", expected.size()), expected);
}

TEST(OptionLayout, IsothermCaptionsStandAtTheirCurvesInTheirColours) {
  const std::vector<std::string> expected = {
      "Label4(4) 8880 3600 615x255 Pct '200°C' 255",
      "Label4(3) 8880 3960 615x255 Pct '150°C' 255",
      "Label1(-1) 840 6600 435x255 Pct '10 J' 49152",  // (0, 192, 0)
      "Label4(2) 8880 4320 615x255 Pct '100°C' 255",
      "Label4(1) 9000 4680 615x255 Pct '50°C' 16711680",  // blue, the cold wall's curve
      "Label4(0) 9000 4920 615x255 Pct '25°C' 32768",     // (0, 128, 0), darker than its curve
  };
  EXPECT_EQ(RowsFrom("Label4", expected.size()), expected);
}

}  // namespace
}  // namespace caldovan
