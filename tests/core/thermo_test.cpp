// The gas model of one frame: volumes, pressure and the readings of the membrane.
#include <cmath>
#include <cstdlib>
#include <numbers>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/frame.h"
#include "engine/operating_point.h"
#include "fakes.h"
#include "fixtures.h"
#include "model/thermo.h"

namespace caldovan {
namespace {

using testing::ActivatedEngine;
using GasModel = ActivatedEngine;
using testing::FirstNonFiniteDouble;
using testing::IsFiniteNumberText;
using testing::Rig;

// --- Volumes and pressure ----------------------------------------------------------------------

struct VolumeCase {
  int32_t DispX;
  double a;
  // In every row Vf and Vc add up to 10000, and Vt is that sum plus Vd.
  int32_t Vf, Vc, Vd, Vt;
  const char* LabVf;
  // The chamber volume shown is Vd less 1000: a Vd of 1500 reads "500".
  const char* Lb1;
  friend std::ostream& operator<<(std::ostream& os, const VolumeCase& c) {
    return os << "DispX=" << c.DispX << " a=" << c.a;
  }
};

class Volumes : public ActivatedEngine, public ::testing::WithParamInterface<VolumeCase> {};

TEST_P(Volumes, SplitDeadSpaceAndCaptions) {
  const VolumeCase& c = GetParam();
  s.DispX = c.DispX;
  // The two angles are set together, so a row describes one crank position whichever of them a
  // computation reads.
  s.a = s.b = c.a;
  ComputeVolumes(e);
  ComputePressure(e);
  EXPECT_EQ(s.Vf, c.Vf);
  EXPECT_EQ(s.Vc, c.Vc);
  EXPECT_EQ(s.Vd, c.Vd);
  EXPECT_EQ(s.Vt, c.Vt);
  EXPECT_EQ(Caption(Ctl::LabVf), c.LabVf);
  EXPECT_EQ(Caption(Ctl::Lb1), c.Lb1);
}

// The split is linear in DispX, from 1170 (all in Vf) to 1600 (all in Vc). At 1200, 30 of the 430
// twips are covered: 10000 * 30 / 430 = 697.7, so Vc is 698 and Vf 9302. Vd depends on the angle
// instead, falling from 2000 at 0 through 1500 to 1000 at 3.1415.
INSTANTIATE_TEST_SUITE_P(
    Table, Volumes,
    ::testing::Values(VolumeCase{1170, 0, 10000, 0, 2000, 12000, "10000", "1000"},
                      VolumeCase{1200, 3.1415, 9302, 698, 1000, 11000, "9302", "0"},
                      VolumeCase{1600, 1.57075, 0, 10000, 1500, 11500, "0", "500"}));

// At DispX 1170 the whole 10000 lies in Vf and none in Vc. The expected figures hold only for the
// operating point asserted first.
TEST_F(GasModel, PressureAtTheHotStopMidStrokeIsTheCalibratedMinimum) {
  ASSERT_EQ(s.Tc, 373);
  ASSERT_EQ(s.Vmm, 1000);
  s.DispX = 1170;
  s.a = s.b = 1.57075;
  ComputeVolumes(e);
  ComputePressure(e);
  ASSERT_EQ(s.Vd, 1500);
  EXPECT_NEAR(s.Pm, -3402.3156, 5e-5);
  EXPECT_DOUBLE_EQ(s.Pm, s.Pmin);
  // -3402.3155505107834 over the calibrated -3629.178569908195, worked by hand in doubles.
  EXPECT_EQ(s.Pr, 0.937489154907263);
}

// Pr is Pm over Patm, so a zero Patm has no quotient and the previous Pr must survive. The preset
// 0.77 makes that visible: the caption is 10 * (0.77 - 1) = -2.3.
TEST_F(GasModel, ZeroAtmosphereKeepsTheRatio) {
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
  // Starting values that no expectation accepts, so the test fails if the callback never runs.
  double Tc = -1, Pm = -1, Pr = -1;
  std::string nonFinite = "not run";
  // The readings are taken inside the callback, while activation is still under way; after
  // Form_Activate returns, the temperatures are no longer zero.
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
  double Ecycle, Torque;
  friend std::ostream& operator<<(std::ostream& os, const IndicatorCase& c) {
    return os << "Pr=" << c.Pr << " a=" << c.a;
  }
};

class Indicators : public ActivatedEngine, public ::testing::WithParamInterface<IndicatorCase> {};

TEST_P(Indicators, CaptionsEnergyAndTorque) {
  const IndicatorCase& c = GetParam();
  // The table's forces are LabP times this area: 0.62 * 400 = 248.
  ASSERT_EQ(s.Amem, 400);
  s.Pr = c.Pr;
  s.a = s.b = c.a;
  // The energy accumulates from frame to frame; from zero, it equals this one frame's share.
  s.Ecycle = 0;
  ComputeIndicators(e);
  EXPECT_EQ(Caption(Ctl::LabP), c.LabP);
  EXPECT_EQ(Caption(Ctl::LabF), c.LabF);
  EXPECT_EQ(Caption(Ctl::LabS), c.LabS);
  EXPECT_EQ(Caption(Ctl::LabEI), c.LabEI);
  // Negative zero compares equal to 0 here; the caption "0" is what shows that no minus sign gets
  // through.
  EXPECT_EQ(s.Ecycle, c.Ecycle);
  EXPECT_NEAR(s.Torque, c.Torque, 1e-9);
}

INSTANTIATE_TEST_SUITE_P(
    Table, Indicators,
    ::testing::Values(
        // 1000 (1 - Pr) = -62.5 rounds to -62
        // dE = 248 * 1.75 / 100
        IndicatorCase{1.0625, 0, "0.62", "248", "1.75", "4.34", 4.34, -3446.83026393843},
        IndicatorCase{1, 0, "0", "0", "1.75", "0", 0, 0},
        // ds = 0 with a negative force: the energy is a negative zero
        IndicatorCase{0.9, 1.57075, "-1", "-400", "0", "0", -0.0, -972.1459172844368},
        IndicatorCase{1, 3.1415, "0", "0", "-1.75", "0", 0, 0},
        IndicatorCase{0.9, 3.1415, "-1", "-400", "-1.75", "7", 7, -5515.018495110494}));

// With the atmospheric line within a twip of 0 the gauge pressure and the force leave the 32-bit
// range; they stop at its ends.
struct SaturationCase {
  double Pr;
  const char *LabP, *LabF;
};

// Pr 7000 gives a gauge pressure of 10 * 6999 = 69990, which fits, but 400 times that is 27996000,
// which does not. LabP is the negation of a saturated value, so its ends are 21474836.48 and
// -21474836.47, the reverse of the force's.
TEST_F(GasModel, IndicatorsSaturateAtThe32BitRange) {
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
TEST_F(GasModel, FramesNearAZeroAtmosphereStayFinite) {
  // The operating point comes before the clicks, as it decides where the line starts and so how
  // many clicks reach -0.8.
  OpV_Click(e, 2);
  OpT_Click(e, 0);
  for (int i = 0; i < 62; ++i) BtPm_Click(e);
  ASSERT_NEAR(s.Patm, -0.8, 1e-9);
  // 300 frames are one full revolution, so every crank position is met.
  for (int i = 0; i < 300; ++i) {
    BtStep_Click(e);
    ASSERT_EQ(FirstNonFiniteDouble(s), "") << "frame " << i;
    for (Ctl label : {Ctl::LabVf, Ctl::Lb1, Ctl::LabP, Ctl::LabF, Ctl::LabS, Ctl::LabEI})
      ASSERT_TRUE(IsFiniteNumberText(Caption(label))) << "frame " << i << ": " << Caption(label);
  }
  // Dividing by a Patm of only -0.8 makes Pr so large that the force still stands at the top of
  // the range in the last frame.
  EXPECT_EQ(Caption(Ctl::LabF), "21474836.47");
}

}  // namespace
}  // namespace caldovan
