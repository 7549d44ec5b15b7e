#include "ui/qt_surface.h"

#include <QPaintEvent>
#include <QPen>
#include <QRegion>
#include <algorithm>
#include <cmath>
#include <numbers>

#include "model/rounding.h"
#include "ui/direct_fills.h"
#include "ui/frame_difference.h"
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

// Calls held or remembered from one clear to the next: a frame of the schematic makes about 60,
// the chart with its isotherms about 500.
constexpr size_t kMaxHeldCalls = 1024;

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

QPainter& QtSurface::Painter(QImage& target, Colour colour) {
  if (painter_.isActive() && painter_.device() != &target) painter_.end();
  if (!painter_.isActive()) {
    BeginInDevicePixels(painter_, target);
    penColour_.reset();
  }
  if (penColour_ != colour) {
    painter_.setPen(DevicePen(colour));
    penColour_ = colour;
  }
  return painter_;
}

void QtSurface::EndPainting() {
  if (painter_.isActive()) painter_.end();
}

void QtSurface::Draw(const DeviceShape& shape) {
  if (savings_) {
    DrawSaving(shape);
    return;
  }
  changed_ = true;
  DrawWithQt(Painter(image_, shape.colour), shape);
}

QtSurface::Savings::Savings(const QImage& image)
    : scratch(image.copy()), outlines(image), changed(image.rect()) {
  shown.reserve(kMaxHeldCalls);
  held.reserve(kMaxHeldCalls);
}

void QtSurface::DrawSaving(const DeviceShape& shape) {
  Savings& s = *savings_;
  // The rim's arcs whose radii round alike: a call repeated at once changes nothing.
  if (s.last == shape) return;
  s.last = shape;
  if (s.clearHeld) {
    if (s.held.size() < kMaxHeldCalls) {
      s.held.push_back(shape);
      return;
    }
    Settle();
  }
  if (s.shown.size() < kMaxHeldCalls) {
    s.shown.push_back(shape);
  } else {
    s.shownComplete = false;
  }
  DrawOnTop(shape);
}

void QtSurface::DrawOnTop(const DeviceShape& shape) {
  Savings& s = *savings_;
  const QRect area = shape.reach & image_.rect();
  if (area.isEmpty()) return;
  // Through the scratch image, to hand on only the pixels that change.
  CopyBox(image_, s.scratch, area);
  DrawWithin(shape, {&area, 1});
  s.changed.Add(CopyDifferences(s.scratch, image_, area));
}

void QtSurface::Clear() {
  EndPainting();
  if (!savings_) {
    changed_ = true;
    image_.fill(background_);
    return;
  }
  savings_->clearHeld = true;
  savings_->held.clear();
  savings_->last.reset();
}

void QtSurface::Settle() {
  Savings& s = *savings_;
  if (!s.clearHeld) return;
  Damage areas(image_.rect());
  if (s.shownComplete) {
    AddDifferences(s.shown, s.held, image_.rect(), areas);
  } else {
    areas.AddEverything();
  }
  Redraw(areas);
  s.shown.swap(s.held);
  s.shownComplete = true;
  s.clearHeld = false;
}

void QtSurface::Redraw(const Damage& areas) {
  Savings& s = *savings_;
  const QRgb background = background_.rgb();
  for (const QRect& area : areas.Rects()) FillBox(s.scratch, area, background);
  for (const DeviceShape& call : s.held) DrawWithin(call, areas.Rects());
  EndPainting();
  for (const QRect& area : areas.Rects()) s.changed.Add(CopyDifferences(s.scratch, image_, area));
}

void QtSurface::DrawWithin(const DeviceShape& call, std::span<const QRect> areas) {
  QImage& scratch = savings_->scratch;
  // Pixels written one by one: those within the areas are all that count.
  if (const KeptOutlines::Outline* outline = savings_->outlines.Find(call)) {
    for (const QRect& area : areas) FillRowsWithin(scratch, outline->rows, call.colour, area);
    return;
  }
  const DirectPixels direct = DirectlyWritten(image_.rect(), call);
  if (direct.count != 0) {
    const QRgb pixel = ToQColor(call.colour).rgb();
    for (const QRect& r : direct.Rects()) {
      for (const QRect& area : areas) FillBox(scratch, r & area, pixel);
    }
    return;
  }
  // Whole, clipped to its reach as always, so that Qt draws it alike within the areas; what it
  // draws beyond them is not copied.
  const bool reaches =
      std::ranges::any_of(areas, [&](const QRect& a) { return a.intersects(call.reach); });
  if (!reaches) return;
  QPainter& painter = Painter(scratch, call.colour);
  painter.setClipRect(call.reach);
  DrawWithQt(painter, call);
}

const QImage& QtSurface::Image() {
  if (savings_) Settle();
  EndPainting();
  return image_;
}

QRect QtSurface::ToLogical(const QRect& device) const {
  return {
      QPoint(Floor(device.left() / ratio_), Floor(device.top() / ratio_)),
      QPoint(Ceil((device.right() + 1) / ratio_) - 1, Ceil((device.bottom() + 1) / ratio_) - 1)};
}

void QtSurface::Flush() {
  if (!savings_) {
    EndPainting();
    if (changed_) host_.update();
    changed_ = false;
    return;
  }
  Settle();
  EndPainting();
  Damage& changed = savings_->changed;
  for (const QRect& device : changed.Rects()) host_.update(ToLogical(device));
  changed.Clear();
}

void QtSurface::Paint(QPainter& painter, const QRegion& region) {
  const QImage& image = Image();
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
        image.rect();
    for (int top = device.top(); top <= device.bottom(); top += kBandRows) {
      const QRectF band(QRect(device.left(), top, device.width(),
                              std::min(kBandRows, device.bottom() + 1 - top)));
      painter.drawImage(band, image, band);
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
