#include "render/damage.h"

#include <cstdint>
#include <limits>

namespace caldovan {
namespace {

// Pixels that a union may cover beyond its two parts and still be one rectangle: drawing or
// repainting a few more pixels costs less than one more rectangle.
constexpr int64_t kSpareArea = int64_t{32} * 32;

}  // namespace

void Damage::Add(const DeviceRect& rect) {
  const DeviceRect r = Intersection(rect, bounds_);
  if (r.IsEmpty()) return;
  for (size_t i = 0; i < count_; ++i) {
    DeviceRect& kept = rects_[i];
    if (kept.Contains(r)) return;
    const DeviceRect both = Union(kept, r);
    if (both.Area() <= kept.Area() + r.Area() + kSpareArea) {
      kept = both;
      return;
    }
  }
  if (count_ < kCapacity) {
    rects_[count_++] = r;
    return;
  }
  DeviceRect* nearest = &rects_[0];
  int64_t least = std::numeric_limits<int64_t>::max();
  for (DeviceRect& kept : rects_) {
    const int64_t growth = Union(kept, r).Area() - kept.Area();
    if (growth < least) {
      least = growth;
      nearest = &kept;
    }
  }
  *nearest = Union(*nearest, r);
}

void Damage::AddEverything() {
  rects_[0] = bounds_;
  count_ = bounds_.IsEmpty() ? 0 : 1;
}

}  // namespace caldovan
