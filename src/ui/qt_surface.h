// The images of the drawing areas on Qt: each keeps a persistent image at the device pixel ratio
// of the widget that shows it, and hands what changed to that widget only when the window pumps
// events.
#pragma once

#include <QBrush>
#include <QColor>
#include <QImage>
#include <QPainter>
#include <QPalette>
#include <QPen>
#include <QRect>
#include <QRegion>
#include <QWidget>
#include <cstdint>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "render/damage.h"
#include "render/device_surface.h"
#include "render/pixel_surface.h"
#include "ui/kept_outlines.h"
#include "ui/savings.h"

namespace caldovan {

// The image of a drawing area, drawn the plain Qt way: every call with a QPainter, one unit to a
// device pixel, with a one-pixel pen; with the saving of kept outlines, large circles and arcs
// quicker, with the same pixels.
class QtSurface final : public DeviceSurface {
 public:
  // `host` shows the image over `logicalSize` and receives the update requests; `background` is
  // the palette role of the background.
  QtSurface(QWidget& host, QPalette::ColorRole background, QSize logicalSize, Savings savings);

  DeviceRect Bounds() const override;
  DevicePixels Reach(const DeviceCall& call) const override;
  void FillBackground(const DeviceRect& area) override;
  void DrawWithin(const DeviceCall& call, const DeviceRect& clip) override;
  void Changed(const DeviceRect& area) override;

  qreal Ratio() const { return ratio_; }
  // Asks the host to repaint what changed since the last flush.
  void Flush();
  // Copies the image within `region` (logical pixels of the host) pixel for pixel.
  void Paint(QPainter& painter, const QRegion& region);
  // Everything drawn so far.
  const QImage& Image();

 private:
  // The painter of the calls under way, in device pixels.
  QPainter& Painter();
  void EndPainting();
  // The logical pixels of the host that cover a rectangle of device pixels.
  QRect ToLogical(const DeviceRect& device) const;
  // The device pixels of the image that cover a rectangle of logical pixels of the host.
  QRect ToDevice(const QRect& logical) const;

  // The pen of the colour, made once: Qt allocates the data of every pen made.
  const QPen& PenOf(Colour colour);

  QWidget& host_;
  QColor background_;
  QBrush backgroundBrush_;
  qreal ratio_;
  QImage image_;
  Savings savings_;
  KeptOutlines outlines_;
  Damage changed_;  // since the last flush
  // One painter for the calls between two flushes; after the image, so that it ends before the
  // image goes.
  QPainter painter_;
  std::optional<Colour> penColour_;  // of its one-pixel pen
  // The program draws with ten colours or so; the oldest makes room for one more.
  static constexpr size_t kMaxPens = 16;
  std::vector<std::pair<Colour, QPen>> pens_;
  std::optional<DeviceRect> clip_;
};

// A drawing area of the window: its image, and in front of it the surface that the engine draws
// on.
class QtDrawing {
 public:
  QtDrawing(SurfaceId id, QWidget& host, QPalette::ColorRole background, QSize logicalSize,
            Savings savings);

  // What the engine draws on.
  PixelSurface& Front() { return *front_; }
  // Draws what the front holds back and asks the host to repaint what changed.
  void Flush();
  void Paint(QPainter& painter, const QRegion& region);
  // Everything drawn so far.
  const QImage& Image();

 private:
  QtSurface image_;
  std::unique_ptr<PixelSurface> front_;
};

}  // namespace caldovan
