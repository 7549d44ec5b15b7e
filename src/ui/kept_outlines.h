// The pixels of large circles and arcs, kept from the first time Qt draws them: the flywheel and
// its rim are drawn at the same place every frame, and Qt strokes a large outline slowly. Qt draws
// a shape alike on images of the same size whatever the clip, so the kept pixels are the ones it
// would draw again.
#pragma once

#include <QImage>
#include <QRect>
#include <vector>

#include "render/device_surface.h"

namespace caldovan {

class KeptOutlines {
 public:
  // For shapes on images like `image`: of its size and device pixel ratio.
  explicit KeptOutlines(const QImage& image);

  // The pixels that Qt gives a shape within its reach, as rows one pixel high from top to bottom;
  // null for a shape not worth keeping, or when no more can be kept.
  const std::vector<QRect>* Find(const DeviceCall& call, const QRect& reach);

 private:
  struct Outline {
    DeviceCall call;  // in white
    std::vector<QRect> rows;
  };
  Outline Trace(const DeviceCall& call, const QRect& reach);

  QImage mask_;  // black where no outline is being traced
  std::vector<Outline> outlines_;
};

// Fills the pixels of the rows (from top to bottom, as an outline has them) within `area`.
void FillRowsWithin(QImage& image, const std::vector<QRect>& rows, QRgb pixel, const QRect& area);

}  // namespace caldovan
