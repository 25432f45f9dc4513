// The DOS services selkora uses on Linux: the file-existence test, the path
// of the running program and text files in DOS text mode. The translation of
// text mode (CR dropped and 0x1A as the end on reading, CR LF on writing) is
// done here, not by the C library.
#include "platform/dos.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "platform/descriptors.hpp"

namespace platform {

namespace {

constexpr std::size_t kReadBuffer = 1 << 16;
constexpr std::size_t kWriteBuffer = 1 << 16;
constexpr char kEndOfFile = 0x1A;

// Offset of the first newline, CR or 0x1A in p[0 .. n), or n. memchr is
// vectorised, which keeps a long capture near the speed of grep.
std::size_t first_stop(const char* p, std::size_t n) {
  if (const void* nl = std::memchr(p, '\n', n)) n = static_cast<const char*>(nl) - p;
  if (const void* cr = std::memchr(p, '\r', n)) n = static_cast<const char*>(cr) - p;
  if (const void* eof = std::memchr(p, kEndOfFile, n)) n = static_cast<const char*>(eof) - p;
  return n;
}

FileId identity_of(const struct stat& st) {
  return {static_cast<unsigned long long>(st.st_dev), static_cast<unsigned long long>(st.st_ino),
          true, nullptr};
}

FileId identity_of_fd(int fd) {
  struct stat st;
  return fd >= 0 && ::fstat(fd, &st) == 0 ? identity_of(st) : FileId{};
}

// A descriptor of its own on a regular file, closed with the last copy of
// the identity; none when no descriptor is left (the identity is still
// right while the file lives). A pipe is never held: its writer must see
// the reader go.
FileId held_identity_of_fd(int fd) {
  struct stat st;
  if (fd < 0 || ::fstat(fd, &st) != 0) return {};
  FileId id = identity_of(st);
  if (!S_ISREG(st.st_mode)) return id;
  const int copy = ::fcntl(fd, F_DUPFD_CLOEXEC, 3);
  // Should the hold itself not be made, the deleter still closes it.
  if (copy >= 0)
    id.hold = std::shared_ptr<const void>(nullptr, [copy](const void*) { ::close(copy); });
  return id;
}

}  // namespace

int findfirst(const char* path) {
  struct stat st;
  return ::stat(path, &st) == 0 ? 0 : -1;
}

FileId file_id(const char* path) {
  struct stat st;
  return ::stat(path, &st) == 0 ? identity_of(st) : FileId{};
}

bool directory_writable(const char* path) {
  const char* slash = std::strrchr(path, '/');
  if (slash == nullptr) return ::access(".", W_OK) == 0;
  if (slash == path) return ::access("/", W_OK) == 0;
  return ::access(std::string(path, slash).c_str(), W_OK) == 0;
}

std::string program_path() {
  std::vector<char> buf(256);
  for (;;) {
    ssize_t n = ::readlink("/proc/self/exe", buf.data(), buf.size());
    if (n < 0) return "";
    if (static_cast<std::size_t>(n) < buf.size()) return std::string(buf.data(), n);
    buf.resize(buf.size() * 2);  // the name may have been cut: try a larger buffer
  }
}

// ---- TextReader ------------------------------------------------------------

struct TextReader::Impl {
  int fd = -1;
  bool from_memory = false;
  std::size_t max_read = 0;  // memory: the most one read() hands out, 0 for all
  std::vector<char> buffer;
  const char* pos = nullptr;  // unread bytes: [pos, end)
  const char* end = nullptr;
  bool at_end = false;  // the file or a 0x1A has ended the text
  bool failed = false;
  int error = 0;  // errno of the failure

  void fail(int e) {
    failed = true;
    error = e;
  }

  // Makes unread bytes available; false at the end or after an error.
  bool fill() {
    if (pos != end) return true;
    if (at_end || failed || from_memory || fd < 0) {
      at_end = true;
      return false;
    }
    for (;;) {
      ssize_t n = ::read(fd, buffer.data(), buffer.size());
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) {
        fail(errno);
        return false;
      }
      if (n == 0) {
        at_end = true;
        return false;
      }
      pos = buffer.data();
      end = pos + n;
      return true;
    }
  }
};

TextReader::TextReader() : impl_(std::make_unique<Impl>()) {}
TextReader::~TextReader() { close(); }

bool TextReader::open(const char* path) {
  close();
  const int fd = above_standard_streams(::open(path, O_RDONLY | O_CLOEXEC));
  return take(fd, errno);
}

