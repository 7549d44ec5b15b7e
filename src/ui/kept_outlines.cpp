#include "ui/kept_outlines.h"

#include <QPainter>
#include <algorithm>

#include "ui/qt_paint.h"

namespace caldovan {
namespace {

// Smaller ones are quicker drawn than looked up.
constexpr int32_t kMinRadius = 16;
// The window has three to five large ones at a time.
constexpr size_t kMaxOutlines = 16;

constexpr QRgb kOff = 0xFF000000;
constexpr QRgb kOn = 0xFFFFFFFF;

}  // namespace

KeptOutlines::KeptOutlines(const QImage& image) : mask_(image.size(), QImage::Format_RGB32) {
  mask_.setDevicePixelRatio(image.devicePixelRatio());
  mask_.fill(kOff);
  outlines_.reserve(kMaxOutlines);
}

const std::vector<QRect>* KeptOutlines::Find(const DeviceCall& call, const QRect& reach) {
  const bool round = call.kind == DeviceCall::Kind::Circle || call.kind == DeviceCall::Kind::Arc;
  if (!round || call.radius < kMinRadius) return nullptr;
  DeviceCall white = call;
  white.colour = kWhite;
  for (const Outline& outline : outlines_) {
    if (outline.call == white) return &outline.rows;
  }
  if (outlines_.size() == kMaxOutlines) return nullptr;
  outlines_.push_back(Trace(white, reach));
  return &outlines_.back().rows;
}

KeptOutlines::Outline KeptOutlines::Trace(const DeviceCall& call, const QRect& reach) {
  {
    QPainter painter(&mask_);
    UseDevicePixels(painter, mask_.devicePixelRatio());
    painter.setPen(DevicePen(call.colour));
    painter.setClipRect(reach);
    DrawWithQt(painter, call);
  }
  Outline outline{call, {}};
  const QRect area = reach & mask_.rect();
  for (int y = area.top(); y <= area.bottom(); ++y) {
    auto* line = reinterpret_cast<QRgb*>(mask_.scanLine(y));
    for (int x = area.left(); x <= area.right(); ++x) {
      if (line[x] != kOn) continue;
      int end = x;
      while (end < area.right() && line[end + 1] == kOn) ++end;
      outline.rows.emplace_back(QPoint(x, y), QPoint(end, y));
      std::fill(line + x, line + end + 1, kOff);
      x = end;
    }
  }
  return outline;
}

void FillRowsWithin(QImage& image, const std::vector<QRect>& rows, QRgb pixel, const QRect& area) {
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
