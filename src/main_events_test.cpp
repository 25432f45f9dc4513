// The list's events beside its keys: the mouse in the list and in its
// dialogs, and the list following the terminal's height.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/headless.hpp"
#include "src/main.hpp"
#include "src/ops.hpp"
#include "src/output.hpp"
#include "src/screen.hpp"
#include "src/store.hpp"
#include "tests/key_loop.hpp"
#include "tests/support.hpp"

namespace selkora {
namespace {

using testing::direct;
using testing::exit_status;
using testing::KeyLoop;
using testing::kLeft;
using testing::kPrefixKeys;
using testing::kRight;
using testing::kWheelDown;
using testing::kWheelUp;
using testing::ListState;
using testing::old_report;
using testing::prefix;
using testing::sgr;

// On a list shorter than its window, a click on a row past the last line
// does nothing; on the last line it moves there.
TEST_F(KeyLoop, ClicksBelowTheLastLineDoNothing) {
  const std::vector<testing::Line> five = testing::numbered_lines(5);
  for (const bool framed : {true, false}) {
    SCOPED_TRACE(framed ? "framed" : "no frame");
    options.mode_waku = framed ? 1 : 0;
    const int top = framed ? 2 : 1;  // the screen row of window row 1
    auto run = [&](const std::string& keys) {
      platform::HeadlessConsole console;
      testing::load_store(five);
      console.type(keys);
      platform::TextWriter fp_w;
      EXPECT_THROW(run_list(options, fp_w), platform::HeadlessConsole::ScriptExhausted);
      return ListState::take(console.model());
    };
    const ListState start = run("");
    EXPECT_EQ(run(sgr(kLeft, 10, top + 5)), start) << "the row after the last line";
    EXPECT_EQ(run(sgr(kLeft, 10, top + 20)), start);
    EXPECT_EQ(run(sgr(kWheelDown, 10, top)), start) << "nothing below the window";
    EXPECT_EQ(run(sgr(kWheelUp, 10, top)), start) << "nothing above it";
    const ListState on_last = run(sgr(kLeft, 10, top + 4));
    EXPECT_EQ(on_last.cursor_line, 4);
    EXPECT_EQ(on_last.cursor_position, 5);
    EXPECT_EQ(run(sgr(kLeft, 10, top + 4) + "x"), on_last) << "the cursor is on the last line";
  }
}

// The dialogs read keys alone: a click, a wheel notch or a release while
// one waits closes nothing, answers nothing and types nothing.
TEST_F(KeyLoop, DialogsPassOverTheMouse) {
  platform::TextWriter unused;
  const std::string mouse = sgr(kLeft, 10, 12) + sgr(kLeft, 10, 12, false) + sgr(kWheelUp, 30, 8) +
                            sgr(kWheelDown, 30, 8) + old_report(kLeft, 5, 5) + sgr(kRight, 2, 2);
  struct Case {
    const char* name;
    std::string open;  // the key that opens the dialog
    std::function<void()> operation;
    std::string keys, with_mouse;  // its keys, alone and with the mouse between them
  };
  const std::vector<Case> cases = {
      {"help", "\x1bOP", help, "k", mouse + "k"},
      {"search field", "f", find, "line 2\rk", "li" + mouse + "ne 2" + mouse + "\r" + mouse + "k"},
      {"search cancelled", "f", find, "\rk", mouse + "\r" + mouse + "k"},
      {"sort", "s", sort, "d", mouse + "d"},
      {"read-all declined", "a", [&] { call_allmode(unused, fn_w.c_str()); }, "n", mouse + "n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(run_until_keys_end(kPrefixKeys + c.open + c.with_mouse),
              direct(lines, true, prefix, c.operation, c.keys));
  }
  EXPECT_FALSE(std::filesystem::exists(fn_w));
}

// ---- the height -----------------------------------------------------------

struct ViewState {
  int displine, cursor_line, cursor_position;
};

// The view as the screen's height changes to `rows`: the window taken
// again, the cursor kept on its line and in the window.
ViewState followed(ViewState v, int rows, bool framed) {
  rows = rows <= 0 ? 25 : std::min(rows, 255);
  // A screen too short for a frame's inside keeps the whole screen.
  const int height = framed && rows > 2 ? rows - 2 : rows;
  if (v.cursor_position > height) {
    v.cursor_position = height;
    v.displine = v.cursor_line - height + 1;
  }
  return v;
}

// The list of the store as it stands, set up afresh at `rows` rows and
// showing view v: every cell as the resized screen must have it.
ListState set_up_at(int rows, bool framed, ViewState v) {
  platform::HeadlessConsole console(platform::HeadlessConsole::Options{.rows = rows});
  testing::show_list(framed);
  displine = static_cast<std::int16_t>(v.displine);
  cursor_line = static_cast<std::int16_t>(v.cursor_line);
  cursor_position = static_cast<std::int16_t>(v.cursor_position);
  disp();
  return ListState::take(console.model());
}

TEST_F(KeyLoop, TheListFollowsTheHeight) {
  platform::TextWriter unused;
  struct Case {
    const char* name;
    std::string keys;          // before the resize
    std::vector<int> heights;  // the resizes, one after the other
    std::string after = "";    // the rest of a dialog's keys
  };
  const std::vector<Case> cases = {
      {"shorter than the cursor row", kPrefixKeys, {10}},
      {"shorter, the cursor row still in", kPrefixKeys, {20}},
      {"taller than the list", kPrefixKeys, {200}},
      {"at the top, shorter", "", {5}},
      {"at the end, taller", "b", {60}},
      {"1 row", kPrefixKeys, {1}},
      {"2 rows", kPrefixKeys, {2}},
      {"3 rows", kPrefixKeys, {3}},
      {"255 rows", kPrefixKeys, {255}},
      {"a report of 300 rows", kPrefixKeys, {300}},
      {"no size reported", kPrefixKeys, {0}},
      {"shorter, then taller", kPrefixKeys, {8, 40}},
      {"the same height again", kPrefixKeys, {25}},
      // A resize while a dialog is up is followed once it has ended.
      {"during the help panel", kPrefixKeys + std::string("\x1bOP"), {12}, "k"},
      {"during the search field", kPrefixKeys + std::string("fli"), {12}, "ne 2\rk"},
      {"during the search result", kPrefixKeys + std::string("fline 3\r"), {40}, "k"},
      {"during the sort question", kPrefixKeys + std::string("s"), {12}, "d"},
      {"during the read-all question", kPrefixKeys + std::string("a"), {12}, "n"},
  };
  for (const bool framed : {true, false}) {
    options.mode_waku = framed ? 1 : 0;
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.name) + (framed ? ", framed" : ", no frame"));
      // The view the keys leave at 25 rows.
      const ListState before = run_until_keys_end(c.keys + c.after);
      ViewState want{before.displine, before.cursor_line, before.cursor_position};
      for (int rows : c.heights) want = followed(want, rows, framed);

