// The difference layer over a recording image: what it asks the toolkit to draw again after a
// clear, and that what the image then holds is what a plain surface leaves.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <span>
#include <string>
#include <vector>

#include "render/damage.h"
#include "render/difference_surface.h"

namespace caldovan {
namespace {

constexpr Colour kBackground = Rgb(1, 2, 3);

// An image that lists what it is asked and paints it: a filled box its pixels, a box its edges, a
// line or a circle the edge of its reach, an arc all of it, so that a call drawn too little, too
// much or out of order shows.
class RecordingImage final : public DeviceSurface {
 public:
  RecordingImage(int32_t width, int32_t height)
      : width_(width), height_(height), pixels_(static_cast<size_t>(width * height), kBackground) {}

  DeviceRect Bounds() const override { return {0, 0, width_ - 1, height_ - 1}; }
  // A box outline, as its edges.
  DevicePixels Reach(const DeviceCall& call) const override {
    if (call.kind == DeviceCall::Kind::Box) return EdgesOf(call);
    return {{ReachWithPen(call, 2)}, 1};
  }
  void FillBackground(const DeviceRect& area) override {
    listing += "fill " + Text(area) + "\n";
    Paint(area, area, kBackground);
  }
  void DrawWithin(const DeviceCall& call, const DeviceRect& clip) override {
    const DevicePixels pixels = Reach(call);
    const DeviceRect reach = pixels.Bounds();
    listing += "draw " + Text(reach) + " within " + Text(clip) + "\n";
    if (call.kind != DeviceCall::Kind::Line && call.kind != DeviceCall::Kind::Circle) {
      for (const DeviceRect& r : pixels.Rects()) Paint(r, clip, call.colour);
      return;
    }
    for (const DeviceRect& edge : {DeviceRect{reach.left, reach.top, reach.right, reach.top},
                                   DeviceRect{reach.left, reach.bottom, reach.right, reach.bottom},
                                   DeviceRect{reach.left, reach.top, reach.left, reach.bottom},
                                   DeviceRect{reach.right, reach.top, reach.right, reach.bottom}})
      Paint(edge, clip, call.colour);
  }
  void Changed(const DeviceRect& area) override { listing += "changed " + Text(area) + "\n"; }

  static std::string Text(const DeviceRect& r) {
    return std::to_string(r.left) + "," + std::to_string(r.top) + " " + std::to_string(r.right) +
           "," + std::to_string(r.bottom);
  }
  // Whether the pixel has been filled with the background since the listing was last emptied.
  bool Filled(int32_t x, int32_t y) const { return filled_[Index(x, y)]; }
  void ForgetFills() { filled_.assign(pixels_.size(), false); }
  const std::vector<Colour>& Pixels() const { return pixels_; }

  std::string listing;

 private:
  size_t Index(int32_t x, int32_t y) const { return static_cast<size_t>(y * width_ + x); }
  void Paint(const DeviceRect& rect, const DeviceRect& clip, Colour colour) {
    const DeviceRect r = Intersection(Intersection(rect, clip), Bounds());
    for (int32_t y = r.top; y <= r.bottom; ++y) {
      for (int32_t x = r.left; x <= r.right; ++x) {
        pixels_[Index(x, y)] = colour;
        if (colour == kBackground && rect == clip) filled_[Index(x, y)] = true;
      }
    }
  }

