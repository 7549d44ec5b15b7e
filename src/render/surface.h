// Drawing surfaces and the primitives that every picture of the program is drawn with.
//
// A surface keeps a persistent image in twips (x right, y down). The primitives add the surface's
// origin to every point, so callers work in coordinates local to their picture.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "model/colour.h"

namespace caldovan {

struct EngineState;

enum class LineMode : uint8_t { Plain, Box, FilledBox };

// Which of the three a surface is: the primitives pick the origin by it.
enum class SurfaceId : uint8_t { Frm, Pct, PcC };

inline constexpr std::array kSurfaceIds{SurfaceId::Frm, SurfaceId::Pct, SurfaceId::PcC};

// "Frm", "Pct" or "PcC".
std::string_view NameOf(SurfaceId id);

// What a window toolkit provides for each drawing area.
class Surface {
 public:
  explicit Surface(SurfaceId id) : id_(id) {}
  virtual ~Surface() = default;
  SurfaceId Id() const { return id_; }
  std::string_view Name() const { return NameOf(id_); }
  // A segment, or the outline or the fill of the rectangle that the two points span.
  virtual void Line(double x1, double y1, double x2, double y2, Colour colour, LineMode mode) = 0;
  virtual void Circle(double x, double y, double r, Colour colour) = 0;
  // Counter-clockwise on the screen from `start` to `end`, radians, 0 along +x.
  virtual void Arc(double x, double y, double r, Colour colour, double start, double end) = 0;
  // Erases the image to the surface's background colour.
  virtual void Clear() = 0;

 private:
  SurfaceId id_;
};

void DrawLine(const EngineState& s, Surface& surface, double x1, double y1, double x2, double y2,
              Colour colour);
void DrawFilledBox(const EngineState& s, Surface& surface, double x1, double y1, double x2,
                   double y2, Colour colour);
void DrawBox(const EngineState& s, Surface& surface, double x1, double y1, double x2, double y2,
             Colour colour);
// A filled rectangle with a black outline on top.
void DrawBlock(const EngineState& s, Surface& surface, double x1, double y1, double x2, double y2,
               Colour colour);
// The radius is a length and is not shifted.
void DrawCircle(const EngineState& s, Surface& surface, double x, double y, double r,
                Colour colour);

}  // namespace caldovan
