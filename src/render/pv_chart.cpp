#include "render/pv_chart.h"

#include "model/engine.h"
#include "model/rounding.h"
#include "model/run_loop.h"

namespace caldovan {
namespace {

constexpr int kTickCount = 31;
constexpr double kVolumeTickSpacing = 500;  // one litre
constexpr double kVolumeAxisEnd = 9000;
constexpr double kPressureAxisEnd = -6500;
constexpr double kAtmosphericLineEnd = 8500;
constexpr double kIsothermCeiling = 6000;  // segments ending this high or higher are left out

// Cursors sit with their dots' centres on the point.
constexpr double kCursorLeftOffset = 65;
constexpr double kCursorTopOffset = 25;

double TickLength(int i) {
  if (i % 10 == 0) return 200;
  if (i % 5 == 0) return 150;
  return 100;
}

void PlaceShape(Engine& e, Ctl shape, double left, double top) {
  e.ui.SetLeft(shape, static_cast<float>(left));
  e.ui.SetTop(shape, static_cast<float>(top));
}

}  // namespace

void DrawChart(Engine& e) {
  const EngineState& s = e.s;
  Surface& P = e.Pct;
  DrawLine(s, P, 0, 0, kVolumeAxisEnd, 0, kBlack);
  DrawLine(s, P, 0, 0, 0, kPressureAxisEnd, kBlack);
  double step = -s.Patm / 10;
  // Ticks beyond the axes' ends are drawn too; the picture clips them.
  for (int i = 0; i < kTickCount; ++i) {
    double len = TickLength(i);
    DrawLine(s, P, kVolumeTickSpacing * i, 0, kVolumeTickSpacing * i, len, kBlack);
    DrawLine(s, P, 0, -i * step, -len, -i * step, kBlack);
  }
  // One litre at a tenth of an atmosphere: about 10 J.
  DrawFilledBox(s, P, 0, 0, 500, -step, kGreen);
  DrawBox(s, P, 0, 0, 500, -step, kBlack);
  DrawIsotherm(e, s.Tamb, kGreen);
  DrawIsotherm(e, s.Tf, kBlue);
  DrawIsotherm(e, 373, kRed);
  DrawIsotherm(e, 423, kRed);
  DrawIsotherm(e, 473, kRed);
}

void DrawIsotherm(Engine& e, double T, Colour colour) {
  const EngineState& s = e.s;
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
    if (h < kIsothermCeiling) DrawLine(s, e.Pct, Vprev, -hprev, V, -h, colour);
  }
}

void BtClear_Click(Engine& e) {
  EngineState& s = e.s;
  e.Pct.Clear();
  DrawChart(e);
  DrawLine(s, e.Pct, 0, s.Patm, kAtmosphericLineEnd, s.Patm, kBlack);
  s.Vt = RoundToInt32(s.Vmd * 1.1 + s.Vmm / 2.0);
  e.ui.SetTop(Ctl::Sp0, static_cast<float>(s.PctY0 - kCursorTopOffset + s.Patm));
  e.ui.SetLeft(Ctl::Sp0, static_cast<float>(s.PctX0 - kCursorLeftOffset + s.Vt / 2.0));
  e.ui.SetLeft(Ctl::Spx, static_cast<float>(s.PctX0 - kCursorLeftOffset + s.Vt / 2.0));
  e.ui.SetTop(Ctl::Spy, static_cast<float>(s.PctY0 - kCursorTopOffset + s.Patm));
  RunSingleFrameRestoring(e);
}

void DrawTraceStep(Engine& e) {
  EngineState& s = e.s;
  double x = s.Vt / 2.0;
  // A single frame starts the trace afresh at the current point.
  if (s.OneStep) {
    s.PrevX = x;
    s.PrevY = RoundToInt32(s.Pm);
  }
  DrawLine(s, e.Pct, s.PrevX, s.PrevY, x, s.Pm, kBlack);
  PlaceShape(e, Ctl::Spx, s.PctX0 - kCursorLeftOffset + x, s.PctY0 - kCursorTopOffset);
  PlaceShape(e, Ctl::Spy, s.PctX0 - kCursorLeftOffset, s.PctY0 - kCursorTopOffset + s.Pm);
  PlaceShape(e, Ctl::Sp0, s.PctX0 - kCursorLeftOffset + x, s.PctY0 - kCursorTopOffset + s.Pm);
  s.PrevX = x;
  s.PrevY = RoundToInt32(s.Pm);
}

}  // namespace caldovan
