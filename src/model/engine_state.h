// The one record that the engine model, the drawings and the command handlers share.
//
// Units and signs, once for every field:
// - lengths and coordinates are twips (1/1440 inch), x to the right, y downward, on the surface
//   a field names (the main window, the PV chart `Pct` or the gauge `PcC`);
// - volumes cm3, areas cm2, temperatures K, energies J;
// - angles are radians with 3.1415 as the half turn and 6.283 as the full turn, on purpose not pi;
// - pressures are ordinates on the PV chart, negative above its zero line: a higher pressure is a
//   more negative number. `Patm` is the ordinate of one atmosphere, so `Pr` = `Pm` / `Patm` is in
//   atmospheres.
//
// Every field is zero when the record is created; the window's activation assigns the parameters.
// Every real stored into an integer field goes through RoundToInt32 (rounding.h): nearest, ties to
// even.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "model/colour.h"

namespace caldovan {

struct EngineState {
  // Run control.
  bool Running = false;   // frames are produced while true; tested at the top of each frame only
  bool OneStep = false;   // the current run ends after one frame; the trace does not join points
  bool Waiting = false;   // a frame's pacing wait is in progress
  bool Backward = false;  // the crank steps backward
  bool Rotary = false;    // flywheel drive when true, spring drive when false

  // Counters and selections.
  int32_t Revs = 0;     // revolutions of `a` since the last recalibration
  int16_t TcIndex = 0;  // hot-wall option last applied

  // Surface origins added by the drawing primitives.
  double FrmX0 = 0;
  int32_t FrmY0 = 0;
  double PctX0 = 0;
  int32_t PctY0 = 0;
  int32_t GaugeY0 = 0;

  // Mechanism, main-window coordinates before the origin is added.
  double CrankX = 0;
  int32_t CrankY = 0;
  double Rcrank = 0;
  double Rpin = 0;
  double a = 0;   // crank angle
  double b = 0;   // membrane crank angle; stepped and wrapped with `a`, so always equal to it
  double am = 0;  // membrane inclination from the vertical
  double StepDiv = 0;
  double PinX = 0;
  double PinY = 0;
  double Pin2X = 0;
  int32_t Pin2Y = 0;
  double SlideX = 0;
  int32_t SlideY = 0;
  int32_t SlideOfs = 0;
  int32_t DispX = 0;
  double DispMin = 0;  // panel against the hot wall
  double DispMax = 0;  // panel against the cold wall

  // Volumes and areas.
  int32_t Vmd = 0;   // displacer box
  int32_t Vmm = 0;   // largest membrane chamber
  int32_t Amem = 0;  // membrane area
  int32_t Vf = 0;    // cold side of the panel
  int32_t Vc = 0;    // hot side of the panel
  int32_t Vd = 0;    // dead space plus membrane chamber
  int32_t Vt = 0;    // total

  // Temperatures.
  double Tamb = 0;
  double Tf = 0;  // cold wall
  double Tc = 0;  // hot wall
  double Td = 0;  // dead space and membrane chamber, (Tf + Tc) / 2

  // Pressure and chart.
  int32_t kg = 0;  // 24 * kg is the gas constant of the enclosed air on the chart's scale
  double Patm = 0;
  double Pm = 0;
  double Pr = 0;
  double Pmin = 0;  // all air cold, membrane at mid-stroke
  double Pmax = 0;  // all air hot, membrane at mid-stroke
  double PrevX = 0;
  int32_t PrevY = 0;

  // Energy and torque.
  double Ecycle = 0;
  double Torque = 0;
};

// Angles use these, not pi.
inline constexpr double kHalfTurn = 3.1415;
inline constexpr double kFullTurn = 6.283;

// The cold wall's temperature, which activation gives `Tf`.
inline constexpr double kColdWallTemperature = 323;

// The isotherm through a hot-wall choice's Tc, and its caption Label4 at the curve's right-hand
// end, in the curve's colour. A choice at the cold wall's temperature has no curve of its own:
// the chart's cold-wall curve is its.
struct OptionIsotherm {
  std::string_view caption;
  Colour colour;
};

// One row per button of `OpT`, by index: its caption, what it sets and its isotherm. `Td` follows
// from `Tc`, midway to the cold wall's.
struct HotWallOption {
  std::string_view caption;
  double Tc;
  OptionIsotherm isotherm;
};

// clang-format off
inline constexpr std::array kHotWallOptions{
  //            caption  Tc   isotherm: caption  colour
  HotWallOption{"50°",   323,           {"50°C",  kColdWallIsotherm}},
  HotWallOption{"100°",  373,           {"100°C", kHotWallIsotherm}},
  HotWallOption{"150°",  423,           {"150°C", kHotWallIsotherm}},
  HotWallOption{"200°",  473,           {"200°C", kHotWallIsotherm}},
};
// clang-format on
inline constexpr std::size_t kHotWallOptionCount = kHotWallOptions.size();

// One row per button of `OpV`, by index: its caption and what it sets.
struct MembraneOption {
  std::string_view caption;
  int32_t Vmm;
  int32_t Amem;
};

// clang-format off
inline constexpr std::array kMembraneOptions{
  //             caption    Vmm   Amem
  MembraneOption{"1 litro", 1000,  400},
  MembraneOption{"2 litri", 2000,  800},
  MembraneOption{"3 litri", 3000, 1200},
  MembraneOption{"5 litri", 5000, 2000},
};
// clang-format on
inline constexpr std::size_t kMembraneOptionCount = kMembraneOptions.size();

// Whether `index` names a row of an option table.
template <typename Option, std::size_t N>
constexpr bool IsOptionIndex(const std::array<Option, N>& /*options*/, int index) {
  return index >= 0 && static_cast<std::size_t>(index) < N;
}

}  // namespace caldovan
