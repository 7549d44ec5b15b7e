#include "web/canvas_surface.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "render/pixels.h"
#include "web/page_calls.h"

namespace caldovan {

int CanvasSurface::Device(double twips) const {
  return TwipsToDevicePixels(twips, ratio_);
}

void CanvasSurface::Line(double x1, double y1, double x2, double y2, Colour colour, LineMode mode) {
  const int px1 = Device(x1);
  const int py1 = Device(y1);
  const int px2 = Device(x2);
  const int py2 = Device(y2);
  const int left = std::min(px1, px2);
  const int top = std::min(py1, py2);
  const int right = std::max(px1, px2);
  const int bottom = std::max(py1, py2);
  switch (mode) {
    case LineMode::Plain:
      page_line(id_, px1, py1, px2, py2, colour);
      break;
    case LineMode::Box:
      page_box(id_, left, top, right, bottom, colour);
      break;
    case LineMode::FilledBox:
      // Both corners included, so the fill covers the outline's pixels too.
      page_fill(id_, left, top, right, bottom, colour);
      break;
  }
}

void CanvasSurface::Circle(double x, double y, double r, Colour colour) {
  page_arc(id_, Device(x), Device(y), std::abs(Device(r)), colour, 0, 2 * std::numbers::pi);
}

void CanvasSurface::Arc(double x, double y, double r, Colour colour, double start, double end) {
  constexpr double kTurn = 2 * std::numbers::pi;
  // Counter-clockwise from start to end: an end below the start goes the long way round.
  double sweep = std::fmod(end - start, kTurn);
  if (sweep < 0) sweep += kTurn;
  page_arc(id_, Device(x), Device(y), std::abs(Device(r)), colour, start, sweep);
}

void CanvasSurface::Clear() {
  page_clear(id_);
}

}  // namespace caldovan
