#include "ui/damage.h"

#include <cstdint>
#include <limits>

namespace caldovan {
namespace {

int64_t Area(const QRect& r) {
  return int64_t{r.width()} * r.height();
}

// Pixels that a union may cover beyond its two parts and still be one rectangle: drawing or
// repainting a few more pixels costs less than one more rectangle.
constexpr int64_t kSpareArea = 32 * 32;

}  // namespace

void Damage::Add(const QRect& rect) {
  const QRect r = rect & bounds_;
  if (r.isEmpty()) return;
  for (size_t i = 0; i < count_; ++i) {
    QRect& kept = rects_[i];
    if (kept.contains(r)) return;
    if (Area(kept | r) <= Area(kept) + Area(r) + kSpareArea) {
      kept |= r;
      return;
    }
  }
  if (count_ < kCapacity) {
    rects_[count_++] = r;
    return;
  }
  QRect* nearest = &rects_[0];
  int64_t least = std::numeric_limits<int64_t>::max();
  for (QRect& kept : rects_) {
    const int64_t growth = Area(kept | r) - Area(kept);
    if (growth < least) {
      least = growth;
      nearest = &kept;
    }
  }
  *nearest |= r;
}

void Damage::AddEverything() {
  rects_[0] = bounds_;
  count_ = bounds_.isEmpty() ? 0 : 1;
}

bool Damage::Reaches(const QRect& rect) const {
  for (const QRect& kept : Rects()) {
    if (kept.intersects(rect)) return true;
  }
  return false;
}

}  // namespace caldovan
