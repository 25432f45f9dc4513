// Shift-JIS string literals written as UTF-8 in the source:
//   "ファイル %s から読み込みます。"_sj
// is the Shift-JIS text, converted while compiling, as the program converts
// a UTF-8 capture: code page 932 as iconv has it (cp932_encode.inc, made
// while building by tools/cp932_tables.cpp). The box characters ┌ ─ ┐ │ └ ┘
// become selkora's one-column line-drawing codes 0x8652 0x8644 0x8656
// 0x8646 0x865A 0x865E; half-width katakana become single bytes; a
// character code page 932 lacks is a compile error. The same table and
// line-drawing codes serve the Shift-JIS unit's conversions at run time.
#pragma once

#include <cstddef>
#include <cstdint>

namespace sjis_literal {

// Code page 932 holds nothing beyond the Basic Multilingual Plane.
struct Entry {
  char16_t code_point;
  std::uint16_t code;
};

// Code page 932 from U+0080 on, sorted by code point.
inline constexpr Entry kTable[] = {
#include "cp932_encode.inc"
};

// The PC-98 one-column line-drawing codes, in place of code page 932's
// two-column box characters.
inline constexpr Entry kBoxes[] = {
    {u'\u2500', 0x8644}, {u'\u2502', 0x8646}, {u'\u250C', 0x8652},
    {u'\u2510', 0x8656}, {u'\u2514', 0x865A}, {u'\u2518', 0x865E},
};

// The PC-98 line-drawing code of cp, or 0.
constexpr std::uint16_t box_code(char32_t cp) noexcept {
  for (const Entry& box : kBoxes)
    if (box.code_point == cp) return box.code;
  return 0;
}

// Code page 932's code of cp (U+0080 or above), or 0 when it has none.
constexpr std::uint16_t table_code(char32_t cp) noexcept {
  if (cp > 0xFFFF) return 0;
  std::size_t lo = 0, hi = sizeof kTable / sizeof kTable[0];
  while (lo < hi) {
    std::size_t mid = (lo + hi) / 2;
    if (kTable[mid].code_point < cp)
      lo = mid + 1;
    else
      hi = mid;
  }
  return lo != sizeof kTable / sizeof kTable[0] && kTable[lo].code_point == cp ? kTable[lo].code
                                                                              : 0;
}

// The Shift-JIS code of cp (U+0080 or above): the line-drawing code of a
// box character, else code page 932's; 0 when there is none.
constexpr std::uint16_t find_code(char32_t cp) noexcept {
  const std::uint16_t box = box_code(cp);
  return box != 0 ? box : table_code(cp);
}

// find_code for a literal, where a character without a code is an error.
// constexpr, not consteval: clang 14 rejects a consteval call on the
// constructor's own variables; it still runs only while compiling.
constexpr std::uint16_t lookup(char32_t cp) {
  const std::uint16_t code = find_code(cp);
  if (code == 0) throw "code page 932 has no such character";
  return code;
}

template <std::size_t N>
struct Text {
  char bytes[N]{};  // never longer than the UTF-8 text
  std::size_t size = 0;

  consteval Text(const char (&utf8)[N]) {
    std::size_t i = 0;
    while (i + 1 < N) {
      auto b = static_cast<unsigned char>(utf8[i]);
      char32_t cp;
      if (b < 0x80) {
        cp = b;
        i += 1;
      } else if ((b & 0xE0) == 0xC0) {
        cp = (b & 0x1F) << 6 | (utf8[i + 1] & 0x3F);
        i += 2;
      } else if ((b & 0xF0) == 0xE0) {
        cp = (b & 0x0F) << 12 | (utf8[i + 1] & 0x3F) << 6 | (utf8[i + 2] & 0x3F);
        i += 3;
      } else {
        throw "four-byte UTF-8 has no Shift-JIS code";
      }
      // Code page 932 has half-width katakana (and ¥ ‾) in single bytes.
      const std::uint16_t code = cp < 0x80 ? static_cast<std::uint16_t>(cp) : lookup(cp);
      if (code >= 0x100) bytes[size++] = static_cast<char>(code >> 8);
      bytes[size++] = static_cast<char>(code & 0xFF);
    }
    bytes[size] = '\0';
  }
};

// The UTF-8 text of a literal, from its characters.
template <char... C>
struct Stored {
  static constexpr char utf8[] = {C..., '\0'};
  static constexpr Text<sizeof utf8> text{utf8};
};

}  // namespace sjis_literal

// The literal operator takes the characters as a pack (a GNU extension that
// gcc and clang share) rather than as one object of class type: clang 14
// crashes when it prints an expression that holds a literal of the class
// form, as it does for a note while it evaluates a constant initializer
// (a std::vector of them, say).
#if defined(__clang__)
#pragma clang diagnostic push
#pragma clang diagnostic ignored "-Wgnu-string-literal-operator-template"
#elif defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wpedantic"
#endif
template <typename CharT, CharT... C>
constexpr const char* operator""_sj() {
  static_assert(sizeof(CharT) == 1, "_sj takes narrow UTF-8 literals");
  return sjis_literal::Stored<static_cast<char>(C)...>::text.bytes;
}
#if defined(__clang__)
#pragma clang diagnostic pop
#elif defined(__GNUC__)
#pragma GCC diagnostic pop
#endif
