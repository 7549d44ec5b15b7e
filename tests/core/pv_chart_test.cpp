// The PV chart, its calibration by the operating-point controls, the trace and its cursors, and
// the torque gauge.
#include <cmath>
#include <cstdlib>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/frame.h"
#include "engine/operating_point.h"
#include "fakes.h"
#include "render/pv_chart.h"

namespace caldovan {
namespace {

using testing::ActivatedRig;
using testing::kFrameStep;
using testing::RecordingControls;
using testing::RecordingSurface;
using testing::Rig;
using testing::RunFrames;
using Call = RecordingSurface::Call;

using testing::kPctX0;
using testing::kPctY0;

// What a Clear draws after erasing the chart, in this order: the background (2 axes, 62 ticks,
// the square's fill and outline, 238 isotherm segments), the atmospheric line, and then the one
// segment of its frame's trace.
constexpr std::size_t kBackgroundCalls = 2 + 62 + 2 + 238;
constexpr std::size_t kAtmosphericLine = 1 + kBackgroundCalls;  // counted from the erase
constexpr std::size_t kClearsSegment = kAtmosphericLine + 1;

class Chart : public ::testing::Test {
 protected:
  std::size_t LastClear() const {
    for (std::size_t i = rig.pct.calls.size(); i-- > 0;)
      if (rig.pct.calls[i].op == "clear") return i;
    return rig.pct.calls.size();
  }
  const Call& PctCall(std::size_t i) const { return rig.pct.calls.at(i); }

