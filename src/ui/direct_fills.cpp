#include "ui/direct_fills.h"

#include <QColor>
#include <algorithm>
#include <cstring>

namespace caldovan {
void FillBox(QImage& image, QRect box, QRgb pixel) {
  box &= image.rect();
  if (box.isEmpty()) return;
  uchar* bits = image.bits();
  const qsizetype stride = image.bytesPerLine();
  const qsizetype left = box.left() * qsizetype{sizeof(QRgb)};
  auto* first = reinterpret_cast<QRgb*>(bits + box.top() * stride + left);
  std::fill_n(first, box.width(), pixel);
  const size_t bytes = static_cast<size_t>(box.width()) * sizeof(QRgb);
  for (int y = box.top() + 1; y <= box.bottom(); ++y) {
    std::memcpy(bits + y * stride + left, first, bytes);
  }
}

DirectPixels DirectlyWritten(const QRect& bounds, const DeviceShape& shape) {
  const QRect box(shape.from, shape.to);
  switch (shape.kind) {
    case DeviceShape::Kind::FilledBox:
      return {{box & bounds}, 1};
    case DeviceShape::Kind::Box:
      // Cut by the image's edge, or down to a point, Qt's outline is not just the edge pixels.
      if (!bounds.contains(box) || box.width() < 2 || box.height() < 2) return {};
      return {{QRect(box.topLeft(), box.topRight()), QRect(box.bottomLeft(), box.bottomRight()),
               QRect(box.topLeft(), box.bottomLeft()), QRect(box.topRight(), box.bottomRight())},
              4};
    case DeviceShape::Kind::Line:
    case DeviceShape::Kind::Circle:
    case DeviceShape::Kind::Arc:
      break;
  }
  return {};
}

}  // namespace caldovan
