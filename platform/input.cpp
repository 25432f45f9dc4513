// Terminal input: poll on the terminal and the event pipe, one byte a read.
#include "platform/input.hpp"

#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>

#include "platform/descriptors.hpp"
#include "platform/scan_codes.hpp"
#include "platform/terminfo.hpp"

namespace platform {

namespace {

// Keys read from the terminfo entry, with their PC-98 codes.
struct KeyCapability {
  StringCap cap;
  std::uint8_t scan;
};
constexpr KeyCapability kKeyCapabilities[] = {
    {StringCap::kKcuu1, scan::kUp},     {StringCap::kKcud1, scan::kDown},
    {StringCap::kKcub1, scan::kLeft},   {StringCap::kKcuf1, scan::kRight},
    {StringCap::kKnp, scan::kRollUp},   {StringCap::kKpp, scan::kRollDown},
    {StringCap::kKhome, scan::kHome},   {StringCap::kKHOM, scan::kShiftHome},
    {StringCap::kKf1, scan::kHelp},     {StringCap::kKf2, scan::kF2},
    {StringCap::kKf3, scan::kF3},       {StringCap::kKf4, scan::kF4},
    {StringCap::kKf5, scan::kF5},       {StringCap::kKf6, scan::kF6},
    {StringCap::kKf7, scan::kF7},       {StringCap::kKf8, scan::kF8},
    {StringCap::kKf9, scan::kF9},       {StringCap::kKf10, scan::kF10},
    {StringCap::kKich1, scan::kIns},    {StringCap::kKdch1, scan::kDel},
};

}  // namespace

TtyInput::TtyInput(int tty_fd, int event_fd) : tty_fd_(tty_fd), event_fd_(event_fd) {}

TtyInput::Status TtyInput::wait(int timeout_ms, unsigned char* byte) {
  const long long deadline = timeout_ms >= 0 ? monotonic_ms() + timeout_ms : -1;
  for (;;) {
    pollfd fds[2] = {{tty_fd_, POLLIN, 0}, {event_fd_, POLLIN, 0}};
    const int n = poll(fds, event_fd_ >= 0 ? 2 : 1, ms_until(deadline));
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
    std::string seq = terminfo.str(k.cap);
    // A key that sends one control byte cannot be told from that byte's own
    // key (a BACKSPACE that is also "left"); those bytes keep their meaning.
    if (seq.size() < 2 || seq[0] != '\x1b') continue;
    keys.push_back({std::move(seq), Key{k.scan, 0}});
  }
  return keys;
}

}  // namespace platform
