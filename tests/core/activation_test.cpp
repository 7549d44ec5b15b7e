// The state the window's first activation leaves behind.
#include <array>
#include <string>

#include <gtest/gtest.h>

#include "fakes.h"

namespace caldovan {
namespace {

using testing::ActivatedRig;

// The membrane choice runs two frames (its own Clear, then the recalibration's Clear), the
// hot-wall choice one, and the sequence one plain frame of its own.
constexpr int kActivationFrames = 4;

class AfterActivation : public ::testing::Test {
 protected:
  ActivatedRig rig;
  Engine& e = rig.e;
  const EngineState& s = rig.e.s;
};

TEST_F(AfterActivation, OperatingPointAndControls) {
  EXPECT_EQ(s.Tc, 373);
  EXPECT_EQ(s.Td, 348);
  EXPECT_EQ(s.Vmm, 1000);
  EXPECT_EQ(s.Amem, 400);
  EXPECT_EQ(s.TcIndex, 1);
  EXPECT_EQ(s.GaugeY0, 4700);
  EXPECT_NEAR(s.Patm, -3629.1786, 5e-5);
  EXPECT_TRUE(s.Rotary);
  EXPECT_FALSE(s.Running);
  EXPECT_FALSE(s.OneStep);
  EXPECT_TRUE(rig.ui.IsVisible(Ctl::btexit));
  EXPECT_EQ(rig.ui.marked[static_cast<int>(OptionGroup::OpV)], 0);
  EXPECT_EQ(rig.ui.marked[static_cast<int>(OptionGroup::OpT)], 1);
  EXPECT_EQ(rig.ui.bounds[testing::RecordingControls::Index(Ctl::Tx1)],
            (std::array<int32_t, 4>{5, 5, 8500, 7200}));
  EXPECT_FALSE(rig.ui.IsVisible(Ctl::Tx1));
}

TEST_F(AfterActivation, CrankStandsWhereItsFramesLeftIt) {
  EXPECT_EQ(rig.frm.Count("clear"), static_cast<std::size_t>(kActivationFrames));
  double a = -kHalfTurn / 13.2;
  for (int i = 0; i < kActivationFrames; ++i) a += testing::kFrameStep;
  EXPECT_EQ(s.a, a);
  EXPECT_EQ(s.b, a);
}

// The energy count is cleared right before the last frame, so it holds that frame's increment:
// 0.07 N/cm2 on the 400 cm2 membrane pushes with 28 N, over 1.729 cm that is 0.48412 J.
TEST_F(AfterActivation, EnergyIsTheLastFramesIncrement) {
  EXPECT_EQ(rig.ui.Caption(Ctl::LabP), "0.07");
  EXPECT_EQ(rig.ui.Caption(Ctl::LabF), "28");
  EXPECT_EQ(rig.ui.Caption(Ctl::LabS), "1.729");
  EXPECT_EQ(rig.ui.Caption(Ctl::LabEI), "0.48412");
  EXPECT_DOUBLE_EQ(s.Ecycle, 0.48412);
}

TEST_F(AfterActivation, SecondActivationDoesNothing) {
  const std::size_t frm = rig.frm.calls.size(), pct = rig.pct.calls.size(),
                    pcc = rig.pcc.calls.size();
  const int passes = rig.pump.passes;
  const double a = s.a, patm = s.Patm, ecycle = s.Ecycle;
  const std::string phase = rig.ui.Caption(Ctl::LabM0);
  Form_Activate(e);
  EXPECT_EQ(rig.frm.calls.size(), frm);
  EXPECT_EQ(rig.pct.calls.size(), pct);
  EXPECT_EQ(rig.pcc.calls.size(), pcc);
  EXPECT_EQ(rig.pump.passes, passes);
  EXPECT_EQ(s.a, a);
  EXPECT_EQ(s.Patm, patm);
  EXPECT_EQ(s.Ecycle, ecycle);
  EXPECT_EQ(rig.ui.Caption(Ctl::LabM0), phase);
}

}  // namespace
}  // namespace caldovan
