#include "engine/run_loop.h"

#include <algorithm>

#include "engine/engine.h"
#include "engine/frame.h"
#include "model/kinematics.h"
#include "render/schematic.h"

namespace caldovan {
namespace {

// One frame for each tick at most: the timer handler and the unload clear `Waiting`.
void WaitForTick(Engine& e) {
  e.s.Waiting = true;
  while (e.s.Waiting && !e.Unloaded) e.pump.ProcessEvents();
}

}  // namespace

void RunCycle(Engine& e) {
  EngineState& s = e.s;
  ++e.RunDepth;
  int32_t UpSteps = 0;
  int32_t DownSteps = 0;
  // After the window has closed no frame runs, whatever a restoring frame gave back to Running.
  while (s.Running && !e.Unloaded) {
    e.Frm.Clear();
    DrawFixedParts(s, e.Frm);
    StepAngles(e);
    SolveCrank(s);
    DriveSlider(e);
    SnapDisplacer(s, UpSteps, DownSteps);
    DrawDisplacer(s, e.Frm);
    ShowPhase(e);
    ComputeVolumes(e);
    ComputePressure(e);
    ComputeIndicators(e);
    MoveGaugeMarker(e);
    DrawTraceStep(e);
    WaitForTick(e);
    if (s.OneStep) s.Running = false;
  }
  --e.RunDepth;
}

bool CanStartRun(const Engine& e) {
  return e.RunDepth < e.MaxRunDepth && !e.Unloaded;
}

int RunDepthForStack(uint64_t stackBytes, uint64_t bytesPerLevel) {
  // Start-up, the event loop and the handlers of the deepest level live below the runs.
  constexpr uint64_t kReserve = uint64_t{128} * 1024;
  if (stackBytes == 0 || bytesPerLevel == 0) return kMaxRunDepth;
  if (stackBytes <= kReserve + bytesPerLevel) return 1;
  uint64_t levels = (stackBytes - kReserve) / bytesPerLevel;
  return static_cast<int>(std::min<uint64_t>(levels, kMaxRunDepth));
}

void RunSingleFrame(Engine& e) {
  if (!CanStartRun(e)) return;
  e.s.Running = true;
  e.s.OneStep = true;
  RunCycle(e);
  e.s.OneStep = false;
  // Clicked inside the wait of a run that a Go started, a step does not stop that run.
  e.s.Running = e.Turning && !e.Unloaded;
}

void RunSingleFrameBackward(Engine& e) {
  if (!CanStartRun(e)) return;
  e.s.Backward = true;
  RunSingleFrame(e);
  e.s.Backward = false;
}

void RunSingleFrameRestoring(Engine& e) {
  if (!CanStartRun(e)) return;
  bool wasRunning = e.s.Running;
  bool wasOneStep = e.s.OneStep;
  e.s.Running = true;
  e.s.OneStep = true;
  RunCycle(e);
  // A single frame around this one stays single, so that a nested Clear cannot start the engine.
  e.s.OneStep = wasOneStep;
  // A Stop or a close handled during the frame stays in force.
  e.s.Running = wasRunning && e.Turning && !e.Unloaded;
}

}  // namespace caldovan
