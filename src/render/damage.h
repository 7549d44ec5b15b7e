// The areas of an image to draw again or to repaint: a few rectangles of device pixels, merged
// where their union covers little more than they do.
#pragma once

#include <array>
#include <cstddef>
#include <span>

#include "render/device_surface.h"

namespace caldovan {

class Damage {
 public:
  // Enough for the moving parts of a frame; more are merged into the nearest.
  static constexpr size_t kCapacity = 32;

  // Rectangles are kept within `bounds`.
  explicit Damage(const DeviceRect& bounds) : bounds_(bounds) {}

  void Add(const DeviceRect& rect);
  void AddEverything();
  void Clear() { count_ = 0; }

  std::span<const DeviceRect> Rects() const { return {rects_.data(), count_}; }

 private:
  DeviceRect bounds_;
  std::array<DeviceRect, kCapacity> rects_{};
  size_t count_ = 0;
};

}  // namespace caldovan
