// Standard output through a buffer of its own over write_all, standard
// error unbuffered. A terminal gets the start-up notices in one write, at
// the first flush (a key read, the list screen, the end).
#include "platform/std_streams.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <new>

#include "platform/descriptors.hpp"

namespace platform {

namespace {

// Above this, what standard output holds is written at once.
constexpr std::size_t kOutBuffer = 1 << 16;

}  // namespace

StdStreams::StdStreams(int out_fd, int err_fd) : out_fd_(out_fd), err_fd_(err_fd) {}

StdStreams::~StdStreams() { flush_out(); }

bool StdStreams::is_terminal(int fd, Known& known) const {
  if (known == Known::kNotAsked) known = isatty(fd) == 1 ? Known::kYes : Known::kNo;
  return known == Known::kYes;
}

bool StdStreams::out_is_terminal() const { return is_terminal(out_fd_, out_terminal_); }
bool StdStreams::err_is_terminal() const { return is_terminal(err_fd_, err_terminal_); }

bool StdStreams::err_joins_out() const {
  struct stat out, err;
  if (fstat(out_fd_, &out) != 0 || fstat(err_fd_, &err) != 0) return false;
  if (S_ISCHR(out.st_mode) && S_ISCHR(err.st_mode)) return out.st_rdev == err.st_rdev;
  return out.st_dev == err.st_dev && out.st_ino == err.st_ino;
}

void StdStreams::write_out(std::string_view bytes) {
  if (failed_) return;
  if (buffer_.size() + bytes.size() > kOutBuffer) flush_out();
  if (bytes.size() >= kOutBuffer) {
    // Straight through: the buffer never grows past its first size.
    if (!failed_ && !write_all(out_fd_, bytes.data(), bytes.size())) {
      failed_ = true;
      error_ = errno;
    }
    return;
  }
  if (buffer_.capacity() < kOutBuffer) {
    try {
      buffer_.reserve(kOutBuffer);
    } catch (const std::bad_alloc&) {
      // Memory has run out: written at once, as the message about it is.
      if (!write_all(out_fd_, bytes.data(), bytes.size())) {
        failed_ = true;
        error_ = errno;
      }
      return;
    }
  }
  buffer_.append(bytes);
}

bool StdStreams::flush_out() {
  if (!failed_ && !buffer_.empty() && !write_all(out_fd_, buffer_.data(), buffer_.size())) {
    failed_ = true;
    error_ = errno;
  }
  buffer_.clear();
  if (failed_) errno = error_;
  return !failed_;
}

void StdStreams::write_err(std::string_view bytes) {
  const int saved = errno;
  flush_out();
  errno = saved;
  write_all(err_fd_, bytes.data(), bytes.size());
}

}  // namespace platform
