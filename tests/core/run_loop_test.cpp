#include <cmath>
#include <ostream>
#include <random>
#include <string>

#include <gtest/gtest.h>

#include "engine/commands.h"
#include "engine/frame.h"
#include "engine/operating_point.h"
#include "engine/run_loop.h"
#include "fakes.h"

namespace caldovan {
namespace {

using testing::RecordingControls;
using testing::Rig;

using testing::kFrameStep;

class RunLoopTest : public ::testing::Test {
 protected:
  void SetUp() override { Form_Activate(e); }

  // Frames drawn since `from`: every frame clears the main window first.
  std::size_t FramesSince(std::size_t from) const { return rig.frm.Count("clear", from); }
  std::size_t Mark() const { return rig.frm.calls.size(); }

  Rig rig;
  Engine& e = rig.e;
  EngineState& s = rig.e.s;
};

TEST_F(RunLoopTest, FirstWrapComesAtThe312thForwardStep) {
  s.a = s.b = -kHalfTurn / 13.2;
  s.Revs = 0;
  for (int i = 1; i <= 311; ++i) BtStep_Click(e);
  EXPECT_EQ(s.Revs, 0);
  EXPECT_LE(s.a, kFullTurn);
  BtStep_Click(e);
  EXPECT_EQ(s.Revs, 1);
  EXPECT_GT(s.a, 0);
  EXPECT_LE(s.a, kFrameStep);
}

TEST_F(RunLoopTest, AngleExactlyAtFullTurnDoesNotWrap) {
  s.a = s.b = kFullTurn;
  s.StepDiv = 1e300;  // a step too small to move the angle
  StepAngles(e);
  EXPECT_EQ(s.a, kFullTurn);
  EXPECT_EQ(s.Revs, 0);
  s.StepDiv = 150;
  StepAngles(e);
  EXPECT_EQ(s.Revs, 1);
  EXPECT_GT(s.a, 0);
  EXPECT_LE(s.a, kFrameStep);
}

TEST_F(RunLoopTest, BackwardNeverWrapsNorResetsTheEnergy) {
  int32_t revs = s.Revs;
  std::string energyText = rig.ui.Caption(Ctl::LabE);
  double before = s.Ecycle;
  for (int i = 0; i < 700; ++i) BtStepb_Click(e);
  EXPECT_LT(s.a, -2 * kFullTurn);
  EXPECT_EQ(s.Revs, revs);
  EXPECT_EQ(rig.ui.Caption(Ctl::LabE), energyText);
  EXPECT_NE(s.Ecycle, before);  // still accumulating
  EXPECT_FALSE(s.Backward);
}

TEST_F(RunLoopTest, EnergyLabelWaitsOneFullRevolutionAfterARecalibration) {
  s.Revs = 0;
  rig.ui.caption[RecordingControls::Index(Ctl::LabE)].clear();
  while (s.Revs == 0) BtStep_Click(e);
  EXPECT_EQ(rig.ui.Caption(Ctl::LabE), "calcolo...");
  EXPECT_EQ(rig.ui.Fore(Ctl::LabE), kRed);
  // The next wrap shows what the full revolution accumulated before it, rounded.
  double accumulated = 0;
  while (s.Revs == 1) {
    accumulated = s.Ecycle;
    BtStep_Click(e);
  }
  // Rounded by the C library, ties to even, and written by the standard library.
  EXPECT_EQ(rig.ui.Caption(Ctl::LabE),
            std::to_string(static_cast<long long>(std::nearbyint(accumulated))))
      << "of " << accumulated;
  EXPECT_EQ(rig.ui.Fore(Ctl::LabE), kBlack);
}

TEST_F(RunLoopTest, SecondAngleEqualsTheFirstAfterAnyMixOfSteps) {
  std::mt19937 random(12345);
  for (int i = 0; i < 2000; ++i) {
    if (random() % 3 == 0)
      BtStepb_Click(e);
    else
      BtStep_Click(e);
    ASSERT_EQ(s.b, s.a) << "after frame " << i;
  }
}

TEST_F(RunLoopTest, RunCycleWithRunningFalseDrawsNothing) {
  std::size_t mark = Mark();
  int passes = rig.pump.passes;
  s.Running = false;
  RunCycle(e);
  EXPECT_EQ(Mark(), mark);
  EXPECT_EQ(rig.pump.passes, passes);
}

TEST_F(RunLoopTest, StopEndsTheRunAfterTheCurrentFrame) {
  std::size_t mark = Mark();
  rig.pump.At(4, [&] { BtStop_Click(e); });
  BtGo_Click(e);
  EXPECT_EQ(FramesSince(mark), 5u);
  EXPECT_FALSE(s.Running);
  EXPECT_TRUE(rig.ui.IsVisible(Ctl::btexit));
}

TEST_F(RunLoopTest, GoHidesTheExitButtonUntilStop) {
  rig.pump.At(1, [&] { EXPECT_FALSE(rig.ui.IsVisible(Ctl::btexit)); });
  rig.pump.At(2, [&] { BtStop_Click(e); });
  BtGo_Click(e);
  EXPECT_TRUE(rig.ui.IsVisible(Ctl::btexit));
}

TEST_F(RunLoopTest, GoPressedTwiceThenOneStopEndsBothLevels) {
  std::size_t mark = Mark();
  int deepest = 0;
  rig.pump.At(2, [&] { BtGo_Click(e); });
  rig.pump.At(5, [&] {
    deepest = e.RunDepth;
    BtStop_Click(e);
  });
  BtGo_Click(e);
  EXPECT_EQ(deepest, 2);
  EXPECT_EQ(e.RunDepth, 0);
  EXPECT_FALSE(s.Running);
  // Three outer frames, three inner ones; the outer frame whose wait ran the inner run ends at
  // once and finds Running false.
  EXPECT_EQ(FramesSince(mark), 6u);
}

TEST_F(RunLoopTest, ClearWhileTurningRunsOneExtraFrameAndTheRunGoesOn) {
  std::size_t mark = Mark();
  double a0 = s.a;
  bool runningAfterClear = false;
  rig.pump.At(2, [&] {
    BtClear_Click(e);
    runningAfterClear = s.Running;
  });
  rig.pump.At(6, [&] { BtStop_Click(e); });
  BtGo_Click(e);
  EXPECT_TRUE(runningAfterClear);
  // Passes 0..6 each served one frame's wait: 7 frames, one of them Clear's.
  EXPECT_EQ(FramesSince(mark), 7u);
  EXPECT_NEAR(s.a - a0, 7 * kFrameStep, 1e-9);
}

// Whatever ran nested, once every handler has returned the engine either turns with X hidden
// or stands still with X shown, and a close is accepted exactly in the second case.
void ExpectStandingStill(Rig& rig) {
  EXPECT_EQ(rig.e.RunDepth, 0);
  EXPECT_FALSE(rig.e.s.Running);
  EXPECT_FALSE(rig.e.Turning);
  EXPECT_TRUE(rig.ui.IsVisible(Ctl::btexit));
}

TEST_F(RunLoopTest, StopInsideANestedClearFrameStopsTheEngine) {
  std::size_t mark = Mark();
  rig.pump.At(2, [&] {
    rig.pump.At(0, [&] { BtStop_Click(e); });  // inside Clear's own frame
    BtClear_Click(e);
    EXPECT_FALSE(s.Running);
  });
  BtGo_Click(e);
  // Three frames of the run, one of Clear's; the frame whose wait ran Clear ends the run.
  EXPECT_EQ(FramesSince(mark), 4u);
  ExpectStandingStill(rig);
}

TEST_F(RunLoopTest, ClearInsideASingleFrameKeepsItSingle) {
  std::size_t mark = Mark();
  rig.pump.At(0, [&] { BtClear_Click(e); });
  BtStep_Click(e);
  EXPECT_EQ(FramesSince(mark), 2u);
  ExpectStandingStill(rig);
}

// Clicks that pile up while the program is busy reach the waits of one another's frames.
TEST_F(RunLoopTest, QueuedClearsWhileStoppedLeaveTheEngineStopped) {
  std::size_t mark = Mark();
  rig.pump.At(0, [&] {
    rig.pump.At(0, [&] { OpV_Click(e, 2); });
    BtClear_Click(e);
  });
  BtClear_Click(e);
  // One frame for each Clear, two for the membrane choice, which clears twice.
  EXPECT_EQ(FramesSince(mark), 4u);
  ExpectStandingStill(rig);
  btexit_Click(e);
  EXPECT_TRUE(rig.ui.closed);
}

TEST_F(RunLoopTest, QueuedClearsWhileTurningKeepItTurningUntilOneStop) {
  std::size_t mark = Mark();
  bool turningAfterClears = false;
  rig.pump.At(2, [&] {
    rig.pump.At(0, [&] {
      rig.pump.At(0, [&] { BtPp_Click(e); });
      BtClear_Click(e);
    });
    BtClear_Click(e);
    turningAfterClears = s.Running && e.Turning;
  });
  rig.pump.At(8, [&] { BtStop_Click(e); });
  BtGo_Click(e);
  EXPECT_TRUE(turningAfterClears);
  // Each Clear ran one frame of its own; the run went on to the Stop.
  EXPECT_EQ(FramesSince(mark), 9u);
  ExpectStandingStill(rig);
}

TEST_F(RunLoopTest, GoInsideAClearFrameWhileStoppedTurnsUntilStop) {
  std::size_t mark = Mark();
  bool exitHiddenWhileTurning = false;
  rig.pump.At(0, [&] { BtGo_Click(e); });
  rig.pump.At(20, [&] {
    exitHiddenWhileTurning = !rig.ui.IsVisible(Ctl::btexit);
    btexit_Click(e);  // refused: the engine turns
    BtStop_Click(e);
  });
  BtClear_Click(e);
  EXPECT_TRUE(exitHiddenWhileTurning);
  EXPECT_FALSE(rig.ui.closed);
  EXPECT_EQ(FramesSince(mark), 21u);
  ExpectStandingStill(rig);
  btexit_Click(e);
  EXPECT_TRUE(rig.ui.closed);
}

TEST_F(RunLoopTest, StepInsideATurningRunKeepsItTurning) {
  std::size_t mark = Mark();
  rig.pump.At(2, [&] { BtStep_Click(e); });
  rig.pump.At(6, [&] { BtStop_Click(e); });
  BtGo_Click(e);
  EXPECT_EQ(FramesSince(mark), 7u);
  ExpectStandingStill(rig);
}

TEST_F(RunLoopTest, CloseDuringASingleFrameOfAStoppedEngineIsAccepted) {
  std::size_t afterClose = 0;
  rig.pump.At(0, [&] {
    btexit_Click(e);
    afterClose = Mark();
  });
  BtClear_Click(e);
  EXPECT_TRUE(rig.ui.closed);
  EXPECT_EQ(Mark(), afterClose);
  EXPECT_FALSE(s.Running);
}

// Runs nested `depth` deep, alternating Go and the handlers that run single frames, with one Stop
// in the innermost wait: every level returns and the engine stands still.
class StopAtDepth : public RunLoopTest, public ::testing::WithParamInterface<int> {};

TEST_P(StopAtDepth, OneStopEndsEveryLevel) {
  const int depth = GetParam();
  const std::function<void(Engine&)> handlers[] = {
      BtGo_Click, BtClear_Click, [](Engine& en) { OpT_Click(en, 3); }, BtPm_Click};
  int level = 1;
  int deepest = 0;
  std::function<void()> nest = [&] {
    deepest = std::max(deepest, e.RunDepth);
    if (++level > depth) {
      BtStop_Click(e);
      return;
    }
    rig.pump.At(0, nest);
    handlers[static_cast<std::size_t>(level) % std::size(handlers)](e);
  };
  rig.pump.At(0, nest);
  BtGo_Click(e);
  EXPECT_GE(deepest, depth);
  ExpectStandingStill(rig);
  // Nothing left running: a later Go and Stop behave as on a fresh engine.
  std::size_t mark = Mark();
  rig.pump.At(2, [&] { BtStop_Click(e); });
  BtGo_Click(e);
  EXPECT_EQ(FramesSince(mark), 3u);
}

INSTANTIATE_TEST_SUITE_P(Depths, StopAtDepth, ::testing::Values(1, 2, 3, 4, 7, 20, 150));

TEST_F(RunLoopTest, CloseRequestIsRefusedWhileTurning) {
  rig.pump.At(2, [&] { btexit_Click(e); });
  rig.pump.At(4, [&] {
    EXPECT_TRUE(s.Running);
    BtStop_Click(e);
  });
  BtGo_Click(e);
  EXPECT_EQ(rig.ui.unloadRequests, 1);
  EXPECT_FALSE(rig.ui.closed);
  btexit_Click(e);
  EXPECT_TRUE(rig.ui.closed);
}

TEST_F(RunLoopTest, CloseRightAfterStopEndsTheLoopWithoutDrawing) {
  std::size_t after = 0;
  rig.pump.At(3, [&] {
    BtStop_Click(e);
    btexit_Click(e);
    after = Mark();
  });
  BtGo_Click(e);
  EXPECT_TRUE(rig.ui.closed);
  EXPECT_EQ(Mark(), after);
  EXPECT_EQ(e.RunDepth, 0);
}

// A Stop and a close processed inside a Clear's frame while the engine turns: Clear would give
// Running back its old true value and the outer run would go on with no window.
TEST_F(RunLoopTest, NoFrameRunsAfterACloseAcceptedInsideANestedFrame) {
  std::size_t afterClose = 0;
  rig.pump.At(2, [&] {
    rig.pump.At(0, [&] {
      BtStop_Click(e);
      btexit_Click(e);
      afterClose = rig.frm.Count("clear");
    });
    OpT_Click(e, 2);
  });
  BtGo_Click(e);
  EXPECT_TRUE(rig.ui.closed);
  EXPECT_FALSE(s.Running);
  EXPECT_EQ(rig.frm.Count("clear"), afterClose);
  EXPECT_EQ(e.RunDepth, 0);
  // Later clicks cannot start frames either.
  BtGo_Click(e);
  BtStep_Click(e);
  EXPECT_EQ(rig.frm.Count("clear"), afterClose);
}

TEST_F(RunLoopTest, NestingStopsAtItsCap) {
  int requested = 0;
  int deepest = 0;
  std::function<void()> goAgain = [&] {
    deepest = std::max(deepest, e.RunDepth);
    if (++requested < kMaxRunDepth + 50) {
      rig.pump.At(0, goAgain);
      BtGo_Click(e);
    } else {
      BtStop_Click(e);
    }
  };
  rig.pump.At(0, goAgain);
  BtGo_Click(e);
  EXPECT_EQ(deepest, kMaxRunDepth);
  ExpectStandingStill(rig);
}

// At the cap a Go nests no run of its own: the run whose wait handles it turns on, also when that
// run was a single frame.
TEST_F(RunLoopTest, GoAtTheCapKeepsTheEngineTurning) {
  e.MaxRunDepth = 1;
  std::size_t mark = Mark();
  rig.pump.At(0, [&] { BtGo_Click(e); });
  rig.pump.At(9, [&] { BtStop_Click(e); });
  BtClear_Click(e);
  EXPECT_EQ(FramesSince(mark), 10u);
  ExpectStandingStill(rig);
}

// At the cap a Clear, an option or an arrow runs no frame of its own; the next frame of the run
// around it starts the trace afresh all the same, so that no line crosses the cleared chart.
struct CapClick {
  const char* name;
  void (*click)(Engine&);
  friend std::ostream& operator<<(std::ostream& os, const CapClick& c) { return os << c.name; }
};

class ClickAtTheCap : public RunLoopTest, public ::testing::WithParamInterface<CapClick> {};

TEST_P(ClickAtTheCap, RestartsTheTrace) {
  e.MaxRunDepth = 1;
  std::size_t afterClick = 0;
  rig.pump.At(0, [&] {
    GetParam().click(e);
    afterClick = rig.pct.calls.size();
  });
  rig.pump.At(1, [&] { BtStop_Click(e); });
  std::size_t mark = Mark();
  BtGo_Click(e);
  ASSERT_EQ(FramesSince(mark), 2u);
  // The second frame's segment, the chart's only black line after the click, is one point.
  std::vector<testing::RecordingSurface::Call> segments;
  for (std::size_t i = afterClick; i < rig.pct.calls.size(); ++i)
    if (rig.pct.calls[i].op == "line" && rig.pct.calls[i].colour == kBlack)
      segments.push_back(rig.pct.calls[i]);
  ASSERT_EQ(segments.size(), 1u);
  const std::vector<double>& p = segments[0].args;
  EXPECT_EQ(p[0], p[2]);
  EXPECT_NEAR(p[1], p[3], 0.5);
}

INSTANTIATE_TEST_SUITE_P(EveryClearingClick, ClickAtTheCap,
                         ::testing::Values(CapClick{"BtClear", &BtClear_Click},
                                           CapClick{"OpT3", [](Engine& e) { OpT_Click(e, 3); }},
                                           CapClick{"OpV2", [](Engine& e) { OpV_Click(e, 2); }},
                                           CapClick{"BtPp", &BtPp_Click},
                                           CapClick{"BtPm", &BtPm_Click}),
                         [](const auto& info) { return std::string(info.param.name); });

struct StackRow {
  uint64_t stackBytes;
  uint64_t bytesPerLevel;
  int depth;
};

void PrintTo(const StackRow& row, std::ostream* out) {
  *out << row.stackBytes << " bytes of stack, " << row.bytesPerLevel << " a level";
}

class RunDepthForStackTest : public ::testing::TestWithParam<StackRow> {};

TEST_P(RunDepthForStackTest, FitsTheStack) {
  const StackRow& row = GetParam();
  EXPECT_EQ(RunDepthForStack(row.stackBytes, row.bytesPerLevel), row.depth);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Rows, RunDepthForStackTest, ::testing::Values(
    //       stack          per level  depth
    StackRow{8u << 20,      4096,      200},   // the usual 8 MiB: the ceiling
    StackRow{512u << 10,    4096,      96},    // (512 - 128) KiB / 4 KiB
    StackRow{512u << 10,    40000,     9},
    StackRow{160u << 10,    40000,     1},     // not even one level beyond the reserve
    StackRow{64u << 10,     4096,      1},     // smaller than the reserve: one run all the same
    StackRow{0,             4096,      200},   // no limit
    StackRow{8u << 20,      0,         200}));
// clang-format on

}  // namespace
}  // namespace caldovan
