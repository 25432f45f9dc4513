// The terminal's descriptor and its modes.
#include "platform/tty.hpp"

#include <sys/ioctl.h>
#include <unistd.h>

#include "platform/descriptors.hpp"

namespace platform {

Tty::Tty(int fd) : fd_(fd) {}

Tty::~Tty() {
  // Must come before close(): tcsetattr needs the descriptor still open.
  restore();
  if (fd_ >= 0) close(fd_);
}

void Tty::raw() {
  if (!saved_) {
    // On failure raw_ stays false, so restore() never applies an original_ that was not read.
    if (tcgetattr(fd_, &original_) != 0) return;
    saved_ = true;
  }
  termios t = original_;
  t.c_iflag &= ~(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON);
  t.c_lflag &= ~(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
  // With VTIME 0, a blocking read() waits without a timeout until one byte is there.
  t.c_cc[VMIN] = 1;
  t.c_cc[VTIME] = 0;
  tcsetattr(fd_, TCSADRAIN, &t);
  raw_ = true;
}

void Tty::restore() {
  if (!raw_) return;
  // original_ stays saved, so a later raw() starts from it without asking the terminal again.
  tcsetattr(fd_, TCSADRAIN, &original_);
  raw_ = false;
}

void Tty::size(int* rows, int* columns) const {
  winsize ws{};
  if (ioctl(fd_, TIOCGWINSZ, &ws) != 0) ws = winsize{};
  *rows = ws.ws_row;
  *columns = ws.ws_col;
}

bool Tty::write(std::string_view bytes) const {
  return write_all(fd_, bytes.data(), bytes.size());
}

}  // namespace platform
