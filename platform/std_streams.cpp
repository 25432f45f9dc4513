// Standard output through stdio's buffer, standard error unbuffered.
#include "platform/std_streams.hpp"

#include <unistd.h>

#include <cerrno>
#include <cstdio>

namespace platform {

bool StdStreams::out_is_terminal() const { return isatty(STDOUT_FILENO) == 1; }
bool StdStreams::err_is_terminal() const { return isatty(STDERR_FILENO) == 1; }

void StdStreams::write_out(std::string_view bytes) {
  if (bytes.empty()) return;
  if (std::fwrite(bytes.data(), 1, bytes.size(), stdout) != bytes.size()) failed_ = true;
}

bool StdStreams::flush_out() {
  if (std::fflush(stdout) != 0 || std::ferror(stdout)) failed_ = true;
  return !failed_;
}

void StdStreams::write_err(std::string_view bytes) const {
  const char* p = bytes.data();
  std::size_t n = bytes.size();
  while (n > 0) {
    const ssize_t w = ::write(STDERR_FILENO, p, n);
    if (w < 0) {
      if (errno == EINTR) continue;
      return;
    }
    p += w;
    n -= static_cast<std::size_t>(w);
  }
}

}  // namespace platform
