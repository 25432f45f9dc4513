// End-to-end harness: runs a program in a real xterm on a private Xvfb
// display and reads the screen back through xterm's own screen dump
// (print-immediate, bound to the Print key). Each Xterm owns its X server,
// its xterm and a scratch directory with the program's working directory;
// all of it goes when the object does, and a watchdog process takes it down
// even when the test binary dies.
//
// Coordinates: screen rows and columns count from 0. The dump holds one
// cell per terminal column: a wide glyph is followed by U+FFFF, xterm's
// mark for the right half of a glyph.
#pragma once

#include <gtest/gtest.h>
#include <sys/types.h>

#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "tests/command.hpp"
#include "tests/terminal_text.hpp"

namespace selkora::e2e {

class Watchdog;

// One terminal cell of the dump with its rendition; a right half's text is
// kRightHalf.
using ScreenCell = Cell;

// height rows of width cells; cells the dump leaves out are blanks.
using Screen = CellGrid;

struct XtermOptions {
  bool cjk_width = false;  // -cjk_width: East Asian ambiguous characters two columns wide
  // Through FreeType (-fa). Cell widths come from width tables, not from the
  // font: the dump is the same with whatever font fontconfig falls back to.
  std::string font = "VL Gothic";
  int font_size = 12;
  // Keys and the mouse through the X server's input (XTEST), as a person's,
  // the pointer kept over the window: xterm then honours the program's
  // mouse reporting, which it refuses while it takes forged (SendEvent)
  // keys, the harness's way otherwise.
  bool real_input = false;
  // Non-empty: the program runs under luit -encoding <this>, which turns
  // its output from that encoding into xterm's UTF-8 and the keys back, as
  // xterm runs a locale other than UTF-8.
  std::string luit;
};

class Xterm {
 public:
  // The first of xterm, Xvfb and xdotool not on PATH, or "" when all are.
  static std::string missing_tool();
  // What an EUC-JP locale under luit (how xterm runs one) needs and lacks
  // here, or "" when nothing.
  static std::string missing_for_euc();
  // Why an xterm test cannot run here (and one in an EUC-JP locale, when
  // euc), for GTEST_SKIP; "" when it can.
  static std::string skip_reason(bool euc);

  // Starts Xvfb, then xterm with run.argv as its command (through a wrapper
  // that records the pid, the exit status and the redirected output). Fails
  // the test (and throws nothing) when either cannot be started.
  explicit Xterm(Command run, XtermOptions options = {});
  ~Xterm();
  Xterm(const Xterm&) = delete;
  Xterm& operator=(const Xterm&) = delete;

  // The program's working directory.
  const std::string& workdir() const { return workdir_; }

  // Presses keys named as xdotool names them ("Return", "Escape", "space",
  // "Down", "F1", "b", "F"), one after the other; a test failure when
  // xdotool fails.
  void send_keys(std::initializer_list<std::string_view> keys);
  // Types ASCII text (xdotool cannot type Japanese reliably); a test failure
  // when xdotool fails.
  void type(std::string_view ascii);
  // The mouse, through the X server's input (real_input only): the pointer
  // to the middle of cell (column, row), then a click of `button`. A test
  // failure when xdotool fails.
  enum class Button { kLeft = 1, kMiddle = 2, kRight = 3, kWheelUp = 4, kWheelDown = 5 };
  void click(int column, int row, Button button = Button::kLeft);

  // Presses the dump key and parses the dump; an empty screen and a test
  // failure when no dump arrives within timeout_ms.
  Screen screen(int timeout_ms = 3000);

  // Polls the dump until ok holds; on a timeout the failure shows what ok
  // said about the last dump (its message when it returns one) and the dump.
  // ok returns "" when the screen is right, else what is wrong.
  ::testing::AssertionResult wait_for(const std::function<std::string(const Screen&)>& ok,
                                      std::string_view what, int timeout_ms = 8000);

  // True once the program has ended.
  bool exited();
  // Waits for the end and returns the exit status (128 + n after signal n);
  // -1 and a test failure showing the screen on a timeout.
  int exit_status(int timeout_ms = 5000);

  // Standard output (when sent to a file) and standard error, as bytes; ""
  // when there is none.
  std::string stdout_bytes();
  std::string stderr_bytes();
  // A file of the working directory ("" when missing).
  std::string read_file(std::string_view name);

  // A screen as text for failure messages: numbered rows, right halves
  // shown as '~', then the runs of reverse video.
  static std::string describe(const Screen& screen);
  // The last screen read, the program's state and xterm's messages.
  std::string dump();

 private:
  std::string run_file(const char* name) const;
  // The next dump, parsed; an empty screen when none arrives in time.
  Screen read_dump(int timeout_ms);
  bool start_xvfb();
  bool start_xterm(const Command& run, const XtermOptions& options);
  // Runs xdotool with args on our display; false when it fails.
  bool xdotool(const std::vector<std::string>& args);
  // Presses keys, as SendEvent to the window or, with real_input, through
  // XTEST with the pointer over the window; false when xdotool fails.
  bool press(const std::vector<std::string>& command);
  // The pixel in the window at the middle of cell (column, row); false when
  // the window's geometry cannot be read.
  bool cell_pixel(int column, int row, int* x, int* y);

  std::string root_;     // scratch directory: run/, work/, dumps/, home/
  std::string workdir_;  // root_/work
  std::string display_;  // ":N"
  std::string window_;   // xterm's window id, as $WINDOWID reads
  int width_ = 80, height_ = 25;
  bool real_input_ = false;
  pid_t xvfb_pid_ = -1, xterm_pid_ = -1;
  std::unique_ptr<Watchdog> watchdog_;  // goes after the destructor has reaped what it could
  Screen last_;
};

}  // namespace selkora::e2e
