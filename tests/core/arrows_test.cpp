// The atmospheric line driven by its arrows through zero and far beyond, at every operating point:
// every frame stays finite with well-formed captions, the chart mirrors below the volume axis
// while the line lies below it, and the gauge pressure and force stop at the 32-bit range's ends.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <tuple>

#include "captions.h"
#include "engine/operating_point.h"
#include "fakes.h"

namespace caldovan {
namespace {

using testing::ActivatedRig;
using testing::FirstNonFiniteDouble;
using testing::IsEnergyText;
using testing::IsGeneralNumberText;
using testing::IsIntegerText;
using testing::RunFrames;
using Call = testing::RecordingSurface::Call;

constexpr int kClicksBeyondZero = 100;
constexpr int kFramesBetweenClicks = 2;
constexpr double kPctX0 = 300, kPctY0 = 7000;

// The 32-bit integer nearest to x, ties to even, held at the range's ends.
double Saturated(double x) {
  return std::clamp(std::nearbyint(x), double{std::numeric_limits<int32_t>::min()},
                    double{std::numeric_limits<int32_t>::max()});
}

bool OutOfRange(double x) {
  return Saturated(x) != std::nearbyint(x);
}

class ArrowsFarBeyondZero : public ::testing::TestWithParam<std::tuple<int16_t, int16_t>> {
 protected:
  void SetUp() override {
    auto [membrane, hotWall] = GetParam();
    OpV_Click(e, membrane);
    OpT_Click(e, hotWall);
  }

  const std::string& Caption(Ctl c) const { return rig.ui.Caption(c); }

  // Everything a finished frame must satisfy; empty when it does.
  std::string Broken() const {
    if (s.b != s.a) return "b differs from a";
    if (!(s.DispMin <= s.DispX && s.DispX <= s.DispMax)) return "DispX " + std::to_string(s.DispX);
    if (s.Vc + s.Vf != s.Vmd) return "Vc + Vf differs from Vmd";
    if (std::string field = FirstNonFiniteDouble(s); !field.empty()) return field + " not finite";
    if (!IsIntegerText(Caption(Ctl::LabVf))) return "LabVf " + Caption(Ctl::LabVf);
    for (Ctl real : {Ctl::Lb1, Ctl::LabP, Ctl::LabF, Ctl::LabS, Ctl::LabEI})
      if (!IsGeneralNumberText(Caption(real))) return "real caption " + Caption(real);
    if (!IsEnergyText(Caption(Ctl::LabE))) return "LabE " + Caption(Ctl::LabE);
    for (Ctl shape : {Ctl::Sp0, Ctl::Spx, Ctl::Spy, Ctl::Sp1})
      if (!std::isfinite(rig.ui.Left(shape)) || !std::isfinite(rig.ui.Top(shape)))
        return "shape off every number";
    for (const Call& c : rig.pct.calls)
      for (double v : c.args)
        if (!std::isfinite(v)) return "chart drawn at a non-finite point";

    // The gauge pressure and the force keep to the 32-bit range: inside it they are exact, out of
    // it they stop at its ends.
    double k1 = Saturated(1000 * (1 - s.Pr));
    double p = -k1 / 100;
    double k2 = Saturated(100 * (p * s.Amem));
    if (Caption(Ctl::LabP) != NumberText::Real(p, e.separator).View())
      return "LabP " + Caption(Ctl::LabP) + " for Pr " + std::to_string(s.Pr);
    if (Caption(Ctl::LabF) != NumberText::Real(k2 / 100, e.separator).View())
      return "LabF " + Caption(Ctl::LabF) + " for Pr " + std::to_string(s.Pr);
    if (OutOfRange(100 * (p * s.Amem))) ++saturatedFrames;
    return "";
  }

