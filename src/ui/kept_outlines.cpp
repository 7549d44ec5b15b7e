#include "ui/kept_outlines.h"

#include <algorithm>

namespace caldovan {
namespace {

// Smaller ones are quicker drawn than looked up.
constexpr int32_t kMinRadius = 16;
// The window has three to five large ones at a time.
constexpr size_t kMaxOutlines = 16;

constexpr QRgb kOff = 0xFF000000;
constexpr QRgb kOn = 0xFFFFFFFF;

// Adds a row to the rectangle of its band that it lies near, or to a new one.
void Cover(std::vector<QRect>& cover, const QRect& row) {
  constexpr int kBandRows = 16;
  constexpr int kNear = 16;
  for (QRect& r : cover) {
    const bool sameBand = r.top() / kBandRows == row.top() / kBandRows;
    if (sameBand && r.adjusted(-kNear, 0, kNear, 1).intersects(row)) {
      r |= row;
      return;
    }
  }
  cover.push_back(row);
}

}  // namespace

KeptOutlines::KeptOutlines(const QImage& image) : mask_(image.size(), QImage::Format_RGB32) {
  mask_.setDevicePixelRatio(image.devicePixelRatio());
  mask_.fill(kOff);
  outlines_.reserve(kMaxOutlines);
}

const KeptOutlines::Outline* KeptOutlines::Find(const DeviceShape& shape) {
  const bool round =
      shape.kind == DeviceShape::Kind::Circle || shape.kind == DeviceShape::Kind::Arc;
  if (!round || shape.radius < kMinRadius) return nullptr;
  DeviceShape white = shape;
  white.colour = kWhite;
  for (const Outline& outline : outlines_) {
    if (outline.shape == white) return &outline;
  }
  if (outlines_.size() == kMaxOutlines) return nullptr;
  outlines_.push_back(Trace(white));
  return &outlines_.back();
}

KeptOutlines::Outline KeptOutlines::Trace(const DeviceShape& shape) {
  {
    QPainter painter;
    BeginInDevicePixels(painter, mask_);
    painter.setPen(DevicePen(shape.colour));
    painter.setClipRect(shape.reach);
    DrawWithQt(painter, shape);
  }
  Outline outline{shape, {}, {}};
  const QRect area = shape.reach & mask_.rect();
  for (int y = area.top(); y <= area.bottom(); ++y) {
    auto* line = reinterpret_cast<QRgb*>(mask_.scanLine(y));
    for (int x = area.left(); x <= area.right(); ++x) {
      if (line[x] != kOn) continue;
      int end = x;
      while (end < area.right() && line[end + 1] == kOn) ++end;
      const QRect row(QPoint(x, y), QPoint(end, y));
      outline.rows.push_back(row);
      Cover(outline.cover, row);
      std::fill(line + x, line + end + 1, kOff);
      x = end;
    }
  }
  return outline;
}

void FillRowsWithin(QImage& image, const std::vector<QRect>& rows, Colour colour,
                    const QRect& area) {
  const QRgb pixel = ToQColor(colour).rgb();
  auto row = std::lower_bound(rows.begin(), rows.end(), area.top(),
                              [](const QRect& r, int top) { return r.top() < top; });
  for (; row != rows.end() && row->top() <= area.bottom(); ++row) {
    const QRect within = *row & area;
    if (within.isEmpty()) continue;
    auto* line = reinterpret_cast<QRgb*>(image.scanLine(within.top()));
    std::fill(line + within.left(), line + within.right() + 1, pixel);
  }
}

}  // namespace caldovan
