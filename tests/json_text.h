// Text as a JSON string, for the programs that write what the end-to-end scripts read.
#pragma once

#include <string>
#include <string_view>

namespace caldovan::testing {

// The layout's texts hold no control characters; quotes and backslashes are escaped.
inline std::string Quoted(std::string_view text) {
  std::string out = "\"";
  for (char ch : text) {
    if (ch == '"' || ch == '\\') out += '\\';
    out += ch;
  }
  return out + "\"";
}

}  // namespace caldovan::testing
