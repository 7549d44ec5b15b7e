#include "model/kinematics.h"

#include <array>
#include <cmath>
#include <string_view>

#include "model/engine.h"
#include "model/rounding.h"
#include "render/surface.h"

namespace caldovan {
namespace {

// Displacer snap drive: the stem magnet pushes the panel toward the cold wall near the left end of
// the slider's travel and back near its right end, 30 twips a frame.
constexpr int32_t kSlideOfsBase = 1400;
constexpr int32_t kUpLimit = 1451;    // SlideOfs below it: travel toward the cold wall
constexpr int32_t kDownLimit = 1900;  // SlideOfs above it: travel back toward the hot wall
constexpr int32_t kPanelStep = 30;

struct PhaseBand {
  double low;
  double high;
  std::string_view caption;
  bool displacing;  // LabM(2) ("cambia temperatura ...") shown over LabM(1)
};

// Each lower bound is the previous upper bound plus 0.01 in double arithmetic, so 2.198 + 0.01 is
// 2.2079999999999997, one unit below the double nearest 2.208.
constexpr std::array<PhaseBand, 4> kPhaseBands{{
    {0, 2.198, "compressione  (pseudo isoterma)", false},
    {2.198 + 0.01, kHalfTurn, "sposta per scaldare  (pseudo isocora)", true},
    {kHalfTurn + 0.01, 5.338, "espansione   (pseudo isoterma)", false},
    {5.338 + 0.01, kFullTurn, "sposta per raffreddare  (pseudo isocora)", true},
}};

}  // namespace

void SolveCrank(EngineState& s) {
  s.PinX = s.CrankX + s.Rcrank * std::cos(s.a);
  s.PinY = s.CrankY - s.Rcrank * std::sin(s.a);
  s.Pin2X = s.CrankX + s.Rcrank * std::cos(s.b);
  s.Pin2Y = RoundToInt32(s.CrankY - s.Rcrank * std::sin(s.b));
}

void SolveSlider(Engine& e, double px, double py, double rodLen, double lineY, bool draw) {
  EngineState& s = e.s;
  double m = -2 * px;
  double q = (py - lineY) * (py - lineY) + px * px - rodLen * rodLen;
  double D = m * m - 4 * q;
  // The square root fails where the rod cannot reach the line: nothing changes, nothing is drawn.
  if (!(D >= 0)) return;
  D = std::sqrt(D);
  double x = (-m - D) / 2;
  double y = lineY;
  if (draw) {
    DrawCircle(s, e.Frm, x, y, s.Rpin, kBlack);
    DrawLine(s, e.Frm, px, py, x, y, kBlack);
  }
  s.SlideX = x;
  s.SlideY = RoundToInt32(y);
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

void ShowPhase(Engine& e) {
  double a = e.s.a;
  for (const PhaseBand& band : kPhaseBands) {
    if (band.low <= a && a <= band.high) {
      e.ui.SetCaption(Ctl::LabM0, band.caption);
      e.ui.SetVisible(Ctl::LabM2, band.displacing);
      return;
    }
  }
}

}  // namespace caldovan
