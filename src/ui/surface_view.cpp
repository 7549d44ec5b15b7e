/*
 * Shows a drawing's image in a widget: a paint event copies the exposed region, then paints the
 * markers, if set, over it.
 */
#include "ui/surface_view.h"

#include <QPaintEvent>
#include <QPainter>

#include "ui/markers.h"

namespace caldovan {

SurfaceView::SurfaceView(SurfaceId id, QWidget* parent, const QRect& geometry,
                         QPalette::ColorRole background, Savings savings)
    : QWidget(parent), drawing_(id, *this, background, geometry.size(), savings) {
  setGeometry(geometry);
  // The image covers every pixel: no background erase under it.
  setAttribute(Qt::WA_OpaquePaintEvent);
}

void SurfaceView::paintEvent(QPaintEvent* event) {
  QPainter painter(this);
  drawing_.Paint(painter, event->region());
  // The painter is still in device pixels here, the region in logical ones.
  if (markers_ != nullptr) markers_->Paint(painter, event->region());
}

}  // namespace caldovan
