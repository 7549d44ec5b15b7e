// Surfaces drawn in device pixels on a toolkit's image: each call is rounded to device pixels at
// the image's ratio (render/pixels.h) and handed on as a DeviceCall.
#pragma once

#include "render/device_surface.h"
#include "render/surface.h"

namespace caldovan {

class PixelSurface : public Surface {
 public:
  // `ratio`: device pixels per logical pixel of the image.
  PixelSurface(SurfaceId id, DeviceSurface& device, double ratio)
      : Surface(id), device_(device), ratio_(ratio) {}

  void Line(double x1, double y1, double x2, double y2, Colour colour, LineMode mode) final;
  void Circle(double x, double y, double r, Colour colour) final;
  void Arc(double x, double y, double r, Colour colour, double start, double end) final;

  // Draws whatever is held back, so that the image holds every call so far.
  virtual void Settle() = 0;
  // The image has been made anew at `ratio`, of the background everywhere: the calls from now on
  // are drawn at that ratio, and none before is held or remembered.
  virtual void Restart(double ratio) { ratio_ = ratio; }

 protected:
  virtual void Draw(const DeviceCall& call) = 0;

  DeviceSurface& device_;

 private:
  DevicePoint ToDevice(double x, double y) const;
  int32_t ToDevice(double length) const;

  double ratio_;
};

// The straightforward way, which the difference layer must look like: every call drawn at once,
// every clear erasing the whole image.
class PlainSurface final : public PixelSurface {
 public:
  using PixelSurface::PixelSurface;

  void Clear() override;
  void Settle() override {}

 private:
  void Draw(const DeviceCall& call) override;
};

}  // namespace caldovan
