// How the window draws: the plain way, which the tests take as right, or with savings that must
// show the same pixels. Each saving can be turned off on its own, so that a benchmark can measure
// what it buys in the same run as the rest.
#pragma once

#include "render/difference_surface.h"

namespace caldovan {

struct Savings {
  // What each drawing area puts in front of its image.
  Surfaces surfaces = Surfaces::Difference;
  // Large circles and arcs filled from the pixels that Qt gave them the first time.
  bool keptOutlines = true;
  // The cursor shapes painted by their picture box instead of child widgets that Qt moves.
  bool paintedMarkers = true;
};

// What the plain window makes: none of them.
inline constexpr Savings kNoSavings{
    .surfaces = Surfaces::Plain, .keptOutlines = false, .paintedMarkers = false};

}  // namespace caldovan
