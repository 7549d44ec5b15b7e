// The colours of every picture and control: 24-bit integers with red in the low byte.
#pragma once

#include <cstdint>

namespace caldovan {

// r + 256 g + 65536 b.
using Colour = int32_t;

constexpr Colour Rgb(int r, int g, int b) {
  return r + 256 * g + 65536 * b;
}
constexpr int RedOf(Colour c) {
  return c & 0xFF;
}
constexpr int GreenOf(Colour c) {
  return (c >> 8) & 0xFF;
}
constexpr int BlueOf(Colour c) {
  return (c >> 16) & 0xFF;
}

inline constexpr Colour kBlack = Rgb(0, 0, 0);
inline constexpr Colour kRed = Rgb(255, 0, 0);
inline constexpr Colour kBlue = Rgb(0, 0, 255);
inline constexpr Colour kGreen = Rgb(0, 255, 0);
inline constexpr Colour kYellow = Rgb(255, 255, 0);
inline constexpr Colour kWhite = Rgb(255, 255, 255);
inline constexpr Colour kCalibrationGrey = Rgb(170, 170, 170);  // extreme pressures and volumes
inline constexpr Colour kSquareGreen = Rgb(0, 192, 0);          // caption of the 10 J square
inline constexpr Colour kDarkGreen = Rgb(0, 128, 0);

constexpr Colour GreyLevel(int16_t n) {
  return 65793 * n;
}

}  // namespace caldovan
