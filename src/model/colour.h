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

// What each colour is for. Roles of one hue stay apart, so that changing one changes no other.
// clang-format off
// Lines: outlines of blocks and boxes, circles, rods and spring; the chart's axes, ticks,
// atmospheric line and trace; the gauge's ticks.
inline constexpr Colour kInk               = kBlack;
// The engine.
inline constexpr Colour kHotWall           = kRed;
inline constexpr Colour kColdWall          = kBlue;
inline constexpr Colour kRails             = kYellow;             // the fixed rails, posts and tabs
inline constexpr Colour kMovingParts       = kWhite;              // slider, stem, panel and arms
inline constexpr Colour kGuideBars         = GreyLevel(150);      // and the flywheel rim
inline constexpr Colour kMagnets           = GreyLevel(200);
// The PV chart. An isotherm's caption has its curve's colour, but for the ambient one's.
inline constexpr Colour kCalibrationSquare = kGreen;
inline constexpr Colour kSquareCaption     = Rgb(0, 192, 0);      // "10 J"
inline constexpr Colour kCalibrationGrey   = Rgb(170, 170, 170);  // extreme pressures and volumes
inline constexpr Colour kAmbientIsotherm   = kGreen;
inline constexpr Colour kAmbientCaption    = Rgb(0, 128, 0);      // darker than its curve
inline constexpr Colour kColdWallIsotherm  = kBlue;
inline constexpr Colour kHotWallIsotherm   = kRed;                // the hot-wall choices'
inline constexpr Colour kLabelBackground   = kWhite;              // of the chart's captions
inline constexpr Colour kCursor            = kRed;                // Sp0, Spx, Spy; the gauge's Sp1
// The energy label LabE.
inline constexpr Colour kWaitingTextColour = kRed;                // "calcolo..."
inline constexpr Colour kEnergyTextColour  = kBlack;              // a revolution's energy
// clang-format on

struct ColourRole {
  std::string_view name;
  Colour colour;
};

// Every role by name, for what looks at the program from outside: the end-to-end scripts read it
// from the file the build writes, and a test holds it to the colours the program must show.
inline constexpr std::array kPalette{
    ColourRole{"ink", kInk},
    ColourRole{"hotWall", kHotWall},
    ColourRole{"coldWall", kColdWall},
    ColourRole{"rails", kRails},
    ColourRole{"movingParts", kMovingParts},
    ColourRole{"guideBars", kGuideBars},
    ColourRole{"magnets", kMagnets},
    ColourRole{"calibrationSquare", kCalibrationSquare},
    ColourRole{"squareCaption", kSquareCaption},
    ColourRole{"calibrationGrey", kCalibrationGrey},
    ColourRole{"ambientIsotherm", kAmbientIsotherm},
    ColourRole{"ambientCaption", kAmbientCaption},
    ColourRole{"coldWallIsotherm", kColdWallIsotherm},
    ColourRole{"hotWallIsotherm", kHotWallIsotherm},
    ColourRole{"labelBackground", kLabelBackground},
    ColourRole{"cursor", kCursor},
    ColourRole{"waitingText", kWaitingTextColour},
    ColourRole{"energyText", kEnergyTextColour},
};

}  // namespace caldovan
