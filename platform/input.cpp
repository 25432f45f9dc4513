// Terminal input: poll on the terminal and the event pipe, one byte a read.
#include "platform/input.hpp"

#include <poll.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>

#include "platform/scan_codes.hpp"
#include "platform/terminfo.hpp"

namespace platform {

namespace {

// Keys read from the terminfo entry, with their PC-98 codes.
struct KeyCapability {
  const char* name;
  std::uint8_t scan;
};
constexpr KeyCapability kKeyCapabilities[] = {
    {"kcuu1", scan::kUp},      {"kcud1", scan::kDown},     {"kcub1", scan::kLeft},
    {"kcuf1", scan::kRight},   {"knp", scan::kRollUp},     {"kpp", scan::kRollDown},
    {"khome", scan::kHome},    {"kHOM", scan::kShiftHome}, {"kf1", scan::kHelp},
    {"kf2", scan::kF2},        {"kf3", scan::kF3},         {"kf4", scan::kF4},
    {"kf5", scan::kF5},        {"kf6", scan::kF6},         {"kf7", scan::kF7},
    {"kf8", scan::kF8},        {"kf9", scan::kF9},         {"kf10", scan::kF10},
    {"kich1", scan::kIns},     {"kdch1", scan::kDel},
};

}  // namespace

long long monotonic_ms() {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<long long>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

TtyInput::TtyInput(int tty_fd, int event_fd) : tty_fd_(tty_fd), event_fd_(event_fd) {}

TtyInput::Status TtyInput::wait(int timeout_ms, unsigned char* byte) {
  const long long deadline = timeout_ms >= 0 ? monotonic_ms() + timeout_ms : 0;
  for (;;) {
    int wait = -1;
    if (timeout_ms >= 0) {
      const long long left = deadline - monotonic_ms();
      wait = left > 0 ? static_cast<int>(left) : 0;
    }
    pollfd fds[2] = {{tty_fd_, POLLIN, 0}, {event_fd_, POLLIN, 0}};
    const int n = poll(fds, event_fd_ >= 0 ? 2 : 1, wait);
    if (n < 0) {
      if (errno == EINTR) continue;
      return Status::kClosed;
    }
    if (n == 0) return Status::kTimeout;
    if (event_fd_ >= 0 && (fds[1].revents & POLLIN) != 0) return Status::kEvent;
    if (fds[0].revents == 0) continue;
    const ssize_t r = ::read(tty_fd_, byte, 1);
    if (r == 1) return Status::kByte;
    if (r < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    // End of file or an error: the terminal has gone; never spin on it.
    return Status::kClosed;
  }
}

std::vector<std::pair<std::string, Key>> terminfo_keys(const Terminfo& terminfo) {
  std::vector<std::pair<std::string, Key>> keys;
  for (const KeyCapability& k : kKeyCapabilities) {
    std::string seq = terminfo.str(k.name);
    // A key that sends one control byte cannot be told from that byte's own
    // key (a BACKSPACE that is also "left"); those bytes keep their meaning.
    if (seq.size() < 2 || seq[0] != '\x1b') continue;
    keys.push_back({std::move(seq), Key{k.scan, 0}});
  }
  return keys;
}

}  // namespace platform
