#include "model/calibration.h"

#include "model/engine.h"
#include "model/thermo.h"
#include "render/pv_chart.h"
#include "render/surface.h"

namespace caldovan {
namespace {

constexpr double kChartRight = 8500;  // right end of the grey pressure lines
constexpr double kChartTop = -6000;   // top end of the grey volume lines

bool IsOptionIndex(int16_t index) {
  return index >= 0 && index < 4;
}

void ShowRecalibrating(Engine& e) {
  e.s.Revs = 0;
  e.ui.SetCaption(Ctl::LabE, kWaitingText);
  e.ui.SetForeColour(Ctl::LabE, kRed);
}

// The arrows shift the atmospheric line by hand; the chart is redrawn with the new scale.
void ShiftAtmosphericLine(Engine& e, double delta) {
  e.s.Patm = e.s.Patm + delta;
  BtClear_Click(e);
  DrawChart(e);
  ShowRecalibrating(e);
}

}  // namespace

void Recalibrate(Engine& e, int16_t index) {
  EngineState& s = e.s;
  ShowRecalibrating(e);
  if (IsOptionIndex(index)) s.Tc = kHotWallOptions[index].Tc;
  s.Td = (s.Tf + s.Tc) / 2;
  // The engine vents to the atmosphere: its mean pressure, midway between all air cold and all
  // air hot with the membrane at mid-stroke, is one atmosphere.
  double Vd = s.Vmm / 2.0 + s.Vmd / 10.0;
  ChartPressure(s, 0, s.Vmd, Vd, s.Pmin);
  ChartPressure(s, s.Vmd, 0, Vd, s.Pmax);
  s.Patm = (s.Pmin + s.Pmax) / 2;
  BtClear_Click(e);
  DrawChart(e);
  s.TcIndex = index;

  DrawLine(s, e.Pct, 0, s.Pmin, kChartRight, s.Pmin, kCalibrationGrey);
  DrawLine(s, e.Pct, 0, s.Pmax, kChartRight, s.Pmax, kCalibrationGrey);
  double c = (s.Vmm / 2.0 + s.Vmd * 1.1) / 2;
  double r = (((s.Tc - s.Tf) * s.Vmd) / (2 * s.Tc)) / 2;
  DrawLine(s, e.Pct, c - r, 0, c - r, kChartTop, kCalibrationGrey);
  DrawLine(s, e.Pct, c + r, 0, c + r, kChartTop, kCalibrationGrey);
}

void OpT_Click(Engine& e, int16_t index) {
  Recalibrate(e, index);
}

void OpV_Click(Engine& e, int16_t index) {
  if (IsOptionIndex(index)) {
    e.s.Vmm = kMembraneOptions[index].Vmm;
    e.s.Amem = kMembraneOptions[index].Amem;
  }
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
