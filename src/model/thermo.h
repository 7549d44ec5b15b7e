// The gas model: volumes, pressure, indicators, energy and torque of one frame.
#pragma once

namespace caldovan {

struct Engine;
struct EngineState;

// Chart ordinate of the pressure of the enclosed air with the given volumes at Tc, Tf and Td.
// The division runs with its errors ignored: where it fails `target` keeps its value.
void ChartPressure(const EngineState& s, double Vc, double Vf, double Vd, double& target);

void ComputeVolumes(Engine& e);
void ComputePressure(Engine& e);
void ComputeIndicators(Engine& e);

}  // namespace caldovan
