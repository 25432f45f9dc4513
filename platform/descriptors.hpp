// selkora's own file descriptors stay off 0, 1 and 2: when the program is
// started with a standard stream closed, a pipe or a file of its own must
// not take that number and receive what is meant for the stream.
#pragma once

#include <cstddef>

namespace platform {

// fd itself when it is above 2 (or -1); else a close-on-exec duplicate
// above 2, the original closed. -1 with errno set when no duplicate can be
// made (the original is closed then too).
int above_standard_streams(int fd);
// Writes every byte to fd, again after EINTR and short writes; on a
// descriptor another program left non-blocking it waits (poll) until fd
// takes more, never changing the flags the descriptor shares. False when a
// write fails, errno telling why. Safe in a signal handler: it allocates
// nothing and leaves errno as it found it when it succeeds.
bool write_all(int fd, const char* data, std::size_t size);
// Milliseconds of a monotonic clock.
long long monotonic_ms();
// The milliseconds from now to a deadline of monotonic_ms() (0 once it has
// passed), for poll; -1 (no limit) for a deadline below 0.
int ms_until(long long deadline);

}  // namespace platform
