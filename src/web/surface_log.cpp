#include "web/surface_log.h"

namespace caldovan {

SurfaceLog::SurfaceLog(Surface& target, std::size_t capacity)
    : Surface(target.Id()), target_(target) {
  calls_.reserve(capacity);
}

void SurfaceLog::Keep(const Call& call) {
  // Never beyond the room reserved at start-up: a frame must not allocate.
  if (calls_.size() == calls_.capacity()) {
    overflowed_ = true;
    return;
  }
  calls_.push_back(call);
}

void SurfaceLog::Line(double x1, double y1, double x2, double y2, Colour colour, LineMode mode) {
  Keep({Op::Line, mode, colour, {x1, y1, x2, y2, 0}});
  target_.Line(x1, y1, x2, y2, colour, mode);
}

void SurfaceLog::Circle(double x, double y, double r, Colour colour) {
  Keep({Op::Circle, LineMode::Plain, colour, {x, y, r, 0, 0}});
  target_.Circle(x, y, r, colour);
}

void SurfaceLog::Arc(double x, double y, double r, Colour colour, double start, double end) {
  Keep({Op::Arc, LineMode::Plain, colour, {x, y, r, start, end}});
  target_.Arc(x, y, r, colour, start, end);
}

void SurfaceLog::Clear() {
  calls_.clear();
  overflowed_ = false;
  target_.Clear();
}

void SurfaceLog::Replay() {
  target_.Clear();
  for (const Call& c : calls_) {
    switch (c.op) {
      case Op::Line:
        target_.Line(c.v[0], c.v[1], c.v[2], c.v[3], c.colour, c.mode);
        break;
      case Op::Circle:
        target_.Circle(c.v[0], c.v[1], c.v[2], c.colour);
        break;
      case Op::Arc:
        target_.Arc(c.v[0], c.v[1], c.v[2], c.colour, c.v[3], c.v[4]);
        break;
    }
  }
}

}  // namespace caldovan
