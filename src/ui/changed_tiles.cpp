/*
 * Keeps track, in square tiles, of where an image has been drawn on, so that erasing and comparing
 * touch only those tiles. A shape goes through Repeats before its area goes to Drawn, which notes
 * the index of the latest remembered shape. Clear erases the drawn tiles and keeps the old list of
 * shapes. TakeChanged then skips tiles that both lists drew alike, compares the other touched ones
 * with a copy of what was last shown, and returns the rectangles that differ.
 */
#include "ui/changed_tiles.h"

#include <algorithm>
#include <cstring>

namespace caldovan {
namespace {

// Device pixels on a side of a tile.
constexpr int kTile = 32;

int TileCount(int pixels) {
  // Rounds up, so that a partial tile at the edge counts: 32 pixels make 1 tile, 33 make 2.
  return (pixels + kTile - 1) / kTile;
}

// Calls `run(first, last)` for each run of neighbouring tiles of a row that `wanted` picks.
template <typename Wanted, typename Run>
void ForEachRun(int columns, Wanted wanted, Run run) {
  for (int first = 0; first < columns; ++first) {
    if (!wanted(first)) continue;
    int last = first;
    while (last + 1 < columns && wanted(last + 1)) ++last;
    run(first, last);
    first = last;
  }
}

// Shapes remembered from one clear to the next: a frame of the schematic makes about 60, the
// chart with its isotherms about 500.
constexpr size_t kMaxShapes = 1024;

// Pixels looked at together when searching a row for its first or last difference.
constexpr int kStretch = 16;

bool Same(const QRgb* a, const QRgb* b, int count) {
  return std::memcmp(a, b, static_cast<size_t>(count) * sizeof(QRgb)) == 0;
}

// The first and the last pixel at which two rows of `count` pixels differ; they differ somewhere.
int FirstDifference(const QRgb* a, const QRgb* b, int count) {
  // A first difference at 37 is reached by way of 16 and 32, then pixel by pixel. The second loop
  // has no bound: equal rows would send it past the end.
  int i = 0;
  while (i + kStretch <= count && Same(a + i, b + i, kStretch)) i += kStretch;
  while (a[i] == b[i]) ++i;
  return i;
}

int LastDifference(const QRgb* a, const QRgb* b, int count) {
  int end = count;
  while (end >= kStretch && Same(a + end - kStretch, b + end - kStretch, kStretch)) end -= kStretch;
  int i = end - 1;
  while (a[i] == b[i]) --i;
  return i;
}

}  // namespace

ChangedTiles::ChangedTiles(const QImage& image)
    : size_(image.size()),
      columns_(TileCount(size_.width())),
      rows_(TileCount(size_.height())),
      tiles_(static_cast<size_t>(columns_) * static_cast<size_t>(rows_)),
      shown_(image.copy()) {
  changed_.reserve(tiles_.size());
  shapes_.reserve(kMaxShapes);
  shapesBefore_.reserve(kMaxShapes);
}

bool ChangedTiles::Repeats(const DeviceShape& shape) {
  // Only the shape just before counts, and none after a clear, when the same shape has to be drawn
  // again on the background.
  if (anyLast_ && shape == last_) return true;
  last_ = shape;
  anyLast_ = true;
  Remember(shape);
  return false;
}

void ChangedTiles::Remember(const DeviceShape& shape) {
  const size_t index = shapes_.size();
  if (index == kMaxShapes) {
    shapesComplete_ = false;
    return;
  }
  // Counts the common start of both lists and stops growing at the first mismatch: after A B C,
  // the shapes A B D C leave it at 2.
  if (sameShapes_ == index && index < shapesBefore_.size() && shapesBefore_[index] == shape) {
    ++sameShapes_;
  }
  shapes_.push_back(shape);
}

void ChangedTiles::Drawn(const QRect& pixels) {
  touchedSinceShown_ = true;
  const QRect area = pixels & QRect(QPoint(0, 0), size_);
  if (area.isEmpty()) return;
  for (int row = area.top() / kTile; row <= area.bottom() / kTile; ++row) {
    for (int column = area.left() / kTile; column <= area.right() / kTile; ++column) {
      Tile& tile = At(column, row);
      tile.drawnSinceClear = true;
      tile.touchedSinceShown = true;
      tile.lastShape = static_cast<int>(shapes_.size()) - 1;
    }
  }
}

QRect ChangedTiles::Pixels(int row, int first, int last) const {
  return QRect(QPoint(first * kTile, row * kTile),
               QPoint(last * kTile + kTile - 1, row * kTile + kTile - 1)) &
         QRect(QPoint(0, 0), size_);
}

void ChangedTiles::Clear(QImage& image, QColor background) {
  // Row by row from one row of the background: a copy is quicker than a fill.
  backgroundRow_.resize(static_cast<size_t>(size_.width()), background.rgb());
  uchar* bits = image.bits();
  const qsizetype stride = image.bytesPerLine();
  anyLast_ = false;
  // True only if the picture being erased is the one last shown and its list is whole. It must be
  // worked out before both flags are set anew below.
  shownBefore_ = !touchedSinceShown_ && shapesComplete_;
  touchedSinceShown_ = true;
  shapesBefore_.swap(shapes_);
  shapes_.clear();
  shapesComplete_ = true;
  sameShapes_ = 0;
  for (Tile& tile : tiles_) {
    tile.lastShapeBefore = tile.lastShape;
    tile.lastShape = -1;
  }
  for (int row = 0; row < rows_; ++row) {
    ForEachRun(
        columns_, [&](int column) { return At(column, row).drawnSinceClear; },
        [&](int first, int last) {
          const QRect area = Pixels(row, first, last);
          const size_t bytes = static_cast<size_t>(area.width()) * sizeof(QRgb);
          for (int y = area.top(); y <= area.bottom(); ++y) {
            std::memcpy(bits + y * stride + area.left() * qsizetype{sizeof(QRgb)},
                        backgroundRow_.data(), bytes);
          }
          for (int column = first; column <= last; ++column) {
            Tile& tile = At(column, row);
            tile.drawnSinceClear = false;
            // The erased drawing may still be on show, so the tile has to be compared even if
            // nothing is drawn there again.
            tile.touchedSinceShown = true;
          }
        });
  }
}

QRect ChangedTiles::Compare(const QImage& image, const QRect& area) {
  const uchar* nowBits = image.constBits();
  uchar* shownBits = shown_.bits();
  const qsizetype stride = image.bytesPerLine();
  QRect changed;
  for (int y = area.top(); y <= area.bottom(); ++y) {
    const auto* now = reinterpret_cast<const QRgb*>(nowBits + y * stride) + area.left();
    auto* shown = reinterpret_cast<QRgb*>(shownBits + y * stride) + area.left();
    // Skipping equal rows also keeps the condition that FirstDifference and LastDifference rely
    // on.
    if (Same(now, shown, area.width())) continue;
    const int first = FirstDifference(now, shown, area.width());
    const int last = LastDifference(now, shown, area.width());
    changed |= QRect(area.left() + first, y, last - first + 1, 1);
    std::memcpy(shown + first, now + first, static_cast<size_t>(last - first + 1) * sizeof(QRgb));
  }
  return changed;
}

// A tile's last shape in both pictures must lie in their common start. With 5 shapes in common,
// last shapes 3 and 3 pass; 3 now and 7 before do not, as shape 7 had reached the tile too. A tile
// that no shape reached has -1 and passes.
bool ChangedTiles::Unchanged(const Tile& tile) const {
  return shownBefore_ && shapesComplete_ && tile.lastShape < static_cast<int>(sameShapes_) &&
         tile.lastShapeBefore < static_cast<int>(sameShapes_);
}

std::span<const QRect> ChangedTiles::TakeChanged(const QImage& image) {
  changed_.clear();
  for (Tile& tile : tiles_) {
    if (tile.touchedSinceShown && Unchanged(tile)) tile.touchedSinceShown = false;
  }
  // Must follow the loop above, which reads it through Unchanged. After this call the copy holds
  // the present picture, not the one before the clear, so the lists prove nothing until the next
  // Clear.
  shownBefore_ = false;
  touchedSinceShown_ = false;
  for (int row = 0; row < rows_; ++row) {
    ForEachRun(
        columns_, [&](int column) { return At(column, row).touchedSinceShown; },
        [&](int first, int last) {
          const QRect changed = Compare(image, Pixels(row, first, last));
          if (!changed.isEmpty()) changed_.push_back(changed);
          for (int column = first; column <= last; ++column) {
            At(column, row).touchedSinceShown = false;
          }
        });
  }
  return changed_;
}

}  // namespace caldovan
