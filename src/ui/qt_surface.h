// The drawing surfaces on Qt: each keeps a persistent image at the device pixel ratio of the
// widget that shows it, and hands what changed to that widget only when the window pumps events.
#pragma once

#include <QColor>
#include <QImage>
#include <QPalette>
#include <QRegion>
#include <QWidget>
#include <cstdint>
#include <string_view>

#include "render/surface.h"

class QPainter;

namespace caldovan {

inline constexpr double kTwipsPerPixel = 15.0;

// Logical pixels for a position or a length in twips.
int32_t TwipsToPixels(double twips);

inline QColor ToQColor(Colour c) {
  return QColor(RedOf(c), GreenOf(c), BlueOf(c));
}

class QtSurface final : public Surface {
 public:
  // `host` shows the image over `logicalSize` and receives the update requests; `background` is
  // the palette role that Clear paints with.
  QtSurface(std::string_view name, QWidget& host, QPalette::ColorRole background,
            QSize logicalSize);

  std::string_view Name() const override { return name_; }
  void Line(double x1, double y1, double x2, double y2, Colour colour, LineMode mode) override;
  void Circle(double x, double y, double r, Colour colour) override;
  void Arc(double x, double y, double r, Colour colour, double start, double end) override;
  void Clear() override;

  // Asks the host to repaint what changed since the last flush.
  void Flush();
  // Copies the image within `region` (logical pixels of the host) pixel for pixel.
  void Paint(QPainter& painter, const QRegion& region) const;

  const QImage& Image() const { return image_; }

 private:
  QPoint ToDevice(double x, double y) const;
  int32_t ToDevice(double length) const;
  // Grows the changed area by a rectangle of device pixels, both corners included.
  void Touch(int32_t left, int32_t top, int32_t right, int32_t bottom);

  std::string_view name_;
  QWidget& host_;
  QPalette::ColorRole background_;
  qreal ratio_;
  QImage image_;
  QRegion dirty_;  // changed and not yet handed to the host
  QRegion inked_;  // drawn on since the last clear: all that a clear can change
};

// A picture box: a child widget that shows its own surface under its children.
class SurfaceView final : public QWidget {
  Q_OBJECT

 public:
  SurfaceView(std::string_view name, QWidget* parent, const QRect& geometry,
              QPalette::ColorRole background);

  QtSurface& Surface() { return surface_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QtSurface surface_;
};

}  // namespace caldovan
