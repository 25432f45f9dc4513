// The UTF-8 reading: the text as the Shift-JIS that code page 932 makes of
// it (〓 for a character it lacks and for what is not UTF-8), cut into
// pieces of 80 of those bytes as fgets(buf, 81) would cut the converted
// text. A double-byte character cut by a piece's end gives its first byte
// to that piece and its second to the next.
//
// Takes: the lines of the text in order, each whole or in parts that end
//   between characters (LinePart); the file's first line may begin with a
//   byte-order mark, which is no text.
// Gives: the message pieces to its slots, each with its characters as the
//   file holds them (those whose first Shift-JIS byte is in the piece),
//   and, at keep(), those slots as the list.
// Keeps: the piece a line in parts has begun (at most 80 bytes and the
//   characters they came from); beside a Shift-JIS reading, slots of its
//   own for lmax + 1 lines, until keep().
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/console.hpp"
#include "src/pieces.hpp"
#include "src/store.hpp"

namespace selkora {

// The one converter of a run, made when a UTF-8 capture first needs it.
platform::Utf8ToShiftJis& shift_jis_converter();

class Utf8Reading {
 public:
  // Straight into the list. `checked`: the text has been found UTF-8, so
  // no character makes more Shift-JIS bytes than it has.
  Utf8Reading(bool checked, bool byte_order_mark);
  // Beside a Shift-JIS reading that has read only ASCII text so far (the
  // same in both): goes on from where it stands, the lines it stored and
  // the piece it has under way, in slots of its own. The text is checked.
  Utf8Reading(const MessageSink& so_far, std::string_view under_way, bool byte_order_mark);
  Utf8Reading(const Utf8Reading&) = delete;
  Utf8Reading& operator=(const Utf8Reading&) = delete;

  // Cuts the next line or part of a line into pieces and stores those that
  // are message lines; nothing once the sink is full.
  void feed(const LinePart& part);
  const MessageSink& sink() const { return sink_; }
  // Makes this reading's lines the list: every slot of a reading beside
  // the Shift-JIS one, so that none keeps what that one put there.
  void keep();
  // The bytes converted, counted, weighed and stored so far.
  std::size_t touched() const { return touched_; }

 private:
  enum class Verdict { kNo, kYes, kUnknown };

  void cut(const char* p, std::size_t n, bool ends, bool newline);
  bool begin_piece(const char* q, std::size_t left, bool ends);
  void end_piece(bool newline);
  std::size_t most(const char* q, std::size_t left);

  std::unique_ptr<char[]> block_;  // the slots of a reading beside the Shift-JIS one
  std::vector<char*> slots_;
  std::vector<std::int16_t> numbers_;
  OriginalLines originals_;
  MessageSink sink_;
  platform::Utf8ToShiftJis* converter_;
  bool checked_;
  bool byte_order_mark_;
  // The piece under way.
  char piece_[kPiece];
  std::size_t size_ = 0;  // its Shift-JIS bytes so far
  std::string original_;  // the characters they came from, while it may be a message line
  Verdict verdict_ = Verdict::kUnknown;
  std::int16_t number_ = 0;
  int carry_ = -1;  // the second byte of a character the last piece cut, or -1
  std::size_t touched_ = 0;
};

}  // namespace selkora
