#include "model/number_text.h"

#include <charconv>
#include <cmath>

namespace caldovan {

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

NumberText NumberText::Real(double value, const DecimalSeparator& separator) {
  if (value == 0) value = 0;  // folds a negative zero into 0
  // to_chars is locale-independent and follows printf's %.15g, which already switches to the
  // exponent form below 1e-4 and from 1e15 and drops trailing zeros.
  std::array<char, 32> raw{};
  auto [end, ec] =
      std::to_chars(raw.data(), raw.data() + raw.size(), value, std::chars_format::general, 15);
  NumberText t;
  if (ec != std::errc{}) return t;
  std::string_view sep = separator.View();
  for (const char* p = raw.data(); p != end; ++p) {
    if (*p == '.') {
      for (char c : sep) t.text_[t.size_++] = c;
    } else {
      t.text_[t.size_++] = *p == 'e' ? 'E' : *p;
    }
  }
  return t;
}

}  // namespace caldovan
