// The gas model: volumes, pressure, the membrane's readings, energy and torque of one frame.
#pragma once

#include <cstdint>

namespace caldovan {

struct EngineState;

// Chart ordinate of the pressure of the enclosed air with the given volumes at Tc, Tf and Td.
// The division runs with its errors ignored: where it fails `target` keeps its value.
void ChartPressure(const EngineState& s, double Vc, double Vf, double Vd, double& target);

// Vf and Vc from the panel's place, Vd from the crank angle, and their total Vt.
void SplitVolumes(EngineState& s);
// Pm from the volumes and Pr = Pm / Patm, each left as it was where its division fails.
void SolvePressure(EngineState& s);
// The membrane chamber's volume over the dead space, cm3.
double ChamberVolume(const EngineState& s);
// Vt with the membrane at mid-stroke and the panel anywhere.
int32_t MidStrokeVolume(const EngineState& s);

// What the hidden labels show of the membrane in one frame.
struct MembraneReadings {
  double p;   // gauge pressure, N/cm2
  double f;   // force, N
  double ds;  // displacement, cm
  double dE;  // work, J
};
// The membrane's readings; adds the frame's work to Ecycle and sets Torque.
MembraneReadings ComputeMembrane(EngineState& s);

}  // namespace caldovan
