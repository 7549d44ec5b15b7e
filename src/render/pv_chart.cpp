#include "render/pv_chart.h"

#include "model/calibration.h"
#include "model/chart_geometry.h"
#include "model/engine_state.h"
#include "model/rounding.h"

namespace caldovan {
namespace {

double TickLength(int i) {
  if (i % 10 == 0) return 200;
  if (i % 5 == 0) return 150;
  return 100;
}

void DrawIsotherm(const EngineState& s, Surface& P, double T, Colour colour) {
  // All the air at T over a total volume 2x sits at height 12 kg T / x.
  double c = 12.0 * s.kg;
  double V = 600;
  double h = c * T / 600;
  for (int k = 7; k <= 85; ++k) {
    double Vprev = V;
    int32_t hprev = RoundToInt32(h);
    V = 100.0 * k;
    h = c * T / V;
    // Only the segment's end is tested, so the first drawn segment may start above the ceiling.
    if (h < kChartCeiling) DrawLine(s, P, Vprev, -hprev, V, -h, colour);
  }
}

// A choice on the cold wall's curve has none of its own; its caption stands at that curve's end.
constexpr bool ChoicesOnTheColdWallCurveShareItsColour() {
  for (const HotWallOption& option : kHotWallOptions)
    if (option.Tc == kColdWallTemperature && option.isotherm.colour != kColdWallIsotherm)
      return false;
  return true;
}
static_assert(ChoicesOnTheColdWallCurveShareItsColour(),
              "a hot-wall choice at the cold wall's temperature must have its isotherm's colour");

}  // namespace

void DrawChart(const EngineState& s, Surface& P) {
  DrawLine(s, P, 0, 0, kVolumeAxisEnd, 0, kInk);
  DrawLine(s, P, 0, 0, 0, kPressureAxisEnd, kInk);
  double step = -s.Patm / 10;
  // Ticks beyond the axes' ends are drawn too; the picture clips them.
  for (int i = 0; i < kTickCount; ++i) {
    double len = TickLength(i);
    DrawLine(s, P, kLitreSpacing * i, 0, kLitreSpacing * i, len, kInk);
    DrawLine(s, P, 0, -i * step, -len, -i * step, kInk);
  }
  // One litre at a tenth of an atmosphere: about 10 J.
  DrawFilledBox(s, P, 0, 0, kLitreSpacing, -step, kCalibrationSquare);
  DrawBox(s, P, 0, 0, kLitreSpacing, -step, kInk);
  DrawIsotherm(s, P, s.Tamb, kAmbientIsotherm);
  DrawIsotherm(s, P, s.Tf, kColdWallIsotherm);
  for (const HotWallOption& option : kHotWallOptions)
    if (option.Tc != s.Tf) DrawIsotherm(s, P, option.Tc, option.isotherm.colour);
}

void DrawAtmosphericLine(const EngineState& s, Surface& P) {
  DrawLine(s, P, 0, s.Patm, kLineEnd, s.Patm, kInk);
}

void DrawCalibrationLines(const EngineState& s, Surface& P) {
  DrawLine(s, P, 0, s.Pmin, kLineEnd, s.Pmin, kCalibrationGrey);
  DrawLine(s, P, 0, s.Pmax, kLineEnd, s.Pmax, kCalibrationGrey);
  VolumeLines v = CalibrationVolumes(s);
  DrawLine(s, P, v.left, 0, v.left, -kChartCeiling, kCalibrationGrey);
  DrawLine(s, P, v.right, 0, v.right, -kChartCeiling, kCalibrationGrey);
}

void DrawTraceSegment(const EngineState& s, Surface& P, double x) {
  DrawLine(s, P, s.PrevX, s.PrevY, x, s.Pm, kInk);
}

}  // namespace caldovan
