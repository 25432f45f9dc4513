// End-to-end harness: runs a program in a private tmux server and reads its
// pane back. Each Tmux owns a server on its own socket under a private
// TMUX_TMPDIR, one session of a fixed size, and a scratch directory with
// the program's working directory; all of it goes when the object does (a
// watchdog process cleans up even when the test binary dies).
//
// Coordinates: pane rows and columns count from 0, as tmux reports them.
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

// One pane cell as capture-pane -e shows it; the right half of a wide glyph
// has no text.
using PaneCell = Cell;

struct PaneState {
  bool cursor_visible = false;
  int cursor_x = 0, cursor_y = 0;
  bool alternate = false;  // the program is on the alternate screen
  bool keypad = false;     // the cursor keys' or the keypad's application mode
  bool mouse = false;      // mouse reporting in any form
};

class Tmux {
 public:
  // Starts the server and the program; fails the test (and throws nothing)
  // when tmux cannot be started.
  explicit Tmux(Command run);
  ~Tmux();
  Tmux(const Tmux&) = delete;
  Tmux& operator=(const Tmux&) = delete;

  // The program's working directory.
  const std::string& workdir() const { return workdir_; }

  // Sends tmux key names ("Enter", "Escape", "Up", "S-Home", "F1", "C-c",
  // "Space", "q", ...) in one go: they arrive back to back, so an Escape
  // meant alone needs its own call and a pause after it.
  void send_keys(std::initializer_list<std::string_view> keys);
  void send_keys(const std::vector<std::string>& keys);
  // Types text literally (UTF-8, Japanese included).
  void send_text(std::string_view utf8);

  // The pane's rows as UTF-8, trailing blanks dropped.
  std::vector<std::string> screen();
  // The rows joined with newlines.
  std::string screen_text();
  // Every cell of the pane with its rendition: height rows of width cells.
  std::vector<std::vector<PaneCell>> cells();
  PaneState state();

  // Polls the pane until it holds `text` (or the predicate holds); on a
  // timeout the failure shows the pane.
  ::testing::AssertionResult wait_for(std::string_view text, int timeout_ms = 5000);
  ::testing::AssertionResult wait_for(
      const std::function<bool(const std::vector<std::string>&)>& ok, std::string_view what,
      int timeout_ms = 5000);
  ::testing::AssertionResult wait_state(const std::function<bool(const PaneState&)>& ok,
                                        std::string_view what, int timeout_ms = 5000);

  // True once the program has ended.
  bool exited();
  // Waits for the end and returns the exit status (128 + n after signal n);
  // -1 and a test failure showing the pane on a timeout.
  int exit_status(int timeout_ms = 5000);
  // The program's process id (waits for it to start); -1 on a timeout.
  pid_t pid(int timeout_ms = 5000);
  // Sends a signal to the program.
  void kill(int sig);
  // Resizes the window (and the pane).
  void resize(int width, int height);
  // The pane's terminal device (/dev/pts/N), to change its mode from outside.
  std::string pane_tty();

  // Standard output (when sent to a file) and standard error, as bytes.
  std::string stdout_bytes();
  std::string stderr_bytes();
  // A file of the working directory ("" when missing); exists() tells.
  std::string read_file(std::string_view name);
  bool exists(std::string_view name);

  // The pane and the cursor, for failure messages.
  std::string dump();

 private:
  std::string tmux(const std::vector<std::string>& args, int* status = nullptr);
  std::string run_file(const char* name) const;

  std::string root_;     // scratch directory: tmux/, run/, work/
  std::string workdir_;  // root_/work
  std::string socket_;
  int width_ = 80, height_ = 25;
  bool started_ = false;
  std::unique_ptr<Watchdog> watchdog_;  // goes after the destructor has stopped the server
};

}  // namespace selkora::e2e
