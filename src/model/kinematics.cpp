#include "model/kinematics.h"

#include <cmath>

#include "model/engine_state.h"
#include "model/rounding.h"
#include "model/trig.h"

namespace caldovan {
namespace {

// Displacer snap drive: the stem magnet pushes the panel toward the cold wall near the left end of
// the slider's travel and back near its right end, 30 twips a frame.
constexpr int32_t kSlideOfsBase = 1400;
constexpr int32_t kUpLimit = 1451;    // SlideOfs below it: travel toward the cold wall
constexpr int32_t kDownLimit = 1900;  // SlideOfs above it: travel back toward the hot wall
constexpr int32_t kPanelStep = 30;

}  // namespace

std::optional<double> StepCrank(EngineState& s) {
  double step = kHalfTurn / s.StepDiv;
  if (s.Backward) {
    s.a -= step;
    s.b -= step;
  } else {
    s.a += step;
    s.b += step;
  }
  std::optional<double> revolution;
  if (s.a > kFullTurn) {
    s.a -= kFullTurn;
    s.Revs += 1;
    revolution = s.Ecycle;
    s.Ecycle = 0;
  }
  if (s.b > kFullTurn) s.b -= kFullTurn;
  return revolution;
}

void SolveCrank(EngineState& s) {
  s.PinX = s.CrankX + s.Rcrank * Cosine(s.a);
  s.PinY = s.CrankY - s.Rcrank * Sine(s.a);
  s.Pin2X = s.CrankX + s.Rcrank * Cosine(s.b);
  s.Pin2Y = RoundToInt32(s.CrankY - s.Rcrank * Sine(s.b));
}

bool PlaceSlider(EngineState& s, double px, double py, double rodLen, double lineY) {
  double m = -2 * px;
  double q = (py - lineY) * (py - lineY) + px * px - rodLen * rodLen;
  double D = m * m - 4 * q;
  // The square root fails where the rod cannot reach the line: nothing changes.
  if (!(D >= 0)) return false;
  D = std::sqrt(D);
  double x = (-m - D) / 2;
  double y = lineY;
  s.SlideX = x;
  s.SlideY = RoundToInt32(y);
  return true;
}

void SnapDisplacer(EngineState& s, int32_t& UpSteps, int32_t& DownSteps) {
  s.SlideOfs = RoundToInt32(s.SlideX - kSlideOfsBase);
  if (s.PinY < s.CrankY) {
    if (s.SlideOfs < kUpLimit) {
      DownSteps = 0;
      UpSteps += 1;
      s.DispX = RoundToInt32(s.DispMin + kPanelStep * static_cast<double>(UpSteps));
    } else {
      s.DispX = RoundToInt32(s.DispMin);
    }
  } else if (s.SlideOfs > kDownLimit) {
    UpSteps = 0;
    DownSteps += 1;
    s.DispX = RoundToInt32(s.DispMax - kPanelStep * static_cast<double>(DownSteps));
  }
  if (s.DispX > s.DispMax) s.DispX = RoundToInt32(s.DispMax);
  if (s.DispX < s.DispMin) s.DispX = RoundToInt32(s.DispMin);
}

}  // namespace caldovan
