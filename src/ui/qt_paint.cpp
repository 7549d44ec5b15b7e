/*
 * Turns device-pixel calls into QPainter operations. The caller first scales the painter to device
 * pixels and gives it a pen of the call's colour; drawing relies on both and sets neither.
 */
#include "ui/qt_paint.h"

#include <QPoint>
#include <QRect>
#include <QTransform>
#include <numbers>

#include "model/rounding.h"

namespace caldovan {
namespace {

// Qt measures arcs in sixteenths of a degree.
constexpr double kSixteenthsPerRadian = 180.0 * 16.0 / std::numbers::pi;

QPoint ToQPoint(DevicePoint p) {
  return {p.x, p.y};
}

}  // namespace

void UseDevicePixels(QPainter& painter, qreal ratio) {
  painter.setWorldTransform(QTransform::fromScale(1 / ratio, 1 / ratio));
}

QPen DevicePen(Colour colour) {
  QPen pen(ToQColor(colour), 1, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin);
  // Cosmetic, so that the 1/ratio scale does not thin the line.
  pen.setCosmetic(true);
  return pen;
}

void DrawWithQt(QPainter& painter, const DeviceCall& call) {
  const QPoint from = ToQPoint(call.from);
  const QPoint to = ToQPoint(call.to);
  const int32_t r = call.radius;
  switch (call.kind) {
    case DeviceCall::Kind::Line:
      painter.drawLine(from, to);
      break;
    case DeviceCall::Kind::Box: {
      const QPoint corners[] = {from, QPoint(to.x(), from.y()), to, QPoint(from.x(), to.y())};
      painter.drawPolygon(corners, 4);
      break;
    }
    // Both corners belong to the box: x from 2 to 5 fills four columns.
    case DeviceCall::Kind::FilledBox:
      // With the pen's own brush, which shares its colour: a brush made anew costs a heap block.
      painter.fillRect(QRect(from, to), painter.pen().brush());
      break;
    case DeviceCall::Kind::Circle:
      painter.drawEllipse(ToQPoint(call.centre), r, r);
      break;
    case DeviceCall::Kind::Arc:
      // A quarter turn, pi/2, becomes 1440 sixteenths.
      painter.drawArc(QRect(call.centre.x - r, call.centre.y - r, 2 * r, 2 * r),
                      RoundToInt32(call.start * kSixteenthsPerRadian),
                      RoundToInt32(call.sweep * kSixteenthsPerRadian));
      break;
  }
}

}  // namespace caldovan
