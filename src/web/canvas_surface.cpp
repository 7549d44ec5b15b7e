#include "web/canvas_surface.h"

#include <numbers>

#include "web/page_calls.h"

namespace caldovan {
namespace {

// The page's circles and arcs are rings of whole pixels within half a pixel of the radius: two
// pixels of room hold them.
constexpr int32_t kPenRoom = 2;

}  // namespace

DevicePixels CanvasSurface::Reach(const DeviceCall& call) const {
  // The page draws a box outline as its four edges.
  if (call.kind == DeviceCall::Kind::Box) return EdgesOf(call);
  return {{ReachWithPen(call, kPenRoom)}, 1};
}

void CanvasSurface::FillBackground(const DeviceRect& area) {
  page_fill_background(id_, area.left, area.top, area.right, area.bottom);
}

void CanvasSurface::DrawWithin(const DeviceCall& call, const DeviceRect& clip) {
  page_clip(id_, clip.left, clip.top, clip.right, clip.bottom);
  switch (call.kind) {
    case DeviceCall::Kind::Line:
      page_line(id_, call.from.x, call.from.y, call.to.x, call.to.y, call.colour);
      break;
    case DeviceCall::Kind::Box:
      page_box(id_, call.from.x, call.from.y, call.to.x, call.to.y, call.colour);
      break;
    case DeviceCall::Kind::FilledBox:
      // Both corners included, so the fill covers the outline's pixels too.
      page_fill(id_, call.from.x, call.from.y, call.to.x, call.to.y, call.colour);
      break;
    case DeviceCall::Kind::Circle:
      page_arc(id_, call.centre.x, call.centre.y, call.radius, call.colour, 0,
               2 * std::numbers::pi);
      break;
    case DeviceCall::Kind::Arc:
      page_arc(id_, call.centre.x, call.centre.y, call.radius, call.colour, call.start, call.sweep);
      break;
  }
  page_unclip(id_);
}

}  // namespace caldovan
