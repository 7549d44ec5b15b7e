// The drawing surfaces on Qt: each keeps a persistent image at the device pixel ratio of the
// widget that shows it, and hands what changed to that widget only when the window pumps events.
#pragma once

#include <QColor>
#include <QImage>
#include <QPainter>
#include <QPalette>
#include <QWidget>
#include <cstdint>
#include <optional>
#include <string_view>

#include "render/pixels.h"
#include "render/surface.h"
#include "ui/changed_tiles.h"
#include "ui/device_shape.h"
#include "ui/kept_outlines.h"

namespace caldovan {

class Markers;

// How a surface gets its changes onto the screen.
enum class Repaint : uint8_t {
  // Every clear erases the whole image, and every flush after a change repaints the whole widget.
  Whole,
  // Each call is clipped to the pixels it is meant to reach, so that a clear erases only what was
  // drawn since the last one and a flush repaints only the pixels that differ from what is shown.
  ChangedPixels,
};

// Every call is drawn with a painter of its own, one unit to a device pixel, with a one-pixel pen.
class QtSurface final : public Surface {
 public:
  // `host` shows the image over `logicalSize` and receives the update requests; `background` is
  // the palette role that Clear paints with.
  QtSurface(std::string_view name, QWidget& host, QPalette::ColorRole background, QSize logicalSize,
            Repaint repaint);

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
  static DeviceShape Round(DeviceShape::Kind kind, QPoint centre, int32_t radius, Colour colour,
                           int32_t start, int32_t span);
  // The painter of the calls under way, in device pixels, with a one-pixel pen of the colour.
  QPainter& Painter(Colour colour);
  void Draw(const DeviceShape& shape);
  // Records what the shape may change, and draws it without Qt where that is quicker: clipped to
  // its reach, whatever Qt draws stays within what was recorded.
  void DrawSaving(const DeviceShape& shape);
  // The logical pixels of the host that cover a rectangle of device pixels.
  QRect ToLogical(const QRect& device) const;

  std::string_view name_;
  QWidget& host_;
  QColor background_;
  qreal ratio_;
  QImage image_;
  // One painter for the calls between two clears or flushes.
  QPainter painter_;
  std::optional<Colour> penColour_;
  bool changed_ = false;  // drawn on or cleared since the last flush
  // With Repaint::ChangedPixels.
  struct Savings {
    explicit Savings(const QImage& image) : tiles(image), outlines(image) {}
    ChangedTiles tiles;
    KeptOutlines outlines;
  };
  std::optional<Savings> savings_;
};

// A picture box: a child widget that shows its own surface under its children.
class SurfaceView final : public QWidget {
  Q_OBJECT

 public:
  SurfaceView(std::string_view name, QWidget* parent, const QRect& geometry,
              QPalette::ColorRole background, Repaint repaint);

  QtSurface& Surface() { return surface_; }
  // Painted over the image, under the child controls.
  void SetMarkers(const Markers* markers) { markers_ = markers; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QtSurface surface_;
  const Markers* markers_ = nullptr;
};

}  // namespace caldovan
