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

}  // namespace platform
