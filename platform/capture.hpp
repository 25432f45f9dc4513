// Captures in UTF-8: which encoding a capture is read in, the check that a
// text is UTF-8, and its conversion to Shift-JIS as code page 932 has it.
// Part of the door: the program reaches it through console.hpp.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

#include "platform/sjis.hpp"

namespace platform {

// A capture may be UTF-8 rather than Shift-JIS. Read as UTF-8 it is
// converted as iconv -f UTF-8 -t CP932 converts it, character by character;
// a character code page 932 lacks, and a byte sequence that is not UTF-8,
// becomes 〓 (0x81 0xAC).

enum class Encoding { kDetect, kShiftJis, kUtf8 };

// The encoding SELKORA_ENCODING asks for, in any letter case: "sjis",
// "shift_jis" or "cp932" Shift-JIS, "utf-8" or "utf8" UTF-8; unset, empty
// or anything else kDetect.
Encoding requested_encoding();

// Tells, from the blocks of a text fed in order, whether the text is UTF-8:
// valid throughout and holding at least one byte of 0x80 or above.
class Utf8Check {
 public:
  // Feeds the next bytes of the text.
  void feed(const char* p, std::size_t n);
  // False once a sequence that is not UTF-8 has been fed; one left
  // unfinished at the end of what was fed does not count yet.
  bool valid() const { return valid_; }
  // True once a byte of 0x80 or above has been fed.
  bool multibyte() const { return multibyte_; }
  // At the end of the text: valid, nothing unfinished, and multibyte.
  bool is_utf8() const { return valid_ && held_ == 0 && multibyte_; }

 private:
  // The start of a text is checked a sequence at a time, the rest in
  // chunks of the bulk check.
  static constexpr std::size_t kFirstStretch = 4096;
  static constexpr std::size_t kBulkChunk = 4096;
  // Checks the sequences that begin in p[i .. stop), each judged on the
  // bytes up to n; returns the offset after the last one.
  std::size_t check_sequences(const unsigned char* p, std::size_t i, std::size_t stop,
                              std::size_t n);

  std::size_t fed_ = 0;  // bytes fed so far
  bool valid_ = true;
  bool multibyte_ = false;
  int held_ = 0;  // bytes of an unfinished sequence at the end of the last feed
  unsigned char unfinished_[4] = {};
};

// UTF-8 to Shift-JIS, whole characters at a time. Looks characters up in
// code page 932 as they are first met and keeps the answers.
class Utf8ToShiftJis {
 public:
  Utf8ToShiftJis();
  ~Utf8ToShiftJis();
  Utf8ToShiftJis(const Utf8ToShiftJis&) = delete;
  Utf8ToShiftJis& operator=(const Utf8ToShiftJis&) = delete;

  struct Step {
    std::size_t consumed;  // UTF-8 bytes taken: whole characters
    int produced;          // Shift-JIS bytes made
    int cut;               // the second byte of a last character that did not fit, or -1
  };
  // Converts characters from in[0 .. n) until `room` Shift-JIS bytes are
  // made or the input ends. A double-byte character of which only its first
  // byte fits is taken with that byte; cut holds its second. out may be null
  // when only the counts matter. An unfinished sequence at the end counts as
  // not UTF-8.
  Step take(const char* in, std::size_t n, char* out, int room);
  // At least as many Shift-JIS bytes as valid UTF-8 in[0 .. n) makes.
  static std::size_t most(const char* in, std::size_t n);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};


// The program's one conversion of UTF-8 text to Shift-JIS, all of it, as
// Utf8ToShiftJis converts it: a character code page 932 lacks, and a byte
// sequence that is not UTF-8, becomes 〓.
std::string to_shift_jis(std::string_view utf8);
// True when the whole of `text` is UTF-8 by Utf8Check.
bool is_utf8(std::string_view text);
// UTF-8 text as a terminal of this codeset shows it (see out_puts_utf8).
std::string utf8_for_terminal(std::string_view utf8, const sjis::Codeset& codeset);

}  // namespace platform