      platform::HeadlessConsole console;
      testing::load_store(lines);
      console.type(c.keys);
      for (int rows : c.heights) console.resize(rows);
      console.type(c.after);
      platform::TextWriter fp_w;
      EXPECT_THROW(run_list(options, fp_w), platform::HeadlessConsole::ScriptExhausted);
      const ListState got = ListState::take(console.model());
      EXPECT_EQ(got.displine, want.displine);
      EXPECT_EQ(got.cursor_line, want.cursor_line);
      EXPECT_EQ(got.cursor_position, want.cursor_position);
      EXPECT_EQ(got.marks, before.marks);
      const int rows = c.heights.back() <= 0 ? 25 : std::min(c.heights.back(), 255);
      EXPECT_EQ(console.model().rows(), rows);
      EXPECT_EQ(win_width, framed && rows > 2 ? 78 : 80) << "the width stays";
      EXPECT_EQ(got, set_up_at(rows, framed, want)) << "every cell";
    }
  }
  EXPECT_FALSE(std::filesystem::exists(fn_w));
}

// After a resize the keys act on the new window, and what the list writes
// is what it would have written without one.
TEST_F(KeyLoop, OutputDoesNotDependOnTheHeight) {
  const std::string keys = "xx x ccbb e \r";
  const End unresized = run_to_end(keys);
  platform::HeadlessConsole console;
  testing::load_store(lines);
  console.type("xx x");
  console.resize(6);
  console.type(" cc");
  console.resize(100);
  console.type("bb e \r");
  platform::TextWriter fp_w;
  EXPECT_EQ(exit_status([&] { status_returned = run_list(options, fp_w); }), -1);
  EXPECT_EQ(status_returned, 0);
  EXPECT_EQ(console.out(), unresized.out);
  EXPECT_EQ(testing::read_file(fn_w), "3\r\n4\r\n99\r\n100\r\n");
}

}  // namespace
}  // namespace selkora
