// Standard output and error over real descriptors: a pipe or a terminal
// left non-blocking by another program and read slowly, the order of the
// two streams on one descriptor, the reason of a failure.
#include "platform/std_streams.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <thread>

namespace platform {
namespace {

// A reader that takes a little at a time and waits between its reads, so
// that the writer fills the descriptor and meets EAGAIN.
std::string read_slowly(int fd, std::size_t expected) {
  std::string got;
  char buf[512];
  while (got.size() < expected) {
    pollfd p{fd, POLLIN, 0};
    if (::poll(&p, 1, 2000) <= 0) break;  // nothing more is coming
    const ssize_t n = ::read(fd, buf, sizeof buf);
    if (n <= 0) break;
    got.append(buf, static_cast<std::size_t>(n));
    ::usleep(200);
  }
  return got;
}

std::string pattern(std::size_t n) {
  std::string s(n, '\0');
  for (std::size_t i = 0; i < n; ++i) s[i] = static_cast<char>('a' + i * 7 % 26);
  return s;
}

struct Ends {
  int write = -1, read = -1;
  ~Ends() {
    if (write >= 0) ::close(write);
    if (read >= 0) ::close(read);
  }
};

TEST(StdStreams, ADescriptorLeftNonBlockingTakesEveryByte) {
  struct Case {
    const char* name;
    bool pty;
  };
  for (const Case& c : {Case{"pipe", false}, Case{"terminal", true}}) {
    SCOPED_TRACE(c.name);
    Ends ends;
    if (c.pty) {
      ASSERT_EQ(::openpty(&ends.read, &ends.write, nullptr, nullptr, nullptr), 0);
      termios raw;
      ASSERT_EQ(::tcgetattr(ends.write, &raw), 0);
      ::cfmakeraw(&raw);  // bytes as written: no CR before a newline
      ASSERT_EQ(::tcsetattr(ends.write, TCSANOW, &raw), 0);
    } else {
      int fds[2];
      ASSERT_EQ(::pipe(fds), 0);
      ends.read = fds[0];
      ends.write = fds[1];
    }
    // As another program left it: the flag is on the shared description.
    const int flags = ::fcntl(ends.write, F_GETFL);
    ASSERT_EQ(::fcntl(ends.write, F_SETFL, flags | O_NONBLOCK), 0);
    const std::string text = pattern(300000);
    std::string got;
    std::thread reader([&] { got = read_slowly(ends.read, text.size()); });
    bool flushed = false;
    {
      StdStreams streams(ends.write, ends.write);
      for (std::size_t at = 0; at < text.size(); at += 81) streams.write_out(text.substr(at, 81));
      flushed = streams.flush_out();
    }
    reader.join();
    EXPECT_TRUE(flushed);
    EXPECT_EQ(got.size(), text.size());
    EXPECT_TRUE(got == text) << "every byte, in order";
    EXPECT_EQ(::fcntl(ends.write, F_GETFL), flags | O_NONBLOCK) << "the flags are left alone";
  }
}

TEST(StdStreams, StandardOutputIsHeldUntilFlushedAndComesBeforeStandardError) {
  int fds[2];
  ASSERT_EQ(::pipe(fds), 0);
  Ends ends{fds[1], fds[0]};
  ASSERT_EQ(::fcntl(ends.read, F_SETFL, O_NONBLOCK), 0);
  StdStreams streams(ends.write, ends.write);
  streams.write_out("Selkora 2.0\n");
  streams.write_out("notice\n");
  char buf[256];
  errno = 0;
  EXPECT_EQ(::read(ends.read, buf, sizeof buf), -1) << "nothing written yet";
  EXPECT_EQ(errno, EAGAIN);
  streams.write_err("selkora: reason\n");
  const ssize_t n = ::read(ends.read, buf, sizeof buf);
  ASSERT_GT(n, 0);
  EXPECT_EQ(std::string(buf, static_cast<std::size_t>(n)),
            "Selkora 2.0\nnotice\nselkora: reason\n");
  EXPECT_TRUE(streams.err_joins_out());
}

TEST(StdStreams, TellsWhetherStandardErrorJoinsStandardOutput) {
  int a[2], b[2];
  ASSERT_EQ(::pipe(a), 0);
  ASSERT_EQ(::pipe(b), 0);
  Ends one{a[1], a[0]}, other{b[1], b[0]};
  EXPECT_TRUE(StdStreams(one.write, one.write).err_joins_out());
  EXPECT_FALSE(StdStreams(one.write, other.write).err_joins_out());
  // One terminal opened twice is still the one terminal.
  Ends pty;
  ASSERT_EQ(::openpty(&pty.read, &pty.write, nullptr, nullptr, nullptr), 0);
  const int again = ::open(::ttyname(pty.write), O_WRONLY | O_NOCTTY);
  ASSERT_GE(again, 0);
  StdStreams terminal(pty.write, again);
  EXPECT_TRUE(terminal.out_is_terminal());
  EXPECT_TRUE(terminal.err_is_terminal());
  EXPECT_TRUE(terminal.err_joins_out());
  EXPECT_FALSE(StdStreams(pty.write, one.write).err_joins_out());
  ::close(again);
}

TEST(StdStreams, AFailureKeepsItsReason) {
  const int full = ::open("/dev/full", O_WRONLY);
  ASSERT_GE(full, 0);
  StdStreams streams(full, full);
  streams.write_out("lost\n");
  errno = 0;
  EXPECT_FALSE(streams.flush_out());
  EXPECT_EQ(errno, ENOSPC);
  streams.write_out("more\n");
  errno = 0;
  EXPECT_FALSE(streams.flush_out()) << "failed once, failed for good";
  EXPECT_EQ(errno, ENOSPC);
  ::close(full);
}

}  // namespace
}  // namespace platform
