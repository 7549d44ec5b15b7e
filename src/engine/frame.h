// The steps of one frame that show what the model computed: they call the model, then set the
// controls and draw what the step's result decides.
#pragma once

#include <string_view>

namespace caldovan {

struct Engine;

// Text of the energy label while a revolution after a recalibration is still incomplete.
inline constexpr std::string_view kWaitingText = "calcolo...";

// Steps `a` and `b` by one crank step and wraps them, counting revolutions of `a` and showing the
// energy of the last one.
void StepAngles(Engine& e);
// Joins the pin to the slider line with the rod, drawing joint and rod where `draw` says. Where
// the rod cannot reach the line nothing changes and nothing is drawn.
void SolveSlider(Engine& e, double px, double py, double rodLen, double lineY, bool draw);
// Pins, rod, slider and, in linear mode, the spring, in the order in which they overlap.
void DriveSlider(Engine& e);
void ShowPhase(Engine& e);
void ComputeVolumes(Engine& e);
void ComputePressure(Engine& e);
void ComputeIndicators(Engine& e);
void MoveGaugeMarker(Engine& e);
// After a Clear: the state point's cursor and its volume and pressure cursors at the mid-stroke
// volume Vt and on the atmospheric line.
void ResetCursors(Engine& e);
// One segment of the trace and the three cursors, once per frame.
void DrawTraceStep(Engine& e);

}  // namespace caldovan
