// Sine and cosine that give the same double on every build: the C libraries of the desktop and of
// the browser round some results differently, and the mechanism must not depend on which one runs.
#pragma once

namespace caldovan {

// Correctly rounded for |x| below 2^30 (to nearest, but for arguments whose exact result lies
// within about 2^-100 of a rounding boundary); NaN for NaN and infinities.
double Sine(double x);
double Cosine(double x);

}  // namespace caldovan
