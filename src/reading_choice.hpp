// The decision between the readings: which of them read the text, and
// whose lines become the list.
//
// A capture is UTF-8 when its text is valid UTF-8 throughout and holds a
// byte of 0x80 or above (or when UTF-8 is asked for), and that is known
// only at the text's end. A text that fits in the first block is checked
// whole before its first line and read once. In a longer one, the
// Shift-JIS reading starts alone; once a byte of 0x80 or above comes in
// text that is still UTF-8, a UTF-8 reading starts beside it from where it
// stands (the text before was ASCII, the same in both), and the two go on
// until the text shows which it is.
//
// Takes: the encoding asked for; the bytes of each block as the file holds
//   them (see()), then the block's lines (feed()).
// Gives: at the end, the reading that holds made the list, and how many
//   lines it read.
// Keeps: the check of the text so far and the readings still running.
#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string_view>

#include "platform/console.hpp"
#include "src/pieces.hpp"
#include "src/sjis_reading.hpp"
#include "src/utf8_reading.hpp"

namespace selkora {

class ReadingChoice {
 public:
  explicit ReadingChoice(platform::Encoding encoding);

  // The next bytes of the text, before any line that holds them goes to
  // feed(); `at_end`: the text ends with them.
  void see(std::string_view fresh, bool at_end);
  // Whether a reading still stores lines.
  bool wants_lines() const;
  // Whether the text must still be read to tell its encoding.
  bool checking() const { return checking_; }
  // Hands a line, or a part of one, to every reading still running.
  void feed(const LinePart& part) {
    started_ = true;
    if (sjis_) sjis_->feed(part);
    if (utf8_) utf8_->feed(part);
  }

  struct Kept {
    int count;  // message lines read; lmax + 1 when the spare slot was used
    bool utf8;  // the UTF-8 reading's
  };
  // Makes the lines of the reading that holds the list.
  Kept keep();

  // The bytes the check and each reading touched, those of a reading that
  // was dropped too.
  std::size_t check_touched() const { return checked_; }
  std::size_t shift_jis_touched() const;
  std::size_t utf8_touched() const;

 private:
  void drop_utf8();

  platform::Encoding encoding_;
  std::optional<ShiftJisReading> sjis_;
  std::unique_ptr<Utf8Reading> utf8_;
  platform::Utf8Check check_;
  bool checking_;         // the text may yet be UTF-8
  bool started_ = false;  // a line has gone to the readings
  std::size_t checked_ = 0, dropped_sjis_ = 0, dropped_utf8_ = 0;
};

}  // namespace selkora
