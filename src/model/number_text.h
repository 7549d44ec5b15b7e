// Caption texts of numbers, written into a fixed buffer so that a frame allocates nothing.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace caldovan {

// The user's decimal separator (one character, or a short UTF-8 sequence).
class DecimalSeparator {
 public:
  constexpr DecimalSeparator() = default;
  // Keeps at most four bytes; an empty or longer text falls back to a point.
  explicit DecimalSeparator(std::string_view text);
  std::string_view View() const { return {bytes_.data(), size_}; }

 private:
  std::array<char, 4> bytes_{'.'};
  std::size_t size_ = 1;
};

class NumberText {
 public:
  // Decimal digits with a leading minus sign when negative.
  static NumberText Integer(int32_t value);
  // The general form: at most 15 significant digits, rounded to nearest with ties to even, no
  // trailing zeros and no bare trailing separator, a negative zero shown as 0, exponent form
  // (7E-05, 1E+15) when the decimal exponent is below -4 or above 14; "inf", "-inf", "nan".
  // The same text on every build and in every locale: no C library formatting is involved.
  static NumberText Real(double value, const DecimalSeparator& separator);

  std::string_view View() const { return {text_.data(), size_}; }

 private:
  void Append(std::string_view text);
  // `significant` without trailing zeros, the leading digit first: 1,5E+20.
  void AppendExponentForm(std::string_view significant, int exponent,
                          const DecimalSeparator& separator);
  // All 15 `digits`, of which the first `significant` count: 0,0015 or 123,4.
  void AppendPositionalForm(std::string_view digits, std::size_t significant, int exponent,
                            const DecimalSeparator& separator);

  std::array<char, 40> text_{};
  std::size_t size_ = 0;
};

}  // namespace caldovan
