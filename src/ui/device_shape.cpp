#include "ui/device_shape.h"

#include <QPen>
#include <QPolygon>

namespace caldovan {

void BeginInDevicePixels(QPainter& painter, QImage& image) {
  painter.begin(&image);
  const qreal ratio = image.devicePixelRatio();
  painter.setWorldTransform(QTransform::fromScale(1 / ratio, 1 / ratio));
}

QPen DevicePen(Colour colour) {
  QPen pen(ToQColor(colour), 1, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin);
  pen.setCosmetic(true);
  return pen;
}

void DrawWithQt(QPainter& painter, const DeviceShape& shape) {
  const int32_t r = shape.radius;
  switch (shape.kind) {
    case DeviceShape::Kind::Line:
      painter.drawLine(shape.from, shape.to);
      break;
    case DeviceShape::Kind::Box:
      painter.drawPolygon(QPolygon({shape.from, QPoint(shape.to.x(), shape.from.y()), shape.to,
                                    QPoint(shape.from.x(), shape.to.y())}));
      break;
    case DeviceShape::Kind::FilledBox:
      painter.fillRect(QRect(shape.from, shape.to), ToQColor(shape.colour));
      break;
    case DeviceShape::Kind::Circle:
      painter.drawEllipse(shape.centre, r, r);
      break;
    case DeviceShape::Kind::Arc:
      painter.drawArc(QRect(shape.centre.x() - r, shape.centre.y() - r, 2 * r, 2 * r), shape.start,
                      shape.span);
      break;
  }
}

}  // namespace caldovan
