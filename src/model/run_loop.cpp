/*
 * Each pass of the loop clears the picture, steps the angles, then solves and draws from that new
 * position before it waits for a tick. The single-frame entries reuse the loop by setting flags in
 * the shared engine state, which runs nested in event handlers read and write too. They check the
 * nesting depth beforehand, since RunCycle only counts it.
 */
#include "model/run_loop.h"

#include "model/engine.h"
#include "model/kinematics.h"
#include "model/rounding.h"
#include "model/thermo.h"
#include "render/gauge.h"
#include "render/pv_chart.h"
#include "render/schematic.h"

namespace caldovan {
namespace {

// One frame for each tick at most: the timer handler and the unload clear `Waiting`.
void WaitForTick(Engine& e) {
  e.s.Waiting = true;
  while (e.s.Waiting && !e.Unloaded) e.pump.ProcessEvents();
}

}  // namespace

void StepAngles(Engine& e) {
  EngineState& s = e.s;
  double step = kHalfTurn / s.StepDiv;
  if (s.Backward) {
    s.a -= step;
    s.b -= step;
  } else {
    s.a += step;
    s.b += step;
  }
  // The test is strict: an angle equal to kFullTurn stays until the next step.
  if (s.a > kFullTurn) {
    s.a -= kFullTurn;
    s.Revs += 1;
    if (s.Revs >= 2) {
      e.ui.SetCaption(Ctl::LabE, NumberText::Integer(RoundToInt32(s.Ecycle)).View());
      e.ui.SetForeColour(Ctl::LabE, kBlack);
    } else {
      e.ui.SetCaption(Ctl::LabE, kWaitingText);
      e.ui.SetForeColour(Ctl::LabE, kRed);
    }
    // Cleared only after the caption has read it, because ComputeMembrane keeps adding work to
    // this sum.
    s.Ecycle = 0;
  }
  if (s.b > kFullTurn) s.b -= kFullTurn;
}

void RunCycle(Engine& e) {
  EngineState& s = e.s;
  ++e.RunDepth;
  // These belong to this run: a nested one starts its own pair at zero.
  int32_t UpSteps = 0;
  int32_t DownSteps = 0;
  // After the window has closed no frame runs, whatever a restoring frame gave back to Running.
  while (s.Running && !e.Unloaded) {
    e.Frm.Clear();
    DrawFixedParts(e);
    StepAngles(e);
    SolveCrank(s);
    DrawDrive(e);
    DrawSlider(e);
    SnapDisplacer(s, UpSteps, DownSteps);
    DrawDisplacer(e);
    ShowPhase(e);
    ComputeVolumes(e);
    ComputePressure(e);
    ComputeIndicators(e);
    MoveGaugeMarker(e);
    DrawTraceStep(e);
    WaitForTick(e);
    // Read after the wait, so it sees the flag as the handlers left it.
    if (s.OneStep) s.Running = false;
  }
  --e.RunDepth;
}

bool CanStartRun(const Engine& e) {
  return e.RunDepth < kMaxRunDepth && !e.Unloaded;
}

void RunSingleFrame(Engine& e) {
  if (!CanStartRun(e)) return;
  e.s.Running = true;
  e.s.OneStep = true;
  RunCycle(e);
  e.s.OneStep = false;
  e.s.Running = false;
}

void RunSingleFrameBackward(Engine& e) {
  if (!CanStartRun(e)) return;
  e.s.Backward = true;
  RunSingleFrame(e);
  e.s.Backward = false;
}

void RunSingleFrameRestoring(Engine& e) {
  if (!CanStartRun(e)) return;
  // Saved before the flag is overwritten: true lets an interrupted run continue.
  bool wasRunning = e.s.Running;
  e.s.Running = true;
  e.s.OneStep = true;
  RunCycle(e);
  e.s.OneStep = false;
  // A close accepted during the frame stays final.
  e.s.Running = wasRunning && !e.Unloaded;
}

}  // namespace caldovan
