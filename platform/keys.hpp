// Terminal bytes to PC-98 keys: scan code and character code. The decoder
// is the last parser of the input chain and takes whatever reaches it; it
// knows no terminal library and matches bytes against a table of sequences
// (the common xterm ones built in, the terminal's own terminfo strings
// added by the caller).
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/events.hpp"
#include "platform/input_parser.hpp"
#include "platform/sjis.hpp"

namespace platform {

class KeyDecoder final : public InputParser {
 public:
  // codeset: the terminal's encoding, for characters beyond ASCII.
  // extra: terminal-specific sequences (from terminfo), tried before the
  // built-in ones; only those beginning with ESC are used.
  explicit KeyDecoder(std::string_view codeset,
                      std::vector<std::pair<std::string, Key>> extra = {});

  // Never kNotMine. A Shift-JIS character typed as one key makes two keys,
  // the lead byte first, each with scan code scan::kNoOp; a character that
  // Shift-JIS lacks and bytes that form no character make none. An ESC
  // alone is the ESC key only once expired; an ESC sequence that is no key
  // of the tables is one key without an operation.
  Parsed parse(std::string_view input, bool expired) const override;

  // True when one of the terminal's own key strings is exactly `bytes`.
  bool has_sequence(std::string_view bytes) const;

 private:
  Parsed sequence(std::string_view input, bool expired) const;
  Parsed skip_sequence(std::string_view input, bool expired) const;
  // One character of the codeset from input[start], as Shift-JIS keys.
  Parsed character(std::string_view input, std::size_t start, bool expired) const;

  mutable sjis::InputConverter input_;
  std::vector<std::pair<std::string, Key>> sequences_;
  std::size_t terminal_sequences_ = 0;  // the first ones come from the terminal
};

}  // namespace platform
