// Crank, slider and the magnetically snapped displacer panel.
#pragma once

#include <cstdint>
#include <optional>

namespace caldovan {

struct EngineState;

inline constexpr double kRodLength = 2250;
inline constexpr double kSliderLineY = 3000.0;

// Steps `a` and `b` by one crank step and wraps them above the full turn. Where `a` completes a
// revolution, Revs counts it and the result is the revolution's Ecycle, which starts again at 0.
std::optional<double> StepCrank(EngineState& s);
void SolveCrank(EngineState& s);
// Puts the slider where the rod from the pin meets the slider line, taking the intersection left
// of the pin. False where the rod cannot reach the line: then nothing changes.
bool PlaceSlider(EngineState& s, double px, double py, double rodLen, double lineY);
// The counters belong to one call of RunCycle.
void SnapDisplacer(EngineState& s, int32_t& UpSteps, int32_t& DownSteps);

}  // namespace caldovan
