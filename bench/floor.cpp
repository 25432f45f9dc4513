// The floor for the screen benchmark: the least a full-screen list can send.
// Opens /dev/tty, enters the alternate screen and paints each frame, as
// many rows of 80 characters as the terminal has (25 when it does not say),
// with a single write. X (or down) repaints two rows as a cursor step does,
// C (or Page Down) a whole frame, ESC ends.
#include <fcntl.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cstdio>
#include <string>

namespace {

std::string row_text(int line) {
  char buf[128];
  std::snprintf(buf, sizeof buf, "%4d 12/19 15:00 PCV%05d subject of message %d", line + 1, line,
                line);
  std::string s = buf;
  s.resize(78, ' ');
  return s;
}

std::string position(int row, int column) {
  return "\x1b[" + std::to_string(row) + ";" + std::to_string(column) + "H";
}

// The terminal's rows, as selkora's list takes them: 25 when it does not
// say, at most 255.
int screen_rows(int fd) {
  winsize ws{};
  if (ioctl(fd, TIOCGWINSZ, &ws) != 0 || ws.ws_row == 0) return 25;
  return ws.ws_row < 3 ? 3 : ws.ws_row > 255 ? 255 : ws.ws_row;
}

std::string frame(int rows, int first, int cursor) {
  std::string out = "\x1b[H";
  out += "\xe2\x94\x8c";
  for (int c = 0; c < 78; ++c) out += "\xe2\x94\x80";
  out += "\xe2\x94\x90";
  for (int r = 0; r < rows - 2; ++r) {
    out += position(r + 2, 1) + "\xe2\x94\x82";
    if (r == cursor) out += "\x1b[7m";
    out += row_text(first + r);
    if (r == cursor) out += "\x1b[m";
    out += "\xe2\x94\x82";
  }
  out += position(rows, 1) + "\xe2\x94\x94";
  for (int c = 0; c < 78; ++c) out += "\xe2\x94\x80";
  out += "\xe2\x94\x98";
  return out;
}

void put(int fd, const std::string& s) {
  if (write(fd, s.data(), s.size()) < 0) _exit(1);
}

}  // namespace

int main() {
  int fd = open("/dev/tty", O_RDWR);
  if (fd < 0) return 1;
  termios saved, raw;
  tcgetattr(fd, &saved);
  raw = saved;
  cfmakeraw(&raw);
  tcsetattr(fd, TCSANOW, &raw);
  const int rows = screen_rows(fd);
  int first = 0, cursor = 0;
  put(fd, "\x1b[?1049h\x1b[?25l" + frame(rows, first, cursor));
  for (;;) {
    char c;
    if (read(fd, &c, 1) != 1) break;
    if (c == 0x1b) break;
    if (c == 'x' || c == 'X') {
      // One plain row and one reverse row with their positioning.
      std::string out = position(cursor + 2, 2) + row_text(first + cursor);
      ++cursor;
      out += position(cursor + 2, 2) + "\x1b[7m" + row_text(first + cursor) + "\x1b[m";
      put(fd, out);
    } else if (c == 'c' || c == 'C') {
      first += rows - 2;
      put(fd, frame(rows, first, cursor));
    }
  }
  put(fd, "\x1b[?25h\x1b[?1049l");
  tcsetattr(fd, TCSANOW, &saved);
  return 0;
}
