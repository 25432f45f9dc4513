// ASCII letters and white space, for the words, names, answers and numbers
// that are selkora's own: the one case fold of the program. Nothing here
// consults the locale, which the program sets for the terminal's sake, and
// nothing here depends on anything else. Part of the door: the program
// reaches it through console.hpp.
#pragma once

#include <string>
#include <string_view>

namespace platform {

// 'a'..'z' become 'A'..'Z'; every other value is returned as it is.
constexpr int ascii_upper(int c) { return c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c; }

// The white space atol skips: blank, \t, \n, \v, \f and \r.
constexpr bool is_ascii_space(int c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// Whether a and b hold the same bytes once the letters a to z are folded.
constexpr bool equal_folded(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (ascii_upper(static_cast<unsigned char>(a[i])) !=
        ascii_upper(static_cast<unsigned char>(b[i])))
      return false;
  return true;
}

// A codeset's name as names are compared: '-' and '_' dropped, the letters
// upper-cased, so that utf-8, UTF_8 and UTF8 are one name.
inline std::string squeeze(std::string_view codeset) {
  std::string s;
  for (char c : codeset) {
    if (c == '-' || c == '_') continue;
    s += static_cast<char>(ascii_upper(static_cast<unsigned char>(c)));
  }
  return s;
}

}  // namespace platform
