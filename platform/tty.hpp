// The controlling terminal's descriptor: its input modes and its size, and
// writing to it. It owns the descriptor it is given.
#pragma once

#include <termios.h>

#include <string_view>

namespace platform {

class Tty {
 public:
  // Takes fd, an open terminal device.
  explicit Tty(int fd);
  // Puts back the mode it found (if it changed it) and closes fd.
  ~Tty();
  Tty(const Tty&) = delete;
  Tty& operator=(const Tty&) = delete;

  int fd() const { return fd_; }
  // The mode the terminal had before selkora first changed it; valid once
  // saved() is true.
  const termios& original() const { return original_; }
  bool saved() const { return saved_; }

  // Raw input: no echo, no line buffering, Ctrl-C and Ctrl-Z as bytes,
  // output processing left on. Remembers the original mode the first time.
  void raw();
  // The mode as it was before raw(); does nothing when raw() was not called.
  void restore();
  // The mode has been put back by other means (a signal handler's bytes):
  // restore() has nothing left to do.
  void forget_mode() { raw_ = false; }
  // True while the raw mode is in force.
  bool is_raw() const { return raw_; }

  // Rows and columns; 0, 0 when the terminal does not say.
  void size(int* rows, int* columns) const;
  // Writes every byte (retrying on EINTR); false when the terminal fails.
  bool write(std::string_view bytes) const;

 private:
  int fd_;
  termios original_{};
  bool saved_ = false;
  bool raw_ = false;
};

}  // namespace platform
