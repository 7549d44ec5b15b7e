#include "model/calibration.h"

#include "model/engine_state.h"
#include "model/thermo.h"

namespace caldovan {
void CalibratePressure(EngineState& s, int16_t index) {
  if (IsOptionIndex(kHotWallOptions, index)) s.Tc = kHotWallOptions[index].Tc;
  s.Td = (s.Tf + s.Tc) / 2;
  // The engine vents to the atmosphere: its mean pressure, midway between all air cold and all
  // air hot with the membrane at mid-stroke, is one atmosphere.
  double Vd = s.Vmm / 2.0 + s.Vmd / 10.0;
  ChartPressure(s, 0, s.Vmd, Vd, s.Pmin);
  ChartPressure(s, s.Vmd, 0, Vd, s.Pmax);
  s.Patm = (s.Pmin + s.Pmax) / 2;
}

void SetMembraneOption(EngineState& s, int16_t index) {
  if (!IsOptionIndex(kMembraneOptions, index)) return;
  s.Vmm = kMembraneOptions[index].Vmm;
  s.Amem = kMembraneOptions[index].Amem;
}

VolumeLines CalibrationVolumes(const EngineState& s) {
  double c = (s.Vmm / 2.0 + s.Vmd * 1.1) / 2;
  double r = (((s.Tc - s.Tf) * s.Vmd) / (2 * s.Tc)) / 2;
  return {c - r, c + r};
}

}  // namespace caldovan
