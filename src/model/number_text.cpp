#include "model/number_text.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace caldovan {
namespace {

// Unsigned integer of fixed width, 32-bit limbs from the lowest. 1536 bits hold every double
// scaled by the power of ten that puts its leading 15 digits before the point (about 1180 bits
// at most, for the smallest subnormals), so nothing is allocated.
class BigUnsigned {
 public:
  explicit BigUnsigned(uint64_t v) : used_(2) {
    limbs_[0] = static_cast<uint32_t>(v);
    limbs_[1] = static_cast<uint32_t>(v >> 32);
  }

  void Multiply(uint32_t m) {
    uint64_t carry = 0;
    for (size_t i = 0; i < used_; ++i) {
      uint64_t t = uint64_t{limbs_[i]} * m + carry;
      limbs_[i] = static_cast<uint32_t>(t);
      carry = t >> 32;
    }
    if (carry != 0 && used_ < kLimbs) limbs_[used_++] = static_cast<uint32_t>(carry);
  }
  void MultiplyByPowerOfTen(int n) {
    for (; n >= 9; n -= 9) Multiply(1000000000);
    for (; n > 0; --n) Multiply(10);
  }
  void ShiftLeft(int bits) {
    const size_t whole = static_cast<size_t>(bits / 32);
    const int part = bits % 32;
    used_ = std::min(used_ + whole + 1, kLimbs);
    for (size_t i = used_; i-- > 0;) {
      uint64_t hi = i >= whole ? limbs_[i - whole] : 0;
      uint64_t lo = i >= whole + 1 ? limbs_[i - whole - 1] : 0;
      limbs_[i] = static_cast<uint32_t>(((hi << 32 | lo) << part) >> 32);
    }
  }
  void Subtract(const BigUnsigned& o) {  // *this >= o
    int64_t borrow = 0;
    for (size_t i = 0; i < used_; ++i) {
      int64_t t = int64_t{limbs_[i]} - o.limbs_[i] - borrow;
      borrow = t < 0;
      limbs_[i] = static_cast<uint32_t>(t + (borrow << 32));
    }
  }
  friend int Compare(const BigUnsigned& x, const BigUnsigned& y) {
    for (size_t i = std::max(x.used_, y.used_); i-- > 0;)
      if (x.limbs_[i] != y.limbs_[i]) return x.limbs_[i] < y.limbs_[i] ? -1 : 1;
    return 0;
  }

 private:
  static constexpr size_t kLimbs = 48;
  std::array<uint32_t, kLimbs> limbs_{};
  size_t used_ = 0;  // limbs above these are zero
};

constexpr int kDigits = 15;
constexpr uint64_t kLowest = 100000000000000;  // 10^14: the smallest 15-digit number
constexpr uint64_t kPastHighest = 10 * kLowest;

struct Decimal {
  uint64_t digits;  // 15 digits, kLowest <= digits < kPastHighest
  int exponent;     // of the leading digit
};

// value * 10^(14 - exponent) = numerator / denominator, exactly.
struct Scaled {
  BigUnsigned numerator;
  BigUnsigned denominator;
};

// value = mantissa * 2^binaryExponent
Scaled ScaleToDigits(uint64_t mantissa, int binaryExponent, int exponent) {
  Scaled s{BigUnsigned(mantissa), BigUnsigned(1)};
  const int scale = kDigits - 1 - exponent;
  if (binaryExponent >= 0)
    s.numerator.ShiftLeft(binaryExponent);
  else
    s.denominator.ShiftLeft(-binaryExponent);
  if (scale >= 0)
    s.numerator.MultiplyByPowerOfTen(scale);
  else
    s.denominator.MultiplyByPowerOfTen(-scale);
  return s;
}

// How far the exponent is off: -1 when the quotient is below 10^14, +1 when it reaches 10^15.
int ExponentCorrection(const Scaled& s) {
  BigUnsigned bound = s.denominator;
  bound.Multiply(static_cast<uint32_t>(kLowest / 1000000000));
  bound.MultiplyByPowerOfTen(9);
  if (Compare(s.numerator, bound) < 0) return -1;
  bound.Multiply(10);
  return Compare(s.numerator, bound) >= 0 ? 1 : 0;
}

// The quotient, below 10^15 < 2^50, by long division one bit at a time, rounded to nearest with
// ties to even.
Decimal RoundedQuotient(Scaled s, int exponent) {
  uint64_t digits = 0;
  for (int bit = 49; bit >= 0; --bit) {
    BigUnsigned shifted = s.denominator;
    shifted.ShiftLeft(bit);
    if (Compare(s.numerator, shifted) >= 0) {
      s.numerator.Subtract(shifted);
      digits |= uint64_t{1} << bit;
    }
  }
  s.numerator.ShiftLeft(1);  // twice the remainder, against the divisor
  const int half = Compare(s.numerator, s.denominator);
  if (half > 0 || (half == 0 && digits % 2 != 0)) ++digits;
  if (digits == kPastHighest) return {kLowest, exponent + 1};
  return {digits, exponent};
}

// The leading 15 decimal digits of a positive finite value, rounded to nearest with ties to even
// on its exact binary value, as printf's %.15g rounds. Integer arithmetic only, so every build
// gives the same digits whatever its C library.
Decimal LeadingDigits(double value) {
  int binaryExponent = 0;
  const double fraction = std::frexp(value, &binaryExponent);  // exact, in [0.5, 1)
  const auto mantissa = static_cast<uint64_t>(std::ldexp(fraction, 53));
  binaryExponent -= 53;
  // An estimate of floor(log10(value)) from the binary exponent, corrected below.
  int exponent = ((binaryExponent + 52) * 315653) >> 20;
  for (;;) {
    const Scaled s = ScaleToDigits(mantissa, binaryExponent, exponent);
    const int correction = ExponentCorrection(s);
    if (correction == 0) return RoundedQuotient(s, exponent);
    exponent += correction;
  }
}

// The 15 digits as characters, the leading one first.
std::array<char, kDigits> DigitCharacters(uint64_t digits) {
  std::array<char, kDigits> chars{};
  for (size_t i = chars.size(); i-- > 0; digits /= 10)
    chars[i] = static_cast<char>('0' + digits % 10);
  return chars;
}

}  // namespace

