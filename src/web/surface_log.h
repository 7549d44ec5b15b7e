// The calls drawn on a surface since its last clear, kept in twips so that the picture can be
// drawn again at another pixel ratio (a zoom, another screen) exactly as if it had been drawn
// there. Its room is taken once, at start-up; a frame never allocates.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "render/surface.h"

namespace caldovan {

class SurfaceLog final : public Surface {
 public:
  // Keeps at most `capacity` calls. Once it is full, later calls are still drawn but no longer
  // kept, until the next clear: a replay then draws the calls it kept, which is the picture as
  // it stood when the log filled up (for the PV chart, the cycle traced until then, which the
  // later revolutions only go over again).
  SurfaceLog(Surface& target, std::size_t capacity);

  void Line(double x1, double y1, double x2, double y2, Colour colour, LineMode mode) override;
  void Circle(double x, double y, double r, Colour colour) override;
  void Arc(double x, double y, double r, Colour colour, double start, double end) override;
  void Clear() override;

  // Clears the target and draws every kept call on it again, in order.
  void Replay();

  std::size_t Size() const { return calls_.size(); }
  // Some calls since the last clear were drawn but not kept.
  bool Overflowed() const { return overflowed_; }

 private:
  enum class Op : uint8_t { Line, Circle, Arc };
  struct Call {
    Op op;
    LineMode mode;
    Colour colour;
    double v[5];
  };
  void Keep(const Call& call);

  Surface& target_;
  std::vector<Call> calls_;
  bool overflowed_ = false;
};

}  // namespace caldovan
