// The mechanism and the gas model of one frame: crank pins, slider, displacer snap, phase text,
// volumes, pressure and the indicator captions.
#include <cmath>
#include <cstdlib>
#include <numbers>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "captions.h"
#include "engine/frame.h"
#include "engine/operating_point.h"
#include "engine/run_loop.h"
#include "fakes.h"
#include "model/kinematics.h"
#include "model/thermo.h"

namespace caldovan {
namespace {

using testing::ActivatedRig;
using testing::FirstNonFiniteDouble;
using testing::kFrameStep;
using testing::RecordingControls;
using testing::Rig;
using testing::RunFrames;

class ActivatedEngine : public ::testing::Test {
 protected:
  const std::string& Caption(Ctl c) const { return rig.ui.Caption(c); }

  ActivatedRig rig;
  Engine& e = rig.e;
  EngineState& s = rig.e.s;
};

// A caption is a well-formed finite number when it parses whole as one.
bool IsFiniteNumberText(const std::string& text) {
  if (text.empty()) return false;
  char* end = nullptr;
  double v = std::strtod(text.c_str(), &end);
  return *end == '\0' && std::isfinite(v);
}

// --- Positions of one frame ---------------------------------------------------------------

struct PositionCase {
  double a;  // crank angle after the frame's step
  double PinX, PinY, SlideX;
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
  EXPECT_EQ(s.Pin2Y, static_cast<int32_t>(std::nearbyint(s.PinY)));
  EXPECT_NEAR(s.SlideX, c.SlideX, 5e-5);
  EXPECT_EQ(s.SlideY, 3000);
  EXPECT_EQ(s.SlideOfs, c.SlideOfs);
  EXPECT_EQ(s.DispX, c.DispX);
}

// At a = 0 the pin is level with the centre, which counts as the lower half: the panel starts
// its travel back. At a quarter turn the pin is above and the slider far from its left end: the
// panel rests at the hot-wall stop.
INSTANTIATE_TEST_SUITE_P(Table, FramePositions,
                         ::testing::Values(PositionCase{0, 5650, 3000, 3400, 2000, 1570},
                                           PositionCase{1.57075, 5300.0162, 2650.0000, 3077.4051,
                                                        1677, 1170}));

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

TEST_F(ActivatedEngine, SnapCountersAcrossBranches) {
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

TEST_F(ActivatedEngine, SliderOutOfReachChangesAndDrawsNothing) {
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

TEST_F(ActivatedEngine, SecondPinRoundsItsHeightToEven) {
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

// --- Volumes and pressure ----------------------------------------------------------------------

struct VolumeCase {
  int32_t DispX;
  double a;
  int32_t Vf, Vc, Vd;
  const char* LabVf;
  const char* Lb1;
  friend std::ostream& operator<<(std::ostream& os, const VolumeCase& c) {
    return os << "DispX=" << c.DispX << " a=" << c.a;
  }
};

class Volumes : public ActivatedEngine, public ::testing::WithParamInterface<VolumeCase> {};

TEST_P(Volumes, SplitDeadSpaceAndCaptions) {
  const VolumeCase& c = GetParam();
  s.DispX = c.DispX;
  s.a = s.b = c.a;
  ComputeVolumes(e);
  ComputePressure(e);
  EXPECT_EQ(s.Vf, c.Vf);
  EXPECT_EQ(s.Vc, c.Vc);
  EXPECT_EQ(s.Vd, c.Vd);
  EXPECT_EQ(s.Vt, c.Vf + c.Vc + c.Vd);
  EXPECT_EQ(Caption(Ctl::LabVf), c.LabVf);
  EXPECT_EQ(Caption(Ctl::Lb1), c.Lb1);
}

INSTANTIATE_TEST_SUITE_P(Table, Volumes,
                         ::testing::Values(VolumeCase{1170, 0, 10000, 0, 2000, "10000", "1000"},
                                           VolumeCase{1200, 3.1415, 9302, 698, 1000, "9302", "0"},
                                           VolumeCase{1600, 1.57075, 0, 10000, 1500, "0", "500"}));

TEST_F(ActivatedEngine, PressureAtTheHotStopMidStrokeIsTheCalibratedMinimum) {
  ASSERT_EQ(s.Tc, 373);
  ASSERT_EQ(s.Vmm, 1000);
  s.DispX = 1170;
  s.a = s.b = 1.57075;
  ComputeVolumes(e);
  ComputePressure(e);
  ASSERT_EQ(s.Vd, 1500);
  EXPECT_NEAR(s.Pm, -3402.3156, 5e-5);
  EXPECT_DOUBLE_EQ(s.Pm, s.Pmin);
  EXPECT_EQ(s.Pr, s.Pm / s.Patm);
}

TEST_F(ActivatedEngine, ZeroAtmosphereKeepsTheRatio) {
  s.Patm = 0;
  s.Pr = 0.77;
  s.DispX = 1300;
  ComputeVolumes(e);
  ComputePressure(e);
  ComputeIndicators(e);
  EXPECT_EQ(s.Pr, 0.77);
  EXPECT_LT(s.Pm, 0);
  EXPECT_EQ(Caption(Ctl::LabP), "-2.3");
  EXPECT_EQ(FirstNonFiniteDouble(s), "");
}

TEST(FirstActivationFrame, ZeroTemperaturesLeaveThePressureAtZero) {
  Rig rig;
  EngineState& s = rig.e.s;
  double Tc = -1, Pm = -1, Pr = -1;
  std::string nonFinite = "not run";
  rig.pump.At(0, [&] {
    Tc = s.Tc;
    Pm = s.Pm;
    Pr = s.Pr;
    nonFinite = FirstNonFiniteDouble(s);
  });
  Form_Activate(rig.e);
  EXPECT_EQ(Tc, 0);
  EXPECT_EQ(Pm, 0);
  EXPECT_EQ(Pr, 0);
  EXPECT_EQ(nonFinite, "");
}

// --- Indicators --------------------------------------------------------------------------------

struct IndicatorCase {
  double Pr, a;
  const char *LabP, *LabF, *LabS, *LabEI;
  double Torque;
  friend std::ostream& operator<<(std::ostream& os, const IndicatorCase& c) {
    return os << "Pr=" << c.Pr << " a=" << c.a;
  }
};

class Indicators : public ActivatedEngine, public ::testing::WithParamInterface<IndicatorCase> {};

TEST_P(Indicators, CaptionsEnergyAndTorque) {
  const IndicatorCase& c = GetParam();
  ASSERT_EQ(s.Amem, 400);
  s.Pr = c.Pr;
  s.a = s.b = c.a;
  s.Ecycle = 0;
  ComputeIndicators(e);
  EXPECT_EQ(Caption(Ctl::LabP), c.LabP);
  EXPECT_EQ(Caption(Ctl::LabF), c.LabF);
  EXPECT_EQ(Caption(Ctl::LabS), c.LabS);
  EXPECT_EQ(Caption(Ctl::LabEI), c.LabEI);
  EXPECT_EQ(NumberText::Real(s.Ecycle, e.separator).View(), c.LabEI);
  EXPECT_NEAR(s.Torque, c.Torque, 1e-9);
}

INSTANTIATE_TEST_SUITE_P(
    Table, Indicators,
    ::testing::Values(
        // 1000 (1 - Pr) = -62.5 rounds to -62
        IndicatorCase{1.0625, 0, "0.62", "248", "1.75", "4.34", -3446.83026393843},
        IndicatorCase{1, 0, "0", "0", "1.75", "0", 0},
        // ds = 0 with a negative force: the energy is a negative zero
        IndicatorCase{0.9, 1.57075, "-1", "-400", "0", "0", -972.1459172844368},
        IndicatorCase{1, 3.1415, "0", "0", "-1.75", "0", 0},
        IndicatorCase{0.9, 3.1415, "-1", "-400", "-1.75", "7", -5515.018495110494}));

// With the atmospheric line within a twip of 0 the gauge pressure and the force leave the 32-bit
// range; they stop at its ends.
struct SaturationCase {
  double Pr;
  const char *LabP, *LabF;
};

TEST_F(ActivatedEngine, IndicatorsSaturateAtThe32BitRange) {
  const SaturationCase cases[] = {
      {7000, "69990", "21474836.47"},            // only the force overflows
      {3.5e9, "21474836.48", "21474836.47"},     // both, upward
      {-3.5e9, "-21474836.47", "-21474836.48"},  // both, downward
  };
  for (const SaturationCase& c : cases) {
    s.Pr = c.Pr;
    ComputeIndicators(e);
    EXPECT_EQ(Caption(Ctl::LabP), c.LabP) << "Pr " << c.Pr;
    EXPECT_EQ(Caption(Ctl::LabF), c.LabF) << "Pr " << c.Pr;
    for (Ctl label : {Ctl::LabS, Ctl::LabEI})
      EXPECT_TRUE(IsFiniteNumberText(Caption(label))) << Caption(label);
  }
}

// 3 litres at 50 degrees: 62 clicks on the lower arrow bring the line to -0.8.
TEST_F(ActivatedEngine, FramesNearAZeroAtmosphereStayFinite) {
  OpV_Click(e, 2);
  OpT_Click(e, 0);
  for (int i = 0; i < 62; ++i) BtPm_Click(e);
  ASSERT_NEAR(s.Patm, -0.8, 1e-9);
  for (int i = 0; i < 300; ++i) {
    BtStep_Click(e);
    ASSERT_EQ(FirstNonFiniteDouble(s), "") << "frame " << i;
    for (Ctl label : {Ctl::LabVf, Ctl::Lb1, Ctl::LabP, Ctl::LabF, Ctl::LabS, Ctl::LabEI})
      ASSERT_TRUE(IsFiniteNumberText(Caption(label))) << "frame " << i << ": " << Caption(label);
  }
  EXPECT_EQ(Caption(Ctl::LabF), "21474836.47");
}

}  // namespace
}  // namespace caldovan
