// The dialogs of the list screen as a user meets them: search, sort, the
// read-all question and the help panel, on the sample capture in a tmux
// pane of 80 x 25 with the frame.
//
// Coordinates: pane rows and columns from 0, as tmux reports them. The list
// window's row 1 is pane row 1 and its column 1 is pane column 1, so a box
// at window position (x, y) has its top-left corner at pane column x, row y.
#include <set>
#include <string>
#include <vector>

#include "platform/sjis_literal.hpp"
#include "tests/e2e_sample.hpp"
#include "tests/help_text.hpp"
#include "tests/tmux.hpp"

namespace selkora::e2e {
namespace {

// The sample's message numbers after a descending sort (the numbers past
// the wrap count as larger).
const std::vector<std::string> kDescending = {
    "8",    "7",    "6",    "5",    "4",    "3",    "2",    "1",    "9999", "9998", "9997",
    "9996", "9995", "9994", "9993", "9992", "9991", "9990", "9989", "9988", "9987", "9986"};

// The dialogs open over the framed list at its top: the lines of `order`
// from the first, the cursor on index cursor, the lines in `marked` marked.
using e2e::list_view;
View list_view(int cursor, const std::set<std::string>& marked = {},
               const std::vector<std::string>& order = kOrder) {
  return list_view(kFramed, 0, cursor, marked, order);
}

// Waits until the pane shows `rows` one below the other from (col, row).
::testing::AssertionResult wait_box(Tmux& t, int col, int row, int width,
                                    const std::vector<std::string>& rows) {
  std::vector<std::string> got;
  ::testing::AssertionResult ok = t.wait_for(
      [&](const std::vector<std::string>&) {
        Cells cells = t.cells();
        got.clear();
        for (std::size_t i = 0; i < rows.size(); ++i)
          got.push_back(span(cells, row + static_cast<int>(i), col, width));
        return got == rows;
      },
      "the box at column " + std::to_string(col) + ", row " + std::to_string(row) + ": " +
          rows[rows.size() / 2]);
  if (!ok)
    for (const std::string& r : got) ok << "\nshown: [" << r << "]";
  return ok;
}

::testing::AssertionResult wait_screen(Tmux& t, const std::vector<std::string>& screen) {
  return t.wait_for([&](const std::vector<std::string>& now) { return now == screen; },
                    "the list as it was before the dialog");
}

::testing::AssertionResult wait_cursor_at(Tmux& t, int x, int y) {
  return t.wait_state(
      [&](const PaneState& s) { return s.cursor_visible && s.cursor_x == x && s.cursor_y == y; },
      "the cursor shown at (" + std::to_string(x) + ", " + std::to_string(y) + ")");
}

// The search box: 56 columns at window column 12, row 11.
constexpr int kFindCol = 12, kFindRow = 11, kFindWidth = 56;
const std::string kFindTop = top_border(kFindWidth), kFindBottom = bottom_border(kFindWidth);

std::string input_row(const std::string& typed, int columns) {
  return "│検索文字列 : " + typed + blanks(41 - columns) + "│";
}
std::string result_row(const std::string& found, const std::string& fresh) {
  return "│" + blanks(7) + "一致 : " + found + " 行" + blanks(6) + "新規マーク : " + fresh + " 行" +
         blanks(7) + "│";
}

// F, a word typed in UTF-8, RETURN: the lines holding the word are marked,
// those marked before count as matches but not as new marks, and the cursor
// and the view stay.
TEST(DialogE2E, SearchMarksTheLinesThatHoldAJapaneseWord) {
  Tmux t(on_sample());
  ASSERT_TRUE(wait_view(t, list_view(0)));
  t.send_keys({"Space", "Down", "Down"});
  ASSERT_TRUE(wait_view(t, list_view(2, {"9986"})));

  t.send_keys({"f"});
  ASSERT_TRUE(
      wait_box(t, kFindCol, kFindRow, kFindWidth, {kFindTop, input_row("", 0), kFindBottom}));
  ASSERT_TRUE(wait_cursor_at(t, kFindCol + 14, kFindRow + 1)) << "the input starts at offset 14";
  t.send_text("メモリ");
  ASSERT_TRUE(
      wait_box(t, kFindCol, kFindRow, kFindWidth, {kFindTop, input_row("メモリ", 6), kFindBottom}));
  ASSERT_TRUE(wait_cursor_at(t, kFindCol + 20, kFindRow + 1));
  t.send_keys({"Enter"});

  // 増設メモリ in 9986, 9987 and 8; メモリ設定 in 6 and 7.
  const std::set<std::string> found = {"9986", "9987", "6", "7", "8"};
  ASSERT_TRUE(wait_box(t, kFindCol, kFindRow, kFindWidth,
                       {kFindTop, result_row("   5", "   4"), kFindBottom}));
  EXPECT_TRUE(wait_view(t, list_view(2, found))) << "the marks are shown under the box";
  EXPECT_FALSE(t.state().cursor_visible);

  t.send_keys({"Space"});  // closes the box; marks nothing
  ASSERT_TRUE(t.wait_for(
      [](const std::vector<std::string>& rows) { return rows[12].starts_with("│9997 "); },
      "the list row under the box again"));
  EXPECT_TRUE(wait_view(t, list_view(2, found)));
  t.send_keys({"Enter"});
  ASSERT_EQ(t.exit_status(), 0);
  EXPECT_EQ(t.read_file("TMP.DAT"), "9986\r\n9987\r\n6\r\n7\r\n8\r\n");
}

// An empty field cancels, a search without a match says so; either way,
// after a key the list is as it was.
TEST(DialogE2E, SearchThatCancelsOrFindsNothingChangesNothing) {
  struct Case {
    const char* name;
    std::string text;               // typed literally
    std::vector<std::string> keys;  // then these keys
    int columns;                    // the field's width afterwards
    std::string row;                // the box's middle row after RETURN
  };
  const std::string cancel = "│" + blanks(22) + "キャンセル" + blanks(22) + "│";
  const std::string none = "│" + blanks(22) + "一致行なし" + blanks(22) + "│";
  const std::vector<Case> cases = {
      {"RETURN at once", "", {}, 0, cancel},
      {"text taken back", "abc", {"BSpace", "BSpace", "BSpace"}, 0, cancel},
      {"full-width word", "ＸＹＺ", {}, 6, none},
      // ESC is a character of the field, not a way out.
      {"ESC", "", {"Escape"}, 1, none},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Tmux t(on_sample());
    ASSERT_TRUE(wait_view(t, list_view(0)));
    t.send_keys({"Down", "Down", "Down"});
    ASSERT_TRUE(wait_view(t, list_view(3)));
    const std::vector<std::string> before = t.screen();
    t.send_keys({"F"});
    ASSERT_TRUE(wait_cursor_at(t, kFindCol + 14, kFindRow + 1));
    if (!c.text.empty()) t.send_text(c.text);
    if (!c.keys.empty()) t.send_keys(c.keys);
    ASSERT_TRUE(wait_cursor_at(t, kFindCol + 14 + c.columns, kFindRow + 1));
    t.send_keys({"Enter"});
    ASSERT_TRUE(wait_box(t, kFindCol, kFindRow, kFindWidth, {kFindTop, c.row, kFindBottom}));
    EXPECT_FALSE(t.state().cursor_visible);
    t.send_keys({"Space"});
    ASSERT_TRUE(wait_screen(t, before));
    EXPECT_TRUE(wait_view(t, list_view(3)));
    t.send_keys({"q"});
    ASSERT_EQ(t.exit_status(), 0);
    EXPECT_EQ(t.read_file("TMP.DAT"), "");
  }
}

// S, then U or D in either case: the list sorted, the cursor on the first
// line, the marks with their lines; any other key only removes the box. The
// echo follows the list's order, the file stays ascending.
TEST(DialogE2E, SortReordersTheListAndTheEchoFollows) {
  constexpr int kCol = 24, kRow = 11, kWidth = 32;
  const std::vector<std::string> box = {top_border(kWidth), "│昇順ソート[U]／降順ソート[D]？│",
                                        bottom_border(kWidth)};
  const std::set<std::string> marked = {"9987", "2"};
  Tmux t(on_sample());
  ASSERT_TRUE(wait_view(t, list_view(0)));
  std::vector<std::string> keys = {"Down", "Space"};
  for (int i = 0; i < 14; ++i) keys.push_back("Down");
  keys.push_back("Space");
  keys.push_back("Down");
  t.send_keys(keys);
  ASSERT_TRUE(wait_view(t, list_view(16, marked)));

  t.send_keys({"s"});
  ASSERT_TRUE(wait_box(t, kCol, kRow, kWidth, box));
  t.send_keys({"u"});  // already ascending: only back to the top
  ASSERT_TRUE(wait_view(t, list_view(0, marked)));

  t.send_keys({"Down", "Down", "S"});
  ASSERT_TRUE(wait_box(t, kCol, kRow, kWidth, box));
  t.send_keys({"D"});
  ASSERT_TRUE(wait_view(t, list_view(0, marked, kDescending)));
  EXPECT_TRUE(t.screen()[1].starts_with("│   8 12/19 21:58 PCV07777 増設メモリ")) << t.dump();

  t.send_keys({"Down", "Down", "Down"});
  ASSERT_TRUE(wait_view(t, list_view(3, marked, kDescending)));
  const std::vector<std::string> before = t.screen();
  t.send_keys({"s"});
  ASSERT_TRUE(wait_box(t, kCol, kRow, kWidth, box));
  t.send_keys({"Escape"});
  ASSERT_TRUE(wait_screen(t, before));
  EXPECT_TRUE(wait_view(t, list_view(3, marked, kDescending)));

  t.send_keys({"Enter"});
  ASSERT_EQ(t.exit_status(), 0);
  EXPECT_EQ(t.read_file("TMP.DAT"), "9987\r\n2\r\n");
  EXPECT_EQ(t.stdout_bytes(),
            start_lines() + stored("   2 ") + "\n" + stored("9987 ") + "\n" + output_notice());
}

// A, then Y or y: the screen given back and the range list of every loaded
// line written, marks or not; any other key: the list as it was.
TEST(DialogE2E, ReadAllQuestion) {
  constexpr int kCol = 13, kRow = 11, kWidth = 53;
  const std::vector<std::string> box = {top_border(kWidth),
                                        "│全部読むことにして終了します。よろしいですか？[Y/N]│",
                                        bottom_border(kWidth)};
  struct Case {
    const char* key;
    bool ends;
  };
  for (const Case& c : std::vector<Case>{
           {"y", true}, {"Y", true}, {"n", false}, {"Escape", false}, {"Space", false}}) {
    SCOPED_TRACE(c.key);
    Tmux t(on_sample());
    ASSERT_TRUE(wait_view(t, list_view(0)));
    t.send_keys({"Space", "Down"});
    ASSERT_TRUE(wait_view(t, list_view(1, {"9986"})));
    const std::vector<std::string> before = t.screen();
    t.send_keys({"a"});
    ASSERT_TRUE(wait_box(t, kCol, kRow, kWidth, box));
    t.send_keys({c.key});
    if (c.ends) {
      ASSERT_EQ(t.exit_status(), 0);
      EXPECT_TRUE(left_screen(t));
      EXPECT_EQ(t.read_file("TMP.DAT"), "9986-9999\r\n1-8\r\n");
      EXPECT_EQ(t.stdout_bytes(), start_lines() + output_notice() + "9986-9999\n1-8\n");
      continue;
    }
    ASSERT_TRUE(wait_screen(t, before));
    EXPECT_TRUE(wait_view(t, list_view(1, {"9986"})));
    EXPECT_FALSE(t.state().cursor_visible);
    EXPECT_FALSE(t.exists("TMP.DAT"));
    t.send_keys({"Enter"});
    ASSERT_EQ(t.exit_status(), 0);
    EXPECT_EQ(t.read_file("TMP.DAT"), "9986\r\n");
  }
}

// F1 shows the key summary centred over the list; any key closes it, and
// that key does nothing else (SPACE marks nothing, RETURN does not end).
TEST(DialogE2E, HelpPanelClosesOnAnyKey) {
  constexpr int kCol = 17, kRow = 4, kWidth = 46;
  for (const char* key : {"Space", "Enter", "q", "Escape"}) {
    SCOPED_TRACE(key);
    Tmux t(on_sample());
    ASSERT_TRUE(wait_view(t, list_view(0)));
    t.send_keys({"Down"});
    ASSERT_TRUE(wait_view(t, list_view(1)));
    const std::vector<std::string> before = t.screen();
    t.send_keys({"F1"});
    ASSERT_TRUE(wait_box(t, kCol, kRow, kWidth, {top_border(kWidth)}));
    // The rows from the one below the arrows on.
    const std::vector<std::string>& panel = testing::help_rows_utf8();
    ASSERT_TRUE(wait_box(t, kCol, kRow + 7, kWidth, {panel.begin() + 7, panel.end()}));
    EXPECT_FALSE(t.state().cursor_visible);
    t.send_keys({key});
    ASSERT_TRUE(wait_screen(t, before));
    EXPECT_TRUE(wait_view(t, list_view(1)));
    EXPECT_TRUE(t.state().alternate);
    t.send_keys({"Space", "q"});
    ASSERT_EQ(t.exit_status(), 0);
    EXPECT_EQ(t.read_file("TMP.DAT"), "9987\r\n") << "only the SPACE after the panel marked";
  }
}

}  // namespace
}  // namespace selkora::e2e
