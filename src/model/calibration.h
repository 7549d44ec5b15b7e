// The operating point: the hot-wall and membrane options and the pressure scale they calibrate.
#pragma once

#include <cstdint>

namespace caldovan {

struct EngineState;

inline constexpr double kArrowStep = 50;  // twips the atmospheric line moves per click

// Takes Tc from the hot-wall option `index` (kept where the index is none), then Td, and the
// extreme pressures Pmin and Pmax with Patm midway between them.
void CalibratePressure(EngineState& s, int16_t index);
// Takes Vmm and Amem from the membrane option `index`, where it is one.
void SetMembraneOption(EngineState& s, int16_t index);

// Abscissae of the two grey volume lines, around the chamber's mid-stroke volume.
struct VolumeLines {
  double left;
  double right;
};
VolumeLines CalibrationVolumes(const EngineState& s);

}  // namespace caldovan
