// The operating point: hot-wall temperature, membrane volume and the atmospheric line.
#pragma once

#include <cstdint>

namespace caldovan {

struct Engine;

inline constexpr int kCalibrationGrey = 0xAAAAAA;  // RGB(170, 170, 170)
inline constexpr double kArrowStep = 50;           // twips the atmospheric line moves per click

void Recalibrate(Engine& e, int16_t index);
void OpT_Click(Engine& e, int16_t index);
void OpV_Click(Engine& e, int16_t index);
void BtPp_Click(Engine& e);
void BtPm_Click(Engine& e);

}  // namespace caldovan
