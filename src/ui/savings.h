// The savings that the window makes beyond drawing again only where frames differ. Each one can be
// turned off on its own, so that a benchmark can measure what it buys in the same run as the rest.
#pragma once

namespace caldovan {

struct Savings {
  // Large circles and arcs filled from the pixels that Qt gave them the first time.
  bool keptOutlines = true;
  // The cursor shapes painted by their picture box instead of child widgets that Qt moves.
  bool paintedMarkers = true;
  // Caption labels drawn from glyph tables instead of by QLabel.
  bool glyphLabels = true;
};

// What the plain window makes: none of them.
inline constexpr Savings kNoSavings{
    .keptOutlines = false, .paintedMarkers = false, .glyphLabels = false};

}  // namespace caldovan
