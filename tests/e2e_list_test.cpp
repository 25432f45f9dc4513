// The list screen as a user meets it: selkora on the sample capture in a
// tmux pane; moving, marking, the ends of the key loop, the shell escape,
// signals, a resize and a closed standard output.
//
// Coordinates: pane rows and columns from 0, as tmux reports them. Framed,
// the list window's row 1 is pane row 1 and its column 1 is pane column 1.
#include <signal.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "platform/sjis_literal.hpp"
#include "tests/e2e_sample.hpp"
#include "tests/tmux.hpp"

namespace selkora::e2e {
namespace {

TEST(ListE2E, FramedListOnTheSample) {
  Tmux t(on_sample());
  ASSERT_TRUE(wait_view(t, list_view(kFramed, 0, 0)));
  std::vector<std::string> rows = t.screen();
  EXPECT_EQ(rows[0], kListTop);
  EXPECT_EQ(rows[24], bottom_border(80));
  for (int r = 1; r <= 23; ++r) {
    SCOPED_TRACE("row " + std::to_string(r));
    EXPECT_TRUE(rows[r].starts_with("│")) << rows[r];
    EXPECT_TRUE(rows[r].ends_with("│")) << rows[r];
  }
  EXPECT_EQ(rows[1], "│9986 12/17 20:11 PCV01234 増設メモリの相性について教えてください" +
                         std::string(78 - 64, ' ') + "│");
  EXPECT_EQ(rows[23], "│" + std::string(78, ' ') + "│") << "the row past the list is blank";
  // The two long lines show 77 bytes; the character cut at byte 76 is blank.
  EXPECT_EQ(rows[9],
            "│9994 12/19 08:02 PCV05151 Re: ＥＭＳドライバの設定例 (続き) "
            "----------------  │");
  EXPECT_EQ(rows[10],
            "│9995 12/19 09:30 PCV00815 ハードディスクの異音がします　バックアップは取って  │");

  // The cursor bar spans the row text, 77 columns, and not the last column.
  Cells cells = t.cells();
  for (int c = 1; c <= 77; ++c) EXPECT_TRUE(cells[1][c].reverse) << "column " << c;
  EXPECT_FALSE(cells[1][78].reverse);
  EXPECT_FALSE(cells[1][0].reverse);
  PaneState s = t.state();
  EXPECT_TRUE(s.alternate);
  EXPECT_FALSE(s.cursor_visible);
  t.send_keys({"q"});
  EXPECT_EQ(t.exit_status(), 0);
}

TEST(ListE2E, UnframedListFillsTheScreen) {
  Tmux t(on_sample({"/W-"}));
  ASSERT_TRUE(wait_view(t, list_view(kUnframed, 0, 0), kUnframed));
  std::vector<std::string> rows = t.screen();
  EXPECT_EQ(rows[0], "9986 12/17 20:11 PCV01234 増設メモリの相性について教えてください");
  for (const std::string& row : rows) {
    EXPECT_EQ(row.find("│"), std::string::npos) << row;
    EXPECT_EQ(row.find("─"), std::string::npos) << row;
  }
  // 79 bytes shown; the character cut at byte 78 is blank.
  EXPECT_EQ(rows[8],
            "9994 12/19 08:02 PCV05151 Re: ＥＭＳドライバの設定例 (続き) ----------------追");
  EXPECT_EQ(rows[9],
            "9995 12/19 09:30 PCV00815 ハードディスクの異音がします　バックアップは取ってあ");
  for (int r = 22; r < 25; ++r) EXPECT_EQ(rows[r], "") << "row " << r;
  Cells cells = t.cells();
  for (int c = 0; c <= 78; ++c) EXPECT_TRUE(cells[0][c].reverse) << "column " << c;
  EXPECT_FALSE(cells[0][79].reverse) << "the last column is never written by a row";
  t.send_keys({"Space", "Down"});
  ASSERT_TRUE(wait_view(t, list_view(kUnframed, 0, 1, {"9986"}), kUnframed));
  t.send_keys({"Enter"});
  EXPECT_EQ(t.exit_status(), 0);
  EXPECT_EQ(t.read_file("TMP.DAT"), "9986\r\n");
}

// Move and mark on the sample, then RETURN: the marked lines are echoed in
// list order with their stored bytes, the file holds their numbers sorted,
// the numbers after the wrap last.
TEST(ListE2E, MarkedLinesGoToThePickListFile) {
  struct Step {
    std::vector<std::string> keys;
    int cursor;
    std::set<std::string> marked;
  };
  const std::vector<Step> steps = {
      {{"Space"}, 0, {"9986"}},
      {{"Down", "Down", "Down"}, 3, {"9986"}},
      {{"Space"}, 3, {"9986", "9989"}},
      {{"x"}, 4, {"9986", "9989"}},
      // The last line is in the window already: a page forward goes to it.
      {{"PageDown"}, 21, {"9986", "9989"}},
      {{"Space"}, 21, {"9986", "9989", "8"}},
      {{"Up", "e", "8", "Up", "E", "Up", "Up"}, 14, {"9986", "9989", "8"}},
      {{"Space"}, 14, {"9986", "9989", "1", "8"}},
      {{"2"}, 15, {"9986", "9989", "1", "8"}},
      {{"PageUp"}, 0, {"9986", "9989", "1", "8"}},
      {{"X", "X", "X", "X", "X", "X", "X", "X"}, 8, {"9986", "9989", "1", "8"}},
      {{"Space"}, 8, {"9986", "9989", "9994", "1", "8"}},
  };
  Tmux t(on_sample());
  ASSERT_TRUE(wait_view(t, list_view(kFramed, 0, 0)));
  for (const Step& s : steps) {
    SCOPED_TRACE(s.keys[0] + " to line " + std::to_string(s.cursor));
    t.send_keys(s.keys);
    ASSERT_TRUE(wait_view(t, list_view(kFramed, 0, s.cursor, s.marked)));
  }
  // Marked rows are reverse green across the whole bar, the marked cursor
  // row reverse yellow.
  Cells cells = t.cells();
  for (int c = 1; c <= 77; ++c) {
    EXPECT_EQ(style_of(cells[1][c]), 'm') << "column " << c;
    EXPECT_EQ(style_of(cells[9][c]), 'M') << "column " << c;
  }
  t.send_keys({"Enter"});
  ASSERT_EQ(t.exit_status(), 0);
  EXPECT_TRUE(left_screen(t));
  EXPECT_EQ(t.read_file("TMP.DAT"), "9986\r\n9989\r\n9994\r\n1\r\n8\r\n");
  EXPECT_EQ(t.stdout_bytes(), start_lines() + stored("9986 ") + "\n" + stored("9989 ") + "\n" +
                                  stored("9994 ") + "\n" + stored("   1 ") + "\n" +
                                  stored("   8 ") + "\n" + output_notice());
  EXPECT_EQ(t.stderr_bytes(), "");
}

// On a 20-row pane the window has 18 rows and the 22 lines scroll.
TEST(ListE2E, MovesScrollTheListInAShortWindow) {
  constexpr Layout kShort{1, 1, 18};
  struct Step {
    std::vector<std::string> keys;
    int displine, cursor;
  };
  const std::vector<Step> steps = {
      {{"b"}, 4, 21},
      {{"t"}, 0, 0},
      {{"z"}, 1, 1},
      {{"w"}, 0, 0},
      {{"w"}, 0, 0},  // nothing above the first line
      {std::vector<std::string>(17, "Down"), 0, 17},
      {{"Down"}, 1, 18},  // from the bottom row the list scrolls up
      // A page forward starts after the old last row, the cursor on the last line.
      {{"PageDown"}, 19, 21},
      {{"Down"}, 19, 21},
      {{"PageUp"}, 1, 3},
      {{"Up", "Up"}, 1, 1},
      {{"Up"}, 0, 0},  // from the top row the list scrolls down
      {{"Right"}, 18, 18},
      {{"Left"}, 0, 0},
      {{"c"}, 18, 18},
      {{"r"}, 0, 0},
      {{"6"}, 18, 18},
      {{"4"}, 0, 0},
      {{"Z", "Z", "Z", "Z", "Z"}, 4, 4},  // the last line stops on the bottom row
  };
  Tmux t(on_sample().size(80, 20));
  ASSERT_TRUE(wait_view(t, list_view(kShort, 0, 0), kShort));
  EXPECT_EQ(t.screen()[19], bottom_border(80));
  for (const Step& s : steps) {
    SCOPED_TRACE(s.keys[0] + " to " + std::to_string(s.displine) + ", " + std::to_string(s.cursor));
    t.send_keys(s.keys);
    ASSERT_TRUE(wait_view(t, list_view(kShort, s.displine, s.cursor), kShort));
  }
  t.send_keys({"Space", "Enter"});
  ASSERT_EQ(t.exit_status(), 0);
  EXPECT_EQ(t.read_file("TMP.DAT"), "9990\r\n");
}

// Each end of the key loop leaves the list screen with the cursor shown; the
// orderly ends write the (here empty) pick list, Ctrl-C leaves an existing
// file alone and says so.
TEST(ListE2E, EveryEndGivesTheTerminalBack) {
  struct Case {
    const char* key;
    bool to_pane;  // standard output on the pane, else to a file
    int status;
    std::string file;    // TMP.DAT afterwards
    std::string output;  // standard output after the start lines
  };
  const std::string old = "old\r\n";
  const std::vector<Case> cases = {
      // The orderly ends, nothing marked: an empty pick list.
      {"Escape", false, 0, "", output_notice()},
      {"q", false, 0, "", output_notice()},
      {"Q", false, 0, "", output_notice()},
      {"Enter", false, 0, "", output_notice()},
      // The forced end, its message in the file and on the terminal.
      {"C-c", false, 255, old, "強制終了\n"_sj},
      {"C-c", true, 255, old, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.key) + (c.to_pane ? " on the pane" : ""));
    Command cmd = on_sample().file("TMP.DAT", old);
    cmd.stdout_file = !c.to_pane;
    Tmux t(cmd);
    ASSERT_TRUE(wait_view(t, list_view(kFramed, 0, 0)));
    t.send_keys({c.key});
    ASSERT_EQ(t.exit_status(), c.status);
    EXPECT_TRUE(left_screen(t));
    EXPECT_EQ(t.read_file("TMP.DAT"), c.file);
    if (c.to_pane)
      EXPECT_TRUE(t.wait_for("強制終了"));
    else
      EXPECT_EQ(t.stdout_bytes(), start_lines() + c.output);
  }
}

// A signal from another process while the list is shown: the terminal comes
// back, no file and no message, the status tells the signal.
TEST(ListE2E, DeadlySignalsGiveTheTerminalBack) {
  for (int sig : {SIGTERM, SIGHUP, SIGQUIT}) {
    SCOPED_TRACE(strsignal(sig));
    Tmux t(on_sample());
    ASSERT_TRUE(wait_view(t, list_view(kFramed, 0, 0)));
    t.send_keys({"Space"});
    ASSERT_TRUE(wait_view(t, list_view(kFramed, 0, 0, {"9986"})));
    t.kill(sig);
    ASSERT_EQ(t.exit_status(), 128 + sig);
    EXPECT_TRUE(left_screen(t));
    EXPECT_FALSE(t.exists("TMP.DAT"));
    EXPECT_FALSE(t.exists("core"));
    EXPECT_EQ(t.stdout_bytes(), start_lines());
  }
}

// SIGINT is ignored while the shell runs, and only then: sent by another
// process after the list is back, it ends the run by SIGINT as before.
TEST(ListE2E, SigintAfterAShellEscapeStillEndsTheRun) {
  Tmux t(on_sample()
             .file("shell.sh", "#!/bin/sh\necho ran >shell-ran.txt\n")
             .set_env("SHELL", "./shell.sh"));
  ASSERT_EQ(chmod((t.workdir() + "/shell.sh").c_str(), 0755), 0);
  ASSERT_TRUE(wait_view(t, list_view(kFramed, 0, 0)));
  const std::vector<std::string> screen = t.screen();
  t.send_keys({"h"});
  ASSERT_TRUE(t.wait_for([&](const std::vector<std::string>&) { return t.exists("shell-ran.txt"); },
                         "the shell to run"));
  ASSERT_TRUE(t.wait_for([&](const std::vector<std::string>& now) { return now == screen; },
                         "the list again"));
  t.kill(SIGINT);
  ASSERT_EQ(t.exit_status(), 128 + SIGINT);
  EXPECT_TRUE(left_screen(t));
  EXPECT_FALSE(t.exists("TMP.DAT"));
  EXPECT_EQ(t.stdout_bytes(), start_lines());
}

// H runs $SHELL (here a script that leaves a marker) and comes back to the
// same view: the same lines, cursor row and marks, framed or not.
TEST(ListE2E, ShellEscapeComesBackToTheSameView) {
  for (bool framed : {true, false}) {
    SCOPED_TRACE(framed ? "framed" : "unframed");
    const Layout l = framed ? kFramed : kUnframed;
    Tmux t(on_sample(framed ? std::vector<std::string>{} : std::vector<std::string>{"/W-"})
               .size(80, 20)
               .file("shell.sh", "#!/bin/sh\necho ran >shell-ran.txt\n")
               .set_env("SHELL", "./shell.sh"));
    ASSERT_EQ(chmod((t.workdir() + "/shell.sh").c_str(), 0755), 0);
    const int rows = framed ? 18 : 20;
    const Layout shown{l.row0, l.col0, rows};
    ASSERT_TRUE(wait_view(t, list_view(shown, 0, 0), shown));
    // Scroll so that the view is not the start view: line 2 on the top row,
    // the line below the cursor marked.
    std::vector<std::string> keys(rows + 1, "Down");
    keys.push_back("Space");
    keys.push_back("Up");
    t.send_keys(keys);
    const View before = list_view(shown, 2, rows, {kOrder[rows + 1]});
    ASSERT_TRUE(wait_view(t, before, shown));
    const std::vector<std::string> screen = t.screen();
    t.send_keys({"h"});
    ASSERT_TRUE(
        t.wait_for([&](const std::vector<std::string>&) { return t.exists("shell-ran.txt"); },
                   "the shell to run"));
    ASSERT_TRUE(t.wait_for([&](const std::vector<std::string>& now) { return now == screen; },
                           "the same screen again"));
    EXPECT_TRUE(wait_view(t, before, shown));
    EXPECT_TRUE(t.state().alternate);
    EXPECT_FALSE(t.state().cursor_visible);
    t.send_keys({"Down"});
    ASSERT_TRUE(wait_view(t, list_view(shown, 2, rows + 1, {kOrder[rows + 1]}), shown));
    t.send_keys({"Space"});
    ASSERT_TRUE(wait_view(t, list_view(shown, 2, rows + 1), shown));
    t.send_keys({"Enter"});
    ASSERT_EQ(t.exit_status(), 0);
    EXPECT_EQ(t.read_file("TMP.DAT"), "") << "the mark toggled off again";
  }
}

// Resizing the terminal is no key: the list is painted again and keeps
// working, and no file appears before the end.
// The screen stays 80 columns wide: a narrower window clips it, a wider one
// shows it at its left, and neither changes anything else.
TEST(ListE2E, AChangeOfWidthChangesNothing) {
  Tmux t(on_sample());
  ASSERT_TRUE(wait_view(t, list_view(kFramed, 0, 0)));
  t.send_keys({"Down", "Space"});
  const View marked = list_view(kFramed, 0, 1, {"9987"});
  ASSERT_TRUE(wait_view(t, marked));
  const std::vector<std::string> screen = t.screen();
  for (auto [w, h] : {std::pair{40, 25}, std::pair{120, 25}, std::pair{20, 25}, std::pair{80, 25}}) {
    SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
    t.resize(w, h);
    ASSERT_TRUE(
        t.wait_for([&](const std::vector<std::string>& now) { return now[0].starts_with("┌─"); },
                   "the top edge painted again"));
    EXPECT_FALSE(t.exited());
    EXPECT_FALSE(t.exists("TMP.DAT"));
  }
  ASSERT_TRUE(t.wait_for([&](const std::vector<std::string>& now) { return now == screen; },
                         "the same screen at 80x25"));
  ASSERT_TRUE(wait_view(t, marked));
  t.send_keys({"Down", "Space"});
  ASSERT_TRUE(wait_view(t, list_view(kFramed, 0, 2, {"9987", "9988"})));
  t.send_keys({"Enter"});
  ASSERT_EQ(t.exit_status(), 0);
  EXPECT_EQ(t.read_file("TMP.DAT"), "9987\r\n9988\r\n");
}

// Keys the list does not know, each followed at once by another key in the
// same write: the second key acts. Ctrl+F3 looks like the answer to the
// width question, and leaves the frame as it is.
TEST(ListE2E, AKeyRightAfterAnUnknownOneActs) {
  for (const char* unknown : {"\x1b[25~", "\x1b[1;5R", "\x1b[1;2R", "\x1b[<0;200;200M"}) {
    SCOPED_TRACE(::testing::PrintToString(std::string(unknown)));
    Tmux t(on_sample());
    ASSERT_TRUE(wait_view(t, list_view(kFramed, 0, 0)));
    t.send_text(std::string(unknown) + "x");
    ASSERT_TRUE(wait_view(t, list_view(kFramed, 0, 1)));
    EXPECT_EQ(t.screen()[0], kListTop);
    t.send_text(std::string(unknown) + "q");
    EXPECT_EQ(t.exit_status(), 0);
  }
}

// Standard output a pipe whose reader has gone: the list still works, the
// file is still written, and the status is 255 with one line on standard
// error.
TEST(ListE2E, ClosedStandardOutputStillWritesTheFile) {
  Tmux t(Command("/bin/sh", {"-c", "{ \"$0\" capture.log; echo $? >status.txt; } | true", kBinary})
             .file("capture.log", sample()));
  ASSERT_TRUE(wait_view(t, list_view(kFramed, 0, 0)));
  t.send_keys({"Down", "Space"});
  ASSERT_TRUE(wait_view(t, list_view(kFramed, 0, 1, {"9987"})));
  t.send_keys({"Enter"});
  ASSERT_EQ(t.exit_status(), 0) << "the shell's status";
  EXPECT_EQ(t.read_file("status.txt"), "255\n");
  EXPECT_EQ(t.read_file("TMP.DAT"), "9987\r\n");
  const std::string err = t.stderr_bytes();
  EXPECT_FALSE(err.empty());
  EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
  EXPECT_TRUE(left_screen(t));
}

}  // namespace
}  // namespace selkora::e2e
