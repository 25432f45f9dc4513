// Pieces of the input, the unit the message-line rule judges. Read with
// fgets(buf, 81), a line comes in pieces of at most 80 bytes, its newline
// with the last of them, and each piece is judged as a line of its own: a
// message piece is stored whole. This is what the stages of the loader
// share: the rule, the lines the block source hands to the readings, and
// where a reading's message pieces go.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/console.hpp"
#include "src/store.hpp"

namespace selkora {

// fgets size of an input read: pieces of at most 80 bytes.
inline constexpr int kInputPiece = 81;
inline constexpr std::size_t kPiece = kInputPiece - 1;
inline constexpr std::size_t kNumberField = 5;
// A line of fewer bytes holds no second piece of five bytes or more, so
// only its first piece can be a message line.
inline constexpr std::size_t kTwoPieces = kPiece + kNumberField;

// A line of the text as the block source hands it to the readings, or a
// part of one: its CR bytes removed, without its newline.
struct LinePart {
  const char* text;
  std::size_t size;
  bool ends;     // the line ends after this part
  bool newline;  // it ends with a newline (the last line of a text may not)
};

// The message-line rule on a piece of `length` bytes as read: at least five
// bytes, the fifth a blank, the first five read as atol does (kept in 16
// bits) giving 1 to 9999. Sets *number then; false for any other piece.
bool is_message_line(const char* piece, int length, std::int16_t* number);

// Whether a number as atol reads it may begin at p, n bytes of the line
// there: white space, a sign, then a digit, all within the number field.
// Only ASCII makes those, so a false answer holds for the Shift-JIS that
// code page 932 makes of UTF-8 text too. n must reach the line's end or
// the number field's last byte for the answer to hold.
inline bool number_begins(const char* p, std::size_t n) {
  const std::size_t field = n < kNumberField - 1 ? n : kNumberField - 1;
  std::size_t k = 0;
  while (k < field && platform::is_ascii_space(static_cast<unsigned char>(p[k]))) ++k;
  if (k < field && (p[k] == '+' || p[k] == '-')) ++k;
  return k < field && p[k] >= '0' && p[k] <= '9';
}

// Where the message pieces of one reading go: its slots and numbers, and
// for a UTF-8 reading each piece's characters as the file holds them.
struct MessageSink {
  char** slots;
  std::int16_t* numbers;
  OriginalLines* originals = nullptr;  // a UTF-8 reading's
  int count = 0;                       // reaches lmax + 1 when the spare slot is used

  // True once the spare slot is used: no more pieces are stored.
  bool full() const { return count > lmax; }
  // Stores a piece in the next slot as hstrcpy would copy it, up to a NUL
  // byte, with a newline after it when `newline` and no NUL cut it short.
  // `original` holds the piece's characters as the file has them; only
  // U+0000 makes a NUL, so it is cut at its own NUL likewise.
  void store(const char* piece, std::size_t length, bool newline, std::int16_t number,
             std::string_view original = {});
};

}  // namespace selkora
