// What painting the list screen costs on a real terminal: the bytes sent
// and the time per paint, for a whole new screen (a page move) and for a
// change of two rows (a cursor step), on an 80 x 25 pseudo-terminal in a
// UTF-8 locale, for each TERM named on the command line (by default
// xterm-256color, tmux-256color and vt100).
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
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "platform/display_map.hpp"
#include "platform/painter.hpp"
#include "platform/replies.hpp"
#include "platform/screen_model.hpp"
#include "platform/signals.hpp"
#include "platform/sjis.hpp"
#include "platform/std_streams.hpp"
#include "platform/terminal.hpp"
#include "platform/terminfo.hpp"
#include "tests/crafted_entry.hpp"
#include "tests/paint_scenario.hpp"

namespace {

constexpr int kRows = 25;
constexpr char kMark[] = "\x01\x02selkora-bench-mark\x03";

struct Phase {
  const char* name;
  int paints;
  double microseconds = 0;  // in the child, all paints of the phase
};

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
[[noreturn]] void child(const char* term, int report, std::vector<Phase>& phases) {
  setenv("TERM", term, 1);
  setenv("LC_ALL", "C.UTF-8", 1);
  std::setlocale(LC_ALL, "");
  int tty = open("/dev/tty", O_WRONLY);
  if (tty < 0) _exit(2);
  platform::Signals signals;
  const platform::sjis::Codeset codeset("UTF-8");
  platform::DisplayMap map(codeset, {});
  platform::StdStreams streams;
  platform::Replies replies;
  auto device = std::make_unique<platform::TerminalDevice>(signals, map, streams, replies,
                                                           platform::TerminalOptions{});
  platform::ScreenModel m(device->screen_rows());
  platform::ScreenModel other(device->screen_rows());
  selkora::testing::scenario_fill(m, 0, 0);
  selkora::testing::scenario_fill(other, 23, 0);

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
    selkora::testing::scenario_step(m, &cursor, &step);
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

// The painter alone, in this process, into a string: the cost of working
// out a paint without the terminal's side of the write.
void painter_alone(const char* term) {
  std::unique_ptr<platform::Terminfo> ti = selkora::testing::load_entry(term);
  if (!ti) {
    std::printf("painter alone, TERM=%s: no terminfo entry\n", term);
    return;
  }
  const platform::sjis::Codeset codeset("UTF-8");
  const platform::DisplayMap map(codeset, {});
  platform::Painter painter(*ti, map, {}, true);
  painter.set_size(kRows, 80);
  platform::ScreenModel m(kRows), other(kRows);
  selkora::testing::scenario_fill(m, 0, 0);
  selkora::testing::scenario_fill(other, 23, 0);
  std::string out;
  painter.enter();
  painter.paint(m, 0, &out);
  using Clock = std::chrono::steady_clock;
  constexpr int kPages = 4000, kSteps = 40000;
  auto start = Clock::now();
  for (int i = 0; i < kPages; ++i) {
    out.clear();
    painter.paint(i % 2 == 0 ? other : m, 0, &out);
  }
  const double page_ns =
      std::chrono::duration<double, std::nano>(Clock::now() - start).count() / kPages;
  // The rows' texts made once: the figure is the painter's, not the
  // conversion's.
  std::vector<std::string> texts;
  for (int r = 0; r < kRows - 2; ++r) texts.push_back(selkora::testing::scenario_text(r));
  selkora::testing::scenario_fill(m, 0, 0);
  out.clear();
  painter.paint(m, 0, &out);
  int cursor = 0, step = 1;
  std::chrono::duration<double, std::nano> painting{};
  for (int i = 0; i < kSteps; ++i) {
    if (cursor + step < 0 || cursor + step > kRows - 3) step = -step;
    selkora::testing::scenario_put_row(m, cursor, texts[cursor], false);
    cursor += step;
    selkora::testing::scenario_put_row(m, cursor, texts[cursor], true);
    out.clear();
    start = Clock::now();
    painter.paint(m, 0, &out);
    painting += Clock::now() - start;
  }
  const double step_ns = painting.count() / kSteps;
  std::printf("painter alone, TERM=%s: page move %.0f ns/paint, cursor step %.0f ns/paint\n",
              term, page_ns, step_ns);
}

// Runs the phases on TERM=term and prints their figures; false when the
// painting child failed.
bool measure(const char* term) {
  std::vector<Phase> phases = {
      {"enter + first paint", 1},
      {"whole screen (page move)", 200},
      {"two rows (cursor step)", 1000},
      {"nothing changed", 1000},
  };
  int report[2];
  if (pipe(report) != 0) return false;
  winsize ws{};
  ws.ws_row = kRows;
  ws.ws_col = 80;
  int master = -1;
  pid_t pid = forkpty(&master, nullptr, nullptr, &ws);
  if (pid < 0) {
    std::perror("forkpty");
    return false;
  }
  if (pid == 0) {
    close(report[0]);
    child(term, report[1], phases);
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
  close(report[0]);
  close(master);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    std::fprintf(stderr, "bench_paint: the painting child failed on %s (status %d)\n", term,
                 status);
    return false;
  }

  std::printf("paint on a pseudo-terminal, TERM=%s, 80 x %d, UTF-8\n", term, kRows);
  std::printf("%-28s %8s %12s %12s\n", "phase", "paints", "bytes/paint", "us/paint");
  for (std::size_t i = 0; i < phases.size(); ++i) {
    const Phase& p = phases[i];
    std::printf("%-28s %8d %12.1f %12.1f\n", p.name, p.paints,
                static_cast<double>(bytes[i]) / p.paints, p.microseconds / p.paints);
  }
  std::printf("%-28s %8s %12ld\n", "leave", "", bytes[phases.size()]);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  static const char* const kDefault[] = {"xterm-256color", "tmux-256color", "vt100"};
  // --alone: only the painter in this process (for counting instructions,
  // valgrind --tool=cachegrind --cache-sim=no).
  const bool alone = argc > 1 && std::strcmp(argv[1], "--alone") == 0;
  const char* const* first = argv + (alone ? 2 : 1);
  const char* const* last = argv + argc;
  for (const char* const* arg = first; arg != last; ++arg) {
    if ((*arg)[0] == '-') {
      std::fprintf(stderr, "usage: bench_paint [--alone] [TERM...]\n"
                           "  TERM     terminfo entries to paint for (default: xterm-256color,\n"
                           "           tmux-256color and vt100)\n"
                           "  --alone  only the painter in this process, for valgrind\n");
      return 2;
    }
  }
  if (first == last) {
    first = std::begin(kDefault);
    last = std::end(kDefault);
  }
  bool ok = true;
  for (const char* const* term = first; !alone && term != last; ++term) ok = measure(*term) && ok;
  for (const char* const* term = first; term != last; ++term) painter_alone(*term);
  return ok ? 0 : 1;
}
