// The terminal's input as events: its bytes go through the parsers of the
// chain in turn (the replies to selkora's questions, the mouse reports,
// then the keys), each saying "mine, complete", "mine, not complete yet"
// or "not mine", as tmux's tty-keys.c has it. What is not complete waits
// for the next byte at most ESCDELAY; then each parser decides with what
// came. A reply never becomes a key, and the order of everything else is
// the order of its bytes.
#pragma once

#include <cstddef>
#include <deque>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/events.hpp"
#include "platform/input_parser.hpp"
#include "platform/keys.hpp"
#include "platform/mouse_reports.hpp"
#include "platform/replies.hpp"

namespace platform {

class ByteSource {
 public:
  static constexpr int kTimeout = -1;
  static constexpr int kResized = -2;
  virtual ~ByteSource() = default;
  // The next byte from the terminal; kTimeout when none came within
  // timeout_ms (a negative timeout waits for as long as it takes), kResized
  // when the terminal's size changed meanwhile.
  virtual int read_byte(int timeout_ms) = 0;
};

class InputChain {
 public:
  // esc_delay_ms: how far apart the bytes of one key, report or reply may
  // come (a negative value counts as 0). codeset: the terminal's encoding.
  // terminal_keys: the terminal's own key strings, for the key decoder.
  // replies: the questions asked, whose answers the chain takes.
  InputChain(int esc_delay_ms, std::string_view codeset,
             std::vector<std::pair<std::string, Key>> terminal_keys, Replies& replies);

  // The next event into *event. Waits at most timeout_ms (forever when
  // negative) for its first byte; false when none came. A resize the source
  // reports while no event is under way is an event of its own.
  bool next(ByteSource& source, int timeout_ms, Event* event);
  // The next reply into *reply, waiting at most timeout_ms; the other events
  // read meanwhile come from next() afterwards, in their order. False when
  // no reply came in time.
  bool next_reply(ByteSource& source, int timeout_ms, Event* reply);

 private:
  struct Verdict {
    Parsed parsed;
    InputParser* owner;
  };
  // Reads and parses until events are held; false past the deadline (ms of
  // the steady clock, -1 for none) with nothing begun.
  bool read_more(ByteSource& source, long long deadline);
  Verdict parse(std::string_view input, bool expired);
  void take(const Verdict& v);

  int esc_delay_ms_;
  Replies& replies_;
  KeyDecoder keys_;
  MouseReports mouse_;
  std::vector<InputParser*> parsers_;  // tried in turn; the key decoder, last, takes the rest
  std::string buffer_;                 // bytes read and not yet taken
  bool stale_ = false;                 // the wait for more of buffer_ has run out
  std::deque<Event> held_;             // events made and not yet given
};

}  // namespace platform
