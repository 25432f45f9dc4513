// The fixtures of the tests of the list's key loop (src/main_test.cpp,
// src/main_events_test.cpp): the state a run leaves, runs of the loop on a
// script of keys and the operations called directly for comparison.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "platform/headless.hpp"
#include "src/main.hpp"
#include "src/ops.hpp"
#include "src/screen.hpp"
#include "src/store.hpp"
#include "tests/mouse_bytes.hpp"
#include "tests/support.hpp"

namespace selkora::testing {

// The state a run of the key loop leaves: the view, the marks and the screen.
struct ListState {
  std::int16_t displine, cursor_line, cursor_position;
  std::vector<std::int16_t> marks;
  std::vector<platform::Cell> cells;
  bool cursor_visible;

  static ListState take(const platform::ScreenModel& m) {
    ListState s{selkora::displine, selkora::cursor_line, selkora::cursor_position, {}, {},
                m.cursor_visible()};
    s.marks.assign(linestatus, linestatus + readline);
    for (int r = 1; r <= m.rows(); ++r)
      for (int c = 1; c <= m.columns(); ++c) s.cells.push_back(m.cell(c, r));
    return s;
  }
  bool operator==(const ListState&) const = default;
};

inline std::ostream& operator<<(std::ostream& os, const ListState& s) {
  int marked = 0;
  for (auto m : s.marks) marked += m;
  return os << "{displine " << s.displine << ", cursor_line " << s.cursor_line
            << ", cursor_position " << s.cursor_position << ", " << marked << " marked}";
}

class KeyLoop : public ::testing::Test {
 protected:
  TempDir dir;
  const std::string fn_w = dir.file("TMP.DAT");
  Options options;
  const std::vector<Line> lines = numbered_lines(100);

  KeyLoop() { options.fn_w = fn_w; }

  // Runs the key loop on the keys until the script runs out while the list
  // is still shown; the state it was in then.
  ListState run_until_keys_end(const std::string& keys) {
    platform::HeadlessConsole console;
    load_store(lines);
    console.type(keys);
    platform::TextWriter fp_w;
    try {
      run_list(options, fp_w);
      ADD_FAILURE() << "the loop ended";
    } catch (const platform::HeadlessConsole::ScriptExhausted&) {
    } catch (const platform::ProgramExit& e) {
      ADD_FAILURE() << "the program ended with " << e.status;
    }
    return ListState::take(console.model());
  }

  // Runs the loop to its end; the status, standard output and the model.
  struct End {
    int status;
    std::string out;
    ListState state;
    int shells;
  };
  End run_to_end(const std::string& keys, bool pause_after = false) {
    platform::HeadlessConsole console;
    load_store(lines);
    console.type(keys);
    if (pause_after) console.pause();
    platform::TextWriter fp_w;
    int status = exit_status([&] { status_returned = run_list(options, fp_w); });
    if (status == -1) status = status_returned;
    return {status, console.out(), ListState::take(console.model()), console.shells()};
  }
  int status_returned = -1;
};

// The state after set-up, then `before` called directly and `operation`
// called directly with the dialog keys typed.
inline ListState direct(const std::vector<Line>& lines, bool framed, void (*before)(),
                 const std::function<void()>& operation, const std::string& dialog_keys) {
  platform::HeadlessConsole console;
  load_store(lines);
  show_list(framed);
  before();
  console.type(dialog_keys);
  operation();
  return ListState::take(console.model());
}

// A page down, ten lines further, and the line there marked: the cursor on
// window row 11, screen row 12 of the framed screen.
constexpr const char* kPrefixKeys = "cxxxxxxxxxx ";
inline void prefix() {
  rollup();
  for (int i = 0; i < 10; ++i) forward();
  pick(0);
}

}  // namespace selkora::testing
