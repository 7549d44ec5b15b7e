#include "render/difference_surface.h"

#include <algorithm>
#include <span>

namespace caldovan {
namespace {

// How far ahead in the frame before a call is looked for: a frame leaves out or adds a few calls
// at a time, and a call not found counts as new, which is never wrong.
constexpr size_t kLookAhead = 64;

void AddReach(const DevicePixels& reach, Damage& damage) {
  for (const DeviceRect& r : reach.Rects()) damage.Add(r);
}

// Adds the pixels of `a` outside `b`.
void AddOutside(const DeviceRect& a, const DeviceRect& b, Damage& damage) {
  const DeviceRect both = Intersection(a, b);
  if (both.IsEmpty()) {
    damage.Add(a);
    return;
  }
  damage.Add({a.left, a.top, a.right, both.top - 1});
  damage.Add({a.left, both.bottom + 1, a.right, a.bottom});
  damage.Add({a.left, both.top, both.left - 1, both.bottom});
  damage.Add({both.right + 1, both.top, a.right, both.bottom});
}

}  // namespace

DifferenceSurface::DifferenceSurface(SurfaceId id, DeviceSurface& device, double ratio)
    : PixelSurface(id, device, ratio) {
  shown_.reserve(kMaxCalls);
  held_.reserve(kMaxCalls);
}

void DifferenceSurface::Draw(const DeviceCall& call) {
  const DevicePixels reach = device_.Reach(call);
  const Held held{call, reach, reach.Bounds()};
  if (!settled_) {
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
  const DeviceRect bounds = device_.Bounds();
  const DeviceRect area = Intersection(held.bounds, bounds);
  if (area.IsEmpty()) return;
  device_.DrawWithin(held.call, area);
  for (const DeviceRect& r : held.reach.Rects()) {
    const DeviceRect shown = Intersection(r, bounds);
    if (!shown.IsEmpty()) device_.Changed(shown);
  }
}

void DifferenceSurface::Clear() {
  settled_ = false;
  held_.clear();
}

void DifferenceSurface::Settle() {
  if (settled_) return;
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
      if (held.reach.Meets(area)) device_.DrawWithin(held.call, Intersection(held.bounds, area));
    }
    device_.Changed(area);
  }
  shown_.swap(held_);
  shownComplete_ = true;
  settled_ = true;
}

void DifferenceSurface::Restart(double ratio) {
  PixelSurface::Restart(ratio);
  // An image of the background holds no call.
  shown_.clear();
  shownComplete_ = true;
  held_.clear();
  settled_ = true;
}

void DifferenceSurface::AddReplaced(std::span<const Held> gone, std::span<const Held> come,
                                    Damage& damage) {
  if (gone.size() != come.size()) {
    for (const Held& held : gone) AddReach(held.reach, damage);
    for (const Held& held : come) AddReach(held.reach, damage);
    return;
  }
  // A filled box in the place of a filled box of the same colour changes only the pixels that one
  // of them covers and the other does not: every pixel keeps the same colours written in the same
  // order.
  for (size_t i = 0; i < come.size(); ++i) {
    const DeviceCall& was = gone[i].call;
    const DeviceCall& is = come[i].call;
    if (was.kind == DeviceCall::Kind::FilledBox && is.kind == DeviceCall::Kind::FilledBox &&
        was.colour == is.colour) {
      AddOutside(gone[i].bounds, come[i].bounds, damage);
      AddOutside(come[i].bounds, gone[i].bounds, damage);
      continue;
    }
    AddReach(gone[i].reach, damage);
    AddReach(come[i].reach, damage);
  }
}

void DifferenceSurface::AddDifferences(const std::vector<Held>& before,
                                       const std::vector<Held>& now, Damage& damage) {
  size_t next = 0;   // the first call of `before` not yet passed
  size_t added = 0;  // the first call of `now` after the last one in common
  for (size_t i = 0; i < now.size(); ++i) {
    const size_t end = std::min(before.size(), next + kLookAhead);
    size_t found = next;
    while (found < end && !(before[found].call == now[i].call)) ++found;
    if (found == end) continue;
    AddReplaced(std::span(before).subspan(next, found - next),
                std::span(now).subspan(added, i - added), damage);
    next = found + 1;
    added = i + 1;
  }
  AddReplaced(std::span(before).subspan(next), std::span(now).subspan(added), damage);
}

std::unique_ptr<PixelSurface> MakePixelSurface(SurfaceId id, DeviceSurface& device, double ratio,
                                               Surfaces surfaces) {
  if (surfaces == Surfaces::Plain) return std::make_unique<PlainSurface>(id, device, ratio);
  return std::make_unique<DifferenceSurface>(id, device, ratio);
}

}  // namespace caldovan
