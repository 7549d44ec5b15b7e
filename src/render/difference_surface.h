// The surface that the front ends draw on: it draws again only where a frame differs from the one
// before. A frame repeats most of the calls of the one before, in the same order, and a call
// changes only pixels within its reach, always alike: where only calls common to both frames
// reach, the image already holds the right pixels.
//
// A clear erases nothing. The calls after it are held until the image is next needed (Settle),
// then compared in order with the calls that the image holds; the areas that the other calls
// reach are filled with the background and every held call that reaches them is drawn again
// there. Calls without a clear before them (the PV trace) are drawn on top at once.
//
// docs/maintaining.md ("One pixel, file by file") follows a call from the engine to the screen
// through every file, and says in a line what each of the words used here means.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "render/damage.h"
#include "render/pixel_surface.h"

namespace caldovan {

class DifferenceSurface final : public PixelSurface {
 public:
  // Holds and remembers this many calls from one clear to the next: a frame of the schematic
  // makes about 60, the chart with its isotherms about 500. Beyond, it draws everything again.
  static constexpr size_t kMaxCalls = 1024;

  // `device` holds the background everywhere, as a new image does.
  DifferenceSurface(SurfaceId id, DeviceSurface& device, double ratio);

  void Clear() override;
  void Settle() override;
  void Restart(double ratio) override;

 private:
  struct Held {
    DeviceCall call;
    DevicePixels reach;
    DeviceRect bounds;  // of the reach
  };

  void Draw(const DeviceCall& call) override;
  // Draws the call over what the image holds.
  void DrawOnTop(const Held& held);
  // Adds the pixels that the calls left out between two calls in common, and those put in their
  // place, may change.
  static void AddReplaced(std::span<const Held> gone, std::span<const Held> come, Damage& damage);
  // Adds the pixels that the calls of `before` and of `now` that the two do not have in common,
  // in the same order, may change differently.
  static void AddDifferences(const std::vector<Held>& before, const std::vector<Held>& now,
                             Damage& damage);

  // The calls since the last clear that the image holds, complete unless there were more.
  std::vector<Held> shown_;
  bool shownComplete_ = true;
  // The calls since a clear, not drawn yet while the surface is not settled.
  std::vector<Held> held_;
  bool settled_ = true;  // the image holds every call so far
};

// What a front end puts in front of its toolkit's image.
enum class Surfaces : uint8_t {
  Difference,  // the difference layer: drawn again, and shown again, only where a frame differs
  Plain,       // PlainSurface, which it must look like: the tests compare the two
};

std::unique_ptr<PixelSurface> MakePixelSurface(SurfaceId id, DeviceSurface& device, double ratio,
                                               Surfaces surfaces);

}  // namespace caldovan
