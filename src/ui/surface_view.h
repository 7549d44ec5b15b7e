// A picture box of the window: a child widget that shows its drawing area's image, the markers it
// paints over it, and under both its child controls.
#pragma once

#include <QObject>
#include <QRect>
#include <QWidget>

#include "render/surface.h"
#include "ui/qt_surface.h"
#include "ui/savings.h"

namespace caldovan {

class Markers;

class SurfaceView final : public QWidget {
  Q_OBJECT

 public:
  SurfaceView(SurfaceId id, QWidget* parent, const QRect& geometry, QPalette::ColorRole background,
              Savings savings);

  QtDrawing& Drawing() { return drawing_; }
  // Painted over the image, under the child controls.
  void SetMarkers(const Markers* markers) { markers_ = markers; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QtDrawing drawing_;
  const Markers* markers_ = nullptr;
};

}  // namespace caldovan
