// The pressure-volume chart on `Pct`: background, the trace of the state point and its cursors.
#pragma once

#include "render/surface.h"

namespace caldovan {

struct Engine;

// Axes, ticks, calibration square and isotherms over whatever the chart already holds.
void DrawChart(Engine& e);
void DrawIsotherm(Engine& e, double T, Colour colour);
// Clear: erases the chart, draws it again with the atmospheric line, places the cursors and runs
// one restoring single frame.
void BtClear_Click(Engine& e);
// One segment of the trace and the three cursors, once per frame.
void DrawTraceStep(Engine& e);

}  // namespace caldovan
