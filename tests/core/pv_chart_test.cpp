// The PV chart: its background, a Clear, the trace and its cursors.
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "engine/commands.h"
#include "engine/frame.h"
#include "fakes.h"
#include "fixtures.h"
#include "model/colour.h"
#include "render/pv_chart.h"

namespace caldovan {
namespace {

using testing::ActivatedEngine;
using testing::ExpectLine;
using testing::kAtmosphericLine;
using testing::kBackgroundCalls;
using testing::kClearsSegment;
using testing::kFrameStep;
using testing::kPctX0;
using testing::kPctY0;
using testing::RecordingControls;
using testing::RecordingSurface;
using testing::Rig;
using Call = RecordingSurface::Call;

using Chart = ActivatedEngine;

// The constant of the isotherm role of `colour`, as the code names it ("kHotWallIsotherm"); the
// colour itself where no isotherm role has it.
std::string IsothermRole(Colour colour) {
  constexpr std::string_view kSuffix = "Isotherm";
  for (const ColourRole& role : kPalette) {
    if (role.colour != colour || !role.name.ends_with(kSuffix)) continue;
    std::string name = "k" + std::string(role.name);
    name[1] = static_cast<char>(std::toupper(static_cast<unsigned char>(name[1])));
    return name;
  }
  return "Rgb(" + std::to_string(RedOf(colour)) + ", " + std::to_string(GreenOf(colour)) + ", " +
         std::to_string(BlueOf(colour)) + ")";
}

// --- Background ---------------------------------------------------------------------------------

TEST_F(Chart, BackgroundDrawing) {
  const std::size_t mark = rig.pct.calls.size();
  DrawChart(e.s, e.Pct);
  ASSERT_EQ(rig.pct.calls.size() - mark, kBackgroundCalls);
  const Call* c = &rig.pct.calls[mark];
  ExpectLine(c[0], 300, 7000, 9300, 7000, kInk);
  ExpectLine(c[1], 300, 7000, 300, 500, kInk);
  // Long ticks at every fifth litre and tenth of an atmosphere, longer at every tenth.
  constexpr double kLengths[31] = {
      200, 100, 100, 100, 100, 150, 100, 100, 100, 100, 200, 100, 100, 100, 100, 150,
      100, 100, 100, 100, 200, 100, 100, 100, 100, 150, 100, 100, 100, 100, 200,
  };
  // A tenth of the calibrated line at 1 litre and 100°: Pmin = -120000 / (10000/323 + 1500/348)
  // and Pmax = -120000 / (10000/373 + 1500/348) average to Patm = -3629.1785699.
  constexpr double kStep = 362.91785699;
  for (int i = 0; i <= 30; ++i) {
    const double len = kLengths[i];
    ExpectLine(c[2 + 2 * i], 300 + 500 * i, 7000, 300 + 500 * i, 7000 + len, kInk);
    ExpectLine(c[3 + 2 * i], 300, 7000 - i * kStep, 300 - len, 7000 - i * kStep, kInk, 1e-6);
  }
  ASSERT_EQ(c[64].op, "fill");
  ASSERT_EQ(c[65].op, "box");
  EXPECT_EQ(c[64].colour, kCalibrationSquare);
  EXPECT_EQ(c[65].colour, kInk);
  for (const Call* sq : {&c[64], &c[65]}) {
    EXPECT_EQ(sq->args[0], 300);
    EXPECT_EQ(sq->args[1], 7000);
    EXPECT_EQ(sq->args[2], 800);
    EXPECT_NEAR(sq->args[3], 7000 - kStep, 1e-7);
  }
  // Isotherms: 298 K green, 323 K blue, then 373, 423 and 473 K red, each starting where its
  // first segment ends below the 6000 level.
  struct Curve {
    Colour colour;
    int segments;
    double firstX;
  };
  const Curve curves[] = {{kAmbientIsotherm, 56, 2900},
                          {kColdWallIsotherm, 53, 3200},
                          {kHotWallIsotherm, 48, 3700},
                          {kHotWallIsotherm, 43, 4200},
                          {kHotWallIsotherm, 38, 4700}};
  const Call* seg = &c[66];
  const Call* const end = c + kBackgroundCalls;
  ExpectLine(seg[0], 3200, 7000 - 6166, 3300, 7000 - 5960, kAmbientIsotherm);
  for (const Curve& curve : curves) {
    ASSERT_LE(curve.segments, end - seg) << "fewer isotherm segments than the table lists";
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
  // A curve drawn that the table does not list fails, with its row: each curve runs to the right
  // edge, where the next begins anew.
  std::string unlisted;
  for (const Call* first = seg; first != end;) {
    const Call* last = first;
    while (last + 1 != end && last->args[2] != kPctX0 + 8500) ++last;
    unlisted += "\n    {" + IsothermRole(first->colour) + ", " + std::to_string(last - first + 1) +
                ", " + std::to_string(std::lround(first->args[0] - kPctX0)) + "},";
    first = last + 1;
  }
  if (!unlisted.empty())
    ADD_FAILURE() << "isotherms drawn that `curves` does not list; check their rows, then add them:"
                  << unlisted;
}

// --- Clear and the trace ------------------------------------------------------------------------

// Clear's own listing: erase, background, atmospheric line, then its frame's one segment.
void ExpectFreshChart(const Rig& rig, std::size_t clear) {
  const EngineState& s = rig.e.s;
  ASSERT_EQ(rig.pct.calls.at(clear).op, "clear");
  ExpectLine(rig.pct.calls.at(clear + kAtmosphericLine), kPctX0, kPctY0 + s.Patm, kPctX0 + 8500,
             kPctY0 + s.Patm, kInk);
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
  // Vt 11996 cm3 and Pm -3654.6411950 where the engine stands: half the volume from the axis, from
  // the rounded pressure to the pressure itself.
  ExpectLine(PctCall(clear + kClearsSegment), 6298, 3345, 6298, 3345.3588050, kInk, 1e-7);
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
             kPctX0 + s.Vt / 2.0, kPctY0 + s.Pm, kInk);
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

// Each cursor's box has its left edge 65 twips before its point and its top 25 above it.
TEST(Cursors, PlacedByClearThenByTheTraceStep) {
  RecordingSurface frm{SurfaceId::Frm}, pct{SurfaceId::Pct}, pcc{SurfaceId::PcC};
  PlacementLog ui;
  testing::ScriptedPump pump;
  Engine e{frm, pct, pcc, ui, pump};
  ui.engine = pump.engine = &e;
  Form_Activate(e);
  // Clear's frame turns the crank to 0, where the panel has left the hot-wall stop by 30 twips:
  // Vf = 10000 * 30 / 430 = 698, Vc = 9302, Vd = 2000, so Vt = 12000 and
  // Pm = -120000 / (9302/373 + 698/323 + 2000/348) = -3653.3622938.
  e.s.a = e.s.b = -kFrameStep;
  ui.log.clear();
  BtClear_Click(e);
  ASSERT_EQ(e.s.DispX, 1570);
  // Clear puts them on the atmospheric line (Patm = -3629.1785699) at the volume with the
  // membrane at mid-stroke, 11000 + 1000 / 2; its frame then moves them onto its point.
  const float clearTop = static_cast<float>(7000 - 25 - 3629.1785699);
  const float clearLeft = 300 - 65 + 11500 / 2;
  const float x = 300 - 65 + 12000 / 2;
  const float y = static_cast<float>(7000 - 25 - 3653.3622938);
  using P = PlacementLog::Placement;
  const std::vector<P> expected{
      {Ctl::Sp0, 'T', clearTop}, {Ctl::Sp0, 'L', clearLeft}, {Ctl::Spx, 'L', clearLeft},
      {Ctl::Spy, 'T', clearTop}, {Ctl::Spx, 'L', x},         {Ctl::Spx, 'T', 6975},
      {Ctl::Spy, 'L', 235},      {Ctl::Spy, 'T', y},         {Ctl::Sp0, 'L', x},
      {Ctl::Sp0, 'T', y},
  };
  EXPECT_EQ(ui.log, expected);
}

}  // namespace
}  // namespace caldovan
