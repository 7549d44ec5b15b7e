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
#include <span>
#include <string_view>
#include <vector>

#include "render/pixels.h"
#include "render/surface.h"
#include "ui/damage.h"
#include "ui/device_shape.h"
#include "ui/kept_outlines.h"

namespace caldovan {

class Markers;

// How a surface gets its changes onto the screen.
enum class Repaint : uint8_t {
  // Every clear erases the whole image, and every flush after a change repaints the whole widget.
  Whole,
  // Each call is clipped to the pixels it is meant to reach. A clear keeps the calls that follow
  // until the image is needed, then draws again only where they differ from the calls before it;
  // a flush repaints only the pixels that changed.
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
  void Paint(QPainter& painter, const QRegion& region);

  // Everything drawn so far.
  const QImage& Image();

 private:
  QPoint ToDevice(double x, double y) const;
  int32_t ToDevice(double length) const;
  static DeviceShape Round(DeviceShape::Kind kind, QPoint centre, int32_t radius, Colour colour,
                           int32_t start, int32_t span);
  // The painter of the calls under way on `target`, in device pixels, with a one-pixel pen of the
  // colour.
  QPainter& Painter(QImage& target, Colour colour);
  void EndPainting();
  void Draw(const DeviceShape& shape);
  // With Repaint::ChangedPixels: holds the shape after a clear, or draws it on top at once.
  void DrawSaving(const DeviceShape& shape);
  // Draws the shape over what the image holds.
  void DrawOnTop(const DeviceShape& shape);
  // Draws what a clear has held back: the areas where it differs from what the image holds.
  void Settle();
  // Draws the held calls that reach `areas` again there, and copies what differs to the image.
  void Redraw(const Damage& areas);
  // Draws the pixels of the call within `areas` on the scratch image, clipped to its reach so
  // that it changes nothing beyond; without Qt where that is quicker.
  void DrawWithin(const DeviceShape& call, std::span<const QRect> areas);
  // The logical pixels of the host that cover a rectangle of device pixels.
  QRect ToLogical(const QRect& device) const;

  std::string_view name_;
  QWidget& host_;
  QColor background_;
  qreal ratio_;
  QImage image_;
  bool changed_ = false;  // drawn on or cleared since the last flush
  // With Repaint::ChangedPixels.
  struct Savings {
    explicit Savings(const QImage& image);
    QImage scratch;  // where areas are drawn again; of no meaning elsewhere
    KeptOutlines outlines;
    // The calls since the last clear that the image holds, reserved, and complete unless there
    // were more; the calls since a clear that are not drawn yet.
    std::vector<DeviceShape> shown;
    bool shownComplete = true;
    std::vector<DeviceShape> held;
    bool clearHeld = false;
    std::optional<DeviceShape> last;  // the last call since the last clear
    Damage changed;                   // since the last flush
  };
  std::optional<Savings> savings_;
  // One painter for the calls between two clears or flushes; after the images, so that it ends
  // before they go.
  QPainter painter_;
  std::optional<Colour> penColour_;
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
