// The drawing surfaces on Qt: each keeps a persistent image at the device pixel ratio of the
// widget that shows it, and hands what changed to that widget only when the window pumps events.
#pragma once

#include <QColor>
#include <QImage>
#include <QPainter>
#include <QPalette>
#include <QWidget>
#include <cstdint>
#include <string_view>
#include <vector>

#include "render/pixels.h"
#include "render/surface.h"

namespace caldovan {

inline QColor ToQColor(Colour c) {
  return QColor(RedOf(c), GreenOf(c), BlueOf(c));
}

// After a clear, drawing waits until the image is next looked at (a flush, a paint): a tile that
// the new calls reach just as the old ones did keeps its pixels, the others are drawn afresh from
// the background. Only the pixels that then differ from what the host shows are handed to it.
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

  // Asks the host to repaint the pixels that differ from what it was last asked to show.
  void Flush();
  // Copies the image within `region` (logical pixels of the host) pixel for pixel.
  void Paint(QPainter& painter, const QRegion& region) const;

  const QImage& Image() const;

 private:
  // A drawing call in device pixels, with the box of device pixels it may change (both corners
  // included). The same call twice in a row changes nothing the second time.
  struct Call {
    enum class Kind : uint8_t { None, Line, Box, FilledBox, Circle, Arc } kind = Kind::None;
    int32_t v[6] = {};
    Colour colour = 0;
    QRect reach;
    QRect tiles;  // the tiles under `reach`, as set when drawn
    bool operator==(const Call&) const = default;
  };

  // A square of the image. Its pixels follow from the calls that reached it since the last clear,
  // in their order: where two such sequences are the same, so are the pixels.
  struct Tile {
    uint64_t drawn = 0;    // digest of the calls that reached it since the last clear
    uint64_t prior = 0;    // while stale: the digest that its pixels were drawn by before the clear
    uint64_t shown = 0;    // the digest of its pixels in `shown_`
    bool inked = false;    // drawn on since the last clear: listed in `inked_`
    bool stale = false;    // cleared, not yet drawn again: it still holds the pixels of `prior`
    bool dirty = false;    // may differ from `shown_`: listed in `dirty_`
    bool redo = false;     // being drawn again from the background: listed in `redo_`
    bool settled = false;  // looked at by the settling under way
  };

  QPoint ToDevice(double x, double y) const;
  int32_t ToDevice(double length) const;
  // A circle, or an arc of it from `from` over `span` sixteenths of a degree.
  static Call Round(Call::Kind kind, QPoint centre, int32_t radius, Colour colour, int32_t from,
                    int32_t span);
  void Draw(Call call);
  // Draws one call onto `target` with `painter`, begun on it if not active yet; large outlines
  // from their kept pixels unless `kept` is false; with `redoOnly`, the pixels that are ours to
  // fill only within the tiles being drawn again.
  void Render(const Call& call, QImage& target, QPainter& painter, Colour& penColour,
              bool kept = true, bool redoOnly = false);
  // The pixels of a large circle or arc as Qt draws it, kept from the first time: rows of pixels,
  // each a rectangle one pixel high. Null for a call that is not kept.
  const std::vector<QRect>* Outline(const Call& call);
  // Fills the rows of a kept outline, with `redoOnly` only within the tiles being drawn again.
  void FillRows(QImage& target, const std::vector<QRect>& rows, QRgb pixel, bool redoOnly);
  void EndBurst() const;
  void MarkDirty(int i);
  // Brings every stale tile to what the calls since the clear make of the background, drawing
  // again those that these calls reach otherwise than the ones before the clear did.
  void Settle();
  Tile& TileAt(int tx, int ty) {
    return tiles_[static_cast<size_t>(ty) * static_cast<size_t>(tilesX_) + static_cast<size_t>(tx)];
  }
  // The tiles that a box of device pixels lies on, clipped to the image; empty when outside.
  QRect TilesUnder(const QRect& pixels) const;
  QRect TilePixels(int tx, int ty) const;
  // Whether the call may change a pixel of the tile.
  bool Reaches(const Call& call, int tx, int ty) const;
  // The pixels of one tile that differ from `shown_`, copied there; empty when none do.
  QRect Sync(int tx, int ty);

  std::string_view name_;
  QWidget& host_;
  QPalette::ColorRole background_;
  qreal ratio_;
  QImage image_;
  QImage shown_;    // the image as the host was last asked to show it
  QImage scratch_;  // where stale tiles that came out differently are drawn again
  QImage mask_;     // where an outline is drawn once to find its pixels
  struct Shape {
    Call call;
    std::vector<QRect> rows;
  };
  std::vector<Shape> shapes_;
  mutable QPainter painter_;
  Colour penColour_ = -1;
  Call last_;
  int tilesX_;
  int tilesY_;
  std::vector<Tile> tiles_;
  // Tiles by index (row after row): reached since the last clear, reached before it, changed
  // since the last flush, being drawn again. Reserved at start.
  std::vector<int> inked_;
  std::vector<int> cleared_;
  std::vector<int> dirty_;
  std::vector<int> redo_;
  // The calls since the last clear, kept undrawn while tiles are stale; reserved at start.
  std::vector<Call> calls_;
  bool anyStale_ = false;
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
