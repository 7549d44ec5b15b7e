#include "engine/commands.h"

#include "engine/engine.h"
#include "engine/frame.h"
#include "engine/operating_point.h"
#include "engine/run_loop.h"
#include "model/thermo.h"
#include "render/gauge.h"
#include "render/pv_chart.h"

namespace caldovan {
namespace {

constexpr int16_t kStartMembraneOption = 0;  // "1 litro"
constexpr int16_t kStartHotWallOption = 1;   // "100°"

void AssignParameters(EngineState& s) {
  s.Rotary = true;
  s.Rcrank = 350;
  // The starting membrane's, before its handler runs.
  s.Vmm = kMembraneOptions[kStartMembraneOption].Vmm;
  s.Amem = kMembraneOptions[kStartMembraneOption].Amem;
  s.Vmd = 10000;
  s.a = -kHalfTurn / 13.2;
  s.b = -kHalfTurn / 13.2;
  s.am = kHalfTurn / 18;
  s.Running = false;
  s.Backward = false;
  s.Rpin = 50;
  s.StepDiv = 150;
  s.Patm = -4000;
  s.FrmX0 = 0;
  s.FrmY0 = 800;
  s.CrankX = 5300;
  s.CrankY = 3000;
  s.PctX0 = 300;
  s.PctY0 = 7000;
  s.kg = 5000;
  s.DispMin = 1170;
  s.DispMax = 1600;
  s.Tamb = 298;
  s.Tf = kColdWallTemperature;
}

}  // namespace

void Form_Activate(Engine& e) {
  if (e.Activated) return;
  e.Activated = true;
  EngineState& s = e.s;
  AssignParameters(s);
  // Marking an option from code does not run its handler; the handler is called once, here.
  e.ui.MarkOption(OptionGroup::OpV, kStartMembraneOption);
  OpV_Click(e, kStartMembraneOption);
  e.ui.MarkOption(OptionGroup::OpT, kStartHotWallOption);
  OpT_Click(e, kStartHotWallOption);
  s.Ecycle = 0;
  s.GaugeY0 = 4700;
  DrawGaugeRuler(s, e.PcC);
  RunSingleFrame(e);
  DrawChart(s, e.Pct);
  e.ui.SetBounds(Ctl::Tx1, 5, 5, 8500, 7200);
}

bool Form_Unload(Engine& e) {
  // Refused exactly while X is hidden; a single frame of a stopped engine does not hold it up.
  if (e.Turning) return false;
  e.s.Running = false;
  e.s.Waiting = false;
  e.Unloaded = true;
  return true;
}

void BtGo_Click(Engine& e) {
  if (e.Unloaded) return;
  e.ui.SetVisible(Ctl::btexit, false);
  e.Turning = true;
  e.s.Running = true;
  // Clicked inside a single frame's wait, Go still starts a run that lasts until Stop.
  e.s.OneStep = false;
  // Too deep to nest one more run: the run whose wait handles this click goes on turning.
  if (CanStartRun(e)) RunCycle(e);
}

void BtStop_Click(Engine& e) {
  e.ui.SetVisible(Ctl::btexit, true);
  e.Turning = false;
  e.s.Running = false;
}

void btexit_Click(Engine& e) {
  e.ui.RequestUnload();
}

void Tim_Timer(Engine& e) {
  e.s.Waiting = false;
}

void OptL_Click(Engine& e) {
  e.s.Rotary = false;
}

void OptR_Click(Engine& e) {
  e.s.Rotary = true;
}

void BtStep_Click(Engine& e) {
  RunSingleFrame(e);
}

void BtStepb_Click(Engine& e) {
  RunSingleFrameBackward(e);
}

void BtClear_Click(Engine& e) {
  EngineState& s = e.s;
  e.Pct.Clear();
  DrawChart(s, e.Pct);
  DrawAtmosphericLine(s, e.Pct);
  s.Vt = MidStrokeVolume(s);
  ResetCursors(e);
  if (!CanStartRun(e)) e.TraceRestart = true;
  RunSingleFrameRestoring(e);
}

void BtRel_Click(Engine& e) {
  e.ui.SetVisible(Ctl::Tx1, !e.ui.IsVisible(Ctl::Tx1));
}

}  // namespace caldovan
