// Shift-JIS: lead bytes, column widths and the character-boundary search;
// what a Shift-JIS character is in Unicode (code page 932 as iconv converts
// it, from tables built in, plus the PC-98 half-width line-drawing codes,
// which code page 932 lacks); the one reading of a UTF-8 sequence; the
// terminal's codeset, for standard output and typed text. Nothing here
// depends on anything else of selkora; iconv serves only codesets other
// than UTF-8, ASCII and Shift-JIS, and no iconv descriptor is opened before
// it is first needed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace platform::sjis {

inline bool is_lead(unsigned char c) {
  return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC);
}
inline bool is_trail(unsigned char c) { return c >= 0x40 && c <= 0xFC && c != 0x7F; }
inline bool is_halfwidth_kana(unsigned char c) { return c >= 0xA1 && c <= 0xDF; }

// Screen columns of a double-byte character: 1 for lead byte 0x85, or 0x86
// with a trail byte below 0x9F (the PC-98 half-width set), else 2.
inline int width(unsigned char lead, unsigned char trail) {
  return (lead == 0x85 || (lead == 0x86 && trail < 0x9F)) ? 1 : 2;
}

// First occurrence of t in s at a character boundary, or nullptr (an empty
// t matches at s). Never reads past the NUL of s.
const char* find(const char* s, const char* t);

// The PC-98 one-column line-drawing codes and the Unicode line characters
// they stand for (0x8644 is U+2500 and so on); 0 for any other value.
char32_t box_glyph(std::uint16_t code);
std::uint16_t box_code(char32_t wc);

// One UTF-8 sequence (RFC 3629: no overlong forms, no surrogates, nothing
// above U+10FFFF). kShort: a valid start that the end of the bytes cuts off.
struct Utf8Sequence {
  enum Kind { kValid, kInvalid, kShort } kind;
  int length;  // valid: the sequence; invalid or short: its longest valid start (at least 1)
  char32_t code_point;
};
// The sequence that begins at p[0] (a byte of 0x80 or above), n > 0 bytes
// there. Never reads past p[n - 1].
Utf8Sequence utf8_sequence(const unsigned char* p, std::size_t n);
// The length of the sequence that lead byte b begins, 0 when b begins none
// (a continuation byte, C0, C1, F5 to FF).
int utf8_length(unsigned char b);

// The code page 932 code of a code point, as iconv converts it: a byte
// (never a control byte), lead << 8 | trail, or 0 when code page 932 has
// none. Never fails.
std::uint16_t cp932_code(char32_t wc);

// The kinds of codeset a terminal's locale can name.
enum class CodesetKind {
  kUtf8,
  kAscii,      // ASCII only (C, POSIX), or a codeset iconv does not know
  kShiftJis,   // the terminal reads Shift-JIS itself
  kEastAsian,  // a multi-byte codeset of Japan, China or Korea (EUC-JP, ...)
  kOther,      // an 8-bit codeset (ISO-8859-1, KOI8-R, ...)
};

// The terminal's codeset as the locale names it (nl_langinfo(CODESET)), and
// the mapping of Shift-JIS characters to it.
class Codeset {
 public:
  explicit Codeset(std::string_view name);
  ~Codeset();
  Codeset(const Codeset&) = delete;
  Codeset& operator=(const Codeset&) = delete;

  CodesetKind kind() const;
  const std::string& name() const;

  // The code point a model character shows as: a byte below 0x100 or a
  // double-byte code lead << 8 | trail. 0 for a control byte, a byte or pair
  // that forms no character, and a code with no meaningful glyph (the
  // user-defined area, an unassigned code).
  char32_t decode(std::uint16_t code) const;
  // The bytes of wc in this codeset; "" when it cannot be shown there (a
  // control character, a surrogate, a character the codeset lacks). In an
  // EUC-JP locale the code-page-932 variant (iconv's EUC-JP-MS) gives the
  // codes, so that code page 932's forms of JIS characters (－ ∥ ￠ ￡ ￢ ～)
  // find theirs, and only a code that EUC-JP itself reads is sent: not the
  // NEC row (① Ⅱ) or the IBM extensions outside JIS X 0212, which an
  // EUC-JP terminal drops. *shown, when given, is the code point the
  // locale's codeset itself reads the bytes as, which is the glyph an
  // EUC-JP terminal draws (U+2212 for code page 932's full-width minus);
  // wc where no variant converts. Throws std::bad_alloc when iconv runs out
  // of memory.
  std::string encode(char32_t wc, char32_t* shown = nullptr) const;

  // Shift-JIS text converted for a terminal in this codeset (standard
  // output): newline and tab pass, every other control byte and every
  // byte that forms no character becomes a placeholder, and a character the
  // codeset cannot show becomes one placeholder per column of its width.
  std::string to_terminal(std::string_view sjis) const;

  // The length of the printable character of this codeset that `bytes`
  // begins with; 0 when they begin with a control character or with bytes
  // that form no whole character here. Outside UTF-8 and the multi-byte
  // codesets the bytes 0x80-0x9F are never printable: a terminal in 8-bit
  // mode acts on them (0x9B is CSI).
  std::size_t printable_length(std::string_view bytes) const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// Turns characters typed in the terminal's codeset into Shift-JIS, one
// character at a time, for the keyboard. UTF-8, ASCII and Shift-JIS need
// no iconv; EUC-JP is read as its code-page-932 variant, which takes every
// EUC-JP character and the NEC row and IBM extensions besides.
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

}  // namespace platform::sjis
