// Rectangles written straight into the image's pixels: a Qt call costs more than the pixels of a
// rectangle. Qt fills a rectangle of whole pixels exactly, and outlines it with a one-pixel pen on
// exactly its edge pixels (the pixel at each integer point, to its right and below); the direct
// writes give the same pixels.
#pragma once

#include <QImage>
#include <array>
#include <span>

#include "ui/device_shape.h"

namespace caldovan {

// The pixels that a shape written directly covers, as at most four rectangles.
struct DirectPixels {
  std::array<QRect, 4> rects{};
  size_t count = 0;  // none: Qt draws the shape
  std::span<const QRect> Rects() const { return {rects.data(), count}; }
};

// Which pixels of an image of `bounds` the shape would be written to directly, if any.
DirectPixels DirectlyWritten(const QRect& bounds, const DeviceShape& shape);

// Fills the pixels of `box` (both corners included) that lie in the image.
void FillBox(QImage& image, QRect box, QRgb pixel);

}  // namespace caldovan