  int32_t width_;
  int32_t height_;
  std::vector<Colour> pixels_;
  std::vector<bool> filled_ = std::vector<bool>(pixels_.size(), false);
};

// At ratio 1 a device pixel is 15 twips.
constexpr double kTwips = 15;

struct Box {
  int32_t left, top, size;
  Colour colour = kBlack;
};

void Draw(Surface& surface, const Box& b) {
  surface.Line(b.left * kTwips, b.top * kTwips, (b.left + b.size - 1) * kTwips,
               (b.top + b.size - 1) * kTwips, b.colour, LineMode::FilledBox);
}

void DrawFrame(DifferenceSurface& surface, const std::vector<Box>& boxes) {
  surface.Clear();
  for (const Box& b : boxes) Draw(surface, b);
  surface.Settle();
}

TEST(DifferenceSurface, DrawsAgainOnlyWhereTheCallsOfTwoFramesDiffer) {
  // Far enough apart not to be merged.
  const Box a{0, 0, 10}, b{300, 0, 10}, c{600, 0, 100}, d{900, 0, 10};
  const Box moved{600, 300, 100}, nudged{601, 1, 100}, recoloured{600, 0, 100, kRed};
  struct Row {
    const char* what;
    std::vector<Box> before, now;
    std::vector<DeviceRect> differing;
  };
  const std::vector<Row> rows{
      {"the same calls", {a, b, c, d}, {a, b, c, d}, {}},
      {"one moved", {a, b, c, d}, {a, b, moved, d}, {{600, 0, 699, 99}, {600, 300, 699, 399}}},
      // In the same place in the order and of the same colour, a filled box changes only the
      // pixels that one of the two covers.
      {"one nudged",
       {a, b, c, d},
       {a, b, nudged, d},
       {{600, 0, 699, 0}, {600, 1, 600, 99}, {601, 100, 700, 100}, {700, 1, 700, 99}}},
      {"one recoloured", {a, b, c, d}, {a, b, recoloured, d}, {{600, 0, 699, 99}}},
      {"one added", {a, b, d}, {a, b, c, d}, {{600, 0, 699, 99}}},
      {"one left out", {a, b, c, d}, {a, c, d}, {{300, 0, 309, 9}}},
      {"the last ones left out", {a, b, c, d}, {a, b}, {{600, 0, 699, 99}, {900, 0, 909, 9}}},
      // The order of drawing decides where calls overlap: not in the same order, not common.
      {"two swapped", {a, b, c, d}, {a, c, b, d}, {{300, 0, 309, 9}}},
      {"nothing before", {}, {a, b}, {{0, 0, 9, 9}, {300, 0, 309, 9}}},
      {"nothing now", {a, b}, {}, {{0, 0, 9, 9}, {300, 0, 309, 9}}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    RecordingImage image(1000, 600);
    DifferenceSurface surface(SurfaceId::Frm, image, 1);
    DrawFrame(surface, row.before);
    image.ForgetFills();
    DrawFrame(surface, row.now);
    int wrong = 0;
    for (int32_t y = 0; y < 600; ++y) {
      for (int32_t x = 0; x < 1000; ++x) {
        bool differs = false;
        for (const DeviceRect& r : row.differing) differs |= r.Contains({x, y, x, y});
        wrong += image.Filled(x, y) != differs;
      }
    }
    EXPECT_EQ(wrong, 0) << "pixels drawn again that need not be, or not drawn again that must";
  }
}

TEST(DifferenceSurface, DrawsEveryCallThatReachesADifferenceAgainThereInOrder) {
  RecordingImage image(200, 100);
  DifferenceSurface surface(SurfaceId::Frm, image, 1);
  // A white panel, a small bar on it and a red line across both and beyond.
  auto frame = [&](int32_t barLeft) {
    image.listing.clear();
    surface.Clear();
    Draw(surface, {0, 0, 100, kWhite});
    Draw(surface, {barLeft, 40, 5});
    surface.Line(0, 50 * kTwips, 150 * kTwips, 50 * kTwips, kRed, LineMode::Plain);
    surface.Settle();
    return image.listing;
  };
  EXPECT_EQ(frame(10),
            "fill 0,0 99,99\n"
            "draw 0,0 99,99 within 0,0 99,99\n"
            "draw 10,40 14,44 within 10,40 14,44\n"
            "draw -2,48 152,52 within 0,48 99,52\n"
            "changed 0,0 99,99\n"
            // Overlapping the first: drawn anew whole.
            "fill 0,48 152,52\n"
            "draw 0,0 99,99 within 0,48 99,52\n"
            "draw -2,48 152,52 within 0,48 152,52\n"
            "changed 0,48 152,52\n");
  EXPECT_EQ(frame(30),
            // Where the bar was and is, near enough to be one rectangle.
            "fill 10,40 34,44\n"
            "draw 0,0 99,99 within 10,40 34,44\n"
            "draw 30,40 34,44 within 30,40 34,44\n"
            "changed 10,40 34,44\n");
  EXPECT_EQ(frame(30), "") << "the same frame again draws nothing";
}

TEST(DifferenceSurface, CallsWithoutAClearBeforeThemGoOnTopAtOnce) {
  RecordingImage image(200, 100);
  DifferenceSurface surface(SurfaceId::Pct, image, 1);
  surface.Line(10 * kTwips, 10 * kTwips, 20 * kTwips, 30 * kTwips, kBlack, LineMode::Plain);
  surface.Circle(-50 * kTwips, 0, 10 * kTwips, kBlack);  // off the image
  EXPECT_EQ(image.listing,
            "draw 8,8 22,32 within 8,8 22,32\n"
            "changed 8,8 22,32\n");
  image.listing.clear();
  surface.Settle();
  EXPECT_EQ(image.listing, "");
}

TEST(DifferenceSurface, HoldsWhatAPlainSurfaceHoldsAfterEveryFrame) {
  std::mt19937 random(20261225);
  auto uniform = [&](int from, int to) {
    return std::uniform_int_distribution<int>(from, to)(random);
  };
  constexpr Colour kColours[] = {kBlack, kRed, kBlue, kYellow, kWhite};
  // Calls of every kind, partly or wholly off the image.
  auto batch = [&](int count) {
    std::vector<DeviceCall> calls(static_cast<size_t>(count));
    for (DeviceCall& call : calls) {
      call.kind = static_cast<DeviceCall::Kind>(uniform(0, 4));
      call.from = {uniform(-20, 140), uniform(-20, 100)};
      call.to = {uniform(call.from.x, 160), uniform(call.from.y, 120)};
      call.centre = {uniform(-20, 140), uniform(-20, 100)};
      call.radius = uniform(0, 40);
      call.colour = kColours[uniform(0, 4)];
    }
    return calls;
  };
  auto draw = [](Surface& surface, const DeviceCall& call) {
    const double x1 = call.from.x * kTwips, y1 = call.from.y * kTwips;
    const double x2 = call.to.x * kTwips, y2 = call.to.y * kTwips;
    const double x = call.centre.x * kTwips, y = call.centre.y * kTwips;
    const double r = call.radius * kTwips;
    switch (call.kind) {
      case DeviceCall::Kind::Line:
        return surface.Line(x1, y1, x2, y2, call.colour, LineMode::Plain);
      case DeviceCall::Kind::Box:
        return surface.Line(x1, y1, x2, y2, call.colour, LineMode::Box);
      case DeviceCall::Kind::FilledBox:
        return surface.Line(x1, y1, x2, y2, call.colour, LineMode::FilledBox);
      case DeviceCall::Kind::Circle:
        return surface.Circle(x, y, r, call.colour);
      case DeviceCall::Kind::Arc:
        return surface.Arc(x, y, r, call.colour, 0, 1);
    }
  };
  RecordingImage plainImage(120, 80), image(120, 80);
  PlainSurface plain(SurfaceId::Frm, plainImage, 1);
  DifferenceSurface surface(SurfaceId::Frm, image, 1);
  auto frame = [&](bool clear, const std::vector<DeviceCall>& calls) {
    for (PixelSurface* s :
         {static_cast<PixelSurface*>(&plain), static_cast<PixelSurface*>(&surface)}) {
      if (clear) s->Clear();
      for (const DeviceCall& call : calls) draw(*s, call);
      s->Settle();
    }
  };
  std::vector<DeviceCall> calls = batch(60);
  for (int i = 0; i < 40; ++i) {
    SCOPED_TRACE("frame " + std::to_string(i));
    // Most frames repeat most calls; some add calls on top without a clear, some are long.
    for (int changes = uniform(0, 4); changes > 0; --changes)
      calls[static_cast<size_t>(uniform(0, 59))] = batch(1).front();
    if (i % 7 == 3) {
      frame(false, batch(uniform(1, 5)));
    } else if (i % 11 == 5) {
      frame(true, batch(static_cast<int>(DifferenceSurface::kMaxCalls) + 100));
    } else {
      frame(true, calls);
    }
    ASSERT_EQ(image.Pixels(), plainImage.Pixels());
  }
}

TEST(DifferenceSurface, AfterARestartDrawsEverythingAtTheNewRatio) {
  RecordingImage image(200, 100);
  DifferenceSurface surface(SurfaceId::Frm, image, 1);
  DrawFrame(surface, {{10, 10, 5}});
  surface.Clear();
  Draw(surface, {10, 10, 5});  // held at the old ratio, never drawn
  image.listing.clear();
  surface.Restart(2);
  DrawFrame(surface, {{10, 10, 5}});
  EXPECT_EQ(image.listing,
            "fill 20,20 28,28\n"
            "draw 20,20 28,28 within 20,20 28,28\n"
            "changed 20,20 28,28\n");
}

// Pixels of an image covered by a set of rectangles, to compare coverage.
std::vector<bool> Covered(std::span<const DeviceRect> rects, int32_t width, int32_t height) {
  std::vector<bool> covered(static_cast<size_t>(width * height), false);
  for (const DeviceRect& r : rects) {
    for (int32_t y = std::max(r.top, 0); y <= std::min(r.bottom, height - 1); ++y)
      for (int32_t x = std::max(r.left, 0); x <= std::min(r.right, width - 1); ++x)
        covered[static_cast<size_t>(y * width + x)] = true;
  }
  return covered;
}

TEST(Damage, CoversEveryRectangleAddedWithinTheImageHoweverManyThereAre) {
  constexpr DeviceRect kImage{0, 0, 999, 599};
  std::mt19937 random(7);
  std::uniform_int_distribution<int32_t> at(-100, 1100);
  std::uniform_int_distribution<int32_t> side(1, 120);
  Damage damage(kImage);
  std::vector<DeviceRect> added;
  for (int i = 0; i < 500; ++i) {
    const int32_t left = at(random), top = at(random);
    added.push_back({left, top, left + side(random) - 1, top + side(random) - 1});
    damage.Add(added.back());
    ASSERT_LE(damage.Rects().size(), Damage::kCapacity);
    for (const DeviceRect& kept : damage.Rects()) ASSERT_TRUE(kImage.Contains(kept));
    if (i % 50 != 49) continue;
    const std::vector<bool> want = Covered(added, 1000, 600);
    const std::vector<bool> got = Covered(damage.Rects(), 1000, 600);
    for (size_t p = 0; p < want.size(); ++p) ASSERT_TRUE(!want[p] || got[p]) << "after " << i + 1;
  }
}

TEST(Damage, MergesNeighboursButKeepsDistantRectanglesApart) {
  Damage damage({0, 0, 999, 599});
  damage.Add({10, 10, 29, 29});
  damage.Add({30, 10, 49, 29});  // touching: one rectangle covers both exactly
  damage.Add({15, 15, 19, 19});  // inside
  damage.Add({800, 500, 819, 519});
  damage.Add({-50, -50, -41, -41});  // off the image
  damage.Add({0, 0, -1, -1});        // empty
  ASSERT_EQ(damage.Rects().size(), 2u);
  EXPECT_EQ(damage.Rects()[0], (DeviceRect{10, 10, 49, 29}));
  EXPECT_EQ(damage.Rects()[1], (DeviceRect{800, 500, 819, 519}));
}

// The primitives' twips in device pixels, rounded to nearest with ties to even.
TEST(PlainSurface, DrawsEachCallAtOnceInDevicePixelsAtTheRatio) {
  RecordingImage image(200, 100);
  PlainSurface surface(SurfaceId::Frm, image, 1.5);
  surface.Line(45, 25, 15, 35, kBlack, LineMode::FilledBox);  // 4.5, 2.5 and 1.5, 3.5 pixels
  surface.Circle(100, 100, -20, kBlack);                      // a negative radius's length
  surface.Clear();
  EXPECT_EQ(image.listing,
            "draw 2,2 4,4 within 0,0 199,99\n"
            "changed 0,0 199,99\n"
            "draw 6,6 14,14 within 0,0 199,99\n"
            "changed 0,0 199,99\n"
            "fill 0,0 199,99\n"
            "changed 0,0 199,99\n");
}

}  // namespace
}  // namespace caldovan