DecimalSeparator::DecimalSeparator(std::string_view text) {
  if (text.empty() || text.size() > bytes_.size()) return;
  for (std::size_t i = 0; i < text.size(); ++i) bytes_[i] = text[i];
  size_ = text.size();
}

NumberText NumberText::Integer(int32_t value) {
  NumberText t;
  auto [end, ec] = std::to_chars(t.text_.data(), t.text_.data() + t.text_.size(), value);
  t.size_ = ec == std::errc{} ? static_cast<std::size_t>(end - t.text_.data()) : 0;
  return t;
}

void NumberText::Append(std::string_view text) {
  for (char c : text) text_[size_++] = c;
}

NumberText NumberText::Real(double value, const DecimalSeparator& separator) {
  NumberText t;
  if (std::isnan(value)) {
    t.Append("nan");  // whatever its sign bit, which builds do not agree on
    return t;
  }
  if (value < 0) t.Append("-");
  if (std::isinf(value)) {
    t.Append("inf");
    return t;
  }
  if (value == 0) {
    t.size_ = 0;  // a negative zero shows as 0
    t.Append("0");
    return t;
  }
  const Decimal d = LeadingDigits(std::fabs(value));
  const std::array<char, kDigits> chars = DigitCharacters(d.digits);
  const std::string_view digits(chars.data(), chars.size());
  // Without trailing zeros; the leading digit is never one.
  const std::string_view significant = digits.substr(0, digits.find_last_not_of('0') + 1);
  if (d.exponent < -4 || d.exponent >= kDigits)
    t.AppendExponentForm(significant, d.exponent, separator);
  else
    t.AppendPositionalForm(digits, significant.size(), d.exponent, separator);
  return t;
}

void NumberText::AppendExponentForm(std::string_view significant, int exponent,
                                    const DecimalSeparator& separator) {
  Append(significant.substr(0, 1));
  if (significant.size() > 1) {
    Append(separator.View());
    Append(significant.substr(1));
  }
  Append(exponent < 0 ? "E-" : "E+");
  const int magnitude = std::abs(exponent);
  if (magnitude < 10) Append("0");
  auto [end, ec] = std::to_chars(text_.data() + size_, text_.data() + text_.size(), magnitude);
  if (ec == std::errc{}) size_ = static_cast<std::size_t>(end - text_.data());
}

void NumberText::AppendPositionalForm(std::string_view digits, std::size_t significant,
                                      int exponent, const DecimalSeparator& separator) {
  if (exponent < 0) {
    Append("0");
    Append(separator.View());
    for (int i = exponent; i < -1; ++i) Append("0");
    Append(digits.substr(0, significant));
    return;
  }
  const auto whole = static_cast<std::size_t>(exponent) + 1;
  Append(digits.substr(0, whole));
  if (significant > whole) {
    Append(separator.View());
    Append(digits.substr(whole, significant - whole));
  }
}

}  // namespace caldovan
