#include "render/schematic.h"

#include "model/engine_state.h"

namespace caldovan {
namespace {

// The flywheel rim: eleven arcs one twip apart, open on the left where the guide bars come in.
constexpr double kRimStart = 123 * kHalfTurn / 100;
constexpr double kRimEnd = 78 * kHalfTurn / 100;

// A row of parallel strokes from lower left to upper right, count + 1 of them, each with a small
// circle at both ends.
void DrawSpring(const EngineState& s, Surface& F, double x1, double x2, double yc, double amp,
                int count, Colour colour) {
  double step = (x2 - x1) / count;
  for (int i = 0; i <= count; ++i) {
    double lowX = x1 + i * step;
    double highX = x1 + (i + 1) * step;
    DrawCircle(s, F, lowX, yc + amp, 20, colour);
    DrawCircle(s, F, highX, yc - amp, 20, colour);
    DrawLine(s, F, lowX, yc + amp, highX, yc - amp, colour);
  }
}

}  // namespace

void DrawFixedParts(const EngineState& s, Surface& F) {
  const double y = s.SlideY;  // the previous frame's slider line

  DrawLine(s, F, 1090, 0, 1800, 0, kInk);                         // box top edge
  DrawFilledBox(s, F, 1090, 0, 1140, 6000, kHotWall);             // hot wall
  DrawFilledBox(s, F, 1800, 0, 1850, 2200, kColdWall);            // cold wall, upper part
  DrawFilledBox(s, F, 1800, y - 850, 4300, y - 810, kGuideBars);  // upper guide bar
  DrawFilledBox(s, F, 1800, y + 850, 4300, y + 810, kGuideBars);  // lower guide bar

  if (s.Rotary) {
    for (int k = 0; k <= 10; ++k) {  // flywheel rim, centre in window coordinates
      F.Arc(s.CrankX, s.CrankY + s.FrmY0, 1300 + k, kGuideBars, kRimStart, kRimEnd);
    }
    DrawCircle(s, F, s.CrankX, s.CrankY, 1000, kInk);  // flywheel
    DrawCircle(s, F, s.CrankX, s.CrankY, 100, kInk);   // hub
  }

  DrawBlock(s, F, 1200, y - 270, 2230, y - 230, kRails);   // upper rail
  DrawBlock(s, F, 1200, y + 280, 2230, y + 230, kRails);   // lower rail, 50 thick
  DrawBlock(s, F, 2230, y + 500, 2270, y + 230, kRails);   // lower post
  DrawBlock(s, F, 2230, y - 500, 2270, y - 230, kRails);   // upper post
  DrawBlock(s, F, 2230, y + 780, 2270, y + 730, kRails);   // lower tab
  DrawBlock(s, F, 2230, y - 780, 2270, y - 730, kRails);   // upper tab
  DrawFilledBox(s, F, 1800, 3790, 1850, 6000, kColdWall);  // cold wall, lower part
  DrawLine(s, F, 1850, 6000, 1090, 6000, kInk);            // box bottom edge
}

void DrawCrankPins(const EngineState& s, Surface& F) {
  DrawCircle(s, F, s.PinX, s.PinY, s.Rpin, kInk);    // crank pin of a
  DrawCircle(s, F, s.Pin2X, s.Pin2Y, s.Rpin, kInk);  // crank pin of b
}

void DrawRod(const EngineState& s, Surface& F, double px, double py, double x, double y) {
  DrawCircle(s, F, x, y, s.Rpin, kInk);
  DrawLine(s, F, px, py, x, y, kInk);
}

void DrawLinearDrive(const EngineState& s, Surface& F) {
  const double y = s.SlideY;
  DrawSpring(s, F, s.SlideX + 820, 5000, s.CrankY, 500, 10, kInk);
  DrawFilledBox(s, F, 5150, y - 850, 4300, y - 810, kGuideBars);  // upper guide bar, extension
  DrawFilledBox(s, F, 5150, y + 850, 4300, y + 810, kGuideBars);  // lower guide bar, extension
  DrawFilledBox(s, F, 5150, y - 850, 5200, y + 810, kGuideBars);  // end bar
}

void DrawSlider(const EngineState& s, Surface& F) {
  const double x = s.SlideX;
  const double y = s.SlideY;
  DrawBlock(s, F, x - 350, y - 780, x + 800, y + 780, kMovingParts);   // slider block
  DrawBlock(s, F, x - 1000, y - 200, x - 350, y + 200, kMovingParts);  // stem
  DrawBlock(s, F, x - 1000, y - 200, x - 1400, y + 200, kMagnets);     // stem magnet
}

void DrawDisplacer(const EngineState& s, Surface& F) {
  const double x = s.DispX;
  const double y = s.SlideY;
  DrawBlock(s, F, x, y + 750, x + 200, y + 2900, kMovingParts);   // lower panel half
  DrawBlock(s, F, x + 600, y + 500, x, y + 310, kMovingParts);    // lower arm
  DrawBlock(s, F, x + 600, y + 310, x + 400, y + 500, kMagnets);  // lower arm magnet
  DrawBlock(s, F, x, y - 750, x + 200, y - 2900, kMovingParts);   // upper panel half
  DrawBlock(s, F, x + 600, y - 500, x, y - 300, kMovingParts);    // upper arm
  DrawBlock(s, F, x + 600, y - 300, x + 400, y - 500, kMagnets);  // upper arm magnet
}

}  // namespace caldovan
