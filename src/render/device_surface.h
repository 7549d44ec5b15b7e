// Drawing calls in device pixels, and what a window toolkit's image must do with them. The
// surfaces of pixel_surface.h turn the primitives' twips into these calls and hand them on.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "model/colour.h"

namespace caldovan {

struct DevicePoint {
  int32_t x = 0;
  int32_t y = 0;
  bool operator==(const DevicePoint&) const = default;
};

// Pixels from (left, top) to (right, bottom), both corners included; empty when right < left or
// bottom < top.
struct DeviceRect {
  int32_t left = 0;
  int32_t top = 0;
  int32_t right = -1;
  int32_t bottom = -1;

  bool IsEmpty() const { return right < left || bottom < top; }
  int64_t Area() const {
    return IsEmpty() ? 0 : (int64_t{right} - left + 1) * (int64_t{bottom} - top + 1);
  }
  bool Contains(const DeviceRect& r) const {
    return r.left >= left && r.right <= right && r.top >= top && r.bottom <= bottom;
  }
  bool operator==(const DeviceRect&) const = default;
};

// The pixels both hold; empty when they hold none in common.
inline DeviceRect Intersection(const DeviceRect& a, const DeviceRect& b) {
  return {std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
          std::min(a.bottom, b.bottom)};
}

// The smallest rectangle that holds both; an empty one adds nothing.
inline DeviceRect Union(const DeviceRect& a, const DeviceRect& b) {
  if (a.IsEmpty()) return b;
  if (b.IsEmpty()) return a;
  return {std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
          std::max(a.bottom, b.bottom)};
}

// The pixels that a call may change: a few rectangles, so that a box outline is its edges.
struct DevicePixels {
  std::array<DeviceRect, 4> rects{};
  size_t count = 0;

  std::span<const DeviceRect> Rects() const { return {rects.data(), count}; }
  // The smallest rectangle that holds them all.
  DeviceRect Bounds() const {
    DeviceRect all;
    for (const DeviceRect& r : Rects()) all = Union(all, r);
    return all;
  }
  bool Meets(const DeviceRect& area) const {
    for (const DeviceRect& r : Rects())
      if (!Intersection(r, area).IsEmpty()) return true;
    return false;
  }
};

// One drawing call with a one-pixel pen.
struct DeviceCall {
  enum class Kind : uint8_t { Line, Box, FilledBox, Circle, Arc };
  Kind kind = Kind::Line;
  // A line's ends; a box's top left and bottom right corners, both included.
  DevicePoint from;
  DevicePoint to;
  // A circle's or an arc's; an arc runs counter-clockwise on the screen from `start` over
  // `sweep`, radians, 0 along +x.
  DevicePoint centre;
  int32_t radius = 0;
  double start = 0;
  double sweep = 0;
  Colour colour = kBlack;

  bool operator==(const DeviceCall&) const = default;
};

// A toolkit's persistent image of a surface, in device pixels.
class DeviceSurface {
 public:
  virtual ~DeviceSurface() = default;
  // The pixels of the image.
  virtual DeviceRect Bounds() const = 0;
  // Every pixel that drawing the call may change, as this toolkit draws it.
  virtual DevicePixels Reach(const DeviceCall& call) const = 0;
  // Paints the area with the surface's background colour.
  virtual void FillBackground(const DeviceRect& area) = 0;
  // Draws the call, changing no pixel outside `clip`; within it, the same pixels whatever the
  // clip.
  virtual void DrawWithin(const DeviceCall& call, const DeviceRect& clip) = 0;
  // The area differs from what the screen shows of the image.
  virtual void Changed(const DeviceRect& area) = 0;
};

// A call's reach for a toolkit that puts a pen's pixels within `penRoom` pixels of its outline;
// a fill reaches its box exactly.
DeviceRect ReachWithPen(const DeviceCall& call, int32_t penRoom);

// The four edges of a box: the pixels of its outline where a toolkit draws exactly those.
DevicePixels EdgesOf(const DeviceCall& box);

}  // namespace caldovan
