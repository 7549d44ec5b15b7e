#include "render/difference_surface.h"

#include <algorithm>
#include <span>

namespace caldovan {
namespace {

// How far ahead in the frame before a call is looked for: a frame leaves out or adds a few calls
// at a time, and a call not found counts as new, which is never wrong.
constexpr size_t kLookAhead = 64;

}  // namespace

DifferenceSurface::DifferenceSurface(SurfaceId id, DeviceSurface& device, double ratio)
    : PixelSurface(id, device, ratio) {
  shown_.reserve(kMaxCalls);
  held_.reserve(kMaxCalls);
}

void DifferenceSurface::Draw(const DeviceCall& call) {
  const Held held{call, device_.Reach(call)};
  if (clearHeld_) {
    if (held_.size() < kMaxCalls) {
      held_.push_back(held);
      return;
    }
    Settle();
  }
  if (shown_.size() < kMaxCalls) {
    shown_.push_back(held);
  } else {
    shownComplete_ = false;
  }
  DrawOnTop(held);
}

void DifferenceSurface::DrawOnTop(const Held& held) {
  const DeviceRect area = Intersection(held.reach, device_.Bounds());
  if (area.IsEmpty()) return;
  device_.DrawWithin(held.call, area);
  device_.Changed(area);
}

void DifferenceSurface::Clear() {
  clearHeld_ = true;
  held_.clear();
}

void DifferenceSurface::Settle() {
  if (!clearHeld_) return;
  Damage areas(device_.Bounds());
  if (shownComplete_) {
    AddDifferences(shown_, held_, areas);
  } else {
    areas.AddEverything();
  }
  // Area by area, each drawn anew whole: where two overlap, the later one is right too.
  for (const DeviceRect& area : areas.Rects()) {
    device_.FillBackground(area);
    for (const Held& held : held_) {
      const DeviceRect clip = Intersection(held.reach, area);
      if (!clip.IsEmpty()) device_.DrawWithin(held.call, clip);
    }
    device_.Changed(area);
  }
  shown_.swap(held_);
  shownComplete_ = true;
  clearHeld_ = false;
}

void DifferenceSurface::AddDifferences(const std::vector<Held>& before,
                                       const std::vector<Held>& now, Damage& damage) {
  auto addReaches = [&damage](std::span<const Held> calls) {
    for (const Held& held : calls) damage.Add(held.reach);
  };
  size_t next = 0;   // the first call of `before` not yet passed
  size_t added = 0;  // the first call of `now` after the last one in common
  for (size_t i = 0; i < now.size(); ++i) {
    const size_t end = std::min(before.size(), next + kLookAhead);
    size_t found = next;
    while (found < end && !(before[found].call == now[i].call)) ++found;
    if (found == end) continue;
    // Left out between two calls in common, and put in their place.
    addReaches(std::span(before).subspan(next, found - next));
    addReaches(std::span(now).subspan(added, i - added));
    next = found + 1;
    added = i + 1;
  }
  addReaches(std::span(before).subspan(next));
  addReaches(std::span(now).subspan(added));
}

std::unique_ptr<PixelSurface> MakePixelSurface(SurfaceId id, DeviceSurface& device, double ratio,
                                               bool plain) {
  if (plain) return std::make_unique<PlainSurface>(id, device, ratio);
  return std::make_unique<DifferenceSurface>(id, device, ratio);
}

}  // namespace caldovan
