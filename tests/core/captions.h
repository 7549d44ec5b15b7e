// The forms a caption of the window may take: the phase texts, integers, reals in the general
// form, the energy label. Used by the core tests and by the tests that read the real widgets.
#pragma once

#include <array>
#include <cstddef>
#include <string_view>

#include "engine/frame.h"

namespace caldovan::testing {

inline constexpr std::array<std::string_view, 4> kPhaseTexts = {
    "compressione  (pseudo isoterma)",
    "sposta per scaldare  (pseudo isocora)",
    "espansione   (pseudo isoterma)",
    "sposta per raffreddare  (pseudo isocora)",
};

inline bool IsPhaseText(std::string_view text) {
  for (std::string_view phase : kPhaseTexts)
    if (text == phase) return true;
  return false;
}

inline bool AllDigits(std::string_view text) {
  for (char c : text)
    if (c < '0' || c > '9') return false;
  return true;
}

// Decimal digits, a leading minus sign when negative, no leading zero, no negative zero, no
// grouping.
inline bool IsIntegerText(std::string_view text) {
  bool negative = !text.empty() && text.front() == '-';
  if (negative) text.remove_prefix(1);
  if (text.empty() || !AllDigits(text)) return false;
  if (text.front() == '0') return text.size() == 1 && !negative;
  return true;
}

// A real in the general form: at most 15 significant digits, no trailing zeros and no bare
// trailing separator, no leading zeros, no negative zero, `separator` as the only decimal mark,
// and the exponent form (7E-05, 1.5E+15) exactly where the decimal exponent is below -4 or above
// 14.
inline bool IsGeneralNumberText(std::string_view text, std::string_view separator = ".") {
  bool negative = !text.empty() && text.front() == '-';
  if (negative) text.remove_prefix(1);
  std::string_view exponent;
  bool exponentForm = false;
  if (std::size_t e = text.find('E'); e != std::string_view::npos) {
    exponentForm = true;
    exponent = text.substr(e + 1);
    text = text.substr(0, e);
  }
  std::string_view whole = text;
  std::string_view fraction;
  if (std::size_t p = text.find(separator); p != std::string_view::npos) {
    whole = text.substr(0, p);
    fraction = text.substr(p + separator.size());
    if (fraction.empty()) return false;
  }
  if (whole.empty() || !AllDigits(whole) || !AllDigits(fraction)) return false;
  if (!fraction.empty() && fraction.back() == '0') return false;
  if (whole.size() > 1 && whole.front() == '0') return false;

  // Significant digits, and the decimal exponent of the first one.
  int leadingZeros = 0;
  if (whole == "0") {
    while (static_cast<std::size_t>(leadingZeros) < fraction.size() &&
           fraction[static_cast<std::size_t>(leadingZeros)] == '0')
      ++leadingZeros;
  }
  std::size_t digits =
      (whole == "0" ? 0 : whole.size()) + fraction.size() - static_cast<std::size_t>(leadingZeros);
  if (digits == 0) return !negative && fraction.empty() && !exponentForm;  // only "0"
  if (digits > 15) return false;

  if (!exponentForm) {
    int decimalExponent = whole == "0" ? -(leadingZeros + 1) : static_cast<int>(whole.size()) - 1;
    return decimalExponent >= -4 && decimalExponent <= 14;
  }
  if (whole.size() != 1 || whole == "0") return false;
  if (exponent.size() < 3 || (exponent.front() != '+' && exponent.front() != '-')) return false;
  std::string_view value = exponent.substr(1);
  if (!AllDigits(value)) return false;
  int magnitude = 0;
  for (char c : value) magnitude = magnitude * 10 + (c - '0');
  int decimalExponent = exponent.front() == '-' ? -magnitude : magnitude;
  return decimalExponent < -4 || decimalExponent > 14;
}

// The energy label: the waiting text, or the last revolution's energy as an integer.
inline bool IsEnergyText(std::string_view text) {
  return text == kWaitingText || IsIntegerText(text);
}

}  // namespace caldovan::testing
