// A console without a terminal, for tests: the same console core (model and
// input chain) as a real run, fed from a script of terminal bytes and
// resizes, with standard output captured and no painter. While one exists
// it is the console every platform call uses.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/events.hpp"
#include "platform/screen_model.hpp"

namespace platform {

class HeadlessConsole {
 public:
  struct Options {
    int rows = 25;
    std::string codeset = "UTF-8";
    bool stdout_is_terminal = false;
    bool stderr_is_terminal = false;
    // Standard error goes where standard output goes (2>&1, one terminal).
    bool stderr_joins_stdout = false;
    bool has_terminal = true;  // false: key reads and the screen end the program
  };
  HeadlessConsole();
  explicit HeadlessConsole(Options options);
  ~HeadlessConsole();  // puts the previous console back
  HeadlessConsole(const HeadlessConsole&) = delete;
  HeadlessConsole& operator=(const HeadlessConsole&) = delete;

  // Appends terminal bytes to the keyboard script.
  void type(std::string_view bytes);
  // A gap in the script longer than any ESC wait.
  void pause();
  // The terminal's height becomes `rows` when the script gets here, as a
  // resize arriving then.
  void resize(int rows);
  // From now on a cursor position report of `row` with a column from
  // first_column to last_column is awaited, as after the width question.
  void await_cursor_report(int row, int first_column, int last_column);
  // Replies the device was given, in their order.
  std::vector<Reply> replies() const;
  // Bytes of the script not yet read.
  std::size_t unread() const;
  // A key read past the end of the script throws ScriptExhausted (a timed
  // read there, as after ESC, times out instead).
  struct ScriptExhausted {};

  // The screen model (made when the program first draws).
  const ScreenModel& model() const;
  bool model_made() const;
  bool screen_up() const;
  // Times the screen was painted, entered and left; shells run; bells heard
  // by the painter.
  int paints() const;
  int enters() const;
  int leaves() const;
  int shells() const;
  int bells() const;
  // The unfinished stdout line handed to the last key read outside the
  // list screen (Shift-JIS).
  std::string question() const;

  // Standard output as written, then what is held until the capture's
  // encoding is known, as it would go out if the run ended now (Shift-JIS
  // unless stdout_is_terminal was set).
  std::string out() const;
  // Standard output as written to it, nothing held.
  std::string written() const;
  // The writes to standard output: one entry per flush of its buffer.
  std::vector<std::string> writes() const;
  std::string err() const;
  void clear_out();
  // Makes standard output fail from now on (a closed pipe).
  void fail_stdout();

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace platform
