// The torque gauge on the hidden `PcC`: a ruler drawn once and a marker moved every frame.
#pragma once

namespace caldovan {

struct Engine;

void DrawGaugeRuler(Engine& e);
void MoveGaugeMarker(Engine& e);

}  // namespace caldovan
