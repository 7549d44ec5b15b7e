// A drawing surface on a canvas of the page, at the screen's device pixels. The canvas is the
// persistent image: the browser shows it only between the module's turns, so a frame is never
// seen half-drawn.
#pragma once

#include <string_view>

#include "render/surface.h"

namespace caldovan {

class CanvasSurface final : public Surface {
 public:
  CanvasSurface(std::string_view name, int id, double ratio)
      : name_(name), id_(id), ratio_(ratio) {}

  std::string_view Name() const override { return name_; }
  void Line(double x1, double y1, double x2, double y2, Colour colour, LineMode mode) override;
  void Circle(double x, double y, double r, Colour colour) override;
  void Arc(double x, double y, double r, Colour colour, double start, double end) override;
  void Clear() override;

 private:
  int Device(double twips) const;

  std::string_view name_;
  int id_;
  double ratio_;
};

}  // namespace caldovan
