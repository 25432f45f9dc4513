// The Shift-JIS reading: the text as read, every byte a byte of its piece,
// so a line's pieces are its bytes from 0, 80, 160 and on, as fgets(buf, 81)
// cuts them.
//
// Takes: the lines of the text in order, each whole or in parts (LinePart).
// Gives: the message pieces to its sink, as reading piece by piece would
//   store them.
// Keeps: the piece a line in parts has begun and not finished, at most
//   80 bytes.
#pragma once

#include <cstddef>
#include <string_view>

#include "src/pieces.hpp"

namespace selkora {

class ShiftJisReading {
 public:
  explicit ShiftJisReading(MessageSink sink) : sink_(sink) {}

  // Cuts the next line or part of a line into pieces and stores those that
  // are message lines; nothing once the sink is full.
  void feed(const LinePart& part) {
    // Most lines come whole and hold one piece, which is no message line
    // unless its fifth byte is a blank: told here, without a call.
    if (under_way_ == 0 && part.ends && part.size < kPiece && !sink_.full()) {
      if (part.size >= kNumberField && part.text[kNumberField - 1] == ' ')
        judge(part.text, part.size, part.newline);
      else
        touched_ += kNumberField;
      return;
    }
    cut(part);
  }
  // The bytes of the piece under way; empty between lines.
  std::string_view under_way() const { return {piece_, under_way_}; }
  const MessageSink& sink() const { return sink_; }
  // The bytes judged, held and stored so far.
  std::size_t touched() const { return touched_; }

 private:
  void cut(const LinePart& part);
  void judge(const char* piece, std::size_t length, bool newline);

  MessageSink sink_;
  char piece_[kPiece];
  std::size_t under_way_ = 0;
  std::size_t touched_ = 0;
};

}  // namespace selkora
