// Twips on the screen: both front ends place and draw with these conversions.
#pragma once

#include <algorithm>
#include <cstdint>

#include "model/rounding.h"

namespace caldovan {

inline constexpr double kTwipsPerPixel = 15.0;  // 96 dots per inch

// Logical pixels for a position or a length in twips.
inline int32_t TwipsToPixels(double twips) {
  return RoundToInt32(twips / kTwipsPerPixel);
}

// Device pixels at `ratio` device pixels per logical pixel. Kept far beyond any surface, so that
// the bounds arithmetic and the rasterisers stay in range.
inline int32_t TwipsToDevicePixels(double twips, double ratio) {
  constexpr int32_t kLimit = 1 << 24;
  return std::clamp(RoundToInt32(twips * ratio / kTwipsPerPixel), -kLimit, kLimit);
}

}  // namespace caldovan
