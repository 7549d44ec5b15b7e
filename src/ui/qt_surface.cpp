#include "ui/qt_surface.h"

#include <QPen>
#include <QRegion>
#include <algorithm>
#include <cmath>

#include "model/rounding.h"
#include "render/difference_surface.h"
#include "ui/qt_paint.h"

namespace caldovan {
namespace {

// Room round a shape for its one-pixel pen: Qt puts the pen's pixels within half a pixel of the
// outline, so two are ample. Should Qt ever go further, the clip cuts it off rather than leave it
// behind after a clear.
constexpr int32_t kPenRoom = 2;

int32_t Floor(double x) {
  return RoundToInt32(std::floor(x));
}

int32_t Ceil(double x) {
  return RoundToInt32(std::ceil(x));
}

QRect ToQRect(const DeviceRect& r) {
  return {QPoint(r.left, r.top), QPoint(r.right, r.bottom)};
}

}  // namespace

QtSurface::QtSurface(QWidget& host, QPalette::ColorRole background, QSize logicalSize,
                     Savings savings)
    : host_(host),
      background_(host.palette().color(background)),
      backgroundBrush_(background_),
      ratio_(host.devicePixelRatioF()),
      // Up to whole device pixels: at a fractional ratio the widget's last pixel is covered too.
      image_(Ceil(logicalSize.width() * ratio_), Ceil(logicalSize.height() * ratio_),
             QImage::Format_RGB32),
      savings_(savings),
      outlines_(image_),
      changed_(Bounds()) {
  image_.setDevicePixelRatio(ratio_);
  image_.fill(background_);
  pens_.reserve(kMaxPens);
}

DeviceRect QtSurface::Bounds() const {
  return {0, 0, image_.width() - 1, image_.height() - 1};
}

DevicePixels QtSurface::Reach(const DeviceCall& call) const {
  return {{ReachWithPen(call, kPenRoom)}, 1};
}

QPainter& QtSurface::Painter() {
  if (!painter_.isActive()) {
    painter_.begin(&image_);
    UseDevicePixels(painter_, ratio_);
    penColour_.reset();
    clip_.reset();
  }
  return painter_;
}

void QtSurface::EndPainting() {
  if (painter_.isActive()) painter_.end();
}

void QtSurface::FillBackground(const DeviceRect& area) {
  QPainter& painter = Painter();
  if (clip_) painter.setClipping(false);
  clip_.reset();
  painter.fillRect(ToQRect(area), backgroundBrush_);
}

const QPen& QtSurface::PenOf(Colour colour) {
  for (const auto& [c, pen] : pens_) {
    if (c == colour) return pen;
  }
  if (pens_.size() == pens_.capacity()) pens_.erase(pens_.begin());
  return pens_.emplace_back(colour, DevicePen(colour)).second;
}

void QtSurface::DrawWithin(const DeviceCall& call, const DeviceRect& clip) {
  if (savings_.keptOutlines) {
    const QRect reach = ToQRect(ReachWithPen(call, kPenRoom));
    if (const std::vector<QRect>* rows = outlines_.Find(call, reach)) {
      FillRowsWithin(image_, *rows, ToQColor(call.colour).rgb(), ToQRect(clip) & image_.rect());
      return;
    }
  }
  QPainter& painter = Painter();
  if (penColour_ != call.colour) {
    painter.setPen(PenOf(call.colour));
    penColour_ = call.colour;
  }
  // Qt makes a clip anew at every change.
  if (clip_ != clip) {
    painter.setClipRect(ToQRect(clip));
    clip_ = clip;
  }
  DrawWithQt(painter, call);
}

void QtSurface::Changed(const DeviceRect& area) {
  changed_.Add(area);
}

const QImage& QtSurface::Image() {
  EndPainting();
  return image_;
}

QRect QtSurface::ToLogical(const DeviceRect& device) const {
  return {QPoint(Floor(device.left / ratio_), Floor(device.top / ratio_)),
          QPoint(Ceil((device.right + 1) / ratio_) - 1, Ceil((device.bottom + 1) / ratio_) - 1)};
}

QRect QtSurface::ToDevice(const QRect& logical) const {
  return {
      QPoint(Floor(logical.left() * ratio_), Floor(logical.top() * ratio_)),
      QPoint(Ceil((logical.right() + 1) * ratio_) - 1, Ceil((logical.bottom() + 1) * ratio_) - 1)};
}

void QtSurface::Flush() {
  EndPainting();
  for (const DeviceRect& device : changed_.Rects()) host_.update(ToLogical(device));
  changed_.Clear();
}

void QtSurface::Paint(QPainter& painter, const QRegion& region) {
  const QImage& image = Image();
  // Qt hands a copy of 96 rows or more to its thread pool and waits for it, which costs more than
  // the copy: in bands of fewer rows.
  constexpr int kBandRows = 64;
  // In whole device pixels, one image pixel to each: at a fractional ratio the edge of a logical
  // pixel can fall inside a device pixel.
  UseDevicePixels(painter, ratio_);
  for (const QRect& r : region) {
    const QRect device = ToDevice(r) & image.rect();
    for (int top = device.top(); top <= device.bottom(); top += kBandRows) {
      const QRectF band(QRect(device.left(), top, device.width(),
                              std::min(kBandRows, device.bottom() + 1 - top)));
      painter.drawImage(band, image, band);
    }
  }
}

QtDrawing::QtDrawing(SurfaceId id, QWidget& host, QPalette::ColorRole background, QSize logicalSize,
                     Savings savings)
    : image_(host, background, logicalSize, savings),
      front_(MakePixelSurface(id, image_, image_.Ratio(), savings.surfaces)) {}

void QtDrawing::Flush() {
  front_->Settle();
  image_.Flush();
}

void QtDrawing::Paint(QPainter& painter, const QRegion& region) {
  front_->Settle();
  image_.Paint(painter, region);
}

const QImage& QtDrawing::Image() {
  front_->Settle();
  return image_.Image();
}

}  // namespace caldovan
