// What painting the list screen costs on a real terminal: the bytes sent
// and the time per paint, for a whole new screen (a page move) and for a
// change of two rows (a cursor step), on an 80 x 25 pseudo-terminal with
// TERM=xterm-256color in a UTF-8 locale.
//
// The child paints through the terminal device on the pty slave, its
// controlling terminal; the parent reads the master and counts the bytes
// between the marks the child writes after each phase.
//
// Coordinates: screen-absolute model rows and columns, from 1.
#include <fcntl.h>
#include <pty.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "platform/capture.hpp"
#include "platform/display_map.hpp"
#include "platform/screen_model.hpp"
#include "platform/signals.hpp"
#include "platform/sjis.hpp"
#include "platform/sjis_literal.hpp"
#include "platform/std_streams.hpp"
#include "platform/terminal.hpp"

namespace {

constexpr int kRows = 25;
constexpr char kMark[] = "\x01\x02selkora-bench-mark\x03";

struct Phase {
  const char* name;
  int paints;
  double microseconds = 0;  // in the child, all paints of the phase
};

std::string list_row(int line) {
  char buf[128];
  std::snprintf(buf, sizeof buf, "%4d 12/19 15:%02d PCV%05d 件名 %d の受信報告 message",
                line % 9999 + 1, line % 60, line, line);
  return buf;
}

void set_row(platform::ScreenModel& m, int r, int line, bool reverse) {
  std::string text = platform::to_shift_jis(list_row(line));
  text.resize(78, ' ');
  m.normvideo();
  m.gotoxy(1, r + 2);
  m.write("│"_sj, false);
  m.textattr(reverse ? 0x20F : 0x0F);
  m.write(text, true);
  m.normvideo();
  m.write("│"_sj, false);
}

// A framed list of 23 rows, the cursor on row `cursor` (0-based) of it.
void fill(platform::ScreenModel& m, int first_line, int cursor) {
  m.normvideo();
  m.gotoxy(1, 1);
  // The frame in the PC-98 one-column line-drawing codes, as the program draws it.
  std::string top = "┌"_sj;
  for (int i = 0; i < 78; ++i) top += "─"_sj;
  m.write(top + "┐"_sj, false);
  for (int r = 0; r < kRows - 2; ++r) set_row(m, r, first_line + r, r == cursor);
  m.normvideo();
  m.gotoxy(1, kRows);
  std::string bottom = "└"_sj;
  for (int i = 0; i < 77; ++i) bottom += "─"_sj;  // the last cell would scroll
  m.write(bottom, false);
}

double paint_us(platform::Device& d, platform::ScreenModel& m) {
  auto start = std::chrono::steady_clock::now();
  d.paint(m, 0);
  std::chrono::duration<double, std::micro> took = std::chrono::steady_clock::now() - start;
  return took.count();
}

void mark(int tty) {
  if (write(tty, kMark, sizeof kMark - 1) < 0) _exit(3);
}

// The child: paints, marks the end of each phase, reports the times.
[[noreturn]] void child(int report, std::vector<Phase>& phases) {
  setenv("TERM", "xterm-256color", 1);
  setenv("LC_ALL", "C.UTF-8", 1);
  std::setlocale(LC_ALL, "");
  int tty = open("/dev/tty", O_WRONLY);
  if (tty < 0) _exit(2);
  platform::Signals signals;
  const platform::sjis::Codeset codeset("UTF-8");
  platform::DisplayMap map(codeset, {});
  platform::StdStreams streams;
  auto device = std::make_unique<platform::TerminalDevice>(signals, map, streams,
                                                           platform::TerminalOptions{});
  platform::ScreenModel m(device->screen_rows());
  platform::ScreenModel other(device->screen_rows());
  fill(m, 0, 0);
  fill(other, 23, 0);

  // 0: entering the screen and the first paint.
  auto start = std::chrono::steady_clock::now();
  device->enter_screen();
  device->paint(m, 0);
  phases[0].microseconds =
      std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count();
  mark(tty);
  // 1: a whole new screen each time, as a page move brings.
  for (int i = 0; i < phases[1].paints; ++i) {
    platform::ScreenModel& next = (i % 2 == 0) ? other : m;
    phases[1].microseconds += paint_us(*device, next);
  }
  mark(tty);
  // 2: the cursor steps down and up the list: two rows change each time.
  int cursor = 0, step = 1;
  for (int i = 0; i < phases[2].paints; ++i) {
    if (cursor + step < 0 || cursor + step > kRows - 3) step = -step;
    set_row(m, cursor, cursor, false);
    cursor += step;
    set_row(m, cursor, cursor, true);
    phases[2].microseconds += paint_us(*device, m);
  }
  mark(tty);
  // 3: nothing changed.
  for (int i = 0; i < phases[3].paints; ++i) phases[3].microseconds += paint_us(*device, m);
  mark(tty);
  device->leave_screen();
  device.reset();
  for (const Phase& p : phases)
    if (write(report, &p.microseconds, sizeof p.microseconds) < 0) _exit(3);
  _exit(0);
}

}  // namespace

int main() {
  std::vector<Phase> phases = {
      {"enter + first paint", 1},
      {"whole screen (page move)", 200},
      {"two rows (cursor step)", 1000},
      {"nothing changed", 1000},
  };
  int report[2];
  if (pipe(report) != 0) return 1;
  winsize ws{};
  ws.ws_row = kRows;
  ws.ws_col = 80;
  int master = -1;
  pid_t pid = forkpty(&master, nullptr, nullptr, &ws);
  if (pid < 0) {
    std::perror("forkpty");
    return 1;
  }
  if (pid == 0) {
    close(report[0]);
    child(report[1], phases);
  }
  close(report[1]);

  // Bytes between the marks; the last piece is leaving the screen.
  std::vector<long> bytes(phases.size() + 1, 0);
  std::string window;
  std::size_t phase = 0;
  char buf[65536];
  for (;;) {
    ssize_t n = read(master, buf, sizeof buf);
    if (n <= 0) break;  // EIO once the child has gone
    window.append(buf, static_cast<std::size_t>(n));
    for (;;) {
      std::size_t at = window.find(kMark);
      if (at == std::string::npos) {
        // Keep what could be the start of a mark.
        std::size_t keep = std::min(window.size(), sizeof kMark - 2);
        bytes[phase] += static_cast<long>(window.size() - keep);
        window.erase(0, window.size() - keep);
        break;
      }
      bytes[phase] += static_cast<long>(at);
      window.erase(0, at + sizeof kMark - 1);
      if (phase < phases.size()) ++phase;
    }
  }
  bytes[phase] += static_cast<long>(window.size());
  int status = 0;
  waitpid(pid, &status, 0);
  for (Phase& p : phases)
    if (read(report[0], &p.microseconds, sizeof p.microseconds) != sizeof p.microseconds)
      p.microseconds = -1;
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    std::fprintf(stderr, "bench_paint: the painting child failed (status %d)\n", status);
    return 1;
  }

  std::printf("paint on a pseudo-terminal, TERM=xterm-256color, 80 x %d, UTF-8\n", kRows);
  std::printf("%-28s %8s %12s %12s\n", "phase", "paints", "bytes/paint", "us/paint");
  for (std::size_t i = 0; i < phases.size(); ++i) {
    const Phase& p = phases[i];
    std::printf("%-28s %8d %12.1f %12.1f\n", p.name, p.paints,
                static_cast<double>(bytes[i]) / p.paints, p.microseconds / p.paints);
  }
  std::printf("%-28s %8s %12ld\n", "leave", "", bytes[phases.size()]);
  return 0;
}
