// Crank pins, slider and the magnetically snapped displacer panel.
#pragma once

#include <cstdint>

namespace caldovan {

struct Engine;
struct EngineState;

inline constexpr double kRodLength = 2250;
inline constexpr double kSliderLineY = 3000.0;

void SolveCrank(EngineState& s);
// Joins the pin to the slider line with the rod, taking the intersection left of the pin. Where
// the rod cannot reach the line nothing changes and nothing is drawn.
void SolveSlider(Engine& e, double px, double py, double rodLen, double lineY, bool draw);
// The counters belong to one call of RunCycle.
void SnapDisplacer(EngineState& s, int32_t& UpSteps, int32_t& DownSteps);
void ShowPhase(Engine& e);

}  // namespace caldovan
