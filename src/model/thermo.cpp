#include "model/thermo.h"

#include <cmath>

#include "model/engine_state.h"
#include "model/rounding.h"
#include "model/trig.h"

namespace caldovan {

void ChartPressure(const EngineState& s, double Vc, double Vf, double Vd, double& target) {
  // The ideal-gas law for three spaces over a common denominator; the order of the operations is
  // kept as it stands so that every frame computes the same doubles.
  int32_t K = static_cast<int32_t>(int64_t{-24} * s.kg);
  double N = ((s.Tc * s.Tf) * s.Td) * K;
  double S = ((s.Tc * Vf) * s.Td + (s.Tf * Vc) * s.Td) + (s.Tf * Vd) * s.Tc;
  DivideIgnoringErrors(N, S, target);
}

void SplitVolumes(EngineState& s) {
  s.Vf = RoundToInt32(s.Vmd * ((s.DispMax - s.DispX) / (s.DispMax - s.DispMin)));
  s.Vc = s.Vmd - s.Vf;
  s.Vd = RoundToInt32(s.Vmd * 0.1 + (1 + Cosine(s.a)) * s.Vmm / 2);
  s.Vt = s.Vc + s.Vf + s.Vd;
}

void SolvePressure(EngineState& s) {
  ChartPressure(s, s.Vc, s.Vf, s.Vd, s.Pm);
  DivideIgnoringErrors(s.Pm, s.Patm, s.Pr);
}

double ChamberVolume(const EngineState& s) {
  return s.Vd - s.Vmd / 10.0;
}

int32_t MidStrokeVolume(const EngineState& s) {
  return RoundToInt32(s.Vmd * 1.1 + s.Vmm / 2.0);
}

MembraneReadings ComputeMembrane(EngineState& s) {
  // k1 and k2 saturate at the 32-bit range where Patm comes near 0 (the arrows move it without
  // bound): the readings then show the range's end instead of garbage.
  int32_t k1 = RoundToInt32(1000 * (1 - s.Pr));
  // Negated as an integer, so that k1 = 0 gives +0; in 64 bits, so that the saturated end negates.
  double p = static_cast<double>(-static_cast<int64_t>(k1)) / 100;
  int32_t k2 = RoundToInt32(100 * (p * s.Amem));
  double f = k2 / 100.0;
  int32_t k3 = RoundToInt32(Cosine(s.a) * 1000);
  double ds = ((s.Rcrank / 200) * k3) / 1000;
  double dE = (f * ds) / 100;
  s.Ecycle = s.Ecycle + dE;
  s.Torque = ((((1 - s.Pr) * Cosine(s.b + s.am)) * s.Rcrank) * s.Amem) / 2.5;
  return {p, f, ds, dE};
}

}  // namespace caldovan
