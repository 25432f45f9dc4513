// Moving a descriptor above the standard streams.
#include "platform/descriptors.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace platform {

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
  bool ok = true;
  while (size > 0) {
    const ssize_t n = ::write(fd, data, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      ok = false;
      break;
    }
    data += n;
    size -= static_cast<std::size_t>(n);
  }
  if (ok) errno = saved;
  return ok;
}

}  // namespace platform
