#include "engine/frame.h"

#include <array>

#include "engine/engine.h"
#include "model/kinematics.h"
#include "model/rounding.h"
#include "model/thermo.h"
#include "render/pv_chart.h"
#include "render/schematic.h"

namespace caldovan {
namespace {

struct PhaseBand {
  double low;
  double high;
  std::string_view caption;
  bool displacing;  // LabM(2) ("cambia temperatura ...") shown over LabM(1)
};

// Each lower bound is the previous upper bound plus 0.01 in double arithmetic, so 2.198 + 0.01 is
// 2.2079999999999997, one unit below the double nearest 2.208.
constexpr std::array<PhaseBand, 4> kPhaseBands{{
    {0, 2.198, "compressione  (pseudo isoterma)", false},
    {2.198 + 0.01, kHalfTurn, "sposta per scaldare  (pseudo isocora)", true},
    {kHalfTurn + 0.01, 5.338, "espansione   (pseudo isoterma)", false},
    {5.338 + 0.01, kFullTurn, "sposta per raffreddare  (pseudo isocora)", true},
}};

constexpr double kMarkerScale = 0.13;  // twips of travel of the gauge marker per unit of Torque

// Cursors sit with their dots' centres on the point.
constexpr double kCursorLeftOffset = 65;
constexpr double kCursorTopOffset = 25;

float CursorLeft(const EngineState& s, double x) {
  return static_cast<float>(s.PctX0 - kCursorLeftOffset + x);
}

float CursorTop(const EngineState& s, double y) {
  return static_cast<float>(s.PctY0 - kCursorTopOffset + y);
}

void ShowReal(Engine& e, Ctl label, double value) {
  e.ui.SetCaption(label, NumberText::Real(value, e.separator).View());
}

}  // namespace

void StepAngles(Engine& e) {
  std::optional<double> revolution = StepCrank(e.s);
  if (!revolution) return;
  if (e.s.Revs >= 2) {
    e.ui.SetCaption(Ctl::LabE, NumberText::Integer(RoundToInt32(*revolution)).View());
    e.ui.SetForeColour(Ctl::LabE, kEnergyTextColour);
  } else {
    e.ui.SetCaption(Ctl::LabE, kWaitingText);
    e.ui.SetForeColour(Ctl::LabE, kWaitingTextColour);
  }
}

void SolveSlider(Engine& e, double px, double py, double rodLen, double lineY, bool draw) {
  if (PlaceSlider(e.s, px, py, rodLen, lineY) && draw)
    DrawRod(e.s, e.Frm, px, py, e.s.SlideX, lineY);
}

void DriveSlider(Engine& e) {
  EngineState& s = e.s;
  if (s.Rotary) {
    DrawCrankPins(s, e.Frm);
    SolveSlider(e, s.PinX, s.PinY, kRodLength, kSliderLineY, true);
  } else {
    SolveSlider(e, s.PinX, s.PinY, kRodLength, kSliderLineY, false);
    DrawLinearDrive(s, e.Frm);
  }
  DrawSlider(s, e.Frm);
  // The block covers the rod end: rod and joint again on top of it, from the same solution.
  if (s.Rotary) SolveSlider(e, s.PinX, s.PinY, kRodLength, kSliderLineY, true);
}

void ShowPhase(Engine& e) {
  double a = e.s.a;
  for (const PhaseBand& band : kPhaseBands) {
    if (band.low <= a && a <= band.high) {
      e.ui.SetCaption(Ctl::LabM0, band.caption);
      e.ui.SetVisible(Ctl::LabM2, band.displacing);
      return;
    }
  }
}

void ComputeVolumes(Engine& e) {
  SplitVolumes(e.s);
  e.ui.SetCaption(Ctl::LabVf, NumberText::Integer(e.s.Vf).View());
}

void ComputePressure(Engine& e) {
  SolvePressure(e.s);
  ShowReal(e, Ctl::Lb1, ChamberVolume(e.s));
}

void ComputeIndicators(Engine& e) {
  MembraneReadings m = ComputeMembrane(e.s);
  ShowReal(e, Ctl::LabP, m.p);
  ShowReal(e, Ctl::LabF, m.f);
  ShowReal(e, Ctl::LabS, m.ds);
  ShowReal(e, Ctl::LabEI, m.dE);
}

void MoveGaugeMarker(Engine& e) {
  e.ui.SetTop(Ctl::Sp1, static_cast<float>(e.s.GaugeY0 + kMarkerScale * e.s.Torque));
}

void ResetCursors(Engine& e) {
  const EngineState& s = e.s;
  e.ui.SetTop(Ctl::Sp0, CursorTop(s, s.Patm));
  e.ui.SetLeft(Ctl::Sp0, CursorLeft(s, s.Vt / 2.0));
  e.ui.SetLeft(Ctl::Spx, CursorLeft(s, s.Vt / 2.0));
  e.ui.SetTop(Ctl::Spy, CursorTop(s, s.Patm));
}

void DrawTraceStep(Engine& e) {
  EngineState& s = e.s;
  double x = s.Vt / 2.0;
  // A single frame starts the trace afresh at the current point.
  if (s.OneStep || e.TraceRestart) {
    s.PrevX = x;
    s.PrevY = RoundToInt32(s.Pm);
    e.TraceRestart = false;
  }
  DrawTraceSegment(s, e.Pct, x);
  e.ui.SetLeft(Ctl::Spx, CursorLeft(s, x));
  e.ui.SetTop(Ctl::Spx, CursorTop(s, 0));
  e.ui.SetLeft(Ctl::Spy, CursorLeft(s, 0));
  e.ui.SetTop(Ctl::Spy, CursorTop(s, s.Pm));
  e.ui.SetLeft(Ctl::Sp0, CursorLeft(s, x));
  e.ui.SetTop(Ctl::Sp0, CursorTop(s, s.Pm));
  s.PrevX = x;
  s.PrevY = RoundToInt32(s.Pm);
}

}  // namespace caldovan
