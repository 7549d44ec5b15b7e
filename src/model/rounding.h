// Conversions of reals to integers, and the guarded arithmetic of the few model statements that
// run "with arithmetic errors ignored".
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

namespace caldovan {

// Nearest integer, ties to the even neighbour (2.5 -> 2, 3.5 -> 4, -62.5 -> -62).
// Defined for every input: NaN gives 0, values beyond the 32-bit range saturate at its ends.
constexpr int32_t RoundToInt32(double x) {
  if (x != x) return 0;
  constexpr double kMax = std::numeric_limits<int32_t>::max();
  constexpr double kMin = std::numeric_limits<int32_t>::min();
  // Halfway cases are settled by hand so that the helper stays constexpr and independent of the
  // floating-point rounding mode.
  double whole = x < 0 ? -static_cast<double>(static_cast<int64_t>(std::min(-x, 1e18)))
                       : static_cast<double>(static_cast<int64_t>(std::min(x, 1e18)));
  double frac = x - whole;  // exact: |x| < 2^53 whenever a fraction exists
  if (frac > 0.5 || (frac == 0.5 && std::fmod(whole, 2.0) != 0)) whole += 1;
  if (frac < -0.5 || (frac == -0.5 && std::fmod(whole, 2.0) != 0)) whole -= 1;
  if (whole >= kMax) return std::numeric_limits<int32_t>::max();
  if (whole <= kMin) return std::numeric_limits<int32_t>::min();
  return static_cast<int32_t>(whole);
}

// A division whose failure is ignored: `target` is left unchanged where the divisor is zero or the
// quotient is not a finite number, so no NaN or infinity is ever stored.
inline void DivideIgnoringErrors(double numerator, double divisor, double& target) {
  if (divisor == 0) return;
  double q = numerator / divisor;
  if (!std::isfinite(q)) return;
  target = q;
}

}  // namespace caldovan
