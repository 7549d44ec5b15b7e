// The colours of every picture and control: 24-bit integers with red in the low byte. They are
// the model's because its option tables say in which colour each hot-wall choice's isotherm and
// caption are drawn.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace caldovan {

// r + 256 g + 65536 b.
using Colour = int32_t;

constexpr Colour Rgb(int r, int g, int b) {
  return r + 256 * g + 65536 * b;
}
constexpr int RedOf(Colour c) {
  return c & 0xFF;
}
constexpr int GreenOf(Colour c) {
  return (c >> 8) & 0xFF;
}
constexpr int BlueOf(Colour c) {
  return (c >> 16) & 0xFF;
}

constexpr Colour GreyLevel(int16_t n) {
  return 65793 * n;
}

// The hues the roles below are made of.
inline constexpr Colour kBlack = Rgb(0, 0, 0);
inline constexpr Colour kRed = Rgb(255, 0, 0);
inline constexpr Colour kBlue = Rgb(0, 0, 255);
inline constexpr Colour kGreen = Rgb(0, 255, 0);
inline constexpr Colour kYellow = Rgb(255, 255, 0);
inline constexpr Colour kWhite = Rgb(255, 255, 255);

struct ColourRole {
  std::string_view name;
  Colour colour;
};

// What each colour is for, by the name that looks at the program from outside: the end-to-end
// scripts read it from the file the build writes, and a test holds it to the colours the program
// must show. Roles of one hue stay apart, so that changing one changes no other.
// clang-format off
inline constexpr std::array kPalette{
    // Lines: outlines of blocks and boxes, circles, rods and spring; the chart's axes, ticks,
    // atmospheric line and trace; the gauge's ticks.
    ColourRole{"ink",               kBlack},
    // The engine.
    ColourRole{"hotWall",           kRed},
    ColourRole{"coldWall",          kBlue},
    ColourRole{"rails",             kYellow},             // the fixed rails, posts and tabs
    ColourRole{"movingParts",       kWhite},              // slider, stem, panel and arms
    ColourRole{"guideBars",         GreyLevel(150)},      // and the flywheel rim
    ColourRole{"magnets",           GreyLevel(200)},
    // The PV chart. An isotherm's caption has its curve's colour, but for the ambient one's.
    ColourRole{"calibrationSquare", kGreen},
    ColourRole{"squareCaption",     Rgb(0, 192, 0)},      // "10 J"
    ColourRole{"calibrationGrey",   Rgb(170, 170, 170)},  // extreme pressures and volumes
    ColourRole{"ambientIsotherm",   kGreen},
    ColourRole{"ambientCaption",    Rgb(0, 128, 0)},      // darker than its curve
    ColourRole{"coldWallIsotherm",  kBlue},
    ColourRole{"hotWallIsotherm",   kRed},                // the hot-wall choices'
    ColourRole{"labelBackground",   kWhite},              // of the chart's captions
    ColourRole{"cursor",            kRed},                // Sp0, Spx, Spy; the gauge's Sp1
    // The energy label LabE.
    ColourRole{"waitingText",       kRed},                // "calcolo..."
    ColourRole{"energyText",        kBlack},              // a revolution's energy
};
// clang-format on

// The colour of the role named `name` in kPalette. Every role below takes its colour from there,
// so a role that kPalette does not hold does not compile.
consteval Colour RoleColour(std::string_view name) {
  for (const ColourRole& role : kPalette)
    if (role.name == name) return role.colour;
  throw "kPalette has no role of this name";
}

// clang-format off
inline constexpr Colour kInk               = RoleColour("ink");
inline constexpr Colour kHotWall           = RoleColour("hotWall");
inline constexpr Colour kColdWall          = RoleColour("coldWall");
inline constexpr Colour kRails             = RoleColour("rails");
inline constexpr Colour kMovingParts       = RoleColour("movingParts");
inline constexpr Colour kGuideBars         = RoleColour("guideBars");
inline constexpr Colour kMagnets           = RoleColour("magnets");
inline constexpr Colour kCalibrationSquare = RoleColour("calibrationSquare");
inline constexpr Colour kSquareCaption     = RoleColour("squareCaption");
inline constexpr Colour kCalibrationGrey   = RoleColour("calibrationGrey");
inline constexpr Colour kAmbientIsotherm   = RoleColour("ambientIsotherm");
inline constexpr Colour kAmbientCaption    = RoleColour("ambientCaption");
inline constexpr Colour kColdWallIsotherm  = RoleColour("coldWallIsotherm");
inline constexpr Colour kHotWallIsotherm   = RoleColour("hotWallIsotherm");
inline constexpr Colour kLabelBackground   = RoleColour("labelBackground");
inline constexpr Colour kCursor            = RoleColour("cursor");
inline constexpr Colour kWaitingTextColour = RoleColour("waitingText");
inline constexpr Colour kEnergyTextColour  = RoleColour("energyText");
// clang-format on

}  // namespace caldovan
