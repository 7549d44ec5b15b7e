// The display list of one frame of the engine drawing, and the primitives it is drawn with.
#include <algorithm>
#include <array>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "fakes.h"
#include "render/pixel_surface.h"
#include "render/surface.h"

namespace caldovan {
namespace {

using testing::ActivatedRig;
using testing::kFrameStep;
using testing::RecordingSurface;

// Window coordinates: the schematic's y plus 800. One frame at a = 0 in a fresh single frame:
// pin at (5650, 3000), slider at 3400, the panel one step back from the cold stop (1570).
constexpr const char* kFixedTop =
    "clear\n"
    "line 1090 800 1800 800 rgb(0,0,0)\n"
    "fill 1090 800 1140 6800 rgb(255,0,0)\n"
    "fill 1800 800 1850 3000 rgb(0,0,255)\n"
    "fill 1800 2950 4300 2990 rgb(150,150,150)\n"
    "fill 1800 4650 4300 4610 rgb(150,150,150)\n";

// The rim is eleven arcs at radii 1300 to 1310, one twip apart, all between the same two angles.
// The linear drawing leaves this whole part out, which is why that test expects no arc.
constexpr const char* kFlywheel =
    "arc 5300 3800 1300 3.86405 2.45037 rgb(150,150,150)\n"
    "arc 5300 3800 1301 3.86405 2.45037 rgb(150,150,150)\n"
    "arc 5300 3800 1302 3.86405 2.45037 rgb(150,150,150)\n"
    "arc 5300 3800 1303 3.86405 2.45037 rgb(150,150,150)\n"
    "arc 5300 3800 1304 3.86405 2.45037 rgb(150,150,150)\n"
    "arc 5300 3800 1305 3.86405 2.45037 rgb(150,150,150)\n"
    "arc 5300 3800 1306 3.86405 2.45037 rgb(150,150,150)\n"
    "arc 5300 3800 1307 3.86405 2.45037 rgb(150,150,150)\n"
    "arc 5300 3800 1308 3.86405 2.45037 rgb(150,150,150)\n"
    "arc 5300 3800 1309 3.86405 2.45037 rgb(150,150,150)\n"
    "arc 5300 3800 1310 3.86405 2.45037 rgb(150,150,150)\n"
    "circle 5300 3800 1000 rgb(0,0,0)\n"
    "circle 5300 3800 100 rgb(0,0,0)\n";

// Six yellow fills are each followed by a black box over the same corners. The recorder keeps
// corners in the order the caller gave them, so "1200 4080 2230 4030" must stay with its lower
// edge first, although the rectangle on screen is the same either way.
constexpr const char* kFixedBottom =
    "fill 1200 3530 2230 3570 rgb(255,255,0)\n"
    "box 1200 3530 2230 3570 rgb(0,0,0)\n"
    "fill 1200 4080 2230 4030 rgb(255,255,0)\n"
    "box 1200 4080 2230 4030 rgb(0,0,0)\n"
    "fill 2230 4300 2270 4030 rgb(255,255,0)\n"
    "box 2230 4300 2270 4030 rgb(0,0,0)\n"
    "fill 2230 3300 2270 3570 rgb(255,255,0)\n"
    "box 2230 3300 2270 3570 rgb(0,0,0)\n"
    "fill 2230 4580 2270 4530 rgb(255,255,0)\n"
    "box 2230 4580 2270 4530 rgb(0,0,0)\n"
    "fill 2230 3020 2270 3070 rgb(255,255,0)\n"
    "box 2230 3020 2270 3070 rgb(0,0,0)\n"
    "fill 1800 4590 1850 6800 rgb(0,0,255)\n"
    "line 1850 6800 1090 6800 rgb(0,0,0)\n";

// The rotary listing holds this twice, before and after the slider. The slider's white body spans
// x 3050 to 4200 and covers the rod's end at 3400, so the second pass puts it back on top.
constexpr const char* kRod =
    "circle 3400 3800 50 rgb(0,0,0)\n"
    "line 5650 3800 3400 3800 rgb(0,0,0)\n";

// The body is placed from the slider's position: 3400 - 350 = 3050 to 3400 + 800 = 4200, and 780
// either side of the axis at y = 3800.
constexpr const char* kSlider =
    "fill 3050 3020 4200 4580 rgb(255,255,255)\n"
    "box 3050 3020 4200 4580 rgb(0,0,0)\n"
    "fill 2400 3600 3050 4000 rgb(255,255,255)\n"
    "box 2400 3600 3050 4000 rgb(0,0,0)\n"
    "fill 2400 3600 2000 4000 rgb(200,200,200)\n"
    "box 2400 3600 2000 4000 rgb(0,0,0)\n";

// Two halves lie either side of y = 3800. The tall panels mirror each other, from 750 to 2900
// away, but the wide blocks do not quite: 4110 is 310 below the axis and 3500 is 300 above it. One
// half can't be worked out by reflecting the other.
constexpr const char* kDisplacer =
    "fill 1570 4550 1770 6700 rgb(255,255,255)\n"
    "box 1570 4550 1770 6700 rgb(0,0,0)\n"
    "fill 2170 4300 1570 4110 rgb(255,255,255)\n"
    "box 2170 4300 1570 4110 rgb(0,0,0)\n"
    "fill 2170 4110 1970 4300 rgb(200,200,200)\n"
    "box 2170 4110 1970 4300 rgb(0,0,0)\n"
    "fill 1570 3050 1770 900 rgb(255,255,255)\n"
    "box 1570 3050 1770 900 rgb(0,0,0)\n"
    "fill 2170 3300 1570 3500 rgb(255,255,255)\n"
    "box 2170 3300 1570 3500 rgb(0,0,0)\n"
    "fill 2170 3500 1970 3300 rgb(200,200,200)\n"
    "box 2170 3500 1970 3300 rgb(0,0,0)\n";

// Eleven strokes of 78 twips from x = 4220, 1000 tall around y = 3000 (3800 in the window).
std::string Spring() {
  std::string out;
  // The bound is inclusive. The last stroke, i = 10, runs from x = 5000 to 5078 and stops short of
  // the end plate at 5150.
  for (int i = 0; i <= 10; ++i) {
    const int lo = 4220 + 78 * i, hi = lo + 78;
    // Both end circles precede their line. The strokes do not join into a zigzag: the first ends
    // at (4298, 3300) and the second starts at (4298, 4300).
    out += "circle " + std::to_string(lo) + " 4300 20 rgb(0,0,0)\n";
    out += "circle " + std::to_string(hi) + " 3300 20 rgb(0,0,0)\n";
    out += "line " + std::to_string(lo) + " 4300 " + std::to_string(hi) + " 3300 rgb(0,0,0)\n";
  }
  return out;
}

// These continue the two grey guides of kFixedTop from their right end at x = 4300 to 5150, where
// an upright plate closes them.
constexpr const char* kLinearGuides =
    "fill 5150 2950 4300 2990 rgb(150,150,150)\n"
    "fill 5150 4650 4300 4610 rgb(150,150,150)\n"
    "fill 5150 2950 5200 4610 rgb(150,150,150)\n";

class OneFrame : public ::testing::Test {
 protected:
  // The recorded calls of one single frame at a = 0.
  std::size_t DrawFrameAtZero() {
    // The click advances the angle by one step before it draws, so starting one step below zero
    // puts the frame at 0. Both angles are set together so that they agree.
    rig.e.s.a = rig.e.s.b = -kFrameStep;
    // Taken before the click, so that calls recorded earlier, by activation or by an option, stay
    // out of the listing and the counts.
    std::size_t mark = rig.frm.calls.size();
    BtStep_Click(rig.e);
    return mark;
  }
  ActivatedRig rig;
};

TEST_F(OneFrame, RotaryDisplayList) {
  std::size_t mark = DrawFrameAtZero();
  // The pin's circle is expected twice at the same place. Dropping one would look the same on
  // screen but fail the comparison.
  const std::string pins = "circle 5650 3800 50 rgb(0,0,0)\ncircle 5650 3800 50 rgb(0,0,0)\n";
  EXPECT_EQ(rig.frm.Listing(mark), std::string(kFixedTop) + kFlywheel + kFixedBottom + pins + kRod +
                                       kSlider + kRod + kDisplacer);
  // 30 primitive calls, 15 of them blocks of two surface calls: 45 surface calls, 11 arcs and
  // the clear.
  EXPECT_EQ(rig.frm.calls.size() - mark, 57u);
  EXPECT_EQ(rig.frm.Count("arc", mark), 11u);
  EXPECT_EQ(rig.frm.Count("box", mark), 15u);
}

TEST_F(OneFrame, LinearDisplayList) {
  // The option has to be chosen before the mark is taken; otherwise anything this click records
  // would count towards the frame.
  OptL_Click(rig.e);
  std::size_t mark = DrawFrameAtZero();
  EXPECT_EQ(rig.frm.Listing(mark), std::string(kFixedTop) + kFixedBottom + Spring() +
                                       kLinearGuides + kSlider + kDisplacer);
  // 58 primitive calls (33 of them the spring), 15 blocks: 73 surface calls and the clear.
  EXPECT_EQ(rig.frm.calls.size() - mark, 74u);
  EXPECT_EQ(rig.frm.Count("arc", mark), 0u);
}

// --- Primitives ---------------------------------------------------------------------------------

class Primitives : public ::testing::Test {
 protected:
  // The chart's origin lies low in its box, so negative y values rise from it: y = -6500 lands at
  // 7000 - 6500 = 500.
  void SetUp() override {
    s.FrmX0 = 0;
    s.FrmY0 = 800;
    s.PctX0 = 300;
    s.PctY0 = 7000;
  }
  EngineState s;
  RecordingSurface frm{SurfaceId::Frm}, pct{SurfaceId::Pct}, pcc{SurfaceId::PcC};
};

TEST_F(Primitives, EachSurfaceAddsItsOrigin) {
  DrawLine(s, frm, 1090, 0, 1800, 0, kBlack);
  DrawCircle(s, frm, 5300, 3000, 1000, kBlack);
  DrawLine(s, pct, 0, 0, 9000, 0, kBlack);
  DrawLine(s, pct, 0, 0, 0, -6500, kBlack);
  // PcC has no origin of its own, so its coordinates are expected to arrive unchanged.
  DrawLine(s, pcc, 0, 4700, 300, 4700, kBlack);
  EXPECT_EQ(frm.Listing(),
            "line 1090 800 1800 800 rgb(0,0,0)\n"
            "circle 5300 3800 1000 rgb(0,0,0)\n");
  EXPECT_EQ(pct.Listing(),
            "line 300 7000 9300 7000 rgb(0,0,0)\n"
            "line 300 7000 300 500 rgb(0,0,0)\n");
  EXPECT_EQ(pcc.Listing(), "line 0 4700 300 4700 rgb(0,0,0)\n");
}

TEST_F(Primitives, OriginIsReadAtEveryCall) {
  DrawFilledBox(s, frm, 0, 0, 10, 10, kBlue);
  // A fractional origin must reach the surface unrounded, and on the same surface object as
  // before, so neither the surface nor the primitive may remember the old one.
  s.FrmX0 = 0.5;
  s.FrmY0 = 900;
  DrawFilledBox(s, frm, 0, 0, 10, 10, kBlue);
  EXPECT_EQ(frm.Listing(),
            "fill 0 800 10 810 rgb(0,0,255)\n"
            "fill 0.5 900 10.5 910 rgb(0,0,255)\n");
}

// Keeps the device calls that a surface hands it.
class DeviceLog final : public DeviceSurface {
 public:
  DeviceRect Bounds() const override { return {0, 0, 999, 999}; }
  DevicePixels Reach(const DeviceCall& call) const override { return {{ReachWithPen(call, 0)}, 1}; }
  void FillBackground(const DeviceRect&) override {}
  // The rectangle to draw within is ignored, so each call is kept with its full corners.
  void DrawWithin(const DeviceCall& call, const DeviceRect&) override { calls.push_back(call); }
  void Changed(const DeviceRect&) override {}
  std::vector<DeviceCall> calls;
};

// Corners given in either order reach the toolkit as the same top left and bottom right.
TEST_F(Primitives, SwappedCornersSpanTheSameRectangle) {
  using Draw = void (*)(const EngineState&, Surface&, double, double, double, double, Colour);
  const std::pair<Draw, DeviceCall::Kind> boxes[] = {{&DrawFilledBox, DeviceCall::Kind::FilledBox},
                                                     {&DrawBox, DeviceCall::Kind::Box}};
  for (auto [draw, kind] : boxes) {
    DeviceLog device;
    PlainSurface plain(SurfaceId::Frm, device, 1);
    // Three corner orders: lower left first, upper right first, then the plain upper left first.
    draw(s, plain, 1200, 3280, 2230, 3230, kYellow);
    draw(s, plain, 2230, 3230, 1200, 3280, kYellow);
    draw(s, plain, 1200, 3230, 2230, 3280, kYellow);
    // The loop below would pass on an empty log, so the count is asserted first.
    ASSERT_EQ(device.calls.size(), 3u);
    for (const DeviceCall& call : device.calls) {
      EXPECT_EQ(call.kind, kind);
      // Twips / 15, rounded, 800 twips lower on the window: 1200 / 15 = 80,
      // 4030 / 15 = 268.7, 2230 / 15 = 148.7, 4080 / 15 = 272.
      EXPECT_EQ(call.from, (DevicePoint{80, 269}));
      EXPECT_EQ(call.to, (DevicePoint{149, 272}));
    }
  }
}

TEST_F(Primitives, BlockIsAFillThenABlackOutline) {
  // The colour argument applies to the fill alone. The outline has to come second, or the fill
  // would paint over its inner edge.
  DrawBlock(s, frm, 1, 2, 3, 4, kYellow);
  EXPECT_EQ(frm.Listing(),
            "fill 1 802 3 804 rgb(255,255,0)\n"
            "box 1 802 3 804 rgb(0,0,0)\n");
}

TEST(GreyLevel, IsTheSameLevelInEveryComponent) {
  // One level in all three bytes is a multiple of 65793 (0x010101): 150 * 65793 = 9868950.
  EXPECT_EQ(GreyLevel(150), 9868950);
  EXPECT_EQ(GreyLevel(200), 13158600);
  EXPECT_EQ(GreyLevel(0), kBlack);
  EXPECT_EQ(GreyLevel(255), kWhite);
}

}  // namespace
}  // namespace caldovan
