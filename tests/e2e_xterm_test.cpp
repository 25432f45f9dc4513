// The list screen in a terminal nobody here wrote: selkora on the sample
// capture in xterm on a private X server, read back cell by cell from
// xterm's screen dump. Each case runs in xterm as it comes and in xterm
// -cjk_width, where the East Asian ambiguous characters (the line
// characters, ○ ● ※ → α А ...) are two columns wide, in a UTF-8 locale and
// in an EUC-JP one under luit (how EUC-JP runs in xterm); in each, every
// cell of selkora's 80-column screen must land in its own terminal column.
// The mouse, clicked and wheeled through the X server, and the C locale
// come after.
//
// Coordinates: terminal rows and columns from 0. The list window's row 1 is
// terminal row 1 and its column 1 is terminal column 1.
#include <functional>
#include <memory>
#include <ostream>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/sjis_literal.hpp"
#include "tests/e2e_numbered.hpp"
#include "tests/e2e_sample.hpp"
#include "tests/euc_locale.hpp"
#include "tests/help_text.hpp"
#include "tests/utf8.hpp"
#include "tests/xterm.hpp"

namespace selkora::e2e {
namespace {

using testing::utf8;

// A terminal and how selkora is told about it.
struct Mode {
  const char* name;
  bool cjk_width;         // xterm -cjk_width: ambiguous characters two columns wide
  const char* ambiwidth;  // SELKORA_AMBIWIDTH, nullptr: unset (selkora finds out)
  bool euc = false;       // an EUC-JP locale, through luit
};

void PrintTo(const Mode& mode, std::ostream* out) { *out << mode.name; }

const Mode kModes[] = {
    {"Narrow", false, nullptr},
    {"Wide", true, nullptr},
    {"NarrowForced", false, "1"},
    {"WideForced", true, "2"},
    {"EucNarrow", false, nullptr, true},
    {"EucWide", true, nullptr, true},
};

// selkora with `args`, standard output to a file, in the mode's locale;
// the xterm of the mode.
std::unique_ptr<Xterm> start_in(const Mode& mode, Command run, bool real_input = false) {
  run.stdout_to_file();
  XtermOptions options;
  options.cjk_width = mode.cjk_width;
  options.real_input = real_input;
  if (mode.euc) {
    EucLocale::apply(run);
    options.luit = "eucJP";
  }
  return std::make_unique<Xterm>(run, options);
}

// ---- what a model text looks like in the terminal --------------------------
//
// Expected rows are written as the model holds them, in UTF-8: ASCII, the
// half-width katakana and the line characters take one model column, every
// other character two. In the terminal a wide glyph is followed by its right
// half, an ambiguous one by its right half or (shown narrow) by a padding
// blank, and a line character takes one column: as itself or its ASCII
// stand-in.

struct Range {
  char32_t first, last;
};
// Two columns in xterm in either mode: kana, kanji, full-width forms.
constexpr Range kWide[] = {
    {0x2E80, 0x303E}, {0x3041, 0x33FF}, {0x3400, 0x4DBF}, {0x4E00, 0x9FFF},
    {0xF900, 0xFAFF}, {0xFE30, 0xFE4F}, {0xFF00, 0xFF60}, {0xFFE0, 0xFFE6},
};
// Double-byte characters whose glyphs are East Asian ambiguous.
constexpr std::u32string_view kAmbiguous = U"○●※→←↑↓αβА";

struct LineGlyph {
  char32_t glyph;
  char ascii;  // the stand-in where no line character is one column wide
};
constexpr LineGlyph kLines[] = {{U'─', '-'}, {U'│', '|'}, {U'┌', '+'},
                                {U'┐', '+'}, {U'└', '+'}, {U'┘', '+'}};

const LineGlyph* line_glyph(char32_t cp) {
  for (const LineGlyph& l : kLines)
    if (l.glyph == cp) return &l;
  return nullptr;
}

// The terminal cells of a model text: what each column must show.
std::vector<std::string> expected_cells(std::string_view model, bool wide) {
  std::vector<std::string> cells;
  for (char32_t cp : testing::code_points(model)) {
    bool two = false;
    for (const Range& r : kWide) two = two || (cp >= r.first && cp <= r.last);
    if (cp < 0x80 || (cp >= 0xFF61 && cp <= 0xFF9F) || line_glyph(cp) != nullptr) {
      cells.push_back(utf8(cp));
    } else if (two) {
      cells.insert(cells.end(), {utf8(cp), std::string(kRightHalf)});
    } else if (kAmbiguous.find(cp) != std::u32string_view::npos) {
      cells.insert(cells.end(), {utf8(cp), wide ? std::string(kRightHalf) : " "});
    } else {
      ADD_FAILURE() << "the test knows no width for " << utf8(cp);
      cells.push_back(utf8(cp));
    }
  }
  return cells;
}

int model_width(std::string_view model) {
  return static_cast<int>(expected_cells(model, false).size());
}

std::string shown(const ScreenCell& cell) {
  return cell.right_half() ? "U+FFFF" : "'" + cell.text + "'";
}

bool cell_matches(const ScreenCell& cell, const std::string& want) {
  if (cell.text == want) return true;
  std::u32string w = testing::code_points(want);
  const LineGlyph* l = w.size() == 1 ? line_glyph(w[0]) : nullptr;
  return l != nullptr && cell.text == std::string(1, l->ascii);
}

// "" when terminal row `row` shows `model` from column `col`, else where not.
std::string mismatch(const Screen& s, int row, int col, std::string_view model, bool wide) {
  std::vector<std::string> want = expected_cells(model, wide);
  for (std::size_t i = 0; i < want.size(); ++i) {
    int c = col + static_cast<int>(i);
    if (c >= static_cast<int>(s[row].size()))
      return "row " + std::to_string(row) + " ends before column " + std::to_string(c);
    const ScreenCell& cell = s[row][c];
    if (!cell_matches(cell, want[i])) {
      std::string w = want[i] == kRightHalf ? "U+FFFF" : "'" + want[i] + "'";
      return "row " + std::to_string(row) + " column " + std::to_string(c) + " shows " +
             shown(cell) + " where " + w + " belongs (the row should read \"" + std::string(model) +
             "\" from column " + std::to_string(col) + ")";
    }
  }
  return "";
}

// Rows one below the other from (col, row); all must be `width` model columns.
std::string box_mismatch(const Screen& s, int col, int row, int width,
                         const std::vector<std::string>& rows, bool wide) {
  for (std::size_t i = 0; i < rows.size(); ++i) {
    EXPECT_EQ(model_width(rows[i]), width) << "a test row of the wrong width: " << rows[i];
    std::string wrong = mismatch(s, row + static_cast<int>(i), col, rows[i], wide);
    if (!wrong.empty()) return wrong;
  }
  return "";
}

// A list row of the framed 80 x 25 screen: the row text padded to 77
// columns, the window's last column blank, the right edge.
std::string framed_row(std::string_view text) {
  return "│" + std::string(text) + blanks(78 - model_width(text)) + "│";
}

// "" when the reverse-video cells are exactly columns 1 to 77 of `row`.
std::string cursor_bar_mismatch(const Screen& s, int row) {
  for (int r = 0; r < static_cast<int>(s.size()); ++r)
    for (int c = 0; c < static_cast<int>(s[r].size()); ++c) {
      bool bar = r == row && c >= 1 && c <= 77;
      if (s[r][c].reverse != bar)
        return "row " + std::to_string(r) + " column " + std::to_string(c) +
               (bar ? " is not" : " is") + " reverse video (the cursor bar is row " +
               std::to_string(row) + ", columns 1-77)";
    }
  return "";
}

// ---- the screen ------------------------------------------------------------

// "" once the list screen is up, in whatever shape: the cursor bar is drawn.
std::string list_shown(const Screen& s) {
  for (const std::vector<ScreenCell>& row : s)
    for (const ScreenCell& cell : row)
      if (cell.reverse) return "";
  return "no cursor bar";
}

// The frame of the 80 x 25 screen, the title centred in its top edge.
std::string frame_mismatch(const Screen& s, bool wide) {
  std::string wrong =
      mismatch(s, 0, 0, kListTop, wide);
  for (int r = 1; r <= 23 && wrong.empty(); ++r) {
    wrong = mismatch(s, r, 0, "│", wide);
    if (wrong.empty()) wrong = mismatch(s, r, 79, "│", wide);
  }
  if (wrong.empty()) wrong = mismatch(s, 24, 0, bottom_border(80), wide);
  return wrong;
}

// A line of the sample's kind with the ambiguous characters and ASCII after
// them, appended as message 9: the 23rd line, on the window's last row.
const std::string kAmbiguousText = "   9 12/19 22:30 PCV01234 ○●※→αβА abc 123";
std::string capture() { return sample_with("   9 12/19 22:30 PCV01234 ○●※→αβА abc 123"_sj); }

class XtermE2E : public ::testing::TestWithParam<Mode> {
 protected:
  void SetUp() override {
    if (const std::string why = Xterm::skip_reason(GetParam().euc); !why.empty())
      GTEST_SKIP() << why;
  }

