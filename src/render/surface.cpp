/*
 * Moves points from a picture's own coordinates to its surface's by adding the surface's origin,
 * then calls the surface's virtual drawing methods. Lines and both kinds of box go through one
 * shared shift and differ only in the LineMode. `PcC` has no origin, so its points pass unchanged.
 */
#include "render/surface.h"

#include "model/engine_state.h"

namespace caldovan {
namespace {

struct Origin {
  double dx;
  double dy;
};

// Read on every call: the origins are fields of the state, not cached here.
Origin OriginOf(const EngineState& s, const Surface& surface) {
  switch (surface.Id()) {
    case SurfaceId::Frm:
      return {s.FrmX0, static_cast<double>(s.FrmY0)};
    case SurfaceId::Pct:
      return {s.PctX0, static_cast<double>(s.PctY0)};
    case SurfaceId::PcC:
      break;
  }
  return {0, 0};
}

void ShiftedLine(const EngineState& s, Surface& surface, double x1, double y1, double x2, double y2,
                 Colour colour, LineMode mode) {
  // Both ends get the same shift, so length and direction are kept: with an origin of (100, 50), a
  // line from (0, 0) to (30, 0) runs from (100, 50) to (130, 50).
  Origin o = OriginOf(s, surface);
  surface.Line(x1 + o.dx, y1 + o.dy, x2 + o.dx, y2 + o.dy, colour, mode);
}

}  // namespace

std::string_view NameOf(SurfaceId id) {
  switch (id) {
    case SurfaceId::Frm:
      return "Frm";
    case SurfaceId::Pct:
      return "Pct";
    case SurfaceId::PcC:
      break;
  }
  return "PcC";
}

void DrawLine(const EngineState& s, Surface& surface, double x1, double y1, double x2, double y2,
              Colour colour) {
  ShiftedLine(s, surface, x1, y1, x2, y2, colour, LineMode::Plain);
}

void DrawFilledBox(const EngineState& s, Surface& surface, double x1, double y1, double x2,
                   double y2, Colour colour) {
  ShiftedLine(s, surface, x1, y1, x2, y2, colour, LineMode::FilledBox);
}

void DrawBox(const EngineState& s, Surface& surface, double x1, double y1, double x2, double y2,
             Colour colour) {
  ShiftedLine(s, surface, x1, y1, x2, y2, colour, LineMode::Box);
}

void DrawBlock(const EngineState& s, Surface& surface, double x1, double y1, double x2, double y2,
               Colour colour) {
  // The fill comes first: drawn second, it would cover the outline, which runs along the same
  // corners.
  DrawFilledBox(s, surface, x1, y1, x2, y2, colour);
  DrawBox(s, surface, x1, y1, x2, y2, kInk);
}

void DrawCircle(const EngineState& s, Surface& surface, double x, double y, double r,
                Colour colour) {
  Origin o = OriginOf(s, surface);
  surface.Circle(x + o.dx, y + o.dy, r, colour);
}

}  // namespace caldovan
