// Standard output and standard error of a real run.
#pragma once

#include <string>
#include <string_view>

namespace platform {

class StdStreams {
 public:
  // The descriptors of standard output and standard error (others in tests).
  explicit StdStreams(int out_fd = 1, int err_fd = 2);
  ~StdStreams();  // writes what is buffered
  StdStreams(const StdStreams&) = delete;
  StdStreams& operator=(const StdStreams&) = delete;

  bool out_is_terminal() const;
  bool err_is_terminal() const;
  // True when standard error goes where standard output goes: the same
  // terminal, or one file or pipe (2>&1).
  bool err_joins_out() const;
  // Buffered until flush_out(), standard error or a full buffer (written at
  // once when memory for the buffer has run out); a failure is remembered
  // and reported by flush_out(). Allocates only the buffer, once.
  void write_out(std::string_view bytes);
  // Writes what is buffered; false once standard output has failed, errno
  // then telling why.
  bool flush_out();
  // Writes to standard error at once, as given, after what standard output
  // holds (so that both keep their order on one terminal).
  void write_err(std::string_view bytes);

 private:
  enum class Known : unsigned char { kNotAsked, kYes, kNo };
  bool is_terminal(int fd, Known& known) const;

  int out_fd_, err_fd_;
  std::string buffer_;
  bool failed_ = false;
  int error_ = 0;
  mutable Known out_terminal_ = Known::kNotAsked, err_terminal_ = Known::kNotAsked;
};

}  // namespace platform