  // selkora on the sample in the terminal of this mode, standard output to a file.
  std::unique_ptr<Xterm> start() {
    Command run = Command(kBinary, {"capture.log"}).file("capture.log", capture());
    if (GetParam().ambiwidth != nullptr)
      run.set_env("SELKORA_AMBIWIDTH", GetParam().ambiwidth);
    else
      run.unset("SELKORA_AMBIWIDTH");
    return start_in(GetParam(), run);
  }

  bool wide() const { return GetParam().cjk_width; }
};

// The frame and the title in their columns, the rows with kanji, a long row
// cut at 77 columns, and the cursor bar on the first row.
TEST_P(XtermE2E, FrameTitleAndRowsInTheirColumns) {
  std::unique_ptr<Xterm> t = start();
  const std::vector<std::pair<int, std::string>> rows = {
      {1, "9986 12/17 20:11 PCV01234 増設メモリの相性について教えてください"},
      {9, "9994 12/19 08:02 PCV05151 Re: ＥＭＳドライバの設定例 (続き) ----------------  "},
      {10, "9995 12/19 09:30 PCV00815 ハードディスクの異音がします　バックアップは取って  "},
      {22, "   8 12/19 21:58 PCV07777 増設メモリ　安く買える店は？"},
  };
  EXPECT_TRUE(t->wait_for(
      [&](const Screen& s) {
        std::string wrong = frame_mismatch(s, wide());
        for (const auto& [row, text] : rows)
          if (wrong.empty()) wrong = mismatch(s, row, 0, framed_row(text), wide());
        if (wrong.empty()) wrong = cursor_bar_mismatch(s, 1);
        return wrong;
      },
      "the framed list with the cursor on its first row"));
  t->send_keys({"q"});
  EXPECT_EQ(t->exit_status(), 0);
}

// ○ ● ※ → α β А take two model columns each: the ASCII after them stays in
// its model columns, and the cursor bar on that row spans its 77 columns.
TEST_P(XtermE2E, AmbiguousCharactersKeepTheColumnsAfterThem) {
  std::unique_ptr<Xterm> t = start();
  ASSERT_TRUE(t->wait_for(list_shown, "the list"));
  t->send_keys({"b"});
  EXPECT_TRUE(t->wait_for(
      [&](const Screen& s) {
        std::string wrong = mismatch(s, 23, 0, framed_row(kAmbiguousText), wide());
        if (wrong.empty()) wrong = cursor_bar_mismatch(s, 23);
        if (wrong.empty()) wrong = frame_mismatch(s, wide());
        return wrong;
      },
      "the cursor on the last line, \"" + kAmbiguousText + "\""));
  t->send_keys({"space", "Return"});
  ASSERT_EQ(t->exit_status(), 0);
  EXPECT_EQ(t->read_file("TMP.DAT"), "9\r\n");
}

// F opens the search box in the middle of the list; the typed text echoes at
// the field's column; RETURN shows the count, and the found line is marked.
TEST_P(XtermE2E, SearchBoxAndItsEcho) {
  constexpr int kCol = 12, kRow = 11, kWidth = 56;
  auto input_row = [](const std::string& typed) {
    return "│検索文字列 : " + typed + blanks(41 - static_cast<int>(typed.size())) + "│";
  };
  std::unique_ptr<Xterm> t = start();
  ASSERT_TRUE(t->wait_for(list_shown, "the list"));
  t->send_keys({"F"});
  ASSERT_TRUE(t->wait_for(
      [&](const Screen& s) {
        return box_mismatch(s, kCol, kRow, kWidth,
                            {top_border(kWidth), input_row(""), bottom_border(kWidth)}, wide());
      },
      "the empty search box"));
  t->type("abc");
  ASSERT_TRUE(t->wait_for(
      [&](const Screen& s) {
        std::string wrong =
            box_mismatch(s, kCol, kRow, kWidth,
                         {top_border(kWidth), input_row("abc"), bottom_border(kWidth)}, wide());
        if (wrong.empty()) wrong = frame_mismatch(s, wide());
        return wrong;
      },
      "\"abc\" in the search field"));
  t->send_keys({"Return"});
  const std::string result =
      "│" + blanks(7) + "一致 :    1 行" + blanks(6) + "新規マーク :    1 行" + blanks(7) + "│";
  ASSERT_TRUE(t->wait_for(
      [&](const Screen& s) {
        return box_mismatch(s, kCol, kRow, kWidth,
                            {top_border(kWidth), result, bottom_border(kWidth)}, wide());
      },
      "one line found and marked"));
  t->send_keys({"space"});
  EXPECT_TRUE(t->wait_for(
      [&](const Screen& s) {
        std::string wrong = mismatch(
            s, 12, 0, framed_row("9997 12/19 11:20 PCV06060 漢字ＲＯＭの外字登録"), wide());
        if (wrong.empty()) wrong = mismatch(s, 23, 0, framed_row(kAmbiguousText), wide());
        if (wrong.empty() && !s[23][1].reverse) wrong = "the found line is not marked";
        return wrong;
      },
      "the list under the box again, the found line marked"));
  t->send_keys({"Return"});
  ASSERT_EQ(t->exit_status(), 0);
  EXPECT_EQ(t->read_file("TMP.DAT"), "9\r\n");
}

// F1: the key summary, arrows and all, whole over the list; a key closes it.
TEST_P(XtermE2E, HelpPanelIsWhole) {
  constexpr int kCol = 17, kRow = 4, kWidth = 46;
  const std::vector<std::string>& panel = testing::help_rows_utf8();
  std::unique_ptr<Xterm> t = start();
  ASSERT_TRUE(t->wait_for(list_shown, "the list"));
  t->send_keys({"F1"});
  ASSERT_TRUE(t->wait_for(
      [&](const Screen& s) {
        std::string wrong = box_mismatch(s, kCol, kRow, kWidth, panel, wide());
        if (wrong.empty()) wrong = frame_mismatch(s, wide());
        // The list rows beside the panel keep their right edge and their cells.
        if (wrong.empty()) wrong = mismatch(s, 5, 0, "│9990 12/18 18:47", wide());
        return wrong;
      },
      "the help panel"));
  t->send_keys({"Escape"});
  EXPECT_TRUE(t->wait_for(
      [&](const Screen& s) {
        return mismatch(s, 5, 0, framed_row("9990 12/18 18:47 PCV07777 ＥＭＳドライバの設定例"),
                        wide());
      },
      "the list again"));
  t->send_keys({"q"});
  EXPECT_EQ(t->exit_status(), 0);
}

INSTANTIATE_TEST_SUITE_P(Terminals, XtermE2E, ::testing::ValuesIn(kModes),
                         [](const ::testing::TestParamInfo<Mode>& info) {
                           return std::string(info.param.name);
                         });

// ---- the mouse, as a hand works it -------------------------------------------

// The text of terminal row `row`, right halves left out.
std::string row_text(const Screen& s, int row) {
  std::string out;
  for (const ScreenCell& cell : s[row])
    if (!cell.right_half()) out += cell.text;
  return out;
}

constexpr int kNumbered = 60;

class XtermMouseE2E : public ::testing::TestWithParam<Mode> {
 protected:
  void SetUp() override {
    if (const std::string why = Xterm::skip_reason(GetParam().euc); !why.empty())
      GTEST_SKIP() << why;
  }

