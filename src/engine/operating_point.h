// The handlers of the operating point: hot-wall temperature, membrane volume and the arrows that
// move the atmospheric line.
#pragma once

#include <cstdint>

namespace caldovan {

struct Engine;

void OpT_Click(Engine& e, int16_t index);
void OpV_Click(Engine& e, int16_t index);
void BtPp_Click(Engine& e);
void BtPm_Click(Engine& e);

}  // namespace caldovan
