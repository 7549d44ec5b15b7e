#include "render/gauge.h"

#include <cstdlib>

#include "model/engine_state.h"
#include "render/surface.h"

namespace caldovan {
namespace {

constexpr int kTopTick = -90;  // ticks above the zero line
constexpr int kLowTick = 40;   // ticks below it
constexpr double kTickSpacing = 50;

double RulerTickLength(int i) {
  int n = std::abs(i);
  if (n == 0) return 300;  // wider than the gauge: the zero line crosses it
  if (n % 10 == 0) return 150;
  if (n % 5 == 0) return 100;
  return 40;
}

}  // namespace

void DrawGaugeRuler(const EngineState& s, Surface& pcc) {
  for (int i = kTopTick; i <= kLowTick; ++i) {
    double y = s.GaugeY0 + kTickSpacing * i;
    DrawLine(s, pcc, 0, y, RulerTickLength(i), y, kInk);
  }
}

}  // namespace caldovan
