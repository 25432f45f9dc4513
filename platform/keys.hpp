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
  // esc_delay_ms: how long a lone ESC waits for the rest of a sequence (and
  // the longest wait for any byte inside one; a negative value counts as 0).
  // codeset: the terminal's encoding, for characters beyond ASCII.
  // extra: terminal-specific sequences (from terminfo), tried before the
  // built-in ones; only those beginning with ESC are used.
  KeyDecoder(int esc_delay_ms, std::string_view codeset,
             std::vector<std::pair<std::string, Key>> extra = {});

  // The next key; waits for as long as it takes for its first byte. A
  // Shift-JIS character typed as one key comes as two keys, the lead byte
  // first, each with scan code kNoOpScan. Characters Shift-JIS lacks and
  // bytes that form no character give no key.
  Key next(ByteSource& source);

 private:
  Key decode(ByteSource& source);
  // A byte put back first, else one from the source.
  int read(ByteSource& source, int timeout_ms);
  Key escape(ByteSource& source);
  Key sequence(ByteSource& source, unsigned char first);
  Key skip_sequence(ByteSource& source, const std::string& seq);
  // One character of the codeset beginning with `first`, as Shift-JIS.
  bool read_character(ByteSource& source, unsigned char first, std::string* sjis);

  int esc_delay_ms_;
  sjis::InputConverter input_;
  std::vector<std::pair<std::string, Key>> sequences_;
  std::deque<Key> pending_;
  std::string unread_;  // bytes read ahead that belong to the next key
};

}  // namespace platform
