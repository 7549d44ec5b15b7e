// A drawing surface's image on a canvas of the page, at the screen's device pixels. The canvas is
// the persistent image: the browser shows it only between the module's turns, so a frame is never
// seen half-drawn.
#pragma once

#include "render/device_surface.h"

namespace caldovan {

class CanvasSurface final : public DeviceSurface {
 public:
  // The canvas `id` of `width` by `height` device pixels.
  CanvasSurface(int id, int width, int height) : id_(id), width_(width), height_(height) {}

  DeviceRect Bounds() const override { return {0, 0, width_ - 1, height_ - 1}; }
  // The canvas has been given another backing size.
  void Resize(int width, int height) {
    width_ = width;
    height_ = height;
  }
  DevicePixels Reach(const DeviceCall& call) const override;
  void FillBackground(const DeviceRect& area) override;
  void DrawWithin(const DeviceCall& call, const DeviceRect& clip) override;
  // The browser shows the canvas as it is.
  void Changed(const DeviceRect&) override {}

 private:
  int id_;
  int width_;
  int height_;
};

}  // namespace caldovan
