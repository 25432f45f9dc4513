// Bytes from the controlling terminal, and the terminal's key strings.
//
// A read waits on the terminal and on the event pipe of the signal
// handlers at once, so a resize or a continue is handled while a key is
// awaited; what an event means is the caller's business.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "platform/events.hpp"

namespace platform {

class Terminfo;

class TtyInput {
 public:
  // Reads tty_fd; event_fd (-1 for none) is polled beside it.
  TtyInput(int tty_fd, int event_fd);

  enum class Status { kByte, kTimeout, kEvent, kClosed };
  // Waits at most timeout_ms (forever when negative) for a byte or an
  // event. kByte: *byte holds it; kEvent: the event pipe is readable (the
  // time left is lost: the caller waits again); kClosed: end of file or an
  // error on the terminal.
  Status wait(int timeout_ms, unsigned char* byte);

 private:
  int tty_fd_;
  int event_fd_;
};

// The key strings of the terminal's terminfo entry that begin with ESC,
// with their PC-98 keys, for the key decoder.
std::vector<std::pair<std::string, Key>> terminfo_keys(const Terminfo& terminfo);

}  // namespace platform
