#include "engine/operating_point.h"

#include "engine/commands.h"
#include "engine/engine.h"
#include "engine/frame.h"
#include "model/calibration.h"
#include "render/pv_chart.h"

namespace caldovan {
namespace {

void ShowRecalibrating(Engine& e) {
  e.s.Revs = 0;
  e.ui.SetCaption(Ctl::LabE, kWaitingText);
  e.ui.SetForeColour(Ctl::LabE, kWaitingTextColour);
}

// The arrows shift the atmospheric line by hand; the chart is redrawn with the new scale.
void ShiftAtmosphericLine(Engine& e, double delta) {
  e.s.Patm = e.s.Patm + delta;
  BtClear_Click(e);
  DrawChart(e.s, e.Pct);
  ShowRecalibrating(e);
}

// The whole reaction to a hot-wall choice.
void Recalibrate(Engine& e, int16_t index) {
  ShowRecalibrating(e);
  CalibratePressure(e.s, index);
  BtClear_Click(e);
  DrawChart(e.s, e.Pct);
  e.s.TcIndex = index;
  // After the Clear's frame, whose wait may have run other handlers: the lines show the state
  // as it is now.
  DrawCalibrationLines(e.s, e.Pct);
}

}  // namespace

void OpT_Click(Engine& e, int16_t index) {
  Recalibrate(e, index);
}

void OpV_Click(Engine& e, int16_t index) {
  SetMembraneOption(e.s, index);
  BtClear_Click(e);
  Recalibrate(e, e.s.TcIndex);
}

void BtPp_Click(Engine& e) {
  ShiftAtmosphericLine(e, -kArrowStep);
}

void BtPm_Click(Engine& e) {
  ShiftAtmosphericLine(e, +kArrowStep);
}

}  // namespace caldovan
