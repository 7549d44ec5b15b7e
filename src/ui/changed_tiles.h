// What a surface saves over erasing its whole image at every clear and repainting its whole widget
// at every flush. The image is cut into square tiles, and each tile records whether a call drew on
// it since the last clear and whether it may differ from what the widget was last asked to show.
// A frame repeats most of the shapes of the one before, in the same order: a tile that only those
// drew on, in both, holds what was shown and is not compared again.
// The surface clips every call to the pixels that it hands to `Drawn`, so the records hold
// whatever Qt draws.
#pragma once

#include <QColor>
#include <QImage>
#include <QRect>
#include <span>
#include <vector>

#include "ui/device_shape.h"

namespace caldovan {

class ChangedTiles {
 public:
  // `image` as it is shown now.
  explicit ChangedTiles(const QImage& image);

  // Whether `shape` repeats the shape drawn just before it since the last clear, and so would
  // change no pixel (the rim's arcs whose radii round alike).
  bool Repeats(const DeviceShape& shape);
  // A call is about to change pixels within `pixels` (device pixels, both corners included).
  void Drawn(const QRect& pixels);
  // Erases to `background` the tiles drawn on since the last clear: the others hold it already.
  void Clear(QImage& image, QColor background);
  // The rectangles of device pixels where `image` differs from what was shown, which from now on
  // is taken to be shown.
  std::span<const QRect> TakeChanged(const QImage& image);

 private:
  struct Tile {
    bool drawnSinceClear = false;
    bool touchedSinceShown = false;  // drawn on or cleared since the last TakeChanged
    // The last shape that drew on it since the last clear, and before that clear; -1 for none.
    int lastShape = -1;
    int lastShapeBefore = -1;
  };

  Tile& At(int column, int row) { return tiles_[static_cast<size_t>(row * columns_ + column)]; }
  // The device pixels of the tiles from `first` to `last` in a row of tiles.
  QRect Pixels(int row, int first, int last) const;
  void Remember(const DeviceShape& shape);
  bool Unchanged(const Tile& tile) const;
  // The bounding rectangle of the pixels of `area` that differ from `shown_`, copied there.
  QRect Compare(const QImage& image, const QRect& area);

  QSize size_;
  int columns_;
  int rows_;
  std::vector<Tile> tiles_;  // row after row
  QImage shown_;
  DeviceShape last_;  // drawn since the last clear, or none
  bool anyLast_ = false;
  // The shapes since the last clear, and between the two clears before; reserved, and complete
  // unless there were more.
  std::vector<DeviceShape> shapes_;
  std::vector<DeviceShape> shapesBefore_;
  bool shapesComplete_ = true;
  // How many of `shapes_` repeat `shapesBefore_` from its start.
  size_t sameShapes_ = 0;
  // Until the first TakeChanged after a clear: what was shown then was all of the shapes before
  // it. A tile that only those repeated shapes drew on, then and now, holds what is shown.
  bool shownBefore_ = false;
  bool touchedSinceShown_ = false;
  std::vector<QRgb> backgroundRow_;
  std::vector<QRect> changed_;  // reserved: one rectangle per run of tiles at most
};

}  // namespace caldovan
