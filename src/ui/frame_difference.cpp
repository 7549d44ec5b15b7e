#include "ui/frame_difference.h"

#include <algorithm>
#include <cstring>

#include "ui/direct_fills.h"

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

// Adds the pixels of `a` outside `b`.
void AddOutside(const QRect& a, const QRect& b, Damage& damage) {
  const QRect both = a & b;
  if (both.isEmpty()) {
    damage.Add(a);
    return;
  }
  const QRect above(QPoint(a.left(), a.top()), QPoint(a.right(), both.top() - 1));
  const QRect below(QPoint(a.left(), both.bottom() + 1), QPoint(a.right(), a.bottom()));
  const QRect left(QPoint(a.left(), both.top()), QPoint(both.left() - 1, both.bottom()));
  const QRect right(QPoint(both.right() + 1, both.top()), QPoint(a.right(), both.bottom()));
  for (const QRect& r : {above, below, left, right}) damage.Add(r);
}

// Calls of one frame left out between two calls in common, and those put in their place in the
// next. A filled box in the place of a filled box of the same colour changes only the pixels that
// one of them covers and the other does not: every pixel keeps the same colours written in the
// same order.
void AddReplaced(std::span<const DeviceShape> gone, std::span<const DeviceShape> come,
                 const QRect& bounds, Damage& damage) {
  const bool paired = gone.size() == come.size();
  for (size_t i = 0; i < come.size(); ++i) {
    const DeviceShape& was = paired ? gone[i] : come[i];
    const DeviceShape& is = come[i];
    if (paired && was.kind == DeviceShape::Kind::FilledBox &&
        is.kind == DeviceShape::Kind::FilledBox && was.colour == is.colour) {
      const QRect wasBox = QRect(was.from, was.to) & bounds;
      const QRect isBox = QRect(is.from, is.to) & bounds;
      AddOutside(wasBox, isBox, damage);
      AddOutside(isBox, wasBox, damage);
      continue;
    }
    if (paired) AddFootprint(bounds, was, damage);
    AddFootprint(bounds, is, damage);
  }
  if (!paired) {
    for (const DeviceShape& was : gone) AddFootprint(bounds, was, damage);
  }
}

}  // namespace

void AddFootprint(const QRect& bounds, const DeviceShape& shape, Damage& damage) {
  const DirectPixels direct = DirectlyWritten(bounds, shape);
  if (direct.count == 0) {
    damage.Add(shape.reach);
    return;
  }
  for (const QRect& r : direct.Rects()) damage.Add(r);
}

void AddDifferences(std::span<const DeviceShape> before, std::span<const DeviceShape> now,
                    const QRect& bounds, Damage& damage) {
  size_t next = 0;   // the first call of `before` not yet passed
  size_t added = 0;  // the first call of `now` after the last one in common
  for (size_t i = 0; i < now.size(); ++i) {
    const size_t end = std::min(before.size(), next + kLookAhead);
    size_t found = next;
    while (found < end && !(before[found] == now[i])) ++found;
    if (found == end) continue;
    AddReplaced(before.subspan(next, found - next), now.subspan(added, i - added), bounds, damage);
    next = found + 1;
    added = i + 1;
  }
  AddReplaced(before.subspan(next), now.subspan(added), bounds, damage);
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
