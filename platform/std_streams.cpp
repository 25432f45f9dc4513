// Standard output through stdio's buffer, standard error unbuffered.
#include "platform/std_streams.hpp"

#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "platform/descriptors.hpp"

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
  write_all(STDERR_FILENO, bytes.data(), bytes.size());
}

}  // namespace platform
