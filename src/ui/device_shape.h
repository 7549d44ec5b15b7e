// A drawing call as a surface draws it: in device pixels of its image, with a one-pixel pen.
#pragma once

#include <QImage>
#include <QPainter>
#include <QPoint>
#include <QRect>
#include <cstdint>

#include "render/surface.h"

namespace caldovan {

struct DeviceShape {
  enum class Kind : uint8_t { Line, Box, FilledBox, Circle, Arc };
  Kind kind = Kind::Line;
  QPoint from;  // a line's ends; a box's top left and bottom right corners, both included
  QPoint to;
  QPoint centre;  // of a circle or an arc
  int32_t radius = 0;
  int32_t start = 0;  // an arc's, counter-clockwise, in sixteenths of a degree as Qt has them
  int32_t span = 0;
  Colour colour = kBlack;
  QRect reach;  // the pixels that drawing it may change, both corners included

  bool operator==(const DeviceShape&) const = default;
};

inline QColor ToQColor(Colour c) {
  return QColor(RedOf(c), GreenOf(c), BlueOf(c));
}

// Begins `painter` on `image` with the image's own pixels as coordinates, whatever its ratio.
void BeginInDevicePixels(QPainter& painter, QImage& image);
// A solid pen one device pixel wide.
QPen DevicePen(Colour colour);
// Draws `shape` with `painter` as it is set up: its pen for outlines, the shape's colour for
// fills.
void DrawWithQt(QPainter& painter, const DeviceShape& shape);

}  // namespace caldovan
