// The atmospheric line driven by its arrows through zero and far beyond, at every operating point:
// every frame stays finite with well-formed captions, the chart mirrors below the volume axis
// while the line lies below it, and the gauge pressure and force stop at the 32-bit range's ends.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <ostream>
#include <sstream>
#include <string>

#include "captions.h"
#include "engine/operating_point.h"
#include "fakes.h"
#include "frame_checks.h"
#include "operating_points.h"

namespace caldovan {
namespace {

using testing::ActivatedRig;
using testing::BrokenFrame;
using testing::Choose;
using testing::EveryOperatingPoint;
using testing::FindRow;
using testing::MissingRow;
using testing::OperatingPoint;
using testing::PointName;
using testing::RunFrames;
using Call = testing::RecordingSurface::Call;

constexpr int kClicksBeyondZero = 100;
constexpr int kFramesBetweenClicks = 2;
using testing::kPctX0;
using testing::kPctY0;

// The gauge pressure and the force are hundredths of a 32-bit integer, held at the range's ends.
constexpr double kLowestHundredths = -21474836.48, kHighestHundredths = 21474836.47;

bool IsWithinTheRange(const std::string& caption) {
  double v = std::strtod(caption.c_str(), nullptr);
  // The negated gauge pressure reaches one hundredth beyond the top.
  return kLowestHundredths <= v && v <= kHighestHundredths + 0.01;
}

bool IsAtAnEnd(const std::string& caption) {
  return caption == "21474836.47" || caption == "-21474836.48";
}

struct Saturation {
  OperatingPoint point;
  int frames;  // frames whose force stops at an end of the range
};

// clang-format off
constexpr Saturation kSaturations[] = {
    {{0, 0}, 0}, {{0, 1}, 0}, {{0, 2}, 0}, {{0, 3}, 0},
    {{1, 0}, 0}, {{1, 1}, 0}, {{1, 2}, 0}, {{1, 3}, 0},
    {{2, 0}, 6}, {{2, 1}, 0}, {{2, 2}, 0}, {{2, 3}, 6},
    {{3, 0}, 0}, {{3, 1}, 0}, {{3, 2}, 0}, {{3, 3}, 0},
};
// clang-format on

class ArrowsFarBeyondZero : public ::testing::TestWithParam<OperatingPoint> {
 protected:
  void SetUp() override { Choose(e, GetParam()); }

  const std::string& Caption(Ctl c) const { return rig.ui.Caption(c); }

  // Everything a finished frame must satisfy; empty when it does.
  std::string Broken() const {
    if (std::string broken = BrokenFrame(s, [this](Ctl c) { return Caption(c); }); !broken.empty())
      return broken;
    for (Ctl shape : {Ctl::Sp0, Ctl::Spx, Ctl::Spy, Ctl::Sp1})
      if (!std::isfinite(rig.ui.Left(shape)) || !std::isfinite(rig.ui.Top(shape)))
        return "shape off every number";
    for (const Call& c : rig.pct.calls)
      for (double v : c.args)
        if (!std::isfinite(v)) return "chart drawn at a non-finite point";

    for (Ctl label : {Ctl::LabP, Ctl::LabF})
      if (!IsWithinTheRange(Caption(label))) return "beyond the 32-bit range: " + Caption(label);
    if (IsAtAnEnd(Caption(Ctl::LabF))) ++saturatedFrames;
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
      } else if (c.op == "fill" && c.colour == kCalibrationSquare) {
        if (c.args[3] != kPctY0 - step) return "square of the wrong height";
        if ((c.args[3] > kPctY0) != (s.Patm > 0)) return "square on the wrong side";
        ++squares;
      } else if (c.op == "line" && c.args[0] == kPctX0 && c.args[2] == kPctX0 + 8500 &&
                 c.args[1] == c.args[3] && c.colour == kInk) {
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
  const Saturation* expected = FindRow<Saturation>(kSaturations, GetParam());
  ASSERT_LT(s.Patm, 0);
  // The lower arrow brings the line down to the volume axis and past it; the upper one takes it
  // back up through zero and as far beyond.
  ASSERT_NO_FATAL_FAILURE(PressThroughZero(&BtPm_Click));
  EXPECT_GT(s.Patm, 0);
  ASSERT_NO_FATAL_FAILURE(PressThroughZero(&BtPp_Click));
  EXPECT_LT(s.Patm, 0);
  if (expected == nullptr) {
    const OperatingPoint& p = GetParam();
    std::ostringstream row;
    row << "    {{" << p.membrane << ", " << p.hotWall << "}, " << saturatedFrames << "},";
    ADD_FAILURE() << MissingRow(p, "kSaturations", row.str());
    return;
  }
  EXPECT_EQ(saturatedFrames, expected->frames);
}

INSTANTIATE_TEST_SUITE_P(EveryOperatingPoint, ArrowsFarBeyondZero,
                         ::testing::ValuesIn(EveryOperatingPoint()),
                         [](const auto& info) { return PointName(info.param); });

}  // namespace
}  // namespace caldovan
