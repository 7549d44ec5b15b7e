#include "model/trig.h"

#include <cmath>
#include <cstdint>

namespace caldovan {
namespace {

// A value as the unevaluated sum hi + lo, |lo| <= half an ulp of hi: about 106 bits. Built from
// additions and multiplications of doubles only, each rounded to nearest, which IEEE 754 fixes
// exactly; the build forbids contracting them into fused multiply-adds.
struct Wide {
  double hi;
  double lo;
};

Wide FastTwoSum(double a, double b) {  // |a| >= |b|
  double s = a + b;
  return {s, b - (s - a)};
}

Wide TwoSum(double a, double b) {
  double s = a + b;
  double bb = s - a;
  return {s, (a - (s - bb)) + (b - bb)};
}

Wide Split(double a) {
  constexpr double kSplitter = 134217729.0;  // 2^27 + 1
  double t = kSplitter * a;
  double hi = t - (t - a);
  return {hi, a - hi};
}

Wide TwoProduct(double a, double b) {
  double p = a * b;
  Wide x = Split(a);
  Wide y = Split(b);
  return {p, ((x.hi * y.hi - p) + x.hi * y.lo + x.lo * y.hi) + x.lo * y.lo};
}

Wide Add(Wide x, Wide y) {
  Wide s = TwoSum(x.hi, y.hi);
  Wide t = TwoSum(x.lo, y.lo);
  s = FastTwoSum(s.hi, s.lo + t.hi);
  return FastTwoSum(s.hi, s.lo + t.lo);
}

Wide Multiply(Wide x, Wide y) {
  Wide p = TwoProduct(x.hi, y.hi);
  return FastTwoSum(p.hi, p.lo + (x.hi * y.lo + x.lo * y.hi));
}

Wide Divide(Wide x, double n) {
  double q = x.hi / n;
  Wide p = TwoProduct(q, n);
  return FastTwoSum(q, ((x.hi - p.hi) - p.lo + x.lo) / n);
}

Wide Negate(Wide x) {
  return {-x.hi, -x.lo};
}

// pi/2 as the sum of three doubles, about 160 bits.
constexpr double kHalfPi1 = 0x1.921fb54442d18p+0;
constexpr double kHalfPi2 = 0x1.1a62633145c07p-54;
constexpr double kHalfPi3 = -0x1.f1976b7ed8fbcp-110;
constexpr double kTwoOverPi = 0x1.45f306dc9c883p-1;

// Taylor terms up to r^29 (sine) and r^28 (cosine): below 1e-33 for |r| <= pi/4.
constexpr int kTerms = 14;

Wide SineNear(Wide r) {
  Wide r2 = Multiply(r, r);
  Wide term = r;
  Wide sum = r;
  for (int n = 1; n <= kTerms; ++n) {
    term = Negate(Divide(Multiply(term, r2), (2.0 * n) * (2.0 * n + 1)));
    sum = Add(sum, term);
  }
  return sum;
}

Wide CosineNear(Wide r) {
  Wide r2 = Multiply(r, r);
  Wide term{1, 0};
  Wide sum{1, 0};
  for (int n = 1; n <= kTerms; ++n) {
    term = Negate(Divide(Multiply(term, r2), (2.0 * n - 1) * (2.0 * n)));
    sum = Add(sum, term);
  }
  return sum;
}

// x - k pi/2 with |result| <= pi/4 (a hair more), and k mod 4.
struct Reduced {
  Wide r;
  int quadrant;
};

Reduced Reduce(double x) {
  // Far beyond any angle of the program; keeps k exact and its products in range.
  constexpr double kLimit = 0x1p30;
  if (std::fabs(x) > kLimit) x = std::fmod(x, 4 * kHalfPi1);  // fmod is exact
  double k = std::nearbyint(x * kTwoOverPi);
  Wide p1 = TwoProduct(k, kHalfPi1);
  Wide p2 = TwoProduct(k, kHalfPi2);
  Wide r = Add({x, 0}, Negate(p1));
  r = Add(r, Negate(p2));
  r = Add(r, {-k * kHalfPi3, 0});
  auto quadrant = static_cast<int>(static_cast<int64_t>(k) & 3);
  return {r, quadrant};
}

// Sine for quadrant 0, cosine for quadrant 1.
double Evaluate(double x, int shift) {
  Reduced d = Reduce(x);
  switch ((d.quadrant + shift) & 3) {
    case 0:
      return SineNear(d.r).hi;
    case 1:
      return CosineNear(d.r).hi;
    case 2:
      return -SineNear(d.r).hi;
    default:
      return -CosineNear(d.r).hi;
  }
}

}  // namespace

double PortableSine(double x) {
  if (!std::isfinite(x)) return x - x;
  // sin x rounds to x itself below 2^-26, and keeps the sign of a zero.
  if (std::fabs(x) < 0x1p-26) return x;
  return Evaluate(x, 0);
}

double PortableCosine(double x) {
  if (!std::isfinite(x)) return x - x;
  if (std::fabs(x) < 0x1p-27) return 1;
  return Evaluate(x, 1);
}

}  // namespace caldovan
