// The areas of an image that a surface must draw again or repaint: a few rectangles of device
// pixels, merged where their union covers little more than they do.
#pragma once

#include <QRect>
#include <array>
#include <cstddef>
#include <span>

namespace caldovan {

class Damage {
 public:
  // Enough for the moving parts of a frame; more are merged into the nearest.
  static constexpr size_t kCapacity = 32;

  // Rectangles are kept within `bounds`.
  explicit Damage(const QRect& bounds) : bounds_(bounds) {}

  void Add(const QRect& rect);
  void AddEverything();
  void Clear() { count_ = 0; }

  bool IsEmpty() const { return count_ == 0; }
  bool Reaches(const QRect& rect) const;
  std::span<const QRect> Rects() const { return {rects_.data(), count_}; }

 private:
  QRect bounds_;
  std::array<QRect, kCapacity> rects_{};
  size_t count_ = 0;
};

}  // namespace caldovan
