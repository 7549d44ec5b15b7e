#include <algorithm>
#include <cmath>
#include <optional>
#include <ostream>
#include <random>
#include <string>
#include <vector>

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
  EXPECT_EQ(rig.ui.Fore(Ctl::LabE), kWaitingTextColour);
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
  EXPECT_EQ(rig.ui.Fore(Ctl::LabE), kEnergyTextColour);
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

// Whatever ran nested, once every handler has returned the engine either turns with X hidden
// or stands still with X shown, and a close is accepted exactly in the second case.
void ExpectStandingStill(Rig& rig) {
  EXPECT_EQ(rig.e.RunDepth, 0);
  EXPECT_FALSE(rig.e.s.Running);
  EXPECT_FALSE(rig.e.Turning);
  EXPECT_TRUE(rig.ui.IsVisible(Ctl::btexit));
}

// --- Handlers nested in the waits of one another's frames -------------------------------------

enum class Click { Go, Stop, Clear, Step, Close, OpT2, OpV2, Pp, Look };

// Clicks handled inside the wait that the pass `pass` passes ahead serves, counted from the start
// of the scenario or, for the steps `inside` another, from just before that step's clicks run:
// its first pass serves the wait of the first frame that those clicks run.
struct Step {
  int pass;
  std::vector<Click> clicks;
  std::vector<Step> inside = {};
};

// How the engine stands once every handler has returned: still, with X shown, accepting a close;
// or closed, drawing nothing more whatever is clicked.
enum class End { Still, Closed };

struct NestingCase {
  const char* name;
  std::vector<Step> script;
  Click first;         // the click that starts it all, outside any wait
  std::size_t frames;  // frames drawn from the first click to the end
  End end;
  // What each Look saw, in order: the run depth, T for turning with X hidden or S for still with X
  // shown, then R while Running is set.
  const char* looks = "";
  int maxRunDepth = kMaxRunDepth;
  friend std::ostream& operator<<(std::ostream& os, const NestingCase& c) { return os << c.name; }
};

int CloseClicks(const std::vector<Step>& steps) {
  int n = 0;
  for (const Step& step : steps) {
    n += static_cast<int>(std::count(step.clicks.begin(), step.clicks.end(), Click::Close));
    n += CloseClicks(step.inside);
  }
  return n;
}

class Nesting : public RunLoopTest, public ::testing::WithParamInterface<NestingCase> {
 protected:
  void Schedule(const std::vector<Step>& steps) {
    for (const Step& step : steps) {
      ASSERT_EQ(rig.pump.script.count(rig.pump.passes + step.pass), 0u) << "two steps in one pass";
      rig.pump.At(step.pass, [this, &step] {
        Schedule(step.inside);
        for (Click click : step.clicks) Press(click);
      });
    }
  }

  void Press(Click click) {
    switch (click) {
      case Click::Go:
        return BtGo_Click(e);
      case Click::Stop:
        return BtStop_Click(e);
      case Click::Clear:
        return BtClear_Click(e);
      case Click::Step:
        return BtStep_Click(e);
      case Click::Close:
        btexit_Click(e);
        if (rig.ui.closed && !closedAt) closedAt = Mark();
        return;
      case Click::OpT2:
        return OpT_Click(e, 2);
      case Click::OpV2:
        return OpV_Click(e, 2);
      case Click::Pp:
        return BtPp_Click(e);
      case Click::Look:
        break;
    }
    const bool shown = rig.ui.IsVisible(Ctl::btexit);
    if (!looks.empty()) looks += ' ';
    looks += std::to_string(e.RunDepth);
    looks += e.Turning && !shown ? 'T' : !e.Turning && shown ? 'S' : '!';
    looks += s.Running ? "R" : "";
  }

  std::string looks;
  std::optional<std::size_t> closedAt;  // the main window's calls when the close was accepted
};

TEST_P(Nesting, EndsAsListed) {
  const NestingCase& c = GetParam();
  e.MaxRunDepth = c.maxRunDepth;
  // A run that the script fails to stop is stopped here, so that it fails rather than hangs.
  rig.pump.eachPass = [this] {
    if (rig.pump.passes < 1000) return;
    ADD_FAILURE() << "still turning after 1000 passes";
    BtStop_Click(e);
  };
  ASSERT_NO_FATAL_FAILURE(Schedule(c.script));
  const double a = s.a;
  const std::size_t mark = Mark();
  Press(c.first);
  EXPECT_EQ(FramesSince(mark), c.frames);
  // Every frame of these turns the crank one step forward, and none wraps it.
  EXPECT_NEAR(s.a - a, static_cast<double>(c.frames) * kFrameStep, 1e-9);
  EXPECT_EQ(looks, c.looks);
  EXPECT_EQ(rig.ui.unloadRequests, CloseClicks(c.script));
  EXPECT_EQ(e.RunDepth, 0);
  EXPECT_FALSE(s.Running);
  if (c.end == End::Still) {
    ExpectStandingStill(rig);
    EXPECT_FALSE(rig.ui.closed);
    btexit_Click(e);
    EXPECT_TRUE(rig.ui.closed);
    return;
  }
  ASSERT_TRUE(rig.ui.closed);
  ASSERT_TRUE(closedAt.has_value());
  EXPECT_EQ(Mark(), *closedAt) << "drawn after the close";
  // Later clicks cannot start frames either.
  BtGo_Click(e);
  BtStep_Click(e);
  BtClear_Click(e);
  EXPECT_EQ(Mark(), *closedAt) << "drawn after the close";
}

