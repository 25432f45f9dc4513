// Terminal bytes to PC-98 keys: scan code and character code. The decoder
// knows no terminal library; it reads bytes from a ByteSource and matches
// them against a table of sequences (the common xterm ones built in, the
// terminal's own terminfo strings added by the caller).
#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/sjis.hpp"

namespace platform {

struct Key {
  std::uint8_t scan = 0;
  std::uint8_t ch = 0;
  // The pc98key() value: scan code high, character code low.
  unsigned value() const { return static_cast<unsigned>(scan) << 8 | ch; }
  bool operator==(const Key&) const = default;
};

// The scan code given to keys that have no operation anywhere.
inline constexpr std::uint8_t kNoOpScan = 0x7F;

class ByteSource {
 public:
  virtual ~ByteSource() = default;
  // The next byte from the keyboard, or -1 when none came within timeout_ms.
  // A negative timeout waits for as long as it takes.
  virtual int read_byte(int timeout_ms) = 0;
};

class KeyDecoder {
 public:
  // esc_delay_ms: how long a lone ESC waits for the rest of a sequence.
  // codeset: the terminal's encoding, for characters beyond ASCII.
  // extra: terminal-specific sequences (from terminfo), tried before the
  // built-in ones.
  KeyDecoder(int esc_delay_ms, std::string_view codeset,
             std::vector<std::pair<std::string, Key>> extra = {});

  // The next key. A Shift-JIS character typed as one key comes as two keys,
  // the lead byte first, each with scan code kNoOpScan.
  Key next(ByteSource& source);

 private:
  Key decode(ByteSource& source);

  int esc_delay_ms_;
  InputConverter input_;
  std::vector<std::pair<std::string, Key>> sequences_;
  std::deque<Key> pending_;
};

}  // namespace platform
