// The ruler of the torque gauge on the hidden `PcC`, drawn once; the marker is a shape above it.
#pragma once

namespace caldovan {

struct EngineState;
class Surface;

void DrawGaugeRuler(const EngineState& s, Surface& pcc);

}  // namespace caldovan
