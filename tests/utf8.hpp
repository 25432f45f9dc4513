// UTF-8 for the tests of either layer and the harnesses: a code point's
// bytes and back, for whatever code point (none is refused).
#pragma once

#include <algorithm>
#include <string>
#include <string_view>

namespace selkora::testing {

// The bytes of the UTF-8 sequence that `lead` opens (1 for a byte that
// opens none).
inline int utf8_length(unsigned char lead) {
  if ((lead & 0xE0) == 0xC0) return 2;
  if ((lead & 0xF0) == 0xE0) return 3;
  if ((lead & 0xF8) == 0xF0) return 4;
  return 1;
}

// The UTF-8 bytes of a code point.
inline std::string utf8(char32_t cp) {
  std::string s;
  if (cp < 0x80) {
    s += static_cast<char>(cp);
  } else if (cp < 0x800) {
    s += static_cast<char>(0xC0 | cp >> 6);
    s += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    s += static_cast<char>(0xE0 | cp >> 12);
    s += static_cast<char>(0x80 | (cp >> 6 & 0x3F));
    s += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    s += static_cast<char>(0xF0 | cp >> 18);
    s += static_cast<char>(0x80 | (cp >> 12 & 0x3F));
    s += static_cast<char>(0x80 | (cp >> 6 & 0x3F));
    s += static_cast<char>(0x80 | (cp & 0x3F));
  }
  return s;
}

// The code point of one UTF-8 sequence, as many bytes as s holds (its
// first byte alone when that opens no sequence); 0 for an empty s.
inline char32_t code_point(std::string_view s) {
  auto b = [&](std::size_t i) { return static_cast<char32_t>(static_cast<unsigned char>(s[i])); };
  switch (s.size()) {
    case 2:
      return (b(0) & 0x1F) << 6 | (b(1) & 0x3F);
    case 3:
      return (b(0) & 0x0F) << 12 | (b(1) & 0x3F) << 6 | (b(2) & 0x3F);
    case 4:
      return (b(0) & 0x07) << 18 | (b(1) & 0x3F) << 12 | (b(2) & 0x3F) << 6 | (b(3) & 0x3F);
    default:
      return s.empty() ? 0 : b(0);
  }
}

// The code points of a UTF-8 text; a sequence cut short by the text's end
// is taken as far as it goes.
inline std::u32string code_points(std::string_view s) {
  std::u32string out;
  for (std::size_t i = 0; i < s.size();) {
    const std::size_t n = std::min<std::size_t>(utf8_length(static_cast<unsigned char>(s[i])),
                                                s.size() - i);
    out += code_point(s.substr(i, n));
    i += n;
  }
  return out;
}

}  // namespace selkora::testing
