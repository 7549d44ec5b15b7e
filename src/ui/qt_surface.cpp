#include "ui/qt_surface.h"

#include <QPaintEvent>
#include <QPen>
#include <QRegion>
#include <algorithm>
#include <cmath>
#include <numbers>

#include "model/rounding.h"
#include "ui/direct_fills.h"
#include "ui/kept_outlines.h"
#include "ui/markers.h"

namespace caldovan {
namespace {

// Qt measures arcs in sixteenths of a degree.
constexpr double kSixteenthsPerRadian = 180.0 * 16.0 / std::numbers::pi;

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

}  // namespace

QtSurface::QtSurface(std::string_view name, QWidget& host, QPalette::ColorRole background,
                     QSize logicalSize, Repaint repaint)
    : name_(name),
      host_(host),
      background_(host.palette().color(background)),
      ratio_(host.devicePixelRatioF()),
      // Up to whole device pixels: at a fractional ratio the widget's last pixel is covered too.
      image_(Ceil(logicalSize.width() * ratio_), Ceil(logicalSize.height() * ratio_),
             QImage::Format_RGB32) {
  image_.setDevicePixelRatio(ratio_);
  image_.fill(background_);
  if (repaint == Repaint::ChangedPixels) savings_.emplace(image_);
}

QPoint QtSurface::ToDevice(double x, double y) const {
  return {ToDevice(x), ToDevice(y)};
}

int32_t QtSurface::ToDevice(double length) const {
  return TwipsToDevicePixels(length, ratio_);
}

void QtSurface::Line(double x1, double y1, double x2, double y2, Colour colour, LineMode mode) {
  const QPoint p1 = ToDevice(x1, y1);
  const QPoint p2 = ToDevice(x2, y2);
  // The corners in any order; both included.
  const QRect box(QPoint(std::min(p1.x(), p2.x()), std::min(p1.y(), p2.y())),
                  QPoint(std::max(p1.x(), p2.x()), std::max(p1.y(), p2.y())));
  DeviceShape shape;
  shape.from = box.topLeft();
  shape.to = box.bottomRight();
  shape.colour = colour;
  shape.reach = box.adjusted(-kPenRoom, -kPenRoom, kPenRoom, kPenRoom);
  switch (mode) {
    case LineMode::Plain:
      shape.kind = DeviceShape::Kind::Line;
      shape.from = p1;
      shape.to = p2;
      break;
    case LineMode::Box:
      shape.kind = DeviceShape::Kind::Box;
      break;
    case LineMode::FilledBox:
      shape.kind = DeviceShape::Kind::FilledBox;
      shape.reach = box;
      break;
  }
  Draw(shape);
}

void QtSurface::Circle(double x, double y, double r, Colour colour) {
  Draw(Round(DeviceShape::Kind::Circle, ToDevice(x, y), std::abs(ToDevice(r)), colour, 0, 0));
}

void QtSurface::Arc(double x, double y, double r, Colour colour, double start, double end) {
  constexpr double kTurn = 2 * std::numbers::pi;
  // Counter-clockwise from start to end: an end below the start goes the long way round.
  double sweep = std::fmod(end - start, kTurn);
  if (sweep < 0) sweep += kTurn;
  Draw(Round(DeviceShape::Kind::Arc, ToDevice(x, y), std::abs(ToDevice(r)), colour,
             RoundToInt32(start * kSixteenthsPerRadian),
             RoundToInt32(sweep * kSixteenthsPerRadian)));
}

DeviceShape QtSurface::Round(DeviceShape::Kind kind, QPoint centre, int32_t radius, Colour colour,
                             int32_t start, int32_t span) {
  const int32_t room = radius + kPenRoom;
  DeviceShape shape;
  shape.kind = kind;
  shape.centre = centre;
  shape.radius = radius;
  shape.start = start;
  shape.span = span;
  shape.colour = colour;
  shape.reach = QRect(centre, centre).adjusted(-room, -room, room, room);
  return shape;
}

QPainter& QtSurface::Painter(Colour colour) {
  if (!painter_.isActive()) {
    BeginInDevicePixels(painter_, image_);
    penColour_.reset();
  }
  if (penColour_ != colour) {
    painter_.setPen(DevicePen(colour));
    penColour_ = colour;
  }
  return painter_;
}

void QtSurface::Draw(const DeviceShape& shape) {
  if (savings_) {
    DrawSaving(shape);
    return;
  }
  changed_ = true;
  DrawWithQt(Painter(shape.colour), shape);
}

void QtSurface::DrawSaving(const DeviceShape& shape) {
  ChangedTiles& tiles = savings_->tiles;
  if (tiles.Repeats(shape)) return;
  changed_ = true;
  if (const KeptOutlines::Outline* outline = savings_->outlines.Find(shape)) {
    FillRows(image_, outline->rows, shape.colour);
    for (const QRect& r : outline->cover) tiles.Drawn(r);
    return;
  }
  tiles.Drawn(shape.reach);
  if (FillDirectly(image_, shape)) return;
  QPainter& painter = Painter(shape.colour);
  painter.setClipRect(shape.reach);
  DrawWithQt(painter, shape);
}

void QtSurface::Clear() {
  if (painter_.isActive()) painter_.end();
  changed_ = true;
  if (savings_) {
    savings_->tiles.Clear(image_, background_);
  } else {
    image_.fill(background_);
  }
}

QRect QtSurface::ToLogical(const QRect& device) const {
  return {
      QPoint(Floor(device.left() / ratio_), Floor(device.top() / ratio_)),
      QPoint(Ceil((device.right() + 1) / ratio_) - 1, Ceil((device.bottom() + 1) / ratio_) - 1)};
}

void QtSurface::Flush() {
  if (painter_.isActive()) painter_.end();
  if (!changed_) return;
  changed_ = false;
  if (!savings_) {
    host_.update();
    return;
  }
  QRegion changed;
  for (const QRect& device : savings_->tiles.TakeChanged(image_)) changed += ToLogical(device);
  if (!changed.isEmpty()) host_.update(changed);
}

void QtSurface::Paint(QPainter& painter, const QRegion& region) const {
  // Qt hands a copy of 96 rows or more to its thread pool and waits for it, which costs more than
  // the copy: in bands of fewer rows.
  constexpr int kBandRows = 64;
  // In whole device pixels, one image pixel to each: at a fractional ratio the edge of a logical
  // pixel can fall inside a device pixel.
  painter.setWorldTransform(QTransform::fromScale(1 / ratio_, 1 / ratio_));
  for (const QRect& r : region) {
    const QRect device =
        QRect(QPoint(Floor(r.left() * ratio_), Floor(r.top() * ratio_)),
              QPoint(Ceil((r.right() + 1) * ratio_) - 1, Ceil((r.bottom() + 1) * ratio_) - 1)) &
        image_.rect();
    for (int top = device.top(); top <= device.bottom(); top += kBandRows) {
      const QRectF band(QRect(device.left(), top, device.width(),
                              std::min(kBandRows, device.bottom() + 1 - top)));
      painter.drawImage(band, image_, band);
    }
  }
}

SurfaceView::SurfaceView(std::string_view name, QWidget* parent, const QRect& geometry,
                         QPalette::ColorRole background, Repaint repaint)
    : QWidget(parent), surface_(name, *this, background, geometry.size(), repaint) {
  setGeometry(geometry);
  // The image covers every pixel: no background erase under it.
  setAttribute(Qt::WA_OpaquePaintEvent);
}

void SurfaceView::paintEvent(QPaintEvent* event) {
  QPainter painter(this);
  surface_.Paint(painter, event->region());
  if (markers_ != nullptr) markers_->Paint(painter, event->region());
}

}  // namespace caldovan
