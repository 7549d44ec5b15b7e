#include "ui/qt_surface.h"

#include <QPaintEvent>
#include <QPen>
#include <QPolygon>
#include <QRegion>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>

#include "model/rounding.h"

namespace caldovan {
namespace {

// Qt measures arcs in sixteenths of a degree.
constexpr double kSixteenthsPerRadian = 180.0 * 16.0 / std::numbers::pi;

// Device pixels on a side of the squares in which the image is compared with what is shown.
constexpr int kTile = 32;

// The calls kept while cleared tiles wait to be settled: a frame of the schematic makes about 60,
// the chart with its isotherms about 500. Past this the tiles are settled at once.
constexpr size_t kMaxCalls = 4096;

// Outlines kept with their pixels: the window has three to five large ones.
constexpr size_t kMaxShapes = 16;

// Starts the digest of a tile that a fill covers whole.
constexpr uint64_t kCovered = 0xC0FFEE0000000000u;

int TileCount(int pixels) {
  return (pixels + kTile - 1) / kTile;
}

// A well-mixed 64-bit step (splitmix64): digests of different call sequences collide with a
// chance of about 2^-64.
uint64_t Mix(uint64_t x) {
  x += 0x9E3779B97F4A7C15u;
  x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9u;
  x = (x ^ (x >> 27)) * 0x94D049BB133111EBu;
  return x ^ (x >> 31);
}

// Fills a rectangle of device pixels, both corners included, clipped to the image.
void Fill(QImage& image, QRect box, QRgb pixel) {
  box &= image.rect();
  if (box.isEmpty()) return;
  uchar* bits = image.bits();
  qsizetype stride = image.bytesPerLine();
  auto* first = reinterpret_cast<QRgb*>(bits + box.top() * stride) + box.left();
  size_t count = static_cast<size_t>(box.width());
  std::fill_n(first, count, pixel);
  // Narrow ones, the walls and the outlines' sides, pixel by pixel; wide ones row by row.
  constexpr size_t kNarrow = 8;
  for (int y = box.top() + 1; y <= box.bottom(); ++y) {
    auto* row = reinterpret_cast<QRgb*>(bits + y * stride) + box.left();
    if (count <= kNarrow) {
      std::fill_n(row, count, pixel);
    } else {
      std::memcpy(row, first, count * sizeof(QRgb));
    }
  }
}

void Copy(const QImage& from, QImage& to, QRect box) {
  qsizetype stride = from.bytesPerLine();
  size_t bytes = static_cast<size_t>(box.width()) * sizeof(QRgb);
  const uchar* source = from.constBits() + box.left() * qsizetype{sizeof(QRgb)};
  uchar* target = to.bits() + box.left() * qsizetype{sizeof(QRgb)};
  for (int y = box.top(); y <= box.bottom(); ++y) {
    std::memcpy(target + y * stride, source + y * stride, bytes);
  }
}

}  // namespace

QtSurface::QtSurface(std::string_view name, QWidget& host, QPalette::ColorRole background,
                     QSize logicalSize)
    : name_(name),
      host_(host),
      background_(background),
      ratio_(host.devicePixelRatioF()),
      // Up to whole device pixels: at a fractional ratio the widget's last pixel is covered too.
      image_(RoundToInt32(std::ceil(logicalSize.width() * ratio_)),
             RoundToInt32(std::ceil(logicalSize.height() * ratio_)), QImage::Format_RGB32),
      tilesX_(TileCount(image_.width())),
      tilesY_(TileCount(image_.height())),
      tiles_(static_cast<size_t>(tilesX_) * static_cast<size_t>(tilesY_)) {
  image_.setDevicePixelRatio(ratio_);
  image_.fill(host_.palette().color(background_));
  shown_ = image_.copy();
  scratch_ = image_.copy();
  calls_.reserve(kMaxCalls);
  shapes_.reserve(kMaxShapes);
  inked_.reserve(tiles_.size());
  cleared_.reserve(tiles_.size());
  dirty_.reserve(tiles_.size());
  redo_.reserve(tiles_.size());
}

QPoint QtSurface::ToDevice(double x, double y) const {
  return {ToDevice(x), ToDevice(y)};
}

int32_t QtSurface::ToDevice(double length) const {
  return TwipsToDevicePixels(length, ratio_);
}

void QtSurface::Line(double x1, double y1, double x2, double y2, Colour colour, LineMode mode) {
  QPoint p1 = ToDevice(x1, y1);
  QPoint p2 = ToDevice(x2, y2);
  QRect box(QPoint(std::min(p1.x(), p2.x()), std::min(p1.y(), p2.y())),
            QPoint(std::max(p1.x(), p2.x()), std::max(p1.y(), p2.y())));
  Call call;
  call.colour = colour;
  // A pixel of margin round a pen's pixels; a fill stays inside its corners.
  call.reach = box.adjusted(-1, -1, 1, 1);
  switch (mode) {
    case LineMode::Plain:
      call.kind = Call::Kind::Line;
      call.v[0] = p1.x();
      call.v[1] = p1.y();
      call.v[2] = p2.x();
      call.v[3] = p2.y();
      break;
    case LineMode::Box:
    case LineMode::FilledBox:
      call.kind = mode == LineMode::Box ? Call::Kind::Box : Call::Kind::FilledBox;
      call.v[0] = box.left();
      call.v[1] = box.top();
      call.v[2] = box.right();
      call.v[3] = box.bottom();
      if (mode == LineMode::FilledBox) call.reach = box;
      break;
  }
  Draw(call);
}

QtSurface::Call QtSurface::Round(Call::Kind kind, QPoint centre, int32_t radius, Colour colour,
                                 int32_t from, int32_t span) {
  Call call;
  call.kind = kind;
  call.v[0] = centre.x();
  call.v[1] = centre.y();
  call.v[2] = radius;
  call.v[3] = from;
  call.v[4] = span;
  call.colour = colour;
  call.reach = QRect(centre, centre).adjusted(-radius - 1, -radius - 1, radius + 1, radius + 1);
  return call;
}

void QtSurface::Circle(double x, double y, double r, Colour colour) {
  QPoint c = ToDevice(x, y);
  int32_t radius = std::abs(ToDevice(r));
  Draw(Round(Call::Kind::Circle, c, radius, colour, 0, 0));
}

void QtSurface::Arc(double x, double y, double r, Colour colour, double start, double end) {
  constexpr double kTurn = 2 * std::numbers::pi;
  QPoint c = ToDevice(x, y);
  int32_t radius = std::abs(ToDevice(r));
  // Counter-clockwise from start to end: an end below the start goes the long way round.
  double sweep = std::fmod(end - start, kTurn);
  if (sweep < 0) sweep += kTurn;
  Draw(Round(Call::Kind::Arc, c, radius, colour, RoundToInt32(start * kSixteenthsPerRadian),
             RoundToInt32(sweep * kSixteenthsPerRadian)));
}

void QtSurface::Draw(Call call) {
  // The rim's concentric arcs fall on the same pixels when their radii round alike.
  if (call == last_) return;
  last_ = call;
  if (!anyStale_) Render(call, image_, painter_, penColour_);
  call.tiles = TilesUnder(call.reach);
  const QRect& under = call.tiles;
  if (under.isEmpty()) return;
  uint64_t digest =
      Mix(static_cast<uint64_t>(call.kind) << 32 | static_cast<uint32_t>(call.colour));
  for (int32_t v : call.v) digest = Mix(digest ^ static_cast<uint32_t>(v));
  for (int ty = under.top(); ty <= under.bottom(); ++ty) {
    for (int tx = under.left(); tx <= under.right(); ++tx) {
      if (!Reaches(call, tx, ty)) continue;
      int i = ty * tilesX_ + tx;
      Tile& tile = tiles_[static_cast<size_t>(i)];
      // A fill over the whole tile leaves one colour whatever was there, wherever the fill began:
      // the slider block moves every frame, its inside stays white.
      if (call.kind == Call::Kind::FilledBox && call.reach.contains(TilePixels(tx, ty))) {
        tile.drawn = Mix(kCovered ^ static_cast<uint32_t>(call.colour));
      } else {
        tile.drawn = Mix(tile.drawn ^ digest);
      }
      if (!tile.inked) {
        tile.inked = true;
        inked_.push_back(i);
      }
      MarkDirty(i);
    }
  }
  if (!anyStale_) return;
  calls_.push_back(call);
  if (calls_.size() == kMaxCalls) Settle();
}

const std::vector<QRect>* QtSurface::Outline(const Call& call) {
  // The flywheel's circle and its rim: drawn every frame at the same place, and Qt strokes a large
  // outline slowly. Small ones are quicker drawn than looked up.
  constexpr int32_t kMinRadius = 16;
  if (call.kind != Call::Kind::Circle && call.kind != Call::Kind::Arc) return nullptr;
  if (call.v[2] < kMinRadius) return nullptr;
  for (const Shape& shape : shapes_) {
    if (std::equal(std::begin(call.v), std::end(call.v), std::begin(shape.call.v)) &&
        shape.call.kind == call.kind) {
      return &shape.rows;
    }
  }
  if (shapes_.size() == kMaxShapes) return nullptr;
  // Drawn in white on black on an image of the same size, so that Qt clips it alike.
  constexpr QRgb kOff = 0xFF000000;
  constexpr QRgb kOn = 0xFFFFFFFF;
  if (mask_.isNull()) {
    mask_ = QImage(image_.size(), QImage::Format_RGB32);
    mask_.setDevicePixelRatio(ratio_);
    mask_.fill(kOff);
  }
  {
    QPainter painter;
    Colour penColour = -1;
    Call drawn = call;
    drawn.colour = kWhite;
    Render(drawn, mask_, painter, penColour, false);
  }
  Shape shape{call, {}};
  QRect box = call.reach & mask_.rect();
  for (int y = box.top(); y <= box.bottom(); ++y) {
    auto* row = reinterpret_cast<QRgb*>(mask_.scanLine(y));
    for (int x = box.left(); x <= box.right(); ++x) {
      if (row[x] != kOn) continue;
      int end = x;
      while (end + 1 <= box.right() && row[end + 1] == kOn) ++end;
      shape.rows.emplace_back(QPoint(x, y), QPoint(end, y));
      x = end;
    }
  }
  Fill(mask_, box, kOff);
  shapes_.push_back(std::move(shape));
  return &shapes_.back().rows;
}

void QtSurface::Render(const Call& call, QImage& target, QPainter& painter, Colour& penColour,
                       bool kept, bool redoOnly) {
  // Fills are ours, and exact however they are cut: when drawing again, only the tiles that need
  // it.
  auto fill = [&](const QRect& box, QRgb pixel) {
    if (!redoOnly) {
      Fill(target, box, pixel);
      return;
    }
    QRect under = TilesUnder(box);
    for (int ty = under.top(); ty <= under.bottom(); ++ty) {
      for (int tx = under.left(); tx <= under.right(); ++tx) {
        if (TileAt(tx, ty).redo) Fill(target, box & TilePixels(tx, ty), pixel);
      }
    }
  };
  auto pen = [&]() -> QPainter& {
    if (!painter.isActive()) {
      painter.begin(&target);
      painter.setRenderHint(QPainter::Antialiasing, false);
      // The image's own pixels as coordinates.
      painter.setWorldTransform(QTransform::fromScale(1 / ratio_, 1 / ratio_));
      painter.setBrush(Qt::NoBrush);
      penColour = -1;
    }
    if (call.colour != penColour) {
      QPen pen(ToQColor(call.colour), 1, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin);
      pen.setCosmetic(true);
      painter.setPen(pen);
      penColour = call.colour;
    }
    return painter;
  };
  const int32_t* v = call.v;
  const QRgb pixel = ToQColor(call.colour).rgb();
  const QRect box(QPoint(v[0], v[1]), QPoint(v[2], v[3]));
  switch (call.kind) {
    case Call::Kind::None:
      break;
    case Call::Kind::Line:
      pen().drawLine(QPoint(v[0], v[1]), QPoint(v[2], v[3]));
      break;
    case Call::Kind::Box:
      if (target.rect().contains(box) && box.topLeft() != box.bottomRight()) {
        // Within the image Qt's one-pixel outline is exactly the rectangle's edge pixels; clipped
        // or reduced to a point it is not, and Qt draws it.
        fill(QRect(box.topLeft(), box.topRight()), pixel);
        fill(QRect(box.bottomLeft(), box.bottomRight()), pixel);
        fill(QRect(box.topLeft(), box.bottomLeft()), pixel);
        fill(QRect(box.topRight(), box.bottomRight()), pixel);
      } else {
        pen().drawPolygon(
            QPolygon({box.topLeft(), box.topRight(), box.bottomRight(), box.bottomLeft()}));
      }
      break;
    case Call::Kind::FilledBox:
      // Both corners included, so the fill covers the outline's pixels too.
      fill(box, pixel);
      break;
    case Call::Kind::Circle:
    case Call::Kind::Arc:
      if (const std::vector<QRect>* rows = kept ? Outline(call) : nullptr) {
        FillRows(target, *rows, pixel, redoOnly);
      } else if (call.kind == Call::Kind::Circle) {
        pen().drawEllipse(QPoint(v[0], v[1]), v[2], v[2]);
      } else {
        pen().drawArc(QRect(v[0] - v[2], v[1] - v[2], 2 * v[2], 2 * v[2]), v[3], v[4]);
      }
      break;
  }
}

void QtSurface::FillRows(QImage& target, const std::vector<QRect>& rows, QRgb pixel,
                         bool redoOnly) {
  uchar* bits = target.bits();
  qsizetype stride = target.bytesPerLine();
  for (const QRect& row : rows) {
    // Kept within the image when found.
    auto* line = reinterpret_cast<QRgb*>(bits + row.top() * stride);
    if (!redoOnly) {
      std::fill(line + row.left(), line + row.right() + 1, pixel);
      continue;
    }
    int ty = row.top() / kTile;
    for (int tx = row.left() / kTile; tx <= row.right() / kTile; ++tx) {
      if (!TileAt(tx, ty).redo) continue;
      int from = std::max(row.left(), tx * kTile);
      int to = std::min(row.right(), tx * kTile + kTile - 1);
      std::fill(line + from, line + to + 1, pixel);
    }
  }
}

void QtSurface::EndBurst() const {
  if (painter_.isActive()) painter_.end();
}

QRect QtSurface::TilesUnder(const QRect& pixels) const {
  QRect clipped = pixels & image_.rect();
  if (clipped.isEmpty()) return {};
  return {QPoint(clipped.left() / kTile, clipped.top() / kTile),
          QPoint(clipped.right() / kTile, clipped.bottom() / kTile)};
}

bool QtSurface::Reaches(const Call& call, int tx, int ty) const {
  const QRect tile = TilePixels(tx, ty);
  const int32_t* v = call.v;
  switch (call.kind) {
    case Call::Kind::Box: {
      // Only its four sides, a pixel of margin round each.
      const QRect near = tile.adjusted(-1, -1, 1, 1);
      auto crosses = [&](QPoint from, QPoint to) { return near.intersects(QRect(from, to)); };
      return crosses({v[0], v[1]}, {v[2], v[1]}) || crosses({v[0], v[3]}, {v[2], v[3]}) ||
             crosses({v[0], v[1]}, {v[0], v[3]}) || crosses({v[2], v[1]}, {v[2], v[3]});
    }
    case Call::Kind::Line: {
      // The segment cut down to the tile with a pixel of margin (Liang-Barsky): a slanting rod
      // crosses few of the tiles under its box.
      double x0 = v[0], y0 = v[1];
      double dx = v[2] - x0, dy = v[3] - y0;
      double enter = 0, leave = 1;
      auto clip = [&](double p, double q) {
        if (p == 0) return q >= 0;
        double r = q / p;
        if (p < 0) {
          enter = std::max(enter, r);
        } else {
          leave = std::min(leave, r);
        }
        return enter <= leave;
      };
      return clip(-dx, x0 - (tile.left() - 1)) && clip(dx, tile.right() + 1 - x0) &&
             clip(-dy, y0 - (tile.top() - 1)) && clip(dy, tile.bottom() + 1 - y0);
    }
    case Call::Kind::Circle:
    case Call::Kind::Arc: {
      // An outline of a circle, or of an arc of it, keeps within two pixels of its radius.
      int64_t cx = v[0];
      int64_t cy = v[1];
      int64_t r = v[2];
      int64_t nearX = std::max({int64_t{tile.left()} - cx, int64_t{0}, cx - tile.right()});
      int64_t nearY = std::max({int64_t{tile.top()} - cy, int64_t{0}, cy - tile.bottom()});
      int64_t farX = std::max(std::abs(cx - tile.left()), std::abs(cx - tile.right()));
      int64_t farY = std::max(std::abs(cy - tile.top()), std::abs(cy - tile.bottom()));
      int64_t outer = r + 2;
      int64_t inner = std::max(r - 2, int64_t{0});
      return nearX * nearX + nearY * nearY <= outer * outer &&
             farX * farX + farY * farY >= inner * inner;
    }
    case Call::Kind::None:
    case Call::Kind::FilledBox:
      break;
  }
  return true;
}

QRect QtSurface::TilePixels(int tx, int ty) const {
  return QRect(tx * kTile, ty * kTile, kTile, kTile) & image_.rect();
}

void QtSurface::MarkDirty(int i) {
  Tile& tile = tiles_[static_cast<size_t>(i)];
  if (tile.dirty) return;
  tile.dirty = true;
  dirty_.push_back(i);
}

void QtSurface::Clear() {
  EndBurst();
  Settle();
  // Nothing is drawn until the tiles are settled: a tile that the calls since the clear reach as
  // the calls before it did keeps its pixels, and only the others are drawn again. A tile that
  // no call reached since the last clear holds the background already.
  for (int i : inked_) {
    Tile& tile = tiles_[static_cast<size_t>(i)];
    tile.prior = tile.drawn;
    tile.drawn = 0;
    tile.inked = false;
    tile.stale = true;
    MarkDirty(i);
  }
  cleared_.swap(inked_);
  inked_.clear();
  anyStale_ = true;
  last_ = {};
}

void QtSurface::Settle() {
  if (!anyStale_) return;
  anyStale_ = false;
  // The tiles cleared, and those reached since: a tile that was not cleared held the background.
  redo_.clear();
  for (const std::vector<int>* list : {&cleared_, &inked_}) {
    for (int i : *list) {
      Tile& tile = tiles_[static_cast<size_t>(i)];
      if (tile.settled) continue;
      tile.settled = true;
      if (tile.drawn == (tile.stale ? tile.prior : 0)) continue;
      tile.redo = true;
      redo_.push_back(i);
    }
  }
  for (const std::vector<int>* list : {&cleared_, &inked_}) {
    for (int i : *list) {
      tiles_[static_cast<size_t>(i)].settled = false;
      tiles_[static_cast<size_t>(i)].stale = false;
    }
  }
  cleared_.clear();
  if (!redo_.empty()) {
    // The tiles that came out differently, drawn afresh on the background with every kept call
    // that reaches them, whole and unclipped, as the image would have had them.
    const QRgb back = host_.palette().color(background_).rgb();
    for (int i : redo_) Fill(scratch_, TilePixels(i % tilesX_, i / tilesX_), back);
    QPainter painter;
    Colour penColour = -1;
    for (const Call& call : calls_) {
      const QRect& under = call.tiles;
      bool reaches = false;
      for (int ty = under.top(); ty <= under.bottom() && !reaches; ++ty) {
        for (int tx = under.left(); tx <= under.right() && !reaches; ++tx) {
          reaches = TileAt(tx, ty).redo && Reaches(call, tx, ty);
        }
      }
      if (reaches) Render(call, scratch_, painter, penColour, true, true);
    }
    if (painter.isActive()) painter.end();
    for (int i : redo_) {
      tiles_[static_cast<size_t>(i)].redo = false;
      Copy(scratch_, image_, TilePixels(i % tilesX_, i / tilesX_));
    }
    redo_.clear();
  }
  calls_.clear();
}

QRect QtSurface::Sync(int tx, int ty) {
  QRect tile = TilePixels(tx, ty);
  size_t bytes = static_cast<size_t>(tile.width()) * sizeof(QRgb);
  const uchar* nowBits = image_.constBits();
  uchar* shownBits = shown_.bits();
  qsizetype stride = image_.bytesPerLine();
  QRect changed;
  for (int y = tile.top(); y <= tile.bottom(); ++y) {
    const auto* now = reinterpret_cast<const QRgb*>(nowBits + y * stride) + tile.left();
    auto* shown = reinterpret_cast<QRgb*>(shownBits + y * stride) + tile.left();
    if (std::memcmp(now, shown, bytes) == 0) continue;
    int first = 0;
    while (now[first] == shown[first]) ++first;
    int last = tile.width() - 1;
    while (now[last] == shown[last]) --last;
    changed |= QRect(tile.left() + first, y, last - first + 1, 1);
    std::memcpy(shown, now, bytes);
  }
  return changed;
}

void QtSurface::Flush() {
  EndBurst();
  Settle();
  QRegion changed;
  // Logical pixels that cover every changed device pixel of a run of tiles in a row.
  auto add = [&](const QRect& d) {
    if (d.isEmpty()) return;
    changed += QRect(QPoint(RoundToInt32(std::floor(d.left() / ratio_)),
                            RoundToInt32(std::floor(d.top() / ratio_))),
                     QPoint(RoundToInt32(std::ceil((d.right() + 1) / ratio_)) - 1,
                            RoundToInt32(std::ceil((d.bottom() + 1) / ratio_)) - 1));
  };
  // In rows, left to right, so that neighbours that both changed join.
  std::sort(dirty_.begin(), dirty_.end());
  QRect run;
  int next = -1;  // the tile that would continue the run
  for (int i : dirty_) {
    Tile& tile = tiles_[static_cast<size_t>(i)];
    tile.dirty = false;
    if (tile.drawn == tile.shown) continue;
    tile.shown = tile.drawn;
    QRect d = Sync(i % tilesX_, i / tilesX_);
    if (d.isEmpty()) continue;
    if (i != next || i % tilesX_ == 0) {
      add(run);
      run = QRect();
    }
    run |= d;
    next = i + 1;
  }
  add(run);
  dirty_.clear();
  if (!changed.isEmpty()) host_.update(changed);
}

// Settling only finishes drawing what was asked for: seen from outside, the image is the same.
const QImage& QtSurface::Image() const {
  EndBurst();
  const_cast<QtSurface*>(this)->Settle();
  return image_;
}

void QtSurface::Paint(QPainter& painter, const QRegion& region) const {
  const QImage& image = Image();
  // Qt hands a copy of 96 rows or more to its thread pool and waits for it, which costs more than
  // the copy: in bands of fewer device rows, where a band's edges fall on whole device pixels.
  constexpr int kBandRows = 64;
  const bool whole = ratio_ == std::floor(ratio_) && ratio_ >= 1;
  const int band = whole ? std::max(1, RoundToInt32(std::floor(kBandRows / ratio_))) : 0;
  for (const QRect& r : region) {
    for (int top = r.top(); top <= r.bottom();) {
      int rows = band > 0 ? std::min(band, r.bottom() - top + 1) : r.height();
      QRect part(r.left(), top, r.width(), rows);
      QRectF source(part.x() * ratio_, part.y() * ratio_, part.width() * ratio_,
                    part.height() * ratio_);
      painter.drawImage(QRectF(part), image, source);
      top += rows;
    }
  }
}

SurfaceView::SurfaceView(std::string_view name, QWidget* parent, const QRect& geometry,
                         QPalette::ColorRole background)
    : QWidget(parent), surface_(name, *this, background, geometry.size()) {
  setGeometry(geometry);
  // The image covers every pixel: no background erase under it.
  setAttribute(Qt::WA_OpaquePaintEvent);
}

void SurfaceView::paintEvent(QPaintEvent* event) {
  QPainter painter(this);
  surface_.Paint(painter, event->region());
}

}  // namespace caldovan
