// Marking, the string search and sorting on a headless console.
//
// Coordinates: ListScreen's readers are relative to the list window.
#include "src/ops.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "platform/headless.hpp"
#include "platform/sjis.hpp"
#include "src/screen.hpp"
#include "src/store.hpp"
#include "tests/support.hpp"

namespace selkora {
namespace {

using testing::Line;
using testing::ListScreen;
using testing::numbered_lines;

std::vector<int> marks() { return std::vector<int>(linestatus, linestatus + readline); }

void set_view(int first, int row) {
  displine = static_cast<std::int16_t>(first);
  cursor_position = static_cast<std::int16_t>(row);
  cursor_line = static_cast<std::int16_t>(first + row - 1);
  disp();
}

// Bells rung so far, as the painter hears them before the next key read.
int bells_after_a_key(ListScreen& s) {
  s.console.type("x");
  platform::pc98key(0);
  return s.console.bells();
}

// pick toggles the cursor line, redraws only its row and rings every time.
TEST(Pick, MarkAndUnmarkCycle) {
  ListScreen s(numbered_lines(5));
  forward();
  auto before = s.snapshot();
  pick(0);
  EXPECT_EQ(marks(), (std::vector<int>{0, 1, 0, 0, 0}));
  EXPECT_EQ(s.changed_rows(before), std::vector<int>{3});
  for (int x = 1; x <= 77; ++x) ASSERT_EQ(s.cell_at(x, 2).attr, 0x20E) << "column " << x;
  EXPECT_EQ(s.model().attribute(), 0x0F);
  pick(0);
  EXPECT_EQ(marks(), (std::vector<int>{0, 0, 0, 0, 0}));
  for (int x = 1; x <= 77; ++x) ASSERT_EQ(s.cell_at(x, 2).attr, 0x20F) << "column " << x;
  EXPECT_EQ(cursor_line, 1);
  EXPECT_EQ(cursor_position, 2);
  EXPECT_TRUE(s.shows_view());
  EXPECT_EQ(bells_after_a_key(s), 2);
}

// With /P the cursor moves on as forward would; only exactly 1 means /P.
TEST(Pick, AdvanceMode) {
  struct Case {
    const char* name;
    int lines, displine, row, mode;
    int want_displine, want_line, want_row;
  };
  const Case cases[] = {
      {"middle", 100, 0, 5, 1, 0, 5, 6},
      {"bottom row scrolls", 100, 0, 23, 1, 1, 23, 23},
      {"last line stays", 30, 7, 23, 1, 7, 29, 23},
      {"without /P", 100, 0, 5, 0, 0, 4, 5},
      {"mode 2 is not /P", 100, 0, 5, 2, 0, 4, 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ListScreen s(numbered_lines(c.lines));
    set_view(c.displine, c.row);
    const int picked = cursor_line;
    pick(c.mode);
    EXPECT_EQ(linestatus[picked], 1);
    EXPECT_EQ(displine, c.want_displine);
    EXPECT_EQ(cursor_line, c.want_line);
    EXPECT_EQ(cursor_position, c.want_row);
    EXPECT_TRUE(s.shows_view());
    EXPECT_EQ(bells_after_a_key(s), 1);
  }
}

// clear: any mark clears all, none marks all; reverse inverts. Both reach
// lines outside the window and keep the view.
TEST(Marks, ClearAndReverseCycles) {
  ListScreen s(numbered_lines(100));
  set_view(10, 4);
  const std::vector<int> none(100, 0), all(100, 1);
  linestatus[50] = 1;  // below the window
  clear();
  EXPECT_EQ(marks(), none);
  clear();
  EXPECT_EQ(marks(), all);
  EXPECT_TRUE(s.shows_view());
  clear();
  EXPECT_EQ(marks(), none);

  reverse();
  EXPECT_EQ(marks(), all);
  reverse();
  EXPECT_EQ(marks(), none);
  linestatus[3] = 1;
  linestatus[60] = 1;
  std::vector<int> pattern = marks();
  reverse();
  std::vector<int> inverted = pattern;
  for (int& m : inverted) m = 1 - m;
  EXPECT_EQ(marks(), inverted);
  EXPECT_TRUE(s.shows_view());
  reverse();
  EXPECT_EQ(marks(), pattern);

  // A list marked all through: clear and reverse both clear it.
  for (int i = 0; i < 100; ++i) linestatus[i] = 1;
  clear();
  EXPECT_EQ(marks(), none);
  for (int i = 0; i < 100; ++i) linestatus[i] = 1;
  reverse();
  EXPECT_EQ(marks(), none);

  EXPECT_EQ(displine, 10);
  EXPECT_EQ(cursor_line, 13);
  EXPECT_EQ(cursor_position, 4);
  EXPECT_EQ(bells_after_a_key(s), 0);
}

const std::string kFindTop = "┌──────────────────────────────────────────────────────┐"_sj;
const std::string kFindInput = "│検索文字列 :                                          │"_sj;
const std::string kFindBottom = "└──────────────────────────────────────────────────────┘"_sj;
const std::string kFindCancel = "│                      キャンセル                      │"_sj;
const std::string kFindNoMatch = "│                      一致行なし                      │"_sj;
const std::string kSortTop = "┌──────────────────────────────┐"_sj;
const std::string kSortQuestion = "│昇順ソート[U]／降順ソート[D]？│"_sj;
const std::string kSortBottom = "└──────────────────────────────┘"_sj;

// The result row with its two counts in place.
std::string result_row(int found, int fresh) {
  char counts[2][8];
  std::snprintf(counts[0], sizeof counts[0], "%4d", found);
  std::snprintf(counts[1], sizeof counts[1], "%4d", fresh);
  return "│       一致 : "_sj + std::string(counts[0]) + " 行      新規マーク : "_sj +
         std::string(counts[1]) + " 行       │"_sj;
}

// Each dialog centred in the list window, framed, unframed and on a short
// screen, read back while it waits for its key.
TEST(Dialogs, BoxPlacement) {
  struct Case {
    const char* name;
    void (*op)();
    int rows;
    bool framed;
    int left, top;
    std::vector<std::string> box;
  };
  const std::vector<std::string> find_box = {kFindTop, kFindInput, kFindBottom};
  const std::vector<std::string> sort_box = {kSortTop, kSortQuestion, kSortBottom};
  const Case cases[] = {
      {"find", find, 25, true, 12, 11, find_box},  {"find", find, 25, false, 13, 12, find_box},
      {"find", find, 20, true, 12, 8, find_box},   {"sort", sort, 25, true, 24, 11, sort_box},
      {"sort", sort, 25, false, 25, 12, sort_box}, {"sort", sort, 20, true, 24, 8, sort_box},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message()
                 << c.name << ", " << c.rows << " rows, " << (c.framed ? "framed" : "unframed"));
    ListScreen s(numbered_lines(40), c.rows, c.framed);
    EXPECT_THROW(c.op(), platform::HeadlessConsole::ScriptExhausted);
    const int width = c.op == find ? 56 : 32;
    for (int i = 0; i < 3; ++i)
      EXPECT_EQ(s.text_at(c.left, c.top + i, width), c.box[i]) << "box row " << i;
    if (c.op == find) {
      // The cursor is shown at the start of the field while typing.
      EXPECT_TRUE(s.model().cursor_visible());
      EXPECT_EQ(s.model().cursor_column(), ti_new.winleft + c.left + 14 - 1);
      EXPECT_EQ(s.model().cursor_row(), ti_new.wintop + c.top);
    } else {
      EXPECT_FALSE(s.model().cursor_visible());
    }
  }
}

std::string sj(const char* utf8) { return platform::to_shift_jis(utf8); }

struct FindCase {
  const char* name;
  std::vector<Line> lines;
  std::vector<int> marked_before;
  std::string typed;  // terminal bytes, RETURN added
  std::vector<int> want_marks;
  int found, fresh;  // found -1: the cancel row
};

// The search's cases: what is typed into the field over which lines.
std::vector<FindCase> find_cases() {
  const std::string a_katakana = "\x83\x41";   // its trail byte is 'A'
  const std::string di_katakana = "\x83\x61";  // its trail byte is 'a'
  const std::vector<Line> letters = {
      {1, "0001 abc"}, {2, "0002 ABC"}, {3, "0003 xaBcx"}, {4, "0004 ab c"}};
  const std::vector<Line> kana = {
      {1, "0001 " + a_katakana}, {2, "0002 " + di_katakana}, {3, "0003 none"}};
  std::vector<Line> forty = {{1, "0001 " + std::string(40, 'x') + "z"}, {2, "0002 xx"}};
  return {
      // Letters a to z fold both ways.
      {"abc", letters, {}, "abc", {1, 1, 1, 0}, 3, 3},
      {"ABC", letters, {}, "ABC", {1, 1, 1, 0}, 3, 3},
      {"aBc", letters, {}, "aBc", {1, 1, 1, 0}, 3, 3},
      // Full-width letters are not folded.
      {"full-width small a",
       {{1, "0001 " + sj("ａ")}, {2, "0002 " + sj("Ａ")}},
       {},
       "ａ",
       {1, 0},
       1,
       1},
      // Only single-byte letters fold: a trail byte that reads as a letter
      // does not, so ア (0x83 0x41) and ヂ (0x83 0x61) stay apart, and so do
      // 殿 (0x93 0x61) and 鄭 (0x93 0x41).
      {"katakana a", kana, {}, "ア", {1, 0, 0}, 1, 1},
      {"katakana di", kana, {}, "ヂ", {0, 1, 0}, 1, 1},
      {"kanji den",
       {{1, "0001 \x93\x61"}, {2, "0002 \x93\x41"}, {3, "0003 a"}},
       {},
       "殿",
       {1, 0, 0},
       1,
       1},
      {"a letter after a double-byte character still folds",
       {{1,
         "0001 \x83\x41"
         "a"},
        {2,
         "0002 \x83\x41"
         "A"}},
       {},
       "アa",
       {1, 1},
       2,
       2},
      // The letters end at z: '{' is not '['.
      {"z folds", {{1, "0001 Z"}, {2, "0002 z"}, {3, "0003 {"}}, {}, "z", {1, 1, 0}, 2, 2},
      {"brace is no letter", {{1, "0001 {"}, {2, "0002 ["}}, {}, "{", {1, 0}, 1, 1},
      // Matches start at character boundaries only.
      {"A against a trail byte", kana, {}, "A", {0, 0, 0}, 0, 0},
      // Every line has a blank after its number.
      {"single blank", letters, {}, " ", {1, 1, 1, 1}, 4, 4},
      {"number field",
       {{123, "0123 x"}, {1, "0001 a123"}, {2, "0002 12 3"}},
       {},
       "123",
       {1, 1, 0},
       2,
       2},
      // Matches already marked are counted but not new; no mark is removed.
      {"already marked", letters, {0, 1, 3}, "abc", {1, 1, 1, 1}, 3, 1},
      {"no match keeps marks", letters, {3}, "zzz", {0, 0, 0, 1}, 0, 0},
      // 40 bytes are taken, the 41st is not; nor a double-byte character
      // after 39 bytes.
      {"41 bytes typed", forty, {}, std::string(40, 'x') + "y", {1, 0}, 1, 1},
      {"double-byte after 39", forty, {}, std::string(39, 'x') + "ア", {1, 0}, 1, 1},
      // An empty field cancels, also after BACKSPACE took everything back.
      {"empty", letters, {2}, "", {0, 0, 1, 0}, -1, 0},
      {"backspaced", letters, {2}, "ab\x7f\x08", {0, 0, 1, 0}, -1, 0},
  };
}

// The search, by what the box reports and which lines end up marked.
TEST(Find, Table) {
  for (const FindCase& c : find_cases()) {
    SCOPED_TRACE(c.name);
    ListScreen s(c.lines);
    for (int i : c.marked_before) linestatus[i] = 1;
    set_view(0, 2);
    std::vector<std::string> texts;
    for (int i = 0; i < readline; ++i) texts.push_back(linebuf[i]);
    s.console.type(c.typed + "\r");
    EXPECT_THROW(find(), platform::HeadlessConsole::ScriptExhausted);  // waits for the key
    EXPECT_EQ(marks(), c.want_marks);
    const std::string want_row = c.found < 0    ? kFindCancel
                                 : c.found == 0 ? kFindNoMatch
                                                : result_row(c.found, c.fresh);
    EXPECT_EQ(s.text_at(12, 12, 56), want_row);
    EXPECT_EQ(s.text_at(12, 11, 56), kFindTop);
    EXPECT_EQ(s.text_at(12, 13, 56), kFindBottom);
    EXPECT_FALSE(s.model().cursor_visible());
    // The stored texts are never folded.
    for (int i = 0; i < readline; ++i) EXPECT_EQ(linebuf[i], texts[i]) << "line " << i;
  }
}

// What the user typed shows in the field: 40 columns from offset 14, the
// 41st byte not echoed.
TEST(Find, FieldHoldsFortyBytes) {
  ListScreen s(numbered_lines(3));
  s.console.type(std::string(40, 'q') + "r");
  EXPECT_THROW(find(), platform::HeadlessConsole::ScriptExhausted);
  EXPECT_EQ(s.text_at(12 + 14, 12, 41), std::string(40, 'q') + " ");
}

// ESC is a character of the field, not a cancel.
TEST(Find, EscapeIsTyped) {
  ListScreen s(numbered_lines(3));
  s.console.type("\x1b");
  s.console.pause();
  s.console.type("\r");
  EXPECT_THROW(find(), platform::HeadlessConsole::ScriptExhausted);
  EXPECT_EQ(s.text_at(12, 12, 56), kFindNoMatch);
}

// A Japanese word typed in UTF-8 finds the Shift-JIS lines that hold it.
TEST(Find, JapaneseTypedInUtf8) {
  ListScreen s({{1, "0001 " + sj("定例会議の議事録")},
                {2, "0002 " + sj("会社の予定")},
                {3, "0003 " + sj("会議室")}});
  s.console.type("会議\r");
  EXPECT_THROW(find(), platform::HeadlessConsole::ScriptExhausted);
  EXPECT_EQ(marks(), (std::vector<int>{1, 0, 1}));
  EXPECT_EQ(s.text_at(12, 12, 56), result_row(2, 2));
}

// After the key the list comes back with the new marks, the cursor and the
// view where they were, whatever the outcome; the key goes no further.
TEST(Find, KeyRedrawsWithViewKept) {
  for (const char* typed : {"line 5\r", "nothing\r", "\r"}) {
    SCOPED_TRACE(typed);
    ListScreen s(numbered_lines(100));
    set_view(20, 7);
    s.console.type(std::string(typed) + " ");
    find();
    EXPECT_EQ(s.console.unread(), 0u);
    EXPECT_EQ(displine, 20);
    EXPECT_EQ(cursor_line, 26);
    EXPECT_EQ(cursor_position, 7);
    EXPECT_TRUE(s.shows_view());
  }
}

std::string name_order() {
  std::string names;
  for (int i = 0; i < readline; ++i) names += linebuf[i][5];
  return names;
}

// Sorting by the dialog's key, with the strict comparisons' order of equal
// numbers, marks carried along and the view back at the top.
TEST(Sort, Table) {
  struct Case {
    const char* name;
    std::vector<Line> lines;  // text "NNNN X": X names the line
    std::string marked;       // names of the lines marked before
    std::string key;
    std::string want_order;
    std::string want_marked;
  };
  const Case cases[] = {
      {"equal first", {{5, "0005 A"}, {5, "0005 B"}, {3, "0003 C"}}, "", "U", "CBA", ""},
      {"equal apart", {{5, "0005 A"}, {3, "0003 B"}, {5, "0005 C"}}, "", "U", "BAC", ""},
      {"descending", {{3, "0003 A"}, {3, "0003 B"}, {5, "0005 C"}}, "", "D", "CBA", ""},
      // Of equal best numbers further on, the first is taken.
      {"first of equal minima", {{5, "0005 A"}, {3, "0003 B"}, {3, "0003 C"}}, "", "U", "BCA", ""},
      {"first of equal maxima", {{3, "0003 A"}, {5, "0005 B"}, {5, "0005 C"}}, "", "D", "BCA", ""},
      {"lower u", {{5, "0005 A"}, {5, "0005 B"}, {3, "0003 C"}}, "", "u", "CBA", ""},
      {"lower d", {{3, "0003 A"}, {3, "0003 B"}, {5, "0005 C"}}, "", "d", "CBA", ""},
      // Past a wrap the numbers carry 10000: last ascending, first descending.
      {"wrap ascending",
       {{10001, "0001 W"}, {9998, "9998 X"}, {10002, "0002 Y"}, {9999, "9999 Z"}},
       "",
       "U",
       "XZWY",
       ""},
      {"wrap descending",
       {{10001, "0001 W"}, {9998, "9998 X"}, {10002, "0002 Y"}, {9999, "9999 Z"}},
       "",
       "D",
       "YWZX",
       ""},
      {"marks travel", {{7, "0007 A"}, {2, "0002 B"}, {9, "0009 C"}}, "BC", "U", "BAC", "BC"},
      {"one line", {{4, "0004 A"}}, "A", "U", "A", "A"},
      {"sorted already", {{1, "0001 A"}, {2, "0002 B"}, {3, "0003 C"}}, "", "U", "ABC", ""},
      // Any other key cancels.
      {"RETURN cancels", {{5, "0005 A"}, {3, "0003 B"}, {1, "0001 C"}}, "A", "\r", "ABC", "A"},
      {"x cancels", {{5, "0005 A"}, {3, "0003 B"}, {1, "0001 C"}}, "", "x", "ABC", ""},
      {"ESC cancels", {{5, "0005 A"}, {3, "0003 B"}, {1, "0001 C"}}, "", "\x1b", "ABC", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ListScreen s(c.lines);
    for (int i = 0; i < readline; ++i)
      if (c.marked.find(linebuf[i][5]) != std::string::npos) linestatus[i] = 1;
    const int row = readline > 1 ? 2 : 1;
    set_view(0, row);
    s.console.type(c.key);
    s.console.pause();
    sort();
    EXPECT_EQ(name_order(), c.want_order);
    std::string marked;
    for (int i = 0; i < readline; ++i)
      if (linestatus[i] == 1) marked += linebuf[i][5];
    std::sort(marked.begin(), marked.end());
    EXPECT_EQ(marked, c.want_marked);
    // Numbers stay with their texts.
    for (int i = 0; i < readline; ++i)
      EXPECT_EQ(linenumber[i] % 10000, std::atoi(linebuf[i])) << "line " << i;
    const bool sorted = c.key == "U" || c.key == "u" || c.key == "D" || c.key == "d";
    EXPECT_EQ(displine, 0);
    EXPECT_EQ(cursor_position, sorted ? 1 : row);
    EXPECT_EQ(cursor_line, cursor_position - 1);
    EXPECT_TRUE(s.shows_view());
  }
}

// A full list in random order comes out ordered both ways, every line whole.
TEST(Sort, FullListOrdered) {
  std::mt19937 random(7);
  std::vector<Line> lines;
  for (int i = 0; i < kMaxLines; ++i) {
    const int n = static_cast<int>(random() % 9999) + 1;
    char text[16];
    std::snprintf(text, sizeof text, "%04d %d", n, i);
    lines.push_back({static_cast<std::int16_t>(n), text});
  }
  testing::load_store(lines);
  for (int i = 0; i < kMaxLines; i += 3) linestatus[i] = 1;
  std::vector<std::string> marked_before;
  for (int i = 0; i < kMaxLines; ++i)
    if (linestatus[i] == 1) marked_before.push_back(linebuf[i]);
  std::sort(marked_before.begin(), marked_before.end());
  for (auto sorter : {up_sort, down_sort}) {
    sorter();
    std::vector<std::int16_t> numbers(linenumber, linenumber + readline);
    if (sorter == up_sort)
      EXPECT_TRUE(std::is_sorted(numbers.begin(), numbers.end()));
    else
      EXPECT_TRUE(std::is_sorted(numbers.rbegin(), numbers.rend()));
    std::vector<std::string> marked;
    for (int i = 0; i < readline; ++i) {
      ASSERT_EQ(linenumber[i], std::atoi(linebuf[i])) << "line " << i;
      if (linestatus[i] == 1) marked.push_back(linebuf[i]);
    }
    std::sort(marked.begin(), marked.end());
    EXPECT_EQ(marked, marked_before);
  }
}

}  // namespace
}  // namespace selkora