using enum Click;

INSTANTIATE_TEST_SUITE_P(
    Scenarios, Nesting,
    ::testing::Values(
        NestingCase{"StopEndsTheRunAfterTheCurrentFrame", {{4, {Stop}}}, Go, 5, End::Still},
        NestingCase{
            "GoHidesTheExitButtonUntilStop", {{1, {Look}}, {2, {Stop}}}, Go, 3, End::Still, "1TR"},
        // Three outer frames, three inner ones; the outer frame whose wait ran the inner run
        // ends at once and finds Running false.
        NestingCase{"GoPressedTwiceThenOneStopEndsBothLevels",
                    {{2, {Go}}, {5, {Look, Stop}}},
                    Go,
                    6,
                    End::Still,
                    "2TR"},
        // Passes 0..6 each serve one frame's wait: 7 frames, one of them Clear's.
        NestingCase{"ClearWhileTurningRunsOneExtraFrameAndTheRunGoesOn",
                    {{2, {Clear, Look}}, {6, {Stop}}},
                    Go,
                    7,
                    End::Still,
                    "1TR"},
        // Three frames of the run, one of Clear's; the frame whose wait ran Clear ends the run.
        NestingCase{"StopInsideANestedClearFrameStopsTheEngine",
                    {{2, {Clear, Look}, {{0, {Stop}}}}},
                    Go,
                    4,
                    End::Still,
                    "1S"},
        NestingCase{"ClearInsideASingleFrameKeepsItSingle", {{0, {Clear}}}, Step, 2, End::Still},
        // Clicks that pile up while the program is busy reach the waits of one another's
        // frames: one frame for each Clear, two for the membrane choice, which clears twice.
        NestingCase{"QueuedClearsWhileStoppedLeaveTheEngineStopped",
                    {{0, {Clear}, {{0, {OpV2}}}}},
                    Clear,
                    4,
                    End::Still},
        // Each Clear runs one frame of its own; the run goes on to the Stop.
        NestingCase{"QueuedClearsWhileTurningKeepItTurningUntilOneStop",
                    {{2, {Clear, Look}, {{0, {Clear}, {{0, {Pp}}}}}}, {8, {Stop}}},
                    Go,
                    9,
                    End::Still,
                    "1TR"},
        // The close is refused: the engine turns.
        NestingCase{"GoInsideAClearFrameWhileStoppedTurnsUntilStop",
                    {{0, {Go}}, {20, {Look, Close, Stop}}},
                    Clear,
                    21,
                    End::Still,
                    "2TR"},
        NestingCase{
            "StepInsideATurningRunKeepsItTurning", {{2, {Step}}, {6, {Stop}}}, Go, 7, End::Still},
        NestingCase{"CloseDuringASingleFrameOfAStoppedEngineIsAccepted",
                    {{0, {Close}}},
                    Clear,
                    1,
                    End::Closed},
        NestingCase{"CloseRequestIsRefusedWhileTurning",
                    {{2, {Close}}, {4, {Look, Stop}}},
                    Go,
                    5,
                    End::Still,
                    "1TR"},
        NestingCase{"CloseRightAfterStopEndsTheLoopWithoutDrawing",
                    {{3, {Stop, Close}}},
                    Go,
                    4,
                    End::Closed},
        // A Stop and a close inside a Clear's frame while the engine turns: Clear would give
        // Running back its old true value and the outer run would go on with no window.
        NestingCase{"NoFrameRunsAfterACloseAcceptedInsideANestedFrame",
                    {{2, {OpT2}, {{0, {Stop, Close}}}}},
                    Go,
                    4,
                    End::Closed},
        // At the cap a Go nests no run of its own: the run whose wait handles it turns on, also
        // when that run was a single frame.
        NestingCase{"GoAtTheCapKeepsTheEngineTurning",
                    {{0, {Go}}, {9, {Stop}}},
                    Clear,
                    10,
                    End::Still,
                    "",
                    1}),
    [](const auto& info) { return std::string(info.param.name); });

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
    if (rig.pct.calls[i].op == "line" && rig.pct.calls[i].colour == kInk)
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
