// What a surface saves over erasing its whole image at every clear and repainting its whole widget
// at every flush. The image is cut into square tiles, and each tile records whether a call drew on
// it since the last clear and whether it may differ from what the widget was last asked to show.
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
  };

  Tile& At(int column, int row) { return tiles_[static_cast<size_t>(row * columns_ + column)]; }
  // The device pixels of the tiles from `first` to `last` in a row of tiles.
  QRect Pixels(int row, int first, int last) const;
  // The bounding rectangle of the pixels of `area` that differ from `shown_`, copied there.
  QRect Compare(const QImage& image, const QRect& area);

  QSize size_;
  int columns_;
  int rows_;
  std::vector<Tile> tiles_;  // row after row
  QImage shown_;
  DeviceShape last_;  // drawn since the last clear, or none
  bool anyLast_ = false;
  std::vector<QRgb> backgroundRow_;
  std::vector<QRect> changed_;  // reserved: one rectangle per run of tiles at most
};

}  // namespace caldovan
