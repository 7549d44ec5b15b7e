/*
 * Bounds the pixels a drawing call may touch: one enclosing rectangle, or four thin ones that
 * leave a box's interior out.
 */
#include "render/device_surface.h"

#include <algorithm>

namespace caldovan {

DeviceRect ReachWithPen(const DeviceCall& call, int32_t penRoom) {
  switch (call.kind) {
    case DeviceCall::Kind::FilledBox:
      return {call.from.x, call.from.y, call.to.x, call.to.y};
    case DeviceCall::Kind::Box:
      return {call.from.x - penRoom, call.from.y - penRoom, call.to.x + penRoom,
              call.to.y + penRoom};
    case DeviceCall::Kind::Line:
      // A line's ends come in either order, unlike a box's corners.
      return {
          std::min(call.from.x, call.to.x) - penRoom, std::min(call.from.y, call.to.y) - penRoom,
          std::max(call.from.x, call.to.x) + penRoom, std::max(call.from.y, call.to.y) + penRoom};
    case DeviceCall::Kind::Circle:
    case DeviceCall::Kind::Arc:
      break;
  }
  // An arc takes its whole circle's square, whatever its sweep: radius 10 with penRoom 1 reaches
  // 11 pixels each way.
  const int32_t room = call.radius + penRoom;
  return {call.centre.x - room, call.centre.y - room, call.centre.x + room, call.centre.y + room};
}

DevicePixels EdgesOf(const DeviceCall& box) {
  const DevicePoint a = box.from;
  const DevicePoint b = box.to;
  // The edges share their corner pixels, so their summed areas exceed the outline's.
  return {{DeviceRect{a.x, a.y, b.x, a.y}, DeviceRect{a.x, b.y, b.x, b.y},
           DeviceRect{a.x, a.y, a.x, b.y}, DeviceRect{b.x, a.y, b.x, b.y}},
          4};
}

}  // namespace caldovan
