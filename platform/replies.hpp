// The terminal's replies to the questions selkora asks it, as events. Only
// an answer to a question that was asked, in the form that question gets,
// is a reply; everything else is left to the parsers after this one (and
// so becomes keys). Today's one question is the width question: a cursor
// position report, ESC [ row ; column R.
#pragma once

#include <optional>
#include <string_view>

#include "platform/input_parser.hpp"

namespace platform {

class Replies final : public InputParser {
 public:
  // From now on the cursor position report of `row` with a column from
  // first_column to last_column (all from 1) is awaited, once. A question
  // asked again replaces the one before.
  void await_cursor_report(int row, int first_column, int last_column);
  // True while an answer is awaited.
  bool awaiting() const { return cursor_.has_value(); }
  // True the first time it is asked while an answer is awaited, false
  // after: leaving the screen waits for an answer on its way once, not at
  // every shell escape of a terminal that never answers.
  bool wait_before_leaving();

  // kComplete for an awaited answer (one kReply event), kPartial for the
  // head of one, kNotMine for anything else.
  Parsed parse(std::string_view input, bool expired) const override;
  // The answer taken is awaited no more.
  void taken(const Parsed& parsed) override;

 private:
  struct Awaited {
    int row, first_column, last_column;
  };
  std::optional<Awaited> cursor_;
  bool waited_ = false;
};

}  // namespace platform
