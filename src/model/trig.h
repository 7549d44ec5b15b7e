// Sine and cosine for the model.
//
// The desktop keeps its C library's functions, so that its numbers stay exactly those of the
// platform. The browser's C library rounds about one result in seven hundred differently; there
// the model takes the portable pair below, correctly rounded and so the same on every build.
#pragma once

#include <cmath>

namespace caldovan {

// Correctly rounded for |x| below 2^30 (to nearest, but for arguments whose exact result lies
// within about 2^-100 of a rounding boundary); NaN for NaN and infinities.
double PortableSine(double x);
double PortableCosine(double x);

#if defined(__EMSCRIPTEN__) || defined(CALDOVAN_PORTABLE_TRIG)
inline double Sine(double x) {
  return PortableSine(x);
}
inline double Cosine(double x) {
  return PortableCosine(x);
}
#else
inline double Sine(double x) {
  return std::sin(x);
}
inline double Cosine(double x) {
  return std::cos(x);
}
#endif

}  // namespace caldovan
