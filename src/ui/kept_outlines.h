// The pixels of large circles and arcs, kept from the first time Qt draws them: the flywheel and
// its rim are drawn at the same place every frame, and Qt strokes a large outline slowly. Qt draws
// a shape alike on images of the same size with the same clip, so the kept pixels are the ones it
// would draw again.
#pragma once

#include <QImage>
#include <QRect>
#include <vector>

#include "ui/device_shape.h"

namespace caldovan {

class KeptOutlines {
 public:
  // For shapes on images like `image`: of its size and device pixel ratio.
  explicit KeptOutlines(const QImage& image);

  // The pixels that Qt gives a shape, clipped to its reach: rows one pixel high from top to
  // bottom, and a few rectangles that hold them.
  struct Outline {
    DeviceShape shape;  // in white
    std::vector<QRect> rows;
    std::vector<QRect> cover;
  };

  // Null for a shape not worth keeping, or when no more can be kept.
  const Outline* Find(const DeviceShape& shape);

 private:
  Outline Trace(const DeviceShape& shape);

  QImage mask_;  // black where no outline is being traced
  std::vector<Outline> outlines_;
};

// Fills the pixels of the rows (from top to bottom, as an outline has them) within `area`.
void FillRowsWithin(QImage& image, const std::vector<QRect>& rows, Colour colour,
                    const QRect& area);

}  // namespace caldovan
