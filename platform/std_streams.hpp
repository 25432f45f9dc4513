// Standard output and standard error of a real run.
#pragma once

#include <string_view>

namespace platform {

class StdStreams {
 public:
  bool out_is_terminal() const;
  bool err_is_terminal() const;
  // Buffered; a failure is remembered and reported by flush_out().
  void write_out(std::string_view bytes);
  // Flushes standard output; false once it has failed (errno tells why).
  bool flush_out();
  // Writes to standard error at once, as given.
  void write_err(std::string_view bytes) const;

 private:
  bool failed_ = false;
};

}  // namespace platform
