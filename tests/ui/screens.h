// What a window's repaints have left on its screen, and how two images differ.
#pragma once

#include <QBackingStore>
#include <QImage>
#include <QWidget>
#include <string>

namespace caldovan::testing {

// The window as its backing store holds it: what the repaints so far have left on the screen.
inline const QImage& Screen(QWidget& window) {
  QPaintDevice* device = window.backingStore()->paintDevice();
  return *static_cast<const QImage*>(device);
}

// Empty when equal; otherwise where and how many pixels differ.
inline std::string Difference(const QImage& shown, const QImage& expected) {
  if (shown.size() != expected.size()) return "sizes differ";
  const QImage a = shown.convertToFormat(QImage::Format_RGB32);
  const QImage b = expected.convertToFormat(QImage::Format_RGB32);
  int count = 0;
  QPoint first;
  for (int y = 0; y < a.height(); ++y) {
    const auto* rowA = reinterpret_cast<const QRgb*>(a.constScanLine(y));
    const auto* rowB = reinterpret_cast<const QRgb*>(b.constScanLine(y));
    for (int x = 0; x < a.width(); ++x) {
      if (rowA[x] == rowB[x]) continue;
      if (count++ == 0) first = {x, y};
    }
  }
  if (count == 0) return "";
  return std::to_string(count) + " pixels differ, the first at device pixel (" +
         std::to_string(first.x()) + ", " + std::to_string(first.y()) + ")";
}

}  // namespace caldovan::testing