  // The chart that an arrow click leaves: both drawings of the background and the atmospheric
  // line at the current Patm, on its side of the volume axis (below it while Patm is positive).
  std::string BrokenChart() const {
    const double step = -s.Patm / 10;
    int ticks = 0, squares = 0, lines = 0;
    for (const Call& c : rig.pct.calls) {
      if (c.op == "line" && c.args[0] == kPctX0 && c.args[2] < kPctX0 && c.args[1] == c.args[3]) {
        // A pressure tick: i steps of -Patm/10 above the axis, mirrored below it for Patm > 0.
        double i = (kPctY0 - c.args[1]) / step;
        if (std::abs(i - std::nearbyint(i)) > 1e-6 || i < -1e-6 || i > 30 + 1e-6)
          return "pressure tick at " + std::to_string(c.args[1]);
        if (i > 0.5 && (c.args[1] > kPctY0) != (s.Patm > 0)) return "tick on the wrong side";
        ++ticks;
      } else if (c.op == "fill" && c.colour == kGreen) {
        if (c.args[3] != kPctY0 - step) return "square of the wrong height";
        if ((c.args[3] > kPctY0) != (s.Patm > 0)) return "square on the wrong side";
        ++squares;
      } else if (c.op == "line" && c.args[0] == kPctX0 && c.args[2] == kPctX0 + 8500 &&
                 c.args[1] == c.args[3] && c.colour == kBlack) {
        if (c.args[1] != kPctY0 + s.Patm) return "atmospheric line off Patm";
        if ((c.args[1] > kPctY0) != (s.Patm > 0)) return "atmospheric line on the wrong side";
        ++lines;
      }
    }
    if (ticks != 2 * 31 || squares != 2 || lines != 1)
      return "counted " + std::to_string(ticks) + " ticks, " + std::to_string(squares) +
             " squares, " + std::to_string(lines) + " atmospheric lines";
    return "";
  }

  // One arrow click, then a few frames of a continuous run; each checked.
  void Press(void (*arrow)(Engine&), int click) {
    rig.pct.calls.clear();
    rig.frm.calls.clear();
    arrow(e);
    ASSERT_EQ(BrokenChart(), "") << "click " << click << ", Patm " << s.Patm;
    ASSERT_EQ(Broken(), "") << "click " << click << ", Patm " << s.Patm;
    std::string frame;
    RunFrames(rig, kFramesBetweenClicks, [&](int) {
      if (frame.empty()) frame = Broken();
      rig.frm.calls.clear();
      rig.pct.calls.clear();
    });
    ASSERT_EQ(frame, "") << "after click " << click << ", Patm " << s.Patm;
  }

  // Clicks `arrow` until Patm has changed sign, then as many times again as kClicksBeyondZero.
  void PressThroughZero(void (*arrow)(Engine&)) {
    const bool startedNegative = s.Patm < 0;
    int beyond = -1;
    for (int click = 0; beyond < kClicksBeyondZero; ++click) {
      ASSERT_LT(click, 1000) << "Patm never crossed zero: " << s.Patm;
      Press(arrow, click);
      if (beyond >= 0) {
        ++beyond;
      } else if ((s.Patm < 0) != startedNegative) {
        beyond = 0;
      }
    }
  }

  ActivatedRig rig;
  Engine& e = rig.e;
  EngineState& s = rig.e.s;
  mutable int saturatedFrames = 0;
};

TEST_P(ArrowsFarBeyondZero, DownThenUpThroughZero) {
  ASSERT_LT(s.Patm, 0);
  // The lower arrow brings the line down to the volume axis and past it; the upper one takes it
  // back up through zero and as far beyond.
  ASSERT_NO_FATAL_FAILURE(PressThroughZero(&BtPm_Click));
  EXPECT_GT(s.Patm, 0);
  ASSERT_NO_FATAL_FAILURE(PressThroughZero(&BtPp_Click));
  EXPECT_LT(s.Patm, 0);
  RecordProperty("saturatedFrames", saturatedFrames);
}

INSTANTIATE_TEST_SUITE_P(EveryOperatingPoint, ArrowsFarBeyondZero,
                         ::testing::Combine(::testing::Values<int16_t>(0, 1, 2, 3),
                                            ::testing::Values<int16_t>(0, 1, 2, 3)),
                         [](const auto& info) {
                           return "OpV" + std::to_string(std::get<0>(info.param)) + "_OpT" +
                                  std::to_string(std::get<1>(info.param));
                         });

}  // namespace
}  // namespace caldovan
