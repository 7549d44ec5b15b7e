#include "ui/frame_difference.h"

#include <algorithm>
#include <cstring>

namespace caldovan {
namespace {

// How far ahead in the frame before a call is looked for: a frame leaves out or adds a few calls
// at a time, and a call not found counts as new, which is never wrong.
constexpr size_t kLookAhead = 64;

// Pixels looked at together when searching a row for its first or last difference.
constexpr int kStretch = 16;

bool Same(const QRgb* a, const QRgb* b, int count) {
  return std::memcmp(a, b, static_cast<size_t>(count) * sizeof(QRgb)) == 0;
}

// The first and the last pixel at which two rows of `count` pixels differ; they differ somewhere.
int FirstDifference(const QRgb* a, const QRgb* b, int count) {
  int i = 0;
  while (i + kStretch <= count && Same(a + i, b + i, kStretch)) i += kStretch;
  while (a[i] == b[i]) ++i;
  return i;
}

int LastDifference(const QRgb* a, const QRgb* b, int count) {
  int end = count;
  while (end >= kStretch && Same(a + end - kStretch, b + end - kStretch, kStretch)) end -= kStretch;
  int i = end - 1;
  while (a[i] == b[i]) --i;
  return i;
}

}  // namespace

void AddDifferences(std::span<const DeviceShape> before, std::span<const DeviceShape> now,
                    Damage& damage) {
  size_t next = 0;  // the first call of `before` not yet passed
  for (const DeviceShape& call : now) {
    const size_t end = std::min(before.size(), next + kLookAhead);
    size_t found = next;
    while (found < end && !(before[found] == call)) ++found;
    if (found == end) {
      damage.Add(call.reach);
      continue;
    }
    for (; next < found; ++next) damage.Add(before[next].reach);
    next = found + 1;
  }
  for (; next < before.size(); ++next) damage.Add(before[next].reach);
}

void CopyBox(const QImage& from, QImage& to, const QRect& area) {
  const uchar* fromBits = from.constBits();
  uchar* toBits = to.bits();
  const qsizetype stride = from.bytesPerLine();
  const qsizetype left = area.left() * qsizetype{sizeof(QRgb)};
  const size_t bytes = static_cast<size_t>(area.width()) * sizeof(QRgb);
  for (int y = area.top(); y <= area.bottom(); ++y)
    std::memcpy(toBits + y * stride + left, fromBits + y * stride + left, bytes);
}

QRect CopyDifferences(const QImage& from, QImage& to, const QRect& area) {
  const uchar* fromBits = from.constBits();
  uchar* toBits = to.bits();
  const qsizetype stride = from.bytesPerLine();
  QRect changed;
  for (int y = area.top(); y <= area.bottom(); ++y) {
    const auto* source = reinterpret_cast<const QRgb*>(fromBits + y * stride) + area.left();
    auto* target = reinterpret_cast<QRgb*>(toBits + y * stride) + area.left();
    if (Same(source, target, area.width())) continue;
    const int first = FirstDifference(source, target, area.width());
    const int last = LastDifference(source, target, area.width());
    changed |= QRect(area.left() + first, y, last - first + 1, 1);
    std::memcpy(target + first, source + first,
                static_cast<size_t>(last - first + 1) * sizeof(QRgb));
  }
  return changed;
}

}  // namespace caldovan
