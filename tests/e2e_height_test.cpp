// The list follows the height of its tmux window: shorter than the cursor
// row, taller than the list, one row, 255 rows and more, a resize while a
// dialog is up or the shell runs, and a dialog opened in a window shorter
// than its box: every row of the screen as it must be afterwards. The
// width is no part of it: the screen stays 80 columns.
//
// Coordinates: pane rows and columns from 0.
#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "tests/e2e_numbered.hpp"
#include "tests/tmux.hpp"

namespace selkora::e2e {
namespace {

constexpr int kLines = 60;
const std::vector<std::string> kNumbers = numbered_order(kLines);

// The list window of a framed screen of `rows` rows.
Layout framed(int rows) { return {1, 1, rows - 2}; }

::testing::AssertionResult shows(Tmux& t, int rows, int displine, int cursor,
                                 const std::set<std::string>& marked = {}) {
  const int shown = std::min(rows, 255);
  ::testing::AssertionResult ok =
      wait_screen(t, framed_screen(shown, kLines, displine),
                  std::to_string(rows) + " rows from line " + std::to_string(displine));
  if (!ok) return ok;
  return wait_view(t, list_view(framed(shown), displine, cursor, marked, kNumbers),
                   framed(shown));
}

TEST(HeightE2E, TheListFollowsTheWindow) {
  Tmux t(on_numbered(kLines));
  ASSERT_TRUE(shows(t, 25, 0, 0));
  for (int i = 0; i < 15; ++i) t.send_keys({"Down"});
  t.send_keys({"Space"});
  ASSERT_TRUE(shows(t, 25, 0, 15, {"116"}));
  // Shorter than the cursor's row: the cursor on the last row, same line.
  t.resize(80, 10);
  ASSERT_TRUE(shows(t, 10, 8, 15, {"116"}));
  // Taller: nothing scrolls, the new rows show the lines below.
  t.resize(80, 40);
  ASSERT_TRUE(shows(t, 40, 8, 15, {"116"}));
  // Taller than the list: the rows past it blank.
  t.resize(80, 255);
  ASSERT_TRUE(shows(t, 255, 8, 15, {"116"}));
  // Past 255 rows the screen stays 255 rows.
  t.resize(80, 300);
  ASSERT_TRUE(shows(t, 300, 8, 15, {"116"}));
  // One row: the cursor's line alone.
  t.resize(80, 1);
  ASSERT_TRUE(t.wait_for(
      [](const std::vector<std::string>& now) {
        return now.size() == 1 && now[0].starts_with(numbered_text(15));
      },
      "the cursor's line on the one row"));
  t.resize(80, 25);
  ASSERT_TRUE(shows(t, 25, 15, 15, {"116"}));
  // The keys act on the window as it is now.
  t.send_keys({"PageDown"});
  ASSERT_TRUE(shows(t, 25, 38, 38, {"116"}));
  t.send_keys({"Enter"});
  ASSERT_EQ(t.exit_status(), 0);
  EXPECT_EQ(t.read_file("TMP.DAT"), "116\r\n");
}

// While a dialog is up the screen is painted again as it is; once the
// dialog has ended the list follows the new height.
TEST(HeightE2E, ADialogEndsFirst) {
  struct Case {
    const char* name;
    std::vector<std::string> open;
    const char* shown;  // what the dialog shows
    std::vector<std::string> close;
  };
  const std::vector<Case> cases = {
      {"help panel", {"F1"}, "[ROLLUP][6]", {"x"}},
      {"search field", {"f", "m", "e"}, "検索文字列 : me ", {"Enter"}},
      {"sort question", {"s"}, "昇順ソート[U]／降順ソート[D]？", {"x"}},
      {"read-all question", {"a"}, "よろしいですか？[Y/N]", {"n"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Tmux t(on_numbered(kLines));
    ASSERT_TRUE(shows(t, 25, 0, 0));
    for (int i = 0; i < 5; ++i) t.send_keys({"Down"});
    ASSERT_TRUE(shows(t, 25, 0, 5));
    t.send_keys(c.open);
    ASSERT_TRUE(t.wait_for(c.shown));
    t.resize(80, 6);
    ASSERT_TRUE(t.wait_for(
        [&](const std::vector<std::string>& now) {
          return now.size() == 6 && now[0].starts_with("┌─") && now[5].starts_with("│");
        },
        "the screen painted again as it is, cut at 6 rows"));
    t.resize(80, 16);
    ASSERT_TRUE(t.wait_for(c.shown)) << "the dialog is still up";
    t.send_keys(c.close);
    if (std::string(c.name) == "search field") {
      // "me" is in every line: all marked, and the result shown.
      ASSERT_TRUE(t.wait_for("一致 :   60 行"));
      t.send_keys({"x"});
      std::set<std::string> all(kNumbers.begin(), kNumbers.end());
      ASSERT_TRUE(shows(t, 16, 0, 5, all));
    } else {
      ASSERT_TRUE(shows(t, 16, 0, 5));
    }
    t.send_keys({"q"});
    ASSERT_EQ(t.exit_status(), 0);
  }
}

// A window made shorter while the shell runs: the list comes back at the
// new height with the cursor's line in view.
TEST(HeightE2E, TheListComesBackFromTheShellAtTheNewHeight) {
  Tmux t(on_numbered(kLines).set_env("SHELL", "/bin/sh").set_env("PS1", "$ "));
  ASSERT_TRUE(shows(t, 25, 0, 0));
  for (int i = 0; i < 15; ++i) t.send_keys({"Down"});
  ASSERT_TRUE(shows(t, 25, 0, 15));
  t.send_keys({"Space", "h"});  // the line marked, then the shell
  ASSERT_TRUE(t.wait_state([](const PaneState& s) { return !s.alternate; }, "the shell"));
  t.resize(80, 10);
  t.send_text("exit");
  t.send_keys({"Enter"});
  ASSERT_TRUE(shows(t, 10, 8, 15, {"116"}));
  t.send_keys({"q"});
  ASSERT_EQ(t.exit_status(), 0);
}

// A dialog's box taller than a short window keeps to the window: its rows
// outside it are left out, not written on from wherever the cursor stood,
// so the question stays on the screen, what is typed shows in the field,
// and nothing of the box is left in the list once it has gone.
TEST(HeightE2E, ABoxTallerThanTheWindowKeepsToIt) {
  struct Case {
    const char* name;
    std::vector<std::string> open;
    const char* shown;  // on the screen while the dialog is up
    std::vector<std::string> close;
  };
  const std::vector<Case> cases = {
      {"help panel", {"F1"}, "[HOMECLR] : クリア･全マーク", {"x"}},
      {"search field", {"f", "a", "b"}, "検索文字列 : ab", {"BSpace", "BSpace", "Enter", "x"}},
      {"sort question", {"s"}, "昇順ソート[U]／降順ソート[D]？", {"x"}},
      {"read-all question", {"a"}, "よろしいですか？[Y/N]", {"n"}},
  };
  for (const int rows : {3, 4}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.name) + " in " + std::to_string(rows) + " rows");
      Tmux t(on_numbered(kLines));
      ASSERT_TRUE(shows(t, 25, 0, 0));
      t.resize(80, rows);
      ASSERT_TRUE(shows(t, rows, 0, 0));
      t.send_keys(c.open);
      ASSERT_TRUE(t.wait_for(c.shown));
      t.send_keys(c.close);
      ASSERT_TRUE(shows(t, rows, 0, 0));
      t.send_keys({"q"});
      ASSERT_EQ(t.exit_status(), 0);
    }
  }
}

}  // namespace
}  // namespace selkora::e2e
