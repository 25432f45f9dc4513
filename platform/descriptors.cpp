// Moving a descriptor above the standard streams; the write-all loop.
#include "platform/descriptors.hpp"

#include <fcntl.h>
#include <poll.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>

namespace platform {

namespace {

// Waits until fd can take bytes again; false when it cannot be waited on.
// Async-signal-safe, as poll is.
bool wait_writable(int fd) {
  pollfd p{fd, POLLOUT, 0};
  for (;;) {
    const int n = ::poll(&p, 1, -1);
    if (n > 0) return true;  // writable, or an error the next write reports
    if (n < 0 && errno != EINTR) return false;
  }
}

}  // namespace

int above_standard_streams(int fd) {
  if (fd < 0 || fd > 2) return fd;
  const int moved = fcntl(fd, F_DUPFD_CLOEXEC, 3);
  const int saved = errno;
  close(fd);
  errno = saved;
  return moved;
}

bool write_all(int fd, const char* data, std::size_t size) {
  const int saved = errno;
  while (size > 0) {
    const ssize_t n = ::write(fd, data, size);
    if (n < 0 && errno == EINTR) continue;
    // The open file description is non-blocking, and other processes share
    // it: its flags stay as they are, the write waits instead.
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK) && wait_writable(fd)) continue;
    if (n < 0) return false;
    if (n == 0) {
      errno = EIO;
      return false;
    }
    data += n;
    size -= static_cast<std::size_t>(n);
  }
  errno = saved;
  return true;
}

long long monotonic_ms() {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<long long>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

int ms_until(long long deadline) {
  if (deadline < 0) return -1;
  const long long left = deadline - monotonic_ms();
  return left > 0 ? static_cast<int>(left) : 0;
}

}  // namespace platform
