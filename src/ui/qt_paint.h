// Drawing the device-pixel calls with Qt's painter, as the images of the drawing areas and the
// kept outlines both do.
#pragma once

#include <QColor>
#include <QPainter>
#include <QPen>

#include "render/device_surface.h"

namespace caldovan {

inline QColor ToQColor(Colour c) {
  return QColor(RedOf(c), GreenOf(c), BlueOf(c));
}

// Makes the painter's units the pixels of its image, whatever the image's ratio.
void UseDevicePixels(QPainter& painter, qreal ratio);
// A solid pen one device pixel wide.
QPen DevicePen(Colour colour);
// Draws the call with `painter` as it is set up: its pen for outlines, the call's colour for fills.
void DrawWithQt(QPainter& painter, const DeviceCall& call);

}  // namespace caldovan
