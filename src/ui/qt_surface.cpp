#include "ui/qt_surface.h"

#include <QPaintEvent>
#include <QPainter>
#include <QPen>
#include <QPolygon>
#include <algorithm>
#include <cmath>
#include <numbers>

#include "model/rounding.h"

namespace caldovan {
namespace {

// Qt measures arcs in sixteenths of a degree.
constexpr double kSixteenthsPerRadian = 180.0 * 16.0 / std::numbers::pi;

// A painter whose coordinates are the image's own pixels, with the one-pixel solid pen.
class DevicePainter {
 public:
  DevicePainter(QImage& image, Colour colour) : painter_(&image) {
    painter_.setRenderHint(QPainter::Antialiasing, false);
    qreal ratio = image.devicePixelRatio();
    painter_.setWorldTransform(QTransform::fromScale(1 / ratio, 1 / ratio));
    QPen pen(ToQColor(colour), 1, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin);
    pen.setCosmetic(true);
    painter_.setPen(pen);
    painter_.setBrush(Qt::NoBrush);
  }
  QPainter* operator->() { return &painter_; }

 private:
  QPainter painter_;
};

}  // namespace

int32_t TwipsToPixels(double twips) {
  return RoundToInt32(twips / kTwipsPerPixel);
}

QtSurface::QtSurface(std::string_view name, QWidget& host, QPalette::ColorRole background,
                     QSize logicalSize)
    : name_(name),
      host_(host),
      background_(background),
      ratio_(host.devicePixelRatioF()),
      image_(RoundToInt32(logicalSize.width() * ratio_),
             RoundToInt32(logicalSize.height() * ratio_), QImage::Format_RGB32) {
  image_.setDevicePixelRatio(ratio_);
  image_.fill(host_.palette().color(background_));
}

QPoint QtSurface::ToDevice(double x, double y) const {
  return {ToDevice(x), ToDevice(y)};
}

int32_t QtSurface::ToDevice(double length) const {
  // Far beyond any surface; keeps the bounds arithmetic below and Qt's rasteriser in range.
  constexpr int32_t kLimit = 1 << 24;
  return std::clamp(RoundToInt32(length * ratio_ / kTwipsPerPixel), -kLimit, kLimit);
}

void QtSurface::Touch(int32_t left, int32_t top, int32_t right, int32_t bottom) {
  left = std::max(left, 0);
  top = std::max(top, 0);
  right = std::min(right, image_.width() - 1);
  bottom = std::min(bottom, image_.height() - 1);
  if (left > right || top > bottom) return;
  // Logical pixels that cover every touched device pixel.
  QRect logical(
      QPoint(RoundToInt32(std::floor(left / ratio_)), RoundToInt32(std::floor(top / ratio_))),
      QPoint(RoundToInt32(std::ceil((right + 1) / ratio_)) - 1,
             RoundToInt32(std::ceil((bottom + 1) / ratio_)) - 1));
  dirty_ += logical;
  inked_ += logical;
  // A trace that accumulates over many frames would make the region ever more intricate.
  constexpr int kMaxInkedRects = 64;
  if (inked_.rectCount() > kMaxInkedRects) inked_ = inked_.boundingRect();
}

void QtSurface::Line(double x1, double y1, double x2, double y2, Colour colour, LineMode mode) {
  QPoint p1 = ToDevice(x1, y1);
  QPoint p2 = ToDevice(x2, y2);
  int32_t left = std::min(p1.x(), p2.x());
  int32_t right = std::max(p1.x(), p2.x());
  int32_t top = std::min(p1.y(), p2.y());
  int32_t bottom = std::max(p1.y(), p2.y());
  DevicePainter painter(image_, colour);
  switch (mode) {
    case LineMode::Plain:
      painter->drawLine(p1, p2);
      break;
    case LineMode::Box:
      painter->drawPolygon(QPolygon(
          {QPoint(left, top), QPoint(right, top), QPoint(right, bottom), QPoint(left, bottom)}));
      break;
    case LineMode::FilledBox:
      // Both corners included, so the fill covers the outline's pixels too.
      painter->fillRect(QRect(QPoint(left, top), QPoint(right, bottom)), ToQColor(colour));
      break;
  }
  Touch(left, top, right, bottom);
}

void QtSurface::Circle(double x, double y, double r, Colour colour) {
  QPoint c = ToDevice(x, y);
  int32_t radius = std::abs(ToDevice(r));
  DevicePainter painter(image_, colour);
  painter->drawEllipse(c, radius, radius);
  Touch(c.x() - radius, c.y() - radius, c.x() + radius, c.y() + radius);
}

void QtSurface::Arc(double x, double y, double r, Colour colour, double start, double end) {
  constexpr double kTurn = 2 * std::numbers::pi;
  QPoint c = ToDevice(x, y);
  int32_t radius = std::abs(ToDevice(r));
  // Counter-clockwise from start to end: an end below the start goes the long way round.
  double sweep = std::fmod(end - start, kTurn);
  if (sweep < 0) sweep += kTurn;
  DevicePainter painter(image_, colour);
  painter->drawArc(QRect(c.x() - radius, c.y() - radius, 2 * radius, 2 * radius),
                   RoundToInt32(start * kSixteenthsPerRadian),
                   RoundToInt32(sweep * kSixteenthsPerRadian));
  Touch(c.x() - radius, c.y() - radius, c.x() + radius, c.y() + radius);
}

void QtSurface::Clear() {
  // Only what was drawn since the last clear can differ from the background.
  QPainter painter(&image_);
  const QColor back = host_.palette().color(background_);
  for (const QRect& r : inked_) painter.fillRect(r, back);
  dirty_ += inked_;
  inked_ = QRegion();
}

void QtSurface::Flush() {
  if (dirty_.isEmpty()) return;
  host_.update(dirty_);
  dirty_ = QRegion();
}

void QtSurface::Paint(QPainter& painter, const QRegion& region) const {
  for (const QRect& r : region) {
    QRectF source(r.x() * ratio_, r.y() * ratio_, r.width() * ratio_, r.height() * ratio_);
    painter.drawImage(QRectF(r), image_, source);
  }
}

SurfaceView::SurfaceView(std::string_view name, QWidget* parent, const QRect& geometry,
                         QPalette::ColorRole background)
    : QWidget(parent), surface_(name, *this, background, geometry.size()) {
  setGeometry(geometry);
  // The image covers every pixel: no background erase under it.
  setAttribute(Qt::WA_OpaquePaintEvent);
}

void SurfaceView::paintEvent(QPaintEvent* event) {
  QPainter painter(this);
  surface_.Paint(painter, event->region());
}

}  // namespace caldovan
