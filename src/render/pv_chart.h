// The pressure-volume chart on `Pct`: its background, the calibration lines and the trace.
#pragma once

#include "render/surface.h"

namespace caldovan {

struct EngineState;

// Axes, ticks, calibration square and isotherms over whatever the chart already holds.
void DrawChart(const EngineState& s, Surface& pct);
void DrawAtmosphericLine(const EngineState& s, Surface& pct);
// The grey lines of the extreme pressures Pmin and Pmax and of the calibration volumes.
void DrawCalibrationLines(const EngineState& s, Surface& pct);
// One segment of the trace, from its last point to (x, Pm).
void DrawTraceSegment(const EngineState& s, Surface& pct, double x);

}  // namespace caldovan