bool TextReader::open_regular(const char* path) {
  close();
  const int fd = above_standard_streams(::open(path, O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
  if (fd < 0) return take(fd, errno);
  struct stat st;
  const int error = ::fstat(fd, &st) != 0                        ? errno
                    : S_ISREG(st.st_mode) || S_ISDIR(st.st_mode) ? 0
                                                                 : kNotRegularFile;
  if (error != 0) {
    // Open, with nothing to read: the first read gives the error.
    take(fd, 0);
    impl_->fail(error);
    return true;
  }
  // Its reads never wait: the flag only kept the open from waiting.
  if (::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0) {
    const int failed = errno;
    ::close(fd);
    return take(-1, failed);
  }
  return take(fd, 0);
}

bool TextReader::take(int fd, int error) {
  *impl_ = Impl{};
  if (fd < 0) {
    impl_->fail(error);
    return false;
  }
  impl_->fd = fd;
  impl_->buffer.resize(kReadBuffer);
  return true;
}

void TextReader::open_memory(std::string_view bytes, std::size_t max_read) {
  close();
  *impl_ = Impl{};
  impl_->from_memory = true;
  impl_->max_read = max_read;
  impl_->pos = bytes.data();
  impl_->end = bytes.data() + bytes.size();
}

int TextReader::gets(char* buf, int size) {
  Impl& r = *impl_;
  int stored = 0;
  if (size < 1) return 0;
  const int room = size - 1;
  while (stored < room && !r.at_end && r.fill()) {
    // Take bytes up to the first CR, 0x1A or newline, or until the piece is full.
    std::size_t want = static_cast<std::size_t>(room - stored);
    std::size_t avail = static_cast<std::size_t>(r.end - r.pos);
    std::size_t n = want < avail ? want : avail;
    const char* p = r.pos;
    std::size_t k = first_stop(p, n);
    std::memcpy(buf + stored, p, k);
    stored += static_cast<int>(k);
    r.pos += k;
    if (k == n) continue;
    char c = *r.pos++;
    if (c == '\r') continue;  // dropped
    if (c == kEndOfFile) {
      r.at_end = true;
      r.pos = r.end;
      break;
    }
    buf[stored++] = '\n';
    break;
  }
  if (r.failed) stored = 0;
  buf[stored] = '\0';
  return stored;
}

std::size_t TextReader::read(char* buf, std::size_t size) {
  Impl& r = *impl_;
  if (r.at_end || r.failed || size == 0) return 0;
  std::size_t n = 0;
  if (r.pos != r.end) {
    // What gets() left in the buffer, or the memory being read.
    n = std::min(size, static_cast<std::size_t>(r.end - r.pos));
    if (r.from_memory && r.max_read != 0) n = std::min(n, r.max_read);
    std::memcpy(buf, r.pos, n);
    r.pos += n;
  } else if (r.from_memory || r.fd < 0) {
    r.at_end = true;
    return 0;
  } else {
    // Straight into the caller's block: no second copy.
    ssize_t got;
    do got = ::read(r.fd, buf, size);
    while (got < 0 && errno == EINTR);
    if (got < 0) {
      r.fail(errno);
      return 0;
    }
    if (got == 0) {
      r.at_end = true;
      return 0;
    }
    n = static_cast<std::size_t>(got);
  }
  if (const void* eof = std::memchr(buf, kEndOfFile, n)) {
    n = static_cast<std::size_t>(static_cast<const char*>(eof) - buf);
    r.at_end = true;
    r.pos = r.end;
    if (n == 0) return 0;
  }
  return n;
}

FileId TextReader::identity() const { return held_identity_of_fd(impl_->fd); }

int TextReader::error() const { return impl_->failed ? impl_->error : 0; }

void TextReader::close() {
  if (impl_ && impl_->fd >= 0) {
    ::close(impl_->fd);
    impl_->fd = -1;
  }
}

// ---- TextWriter ------------------------------------------------------------

struct TextWriter::Impl {
  int fd = -1;
  int error = 0;  // errno of the first failure, 0 while none
  std::string buffer;

  bool failed() const { return error != 0; }
  void fail(int e) {
    if (error == 0) error = e != 0 ? e : EIO;
  }
  void flush() {
    if (!failed() && !buffer.empty() && !write_all(fd, buffer.data(), buffer.size())) fail(errno);
    buffer.clear();
  }
};

TextWriter::TextWriter() : impl_(std::make_unique<Impl>()) {}
TextWriter::~TextWriter() { close(); }

bool TextWriter::open(const char* path) {
  close();
  impl_->error = 0;
  impl_->buffer.clear();
  // Not emptied yet: the file may have become the capture (truncate()).
  // Without waiting: a FIFO that no one reads fails at once (ENXIO) rather
  // than holding the end forever; the description is this open's own, so
  // its writes may block again.
  int fd = above_standard_streams(
      ::open(path, O_WRONLY | O_CREAT | O_CLOEXEC | O_NONBLOCK | O_NOCTTY, 0666));
  if (fd < 0) {
    impl_->fail(errno);
    return false;
  }
  const int flags = ::fcntl(fd, F_GETFL);
  if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
    impl_->fail(errno);
    ::close(fd);
    return false;
  }
  impl_->fd = fd;
  impl_->buffer.reserve(kWriteBuffer);
  return true;
}

bool TextWriter::is_open() const { return impl_->fd >= 0; }

FileId TextWriter::identity() const { return identity_of_fd(impl_->fd); }

bool TextWriter::truncate() {
  Impl& w = *impl_;
  if (w.fd < 0) return false;
  // Emptied in place: the other tool may hold the name, and a link stays a
  // link. A pipe or a device has nothing to empty, as with O_TRUNC.
  struct stat st;
  if (::fstat(w.fd, &st) != 0) {
    w.fail(errno);
    return false;
  }
  if (S_ISREG(st.st_mode) && ::ftruncate(w.fd, 0) != 0) {
    w.fail(errno);
    return false;
  }
  return true;
}

bool TextWriter::write(std::string_view s) {
  Impl& w = *impl_;
  if (w.fd < 0) return false;
  for (char c : s) {
    if (c == '\n') w.buffer.push_back('\r');
    w.buffer.push_back(c);
  }
  if (w.buffer.size() >= kWriteBuffer) w.flush();
  return !w.failed();
}

bool TextWriter::close() {
  Impl& w = *impl_;
  if (w.fd < 0) return !w.failed();
  w.flush();
  if (::close(w.fd) != 0) w.fail(errno);
  w.fd = -1;
  return !w.failed();
}

int TextWriter::error() const { return impl_->error; }

bool same_file(const char* a, const char* b) { return file_id(a).is(file_id(b)); }

}  // namespace platform
