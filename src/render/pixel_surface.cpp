/*
 * Turns lengths and positions in twips into whole device pixels, packs each shape into one
 * DeviceCall and passes it to the subclass's Draw. Rounding comes before Draw, so both kinds of
 * surface work from the same integers. The ratio is read at each call, so a Restart affects only
 * later ones.
 */
#include "render/pixel_surface.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <numbers>

#include "render/pixels.h"

namespace caldovan {

DevicePoint PixelSurface::ToDevice(double x, double y) const {
  return {ToDevice(x), ToDevice(y)};
}

// At ratio 1.5, 1090 twips give 1090 * 1.5 / 15 = 109.
int32_t PixelSurface::ToDevice(double length) const {
  return TwipsToDevicePixels(length, ratio_);
}

void PixelSurface::Line(double x1, double y1, double x2, double y2, Colour colour, LineMode mode) {
  const DevicePoint p1 = ToDevice(x1, y1);
  const DevicePoint p2 = ToDevice(x2, y2);
  DeviceCall call;
  call.colour = colour;
  switch (mode) {
    case LineMode::Plain:
      call.kind = DeviceCall::Kind::Line;
      // A plain line keeps its direction; only boxes have their corners sorted.
      call.from = p1;
      call.to = p2;
      Draw(call);
      return;
    case LineMode::Box:
      call.kind = DeviceCall::Kind::Box;
      break;
    case LineMode::FilledBox:
      call.kind = DeviceCall::Kind::FilledBox;
      break;
  }
  // The corners in any order.
  call.from = {std::min(p1.x, p2.x), std::min(p1.y, p2.y)};
  call.to = {std::max(p1.x, p2.x), std::max(p1.y, p2.y)};
  Draw(call);
}

void PixelSurface::Circle(double x, double y, double r, Colour colour) {
  DeviceCall call;
  call.kind = DeviceCall::Kind::Circle;
  call.centre = ToDevice(x, y);
  // Rounded apart from the centre, so a circle keeps its size wherever it moves. The conversion's
  // clamp keeps abs from overflowing.
  call.radius = std::abs(ToDevice(r));
  call.colour = colour;
  Draw(call);
}

void PixelSurface::Arc(double x, double y, double r, Colour colour, double start, double end) {
  constexpr double kTurn = 2 * std::numbers::pi;
  DeviceCall call;
  call.kind = DeviceCall::Kind::Arc;
  call.centre = ToDevice(x, y);
  call.radius = std::abs(ToDevice(r));
  call.colour = colour;
  call.start = start;
  // Counter-clockwise from start to end: an end below the start goes the long way round.
  call.sweep = std::fmod(end - start, kTurn);
  // fmod keeps the sign: from 1.5 pi to 0.5 pi it gives -pi, which becomes pi.
  if (call.sweep < 0) call.sweep += kTurn;
  Draw(call);
}

void PlainSurface::Clear() {
  const DeviceRect all = device_.Bounds();
  device_.FillBackground(all);
  device_.Changed(all);
}

// Holds nothing back, so Settle has no work.
void PlainSurface::Draw(const DeviceCall& call) {
  const DeviceRect all = device_.Bounds();
  device_.DrawWithin(call, all);
  device_.Changed(all);
}

}  // namespace caldovan
