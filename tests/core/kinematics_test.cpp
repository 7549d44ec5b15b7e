// The mechanism of one frame: crank pins, slider, displacer snap and the phase text.
#include <cmath>
#include <cstdlib>
#include <numbers>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "captions.h"
#include "engine/frame.h"
#include "engine/run_loop.h"
#include "fakes.h"
#include "fixtures.h"
#include "model/kinematics.h"

namespace caldovan {
namespace {

using testing::ActivatedEngine;
using Mechanism = ActivatedEngine;
using testing::ActivatedRig;
using testing::kFrameStep;
using testing::RecordingControls;
using testing::RunFrames;

// --- Positions of one frame ---------------------------------------------------------------

struct PositionCase {
  double a;  // crank angle after the frame's step
  double PinX, PinY;
  int32_t Pin2Y;
  double SlideX;
  int32_t SlideOfs, DispX;
  friend std::ostream& operator<<(std::ostream& os, const PositionCase& c) {
    return os << "a=" << c.a;
  }
};

class FramePositions : public ActivatedEngine,
                       public ::testing::WithParamInterface<PositionCase> {};

// One single frame is a fresh run: its displacer counters start at 0.
TEST_P(FramePositions, PinsSliderAndPanel) {
  const PositionCase& c = GetParam();
  s.a = s.b = c.a - kFrameStep;
  BtStep_Click(e);
  ASSERT_NEAR(s.a, c.a, 1e-15);
  EXPECT_NEAR(s.PinX, c.PinX, 5e-5);
  EXPECT_NEAR(s.PinY, c.PinY, 5e-5);
  EXPECT_EQ(s.Pin2X, s.PinX);
  EXPECT_EQ(s.Pin2Y, c.Pin2Y);
  EXPECT_NEAR(s.SlideX, c.SlideX, 5e-5);
  EXPECT_EQ(s.SlideY, 3000);
  EXPECT_EQ(s.SlideOfs, c.SlideOfs);
  EXPECT_EQ(s.DispX, c.DispX);
}

// At a = 0 the pin is level with the centre, which counts as the lower half: the panel starts
// its travel back. At a quarter turn the pin is above and the slider far from its left end: the
// panel rests at the hot-wall stop.
INSTANTIATE_TEST_SUITE_P(Table, FramePositions,
                         ::testing::Values(PositionCase{0, 5650, 3000, 3000, 3400, 2000, 1570},
                                           PositionCase{1.57075, 5300.0162, 2650.0000, 2650,
                                                        3077.4051, 1677, 1170}));

// --- Displacer travel ------------------------------------------------------------------------

struct Slide {
  double SlideX;
  int32_t SlideOfs, DispX;
  bool operator==(const Slide&) const = default;
};

std::vector<Slide> RunAndRecord(bool rotary, int frames) {
  ActivatedRig rig;
  if (!rotary) OptL_Click(rig.e);
  std::vector<Slide> out;
  RunFrames(rig, frames, [&](int) {
    out.push_back({rig.e.s.SlideX, rig.e.s.SlideOfs, rig.e.s.DispX});
    rig.frm.calls.clear();
  });
  return out;
}

// The travel that starts at `from` after a rest at `rest`, as long as `expected` is.
std::vector<int32_t> TravelAfter(const std::vector<Slide>& run, int32_t rest, int32_t from,
                                 std::size_t length) {
  for (std::size_t i = 1; i + length <= run.size(); ++i) {
    if (run[i - 1].DispX != rest || run[i].DispX != from) continue;
    std::vector<int32_t> travel;
    for (std::size_t k = i; k < i + length; ++k) travel.push_back(run[k].DispX);
    return travel;
  }
  return {};
}

TEST(DisplacerTravel, FifteenFramesEachWayInBothDriveModes) {
  const std::vector<int32_t> toCold{1200, 1230, 1260, 1290, 1320, 1350, 1380, 1410,
                                    1440, 1470, 1500, 1530, 1560, 1590, 1600, 1600};
  const std::vector<int32_t> toHot{1570, 1540, 1510, 1480, 1450, 1420, 1390, 1360,
                                   1330, 1300, 1270, 1240, 1210, 1180, 1170, 1170};
  std::vector<Slide> rotary = RunAndRecord(true, 700);
  std::vector<Slide> linear = RunAndRecord(false, 700);
  EXPECT_EQ(TravelAfter(rotary, 1170, 1200, toCold.size()), toCold);
  EXPECT_EQ(TravelAfter(rotary, 1600, 1570, toHot.size()), toHot);
  EXPECT_TRUE(rotary == linear) << "the drive drawing changed the mechanism";
}

// The counters carry over between calls of one run; rows run in order on one pair.
struct SnapCase {
  double PinY, SlideX;
  int32_t up, down, DispX;
};

TEST_F(Mechanism, SnapCountersAcrossBranches) {
  const SnapCase steps[] = {
      {2900, 3400, 5, 3, 1170},  // upper half, far right: rests, UpSteps kept
      {2900, 2850, 6, 0, 1350},  // SlideOfs 1450: travels on from the kept count
      {3000, 3300, 6, 0, 1350},  // level counts as lower; SlideOfs 1900 is not beyond: stays
      {3100, 3301, 0, 1, 1570},  // SlideOfs 1901: travels back
  };
  int32_t up = 5, down = 3;
  s.DispX = 1400;
  for (const SnapCase& c : steps) {
    s.PinY = c.PinY;
    s.SlideX = c.SlideX;
    SnapDisplacer(s, up, down);
    EXPECT_EQ(up, c.up) << "SlideX " << c.SlideX;
    EXPECT_EQ(down, c.down) << "SlideX " << c.SlideX;
    EXPECT_EQ(s.DispX, c.DispX) << "SlideX " << c.SlideX;
  }
  // Past the stops the panel is clamped.
  up = 14;
  s.PinY = 2900;
  s.SlideX = 2700;
  SnapDisplacer(s, up, down);
  EXPECT_EQ(s.DispX, 1600);
  down = 14;
  s.PinY = 3100;
  s.SlideX = 3400;
  SnapDisplacer(s, up, down);
  EXPECT_EQ(s.DispX, 1170);
}

TEST_F(Mechanism, SliderOutOfReachChangesAndDrawsNothing) {
  s.SlideX = 1234.5;
  s.SlideY = 77;
  std::size_t mark = rig.frm.calls.size();
  for (double dy : {2250.5, -2250.5, 1e6}) {
    SolveSlider(e, 5000, 3000.0 + dy, 2250, 3000.0, true);
    SolveSlider(e, 5000, 3000.0 + dy, 2250, 3000.0, false);
  }
  EXPECT_EQ(s.SlideX, 1234.5);
  EXPECT_EQ(s.SlideY, 77);
  EXPECT_EQ(rig.frm.calls.size(), mark);
  // Exactly at reach the rod stands vertical.
  SolveSlider(e, 5000, 3000.0 - 2250, 2250, 3000.0, false);
  EXPECT_EQ(s.SlideX, 5000);
  EXPECT_EQ(s.SlideY, 3000);
}

TEST_F(Mechanism, SecondPinRoundsItsHeightToEven) {
  s.a = s.b = std::numbers::pi / 2;  // sin is exactly 1
  for (auto [radius, y] : {std::pair{87.5, 2912}, std::pair{86.5, 2914}}) {
    s.Rcrank = radius;
    SolveCrank(s);
    EXPECT_EQ(s.Pin2Y, y) << "3000 - " << radius;
  }
}

// --- Phase text --------------------------------------------------------------------------------

struct PhaseCase {
  double a;
  int text;  // 1 to 4, or 0: caption and visibility unchanged
  friend std::ostream& operator<<(std::ostream& os, const PhaseCase& c) {
    return os.precision(17), os << "a=" << c.a;
  }
};

class PhaseBands : public ActivatedEngine, public ::testing::WithParamInterface<PhaseCase> {};

TEST_P(PhaseBands, CaptionAndSecondLabel) {
  const PhaseCase& c = GetParam();
  s.a = c.a;
  for (bool shown : {false, true}) {
    rig.ui.caption[RecordingControls::Index(Ctl::LabM0)] = "unchanged";
    rig.ui.SetVisible(Ctl::LabM2, shown);
    ShowPhase(e);
    if (c.text == 0) {
      EXPECT_EQ(Caption(Ctl::LabM0), "unchanged");
      EXPECT_EQ(rig.ui.IsVisible(Ctl::LabM2), shown);
    } else {
      EXPECT_EQ(Caption(Ctl::LabM0), testing::kPhaseTexts[c.text - 1]);
      EXPECT_EQ(rig.ui.IsVisible(Ctl::LabM2), c.text % 2 == 0);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Table, PhaseBands,
                         ::testing::Values(PhaseCase{-kHalfTurn / 13.2, 0}, PhaseCase{-1e-300, 0},
                                           PhaseCase{0, 1}, PhaseCase{2.198, 1}, PhaseCase{2.2, 0},
                                           PhaseCase{std::nextafter(2.198 + 0.01, 0.0), 0},
                                           PhaseCase{2.198 + 0.01, 2}, PhaseCase{2.208, 2},
                                           PhaseCase{3.1415, 2}, PhaseCase{3.15, 0},
                                           PhaseCase{3.1515, 3}, PhaseCase{5.338, 3},
                                           PhaseCase{5.34, 0}, PhaseCase{5.348, 4},
                                           PhaseCase{6.283, 4},
                                           PhaseCase{std::nextafter(6.283, 7.0), 0}));

}  // namespace
}  // namespace caldovan
