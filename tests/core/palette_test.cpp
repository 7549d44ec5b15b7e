// The colours the program shows, role by role, as the drawings and the window must show them:
// the one place a test states their values, so that the other tests can name the role.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "model/colour.h"

namespace caldovan {
namespace {

TEST(Palette, EveryRoleHasItsColour) {
  // r + 256 g + 65536 b.
  const std::map<std::string, Colour> expected{
      {"ink", 0},                      // black
      {"hotWall", 255},                // red
      {"coldWall", 16711680},          // blue
      {"rails", 65535},                // yellow
      {"movingParts", 16777215},       // white
      {"guideBars", 9868950},          // grey 150
      {"magnets", 13158600},           // grey 200
      {"calibrationSquare", 65280},    // green
      {"squareCaption", 49152},        // green 192
      {"calibrationGrey", 11184810},   // grey 170
      {"ambientIsotherm", 65280},      // green
      {"ambientCaption", 32768},       // dark green, 128
      {"coldWallIsotherm", 16711680},  // blue
      {"hotWallIsotherm", 255},        // red
      {"labelBackground", 16777215},   // white
      {"cursor", 255},                 // red
      {"waitingText", 255},            // red, "calcolo..."
      {"energyText", 0},               // black
  };
  std::map<std::string, Colour> palette;
  for (const ColourRole& role : kPalette)
    EXPECT_TRUE(palette.emplace(role.name, role.colour).second) << role.name << " twice";
  EXPECT_EQ(palette, expected);
}

}  // namespace
}  // namespace caldovan