  ActivatedRig rig;
  Engine& e = rig.e;
  EngineState& s = rig.e.s;
};

void ExpectLine(const Call& c, double x1, double y1, double x2, double y2, Colour colour) {
  ASSERT_EQ(c.op, "line");
  ASSERT_EQ(c.args.size(), 4u);
  EXPECT_NEAR(c.args[0], x1, 1e-9);
  EXPECT_NEAR(c.args[1], y1, 1e-9);
  EXPECT_NEAR(c.args[2], x2, 1e-9);
  EXPECT_NEAR(c.args[3], y2, 1e-9);
  EXPECT_EQ(c.colour, colour);
}

// --- Calibration --------------------------------------------------------------------------------

struct CalibrationCase {
  int16_t membrane, hotWall;
  double Pmin, Pmax, Patm, c, r;
  friend std::ostream& operator<<(std::ostream& os, const CalibrationCase& k) {
    return os << "OpV " << k.membrane << " OpT " << k.hotWall;
  }
};

class Calibration : public Chart, public ::testing::WithParamInterface<CalibrationCase> {};

TEST_P(Calibration, ExtremesAndGreyLines) {
  const CalibrationCase& k = GetParam();
  OpV_Click(e, k.membrane);
  OpT_Click(e, k.hotWall);
  EXPECT_NEAR(s.Pmin, k.Pmin, 5e-5);
  EXPECT_NEAR(s.Pmax, k.Pmax, 5e-5);
  EXPECT_NEAR(s.Patm, k.Patm, 5e-5);
  EXPECT_EQ(s.Patm, (s.Pmin + s.Pmax) / 2);
  // The handler ends with the four grey lines: two pressure levels, two volumes.
  const std::size_t n = rig.pct.calls.size();
  ASSERT_GE(n, 4u);
  ExpectLine(PctCall(n - 4), kPctX0, kPctY0 + s.Pmin, kPctX0 + 8500, kPctY0 + s.Pmin,
             kCalibrationGrey);
  ExpectLine(PctCall(n - 3), kPctX0, kPctY0 + s.Pmax, kPctX0 + 8500, kPctY0 + s.Pmax,
             kCalibrationGrey);
  const double left = PctCall(n - 2).args[0] - kPctX0, right = PctCall(n - 1).args[0] - kPctX0;
  EXPECT_NEAR((left + right) / 2, k.c, 5e-5);
  EXPECT_NEAR((right - left) / 2, k.r, 5e-5);
  ExpectLine(PctCall(n - 2), kPctX0 + left, kPctY0, kPctX0 + left, kPctY0 - 6000, kCalibrationGrey);
  ExpectLine(PctCall(n - 1), kPctX0 + right, kPctY0, kPctX0 + right, kPctY0 - 6000,
             kCalibrationGrey);
}

INSTANTIATE_TEST_SUITE_P(
    Table, Calibration,
    ::testing::Values(CalibrationCase{0, 0, -3370.4348, -3370.4348, -3370.4348, 5750, 0},
                      CalibrationCase{0, 1, -3402.3156, -3856.0416, -3629.1786, 5750, 335.1206},
                      CalibrationCase{0, 3, -3455.3657, -4817.2470, -4136.3064, 5750, 792.8118},
                      CalibrationCase{3, 2, -2974.4841, -3633.7165, -3304.1003, 6750, 591.0165}));

TEST_F(Chart, AtFiftyDegreesTheGreyLinesCoincide) {
  OpT_Click(e, 0);
  const std::size_t n = rig.pct.calls.size();
  EXPECT_EQ(PctCall(n - 4).args, PctCall(n - 3).args);
  EXPECT_EQ(PctCall(n - 2).args, PctCall(n - 1).args);
  EXPECT_EQ(PctCall(n - 1).args[0], kPctX0 + 5750);
}

TEST_F(Chart, ArrowsShiftTheLineUntilTheNextChoice) {
  const double calibrated = s.Patm;
  for (void (*arrow)(Engine&) : {&BtPp_Click, &BtPp_Click, &BtPm_Click}) {
    s.Revs = 3;
    rig.ui.caption[RecordingControls::Index(Ctl::LabE)] = "12";
    rig.ui.SetForeColour(Ctl::LabE, kBlack);
    arrow(e);
    EXPECT_EQ(s.Revs, 0);
    EXPECT_EQ(rig.ui.Caption(Ctl::LabE), "calcolo...");
    EXPECT_EQ(rig.ui.Fore(Ctl::LabE), kRed);
  }
  EXPECT_NEAR(s.Patm, calibrated - 50, 1e-9);
  // The chart was cleared: the grey lines are gone, the atmospheric line is at the new level.
  for (std::size_t i = LastClear(); i < rig.pct.calls.size(); ++i)
    EXPECT_NE(PctCall(i).colour, kCalibrationGrey) << "call " << i;
  ExpectLine(PctCall(LastClear() + kAtmosphericLine), kPctX0, kPctY0 + s.Patm, kPctX0 + 8500,
             kPctY0 + s.Patm, kBlack);
  OpT_Click(e, 1);
  EXPECT_EQ(s.Patm, calibrated);
  BtPm_Click(e);
  OpV_Click(e, 0);
  EXPECT_EQ(s.Patm, calibrated);
}

TEST_F(Chart, MembraneChoiceKeepsTheHotWallOption) {
  OpT_Click(e, 2);
  OpV_Click(e, 1);
  EXPECT_EQ(s.Tc, 423);
  EXPECT_EQ(s.Td, 373);
  EXPECT_NEAR(s.Patm, -3720.6864, 5e-5);
  OpV_Click(e, 3);
  EXPECT_EQ(s.Vmm, 5000);
  EXPECT_EQ(s.Amem, 2000);
  EXPECT_EQ(s.TcIndex, 2);
  EXPECT_EQ(s.Tc, 423);
}

TEST_F(Chart, IndexOutsideTheTablesChangesNoTableField) {
  const double patm = s.Patm;
  for (int16_t index : {4, -1}) {
    s.Revs = 2;
    const double a = s.a;
    OpV_Click(e, index);
    EXPECT_EQ(s.Vmm, 1000);
    EXPECT_EQ(s.Amem, 400);
    EXPECT_EQ(s.Revs, 0);
    EXPECT_NEAR(s.a, a + 2 * kFrameStep, 1e-12);  // both of its Clears ran
    OpT_Click(e, index);
    EXPECT_EQ(s.Tc, 373);
    EXPECT_EQ(s.Td, 348);
    EXPECT_EQ(s.Patm, patm);
    EXPECT_EQ(s.TcIndex, index);
  }
}

// --- Background ---------------------------------------------------------------------------------

TEST_F(Chart, BackgroundDrawing) {
  const std::size_t mark = rig.pct.calls.size();
  DrawChart(e.s, e.Pct);
  ASSERT_EQ(rig.pct.calls.size() - mark, kBackgroundCalls);
  const Call* c = &rig.pct.calls[mark];
  ExpectLine(c[0], 300, 7000, 9300, 7000, kBlack);
  ExpectLine(c[1], 300, 7000, 300, 500, kBlack);
  // Long ticks at every fifth litre and tenth of an atmosphere, longer at every tenth.
  constexpr double kLengths[31] = {
      200, 100, 100, 100, 100, 150, 100, 100, 100, 100, 200, 100, 100, 100, 100, 150,
      100, 100, 100, 100, 200, 100, 100, 100, 100, 150, 100, 100, 100, 100, 200,
  };
  const double step = -s.Patm / 10;
  for (int i = 0; i <= 30; ++i) {
    const double len = kLengths[i];
    ExpectLine(c[2 + 2 * i], 300 + 500 * i, 7000, 300 + 500 * i, 7000 + len, kBlack);
    ExpectLine(c[3 + 2 * i], 300, 7000 - i * step, 300 - len, 7000 - i * step, kBlack);
  }
  ASSERT_EQ(c[64].op, "fill");
  ASSERT_EQ(c[65].op, "box");
  EXPECT_EQ(c[64].colour, kGreen);
  EXPECT_EQ(c[65].colour, kBlack);
  for (const Call* sq : {&c[64], &c[65]}) {
    EXPECT_EQ(sq->args[0], 300);
    EXPECT_EQ(sq->args[1], 7000);
    EXPECT_EQ(sq->args[2], 800);
    EXPECT_NEAR(sq->args[3], 7000 - step, 1e-9);
  }
  // Isotherms: 298 K green, 323 K blue, then 373, 423 and 473 K red, each starting where its
  // first segment ends below the 6000 level.
  struct Curve {
    Colour colour;
    int segments;
    double firstX;
  };
  const Curve curves[] = {
      {kGreen, 56, 2900}, {kBlue, 53, 3200}, {kRed, 48, 3700}, {kRed, 43, 4200}, {kRed, 38, 4700}};
  const Call* seg = &c[66];
  ExpectLine(seg[0], 3200, 7000 - 6166, 3300, 7000 - 5960, kGreen);
  for (const Curve& curve : curves) {
    EXPECT_EQ(seg[0].args[0], kPctX0 + curve.firstX);
    for (int k = 0; k < curve.segments; ++k) {
      EXPECT_EQ(seg[k].op, "line");
      EXPECT_EQ(seg[k].colour, curve.colour);
      EXPECT_EQ(seg[k].args[2], seg[k].args[0] + 100);
      EXPECT_GT(seg[k].args[3], kPctY0 - 6000);
      if (k > 0) {
        EXPECT_EQ(seg[k].args[1], std::nearbyint(seg[k - 1].args[3]));
      }
    }
    EXPECT_EQ(seg[curve.segments - 1].args[2], kPctX0 + 8500);
    seg += curve.segments;
  }
}

// --- Clear and the trace ------------------------------------------------------------------------

// Clear's own listing: erase, background, atmospheric line, then its frame's one segment.
void ExpectFreshChart(const Rig& rig, std::size_t clear) {
  const EngineState& s = rig.e.s;
  ASSERT_EQ(rig.pct.calls.at(clear).op, "clear");
  ExpectLine(rig.pct.calls.at(clear + kAtmosphericLine), kPctX0, kPctY0 + s.Patm, kPctX0 + 8500,
             kPctY0 + s.Patm, kBlack);
  const Call& point = rig.pct.calls.at(clear + kClearsSegment);
  ASSERT_EQ(point.op, "line");
  EXPECT_EQ(point.args[0], point.args[2]);
  EXPECT_EQ(point.args[1], std::nearbyint(point.args[3]));
}

TEST_F(Chart, ClearWhileStopped) {
  const double a = s.a;
  const std::size_t frames = rig.frm.Count("clear");
  BtClear_Click(e);
  const std::size_t clear = LastClear();
  ASSERT_EQ(rig.pct.calls.size(), clear + kClearsSegment + 1);
  ExpectFreshChart(rig, clear);
  ExpectLine(PctCall(clear + kClearsSegment), kPctX0 + s.Vt / 2.0, kPctY0 + std::nearbyint(s.Pm),
             kPctX0 + s.Vt / 2.0, kPctY0 + s.Pm, kBlack);
  EXPECT_EQ(s.a, a + kFrameStep);
  EXPECT_EQ(rig.frm.Count("clear"), frames + 1);
  EXPECT_FALSE(s.Running);
}

TEST_F(Chart, ClearWhileRunningRestartsTheTrace) {
  rig.pump.At(3, [&] { BtClear_Click(e); });
  // Passes 0..3 serve the first frames, 4 Clear's frame, 5..40 the frames after it.
  rig.pump.At(40, [&] { BtStop_Click(e); });
  BtGo_Click(e);
  const std::size_t clear = LastClear();
  ExpectFreshChart(rig, clear);
  ASSERT_EQ(rig.pct.calls.size(), clear + kClearsSegment + 1 + 36);
  bool halfTwip = false;
  for (std::size_t i = clear + kClearsSegment + 1; i < rig.pct.calls.size(); ++i) {
    const Call& prev = PctCall(i - 1);
    const Call& seg = PctCall(i);
    EXPECT_EQ(seg.args[0], prev.args[2]) << "segment " << i;
    EXPECT_EQ(seg.args[1], std::nearbyint(prev.args[3])) << "segment " << i;
    halfTwip |= seg.args[2] != std::floor(seg.args[2]);
  }
  EXPECT_TRUE(halfTwip) << "no odd total volume in the run";
  ExpectLine(rig.pct.calls.back(), rig.pct.calls.back().args[0], rig.pct.calls.back().args[1],
             kPctX0 + s.Vt / 2.0, kPctY0 + s.Pm, kBlack);
}

// Records every placement of a shape, in order.
class PlacementLog : public RecordingControls {
 public:
  struct Placement {
    Ctl control;
    char edge;  // 'L' left, 'T' top
    float value;
    bool operator==(const Placement&) const = default;
    friend std::ostream& operator<<(std::ostream& os, const Placement& p) {
      return os << static_cast<int>(p.control) << p.edge << p.value;
    }
  };
  void SetLeft(Ctl c, float v) override {
    if (c != Ctl::Sp1) log.push_back({c, 'L', v});
    RecordingControls::SetLeft(c, v);
  }
  void SetTop(Ctl c, float v) override {
    if (c != Ctl::Sp1) log.push_back({c, 'T', v});
    RecordingControls::SetTop(c, v);
  }
  std::vector<Placement> log;
};

TEST(Cursors, PlacedByClearThenByTheTraceStep) {
  RecordingSurface frm{"Frm"}, pct{"Pct"}, pcc{"PcC"};
  PlacementLog ui;
  testing::ScriptedPump pump;
  Engine e{frm, pct, pcc, ui, pump};
  ui.engine = pump.engine = &e;
  Form_Activate(e);
  ui.log.clear();
  BtClear_Click(e);
  const EngineState& s = e.s;
  const float clearTop = static_cast<float>(7000 - 25 + s.Patm);
  const float clearLeft = static_cast<float>(300 - 65 + 11500 / 2.0);
  const float x = static_cast<float>(300 - 65 + s.Vt / 2.0);
  const float y = static_cast<float>(7000 - 25 + s.Pm);
  using P = PlacementLog::Placement;
  const std::vector<P> expected{
      {Ctl::Sp0, 'T', clearTop}, {Ctl::Sp0, 'L', clearLeft}, {Ctl::Spx, 'L', clearLeft},
      {Ctl::Spy, 'T', clearTop}, {Ctl::Spx, 'L', x},         {Ctl::Spx, 'T', 6975},
      {Ctl::Spy, 'L', 235},      {Ctl::Spy, 'T', y},         {Ctl::Sp0, 'L', x},
      {Ctl::Sp0, 'T', y},
  };
  EXPECT_EQ(ui.log, expected);
}

// --- Torque gauge -------------------------------------------------------------------------------

TEST_F(Chart, GaugeRuler) {
  ASSERT_EQ(rig.pcc.calls.size(), 131u);  // drawn once, at activation
  // From 90 ticks above the zero line to 40 below it, 50 twips apart: 40 twips long, 100 at every
  // fifth, 150 at every tenth, and 300 across the gauge at the zero line.
  std::string lengths;
  for (int i = -90; i <= 40; ++i) {
    const double y = 4700 + 50 * i;
    const Call& tick = rig.pcc.calls[i + 90];
    ExpectLine(tick, 0, y, tick.args[2], y, kBlack);
    lengths += tick.args[2] == 40    ? "."
               : tick.args[2] == 100 ? "5"
               : tick.args[2] == 150 ? "X"
               : tick.args[2] == 300 ? "0"
                                     : "?";
  }
  EXPECT_EQ(lengths,
            "X....5....X....5....X....5....X....5....X....5....X....5....X....5....X....5....X...."
            "5....0....5....X....5....X....5....X....5....X");
  EXPECT_EQ(rig.pcc.calls.front().args[2], 150);  // i = -90, y = 200
  EXPECT_EQ(rig.pcc.calls.back().args[2], 150);   // i = 40, y = 6700
}

TEST_F(Chart, GaugeMarkerFollowsTheTorque) {
  for (auto [torque, top] :
       {std::pair{0.0, 4700.0f}, std::pair{100.0, 4713.0f}, std::pair{-1000.0, 4570.0f}}) {
    s.Torque = torque;
    MoveGaugeMarker(e);
    EXPECT_FLOAT_EQ(rig.ui.Top(Ctl::Sp1), top) << "Torque " << torque;
  }
}

}  // namespace
}  // namespace caldovan
