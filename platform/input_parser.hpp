// One parser of the input chain (input_chain.hpp): it looks at the bytes at
// the head of the terminal's input and says whether they are its own,
// whole ("mine, complete") or not yet ("mine, not complete yet"), or none
// of its business ("not mine"), as the parsers of tmux's tty-keys.c do.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/events.hpp"

namespace platform {

struct Parsed {
  enum class Verdict : std::uint8_t { kComplete, kPartial, kNotMine };
  Verdict verdict = Verdict::kNotMine;
  std::size_t length = 0;         // bytes taken (kComplete)
  std::array<Event, 2> events{};  // what they make (kComplete): the first `count`
  std::uint8_t count = 0;

  // Bytes taken that make nothing (a report cut short, a character that
  // Shift-JIS lacks).
  static Parsed complete(std::size_t length) { return {Verdict::kComplete, length, {}, 0}; }
  static Parsed complete(std::size_t length, Event e) {
    return {Verdict::kComplete, length, {e, Event{}}, 1};
  }
  static Parsed complete(std::size_t length, Event first, Event second) {
    return {Verdict::kComplete, length, {first, second}, 2};
  }
  static Parsed partial() { return {Verdict::kPartial, 0, {}, 0}; }
  static Parsed not_mine() { return {Verdict::kNotMine, 0, {}, 0}; }
};

class InputParser {
 public:
  virtual ~InputParser() = default;
  // What the bytes at the head of `input` (never empty) are to this parser.
  // With `expired` no further byte came in time: the verdict is then
  // kComplete or kNotMine, never kPartial. Looking changes nothing.
  virtual Parsed parse(std::string_view input, bool expired) const = 0;
  // The chain has taken what parse() last called complete.
  virtual void taken(const Parsed& parsed) { (void)parsed; }
};

}  // namespace platform