  // selkora on 60 numbered lines.
  std::unique_ptr<Xterm> start() {
    Command run = Command(kBinary, {"numbered.log"})
                      .file("numbered.log", numbered_capture(kNumbered))
                      .unset("SELKORA_MOUSE");
    return start_in(GetParam(), run, true);
  }

  // "" when the list window shows the view, else what it shows.
  static std::function<std::string(const Screen&)> view(int displine, int cursor,
                                                        const std::set<std::string>& marked = {}) {
    return [=](const Screen& s) {
      const View want = list_view(kFramed, displine, cursor, marked, numbered_order(kNumbered));
      const View got = read_view(s, kFramed);
      return got == want ? std::string() : "the view is " + describe(got);
    };
  }
  static std::function<std::string(const Screen&)> shows(const std::string& text) {
    return [=](const Screen& s) {
      for (int r = 0; r < static_cast<int>(s.size()); ++r)
        if (row_text(s, r).find(text) != std::string::npos) return std::string();
      return "no \"" + text + "\"";
    };
  }
};

using Button = Xterm::Button;

// The wheel scrolls as Z and W do, a click moves the cursor, a second one
// marks, a double click moves and marks; the marks reach the pick list.
TEST_P(XtermMouseE2E, WheelClickAndDoubleClick) {
  std::unique_ptr<Xterm> t = start();
  ASSERT_TRUE(t->wait_for(view(0, 0), "the list"));
  for (int i = 0; i < 3; ++i) t->click(40, 12, Button::kWheelDown);
  ASSERT_TRUE(t->wait_for(view(3, 3), "three lines on"));
  t->click(40, 12, Button::kWheelUp);
  ASSERT_TRUE(t->wait_for(view(2, 2), "one line back"));
  t->click(10, 5);  // window row 5
  ASSERT_TRUE(t->wait_for(view(2, 6), "the cursor on the clicked row"));
  t->click(10, 5);
  ASSERT_TRUE(t->wait_for(view(2, 6, {"107"}), "the clicked row marked"));
  t->click(30, 9);
  t->click(30, 9);
  ASSERT_TRUE(t->wait_for(view(2, 10, {"107", "111"}), "a double click moves and marks"));
  // The frame and the right button do nothing.
  t->click(0, 12);
  t->click(30, 0);
  t->click(30, 12, Button::kRight);
  t->click(30, 12, Button::kMiddle);
  t->send_keys({"x"});
  ASSERT_TRUE(t->wait_for(view(2, 11, {"107", "111"}), "the cursor one line on, by the key"));
  t->send_keys({"Return"});
  ASSERT_EQ(t->exit_status(), 0);
  EXPECT_EQ(t->read_file("TMP.DAT"), "107\r\n111\r\n");
}

// In each dialog a click and the wheel change nothing.
TEST_P(XtermMouseE2E, DialogsPassOverTheMouse) {
  std::unique_ptr<Xterm> t = start();
  ASSERT_TRUE(t->wait_for(view(0, 0), "the list"));
  t->send_keys({"Down", "Down"});
  ASSERT_TRUE(t->wait_for(view(0, 2), "the cursor on the third line"));
  auto mouse = [&] {
    t->click(10, 6);
    t->click(10, 6);
    t->click(40, 12, Button::kWheelDown);
    t->click(40, 12, Button::kWheelUp);
  };
  t->send_keys({"F1"});
  ASSERT_TRUE(t->wait_for(shows("[ROLLUP][6]"), "the help panel"));
  mouse();
  ASSERT_TRUE(t->wait_for(shows("[ROLLUP][6]"), "the help panel still"));
  t->send_keys({"x"});
  ASSERT_TRUE(t->wait_for(view(0, 2), "the list again"));

  t->send_keys({"f"});
  ASSERT_TRUE(t->wait_for(shows("検索文字列 :"), "the search field"));
  mouse();
  t->type("message 112");
  mouse();
  ASSERT_TRUE(t->wait_for(shows("検索文字列 : message 112 "), "the typed text alone"));
  t->send_keys({"Return"});
  ASSERT_TRUE(t->wait_for(shows("一致 :    1 行"), "one line found"));
  mouse();
  ASSERT_TRUE(t->wait_for(shows("一致 :    1 行"), "the result still"));
  t->send_keys({"space"});
  ASSERT_TRUE(t->wait_for(view(0, 2, {"112"}), "the found line marked"));

  t->send_keys({"s"});
  ASSERT_TRUE(t->wait_for(shows("昇順ソート[U]"), "the sort question"));
  mouse();
  ASSERT_TRUE(t->wait_for(shows("昇順ソート[U]"), "the sort question still"));
  t->send_keys({"x"});
  ASSERT_TRUE(t->wait_for(view(0, 2, {"112"}), "the list, unsorted"));

  t->send_keys({"a"});
  ASSERT_TRUE(t->wait_for(shows("よろしいですか？[Y/N]"), "the read-all question"));
  mouse();
  ASSERT_TRUE(t->wait_for(shows("よろしいですか？[Y/N]"), "the read-all question still"));
  t->send_keys({"n"});
  ASSERT_TRUE(t->wait_for(view(0, 2, {"112"}), "the list again"));
  t->send_keys({"Return"});
  ASSERT_EQ(t->exit_status(), 0);
  EXPECT_EQ(t->read_file("TMP.DAT"), "112\r\n");
}

const Mode kMouseModes[] = {{"Narrow", false, nullptr}, {"EucNarrow", false, nullptr, true}};

INSTANTIATE_TEST_SUITE_P(Terminals, XtermMouseE2E, ::testing::ValuesIn(kMouseModes),
                         [](const ::testing::TestParamInfo<Mode>& info) {
                           return std::string(info.param.name);
                         });

// ---- the C locale ---------------------------------------------------------------

// The frame with the terminal's line-drawing set where it is one column
// wide, in ASCII where -cjk_width makes it two: in its columns either way.
TEST(XtermCLocaleE2E, FrameInItsColumns) {
  if (const std::string why = Xterm::skip_reason(false); !why.empty()) GTEST_SKIP() << why;
  for (const bool wide : {false, true}) {
    SCOPED_TRACE(wide ? "-cjk_width" : "as it comes");
    Command run = Command(kBinary, {"capture.log"})
                      .file("capture.log", capture())
                      .stdout_to_file()
                      .set_env("LC_ALL", "C")
                      .unset("SELKORA_AMBIWIDTH");
    XtermOptions options;
    options.cjk_width = wide;
    Xterm t(run, options);
    EXPECT_TRUE(t.wait_for(
        [&](const Screen& s) {
          std::string wrong = frame_mismatch(s, wide);
          if (wrong.empty()) wrong = mismatch(s, 1, 0, "│9986 12/17 20:11 PCV01234 ", wide);
          if (wrong.empty()) wrong = cursor_bar_mismatch(s, 1);
          return wrong;
        },
        "the frame in its columns"));
    t.send_keys({"q"});
    EXPECT_EQ(t.exit_status(), 0);
  }
}

}  // namespace
}  // namespace selkora::e2e
