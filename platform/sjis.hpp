// Shift-JIS: lead bytes, column widths, the character-boundary search, and
// the mapping of Shift-JIS text to what a terminal in the user's locale
// shows (code page 932 through iconv, plus the PC-98 half-width
// line-drawing codes, which code page 932 lacks).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "platform/screen_model.hpp"

namespace platform::sjis {

inline bool is_lead(unsigned char c) {
  return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC);
}
inline bool is_trail(unsigned char c) { return c >= 0x40 && c <= 0xFC && c != 0x7F; }

// Screen columns of a double-byte character: 1 for lead byte 0x85, or 0x86
// with a trail byte below 0x9F (the PC-98 half-width set), else 2.
inline int width(unsigned char lead, unsigned char trail) {
  return (lead == 0x85 || (lead == 0x86 && trail < 0x9F)) ? 1 : 2;
}

// First occurrence of t in s at a character boundary, or nullptr (an empty
// t matches at s). Never reads past the NUL of s.
const char* find(const char* s, const char* t);

// One terminal column as the painter sends it.
struct TermCell {
  wchar_t wc;          // a code point; 0: the right half of the glyph to its left
  std::uint16_t attr;  // the model's attribute word
  bool operator==(const TermCell&) const = default;
};

// Shift-JIS to the terminal's encoding. The codeset is the locale's
// (nl_langinfo(CODESET)): UTF-8, EUC-JP, an ASCII-only one, or Shift-JIS
// itself. A character the codeset cannot show, a byte that forms no
// character and a control byte show as placeholders, one per column.
class DisplayMap {
 public:
  explicit DisplayMap(std::string_view codeset);
  ~DisplayMap();
  DisplayMap(const DisplayMap&) = delete;
  DisplayMap& operator=(const DisplayMap&) = delete;

  // Fills out[0 .. n-1] from one model row of n cells: one terminal column
  // per model column. A glyph narrower than its model width is followed by
  // blanks; a tab cell shows as a blank.
  void map_row(const Cell* cells, int n, TermCell* out) const;

  // Converts text for a terminal (standard output): newline and tab pass,
  // every other control byte and every invalid byte becomes a placeholder.
  std::string to_terminal(std::string_view sjis) const;

  // Encodes a code point in the codeset ("" when it cannot be shown there).
  std::string encode(wchar_t wc) const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// Turns characters typed in the terminal's codeset into Shift-JIS, one
// character at a time, for the keyboard.
class InputConverter {
 public:
  explicit InputConverter(std::string_view codeset);
  ~InputConverter();
  InputConverter(const InputConverter&) = delete;
  InputConverter& operator=(const InputConverter&) = delete;

  enum class Result { kMore, kDone, kInvalid };
  // Feeds one byte of a character. kMore: the character is not complete;
  // kDone: *out holds its Shift-JIS bytes (empty when Shift-JIS cannot hold
  // it); kInvalid: the bytes so far form no character and are dropped.
  Result feed(unsigned char byte, std::string* out);
  // Drops the bytes of an unfinished character.
  void reset();

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// Converts UTF-8 text to Shift-JIS (code page 932, the box characters as the
// PC-98 half-width codes); for tests and fixtures. Characters Shift-JIS
// cannot hold are dropped.
std::string from_utf8(std::string_view utf8);

}  // namespace platform::sjis
