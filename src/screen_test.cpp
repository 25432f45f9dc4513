// The list screen on a headless console: the frame, the rows in their
// styles, the movements and the help panel.
//
// Coordinates: model().cell() is screen-absolute; ListScreen's readers are
// relative to the list window.
#include "src/screen.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/headless.hpp"
#include "src/store.hpp"
#include "tests/help_text.hpp"
#include "tests/support.hpp"

namespace selkora {
namespace {

using testing::Line;
using testing::ListScreen;
using testing::numbered_lines;

constexpr std::uint16_t kBoxTopLeft = 0x8652, kBoxHorizontal = 0x8644, kBoxTopRight = 0x8656,
                        kBoxVertical = 0x8646, kBoxBottomLeft = 0x865A, kBoxBottomRight = 0x865E;

// Every edge cell of the frame, the title, and the window left inside it.
TEST(Frame, EdgesTitleAndWindow) {
  for (int rows : {25, 20}) {
    SCOPED_TRACE(::testing::Message() << rows << " rows");
    platform::HeadlessConsole console({.rows = rows});
    platform::gettextinfo(&ti_def);
    take_window_size(ti_def);
    waku();
    const platform::ScreenModel& m = console.model();
    auto ch = [&](int c, int r) { return m.cell(c, r).ch; };

    EXPECT_EQ(ch(1, 1), kBoxTopLeft);
    EXPECT_EQ(ch(80, 1), kBoxTopRight);
    EXPECT_EQ(ch(1, rows), kBoxBottomLeft);
    EXPECT_EQ(ch(80, rows), kBoxBottomRight);
    for (int c = 2; c <= 79; ++c) {
      SCOPED_TRACE(::testing::Message() << "column " << c);
      if (c < 33 || c > 47) {
        EXPECT_EQ(ch(c, 1), kBoxHorizontal);
      }
      EXPECT_EQ(ch(c, rows), kBoxHorizontal);
    }
    for (int r = 2; r <= rows - 1; ++r) {
      SCOPED_TRACE(::testing::Message() << "row " << r);
      EXPECT_EQ(ch(1, r), kBoxVertical);
      EXPECT_EQ(ch(80, r), kBoxVertical);
      for (int c = 2; c <= 79; ++c) ASSERT_EQ(ch(c, r), ' ') << "column " << c;
    }
    // The title's 16 bytes fill columns 33 to 47 of the top edge.
    std::string title;
    for (int c = 33; c <= 47; ++c) {
      const platform::Cell& cell = m.cell(c, 1);
      if (cell.ch > 0xFF) title += static_cast<char>(cell.ch >> 8);
      title += static_cast<char>(cell.ch & 0xFF);
    }
    EXPECT_EQ(title, " Selkora ─ 2.0 "_sj);

    platform::gettextinfo(&ti_new);
    EXPECT_EQ(ti_new.winleft, 2);
    EXPECT_EQ(ti_new.wintop, 2);
    EXPECT_EQ(ti_new.winright, 79);
    EXPECT_EQ(ti_new.winbottom, rows - 1);
    // waku leaves the sizes alone; the caller takes them from ti_new.
    EXPECT_EQ(win_width, 80);
    EXPECT_EQ(win_height, rows);
  }
}

TEST(Frame, ListWindowInsideIt) {
  ListScreen s(numbered_lines(3));
  EXPECT_EQ(win_width, 78);
  EXPECT_EQ(win_height, 23);
  EXPECT_EQ(s.model().cell(1, 2).ch, kBoxVertical);
  EXPECT_EQ(s.model().cell(80, 24).ch, kBoxVertical);
  EXPECT_TRUE(s.shows_view());
}

// Without the frame nothing clears the screen: what stood there before keeps
// the last column of each row that holds a line; rows past the list are
// cleared whole.
TEST(Frame, UnframedWindowIsTheScreen) {
  platform::HeadlessConsole console({.rows = 25});
  testing::load_store(numbered_lines(3));
  for (int r : {1, 2, 3, 4}) {
    platform::gotoxy(80, r);
    platform::cputs("#");
  }
  testing::show_list(false);
  EXPECT_EQ(win_width, 80);
  EXPECT_EQ(win_height, 25);
  EXPECT_EQ(ti_new.winleft, 1);
  EXPECT_EQ(ti_new.wintop, 1);
  EXPECT_EQ(ti_new.winright, 80);
  EXPECT_EQ(ti_new.winbottom, 25);
  const platform::ScreenModel& m = console.model();
  EXPECT_EQ(m.row_text(1).substr(0, 79), std::string(linebuf[0]) + std::string(79 - 11, ' '));
  for (int r : {1, 2, 3}) EXPECT_EQ(m.cell(80, r).ch, '#') << "row " << r;
  EXPECT_EQ(m.cell(80, 4).ch, ' ');
}

// The four row styles, set by hand and after a step; the attribute left in
// force is white.
TEST(Rows, StylesByAttribute) {
  ListScreen s(numbered_lines(5));
  linestatus[0] = 1;
  linestatus[2] = 1;
  disp();
  struct Case {
    int row;
    int attr;
  };
  for (Case c : {Case{1, 0x20E}, Case{2, 0x0F}, Case{3, 0x202}, Case{4, 0x0F}}) {
    for (int x = 1; x <= 77; ++x) ASSERT_EQ(s.cell_at(x, c.row).attr, c.attr) << "row " << c.row;
    EXPECT_EQ(s.cell_at(78, c.row).attr, 0x0F) << "last column, row " << c.row;
  }
  EXPECT_EQ(s.model().attribute(), 0x0F);
  forward();
  EXPECT_EQ(s.cell_at(1, 1).attr, 0x202);
  EXPECT_EQ(s.cell_at(77, 2).attr, 0x20F);
  EXPECT_EQ(s.model().attribute(), 0x0F);
  EXPECT_TRUE(s.shows_view());
}

// Rows hold exactly win_width - 1 bytes: a long line is cut, a short one
// padded; a styled bar spans the whole width.
TEST(Rows, WidthCutAndPadding) {
  struct Case {
    bool framed;
    int length;
  };
  for (Case c : {Case{true, 80}, Case{true, 10}, Case{false, 80}, Case{false, 10}}) {
    SCOPED_TRACE(::testing::Message()
                 << (c.framed ? "framed" : "unframed") << ", " << c.length << " bytes");
    std::string text = "0001 ";
    while (static_cast<int>(text.size()) < c.length)
      text += static_cast<char>('a' + text.size() % 26);
    ListScreen s({{1, text}, {2, text}}, 25, c.framed);
    const int shown = c.framed ? 77 : 79;
    std::string want = text.substr(0, shown);
    want.resize(shown, ' ');
    for (int r : {1, 2}) EXPECT_EQ(s.text_at(1, r, shown), want) << "row " << r;
    for (int x = 1; x <= shown; ++x) ASSERT_EQ(s.cell_at(x, 1).attr, 0x20F) << "column " << x;
    EXPECT_EQ(s.cell_at(shown + 1, 1).attr, 0x0F);
    EXPECT_EQ(s.cell_at(shown + 1, 1).ch, ' ');  // the window's last column, never written
  }
}

// Control bytes in a line's text take one column each and do not act: the
// row stays win_width - 1 columns, nothing moves or scrolls, and the stored
// text keeps its bytes.
TEST(Rows, ControlBytesTakeOneColumn) {
  const std::string odd = std::string("0002 a\tb\x1b[2Jc\bd\ae\rf\ng");
  ListScreen s({{1, "0001 first"}, {2, odd}, {3, "0003 third"}});
  EXPECT_TRUE(s.shows_view());
  EXPECT_EQ(s.cell_at(7, 2).ch, '\t');
  EXPECT_EQ(s.cell_at(9, 2).ch, 0x1B);
  EXPECT_EQ(s.text_at(1, 2, 77), odd + std::string(77 - odd.size(), ' '));
  forward();  // the same line as the cursor row
  EXPECT_TRUE(s.shows_view());
  for (int x = 1; x <= 77; ++x) ASSERT_EQ(s.cell_at(x, 2).attr, 0x20F) << "column " << x;
  EXPECT_EQ(s.cell_at(78, 2).attr, 0x0F);
  EXPECT_EQ(std::string(linebuf[1]), odd);
}

// A page forward past the end leaves the rows below the last line blank to
// the window's edge, where lines stood before.
TEST(Rows, PastTheListBlank) {
  ListScreen s(numbered_lines(30));
  rollup();
  EXPECT_TRUE(s.shows_view());
  for (int r = 8; r <= 23; ++r) EXPECT_EQ(s.text_at(1, r, 78), std::string(78, ' ')) << "row " << r;
}

// The movements from given views: where the view ends up, and the window
// drawn to match. Ops that do nothing must not draw at all.
TEST(Movement, Table) {
  using Op = void (*)();
  struct Case {
    const char* name;
    Op op;
    int lines, displine, position;
    int want_displine, want_line, want_position;
  };
  const Case cases[] = {
      // Page moves, 30 lines in 23 rows.
      {"rollup", rollup, 30, 0, 20, 23, 29, 7},
      {"rollup again", rollup, 30, 23, 7, 23, 29, 7},
      {"rolldown back", rolldown, 30, 23, 7, 0, 6, 7},
      {"rolldown partial", rolldown, 30, 5, 10, 0, 9, 10},
      {"go_bottom", go_bottom, 30, 0, 1, 7, 29, 23},
      // 100 lines.
      {"go_bottom", go_bottom, 100, 0, 1, 77, 99, 23},
      {"rollup", rollup, 100, 0, 1, 23, 23, 1},
      {"rollup last page", rollup, 100, 77, 1, 77, 99, 23},
      {"rolldown full", rolldown, 100, 46, 4, 23, 26, 4},
      {"rolldown at top", rolldown, 100, 0, 5, 0, 0, 1},
      {"go_top", go_top, 100, 40, 5, 0, 0, 1},
      // Single steps and their scrolls.
      {"forward", forward, 100, 0, 3, 0, 3, 4},
      {"forward bottom row", forward, 100, 0, 23, 1, 23, 23},
      {"forward last line", forward, 100, 77, 23, 77, 99, 23},
      {"backward", backward, 100, 0, 3, 0, 1, 2},
      {"backward top row", backward, 100, 10, 1, 9, 9, 1},
      {"backward first line", backward, 100, 0, 1, 0, 0, 1},
      {"lineup", lineup, 100, 0, 1, 1, 1, 1},
      {"lineup bottom row", lineup, 100, 5, 23, 6, 28, 23},
      {"lineup last line at bottom", lineup, 100, 77, 5, 77, 81, 5},
      {"linedown", linedown, 100, 10, 5, 9, 13, 5},
      {"linedown bottom row", linedown, 100, 10, 23, 9, 31, 23},
      {"linedown at top", linedown, 100, 0, 5, 0, 4, 5},
      // A list no longer than the window.
      {"short lineup", lineup, 10, 0, 4, 0, 3, 4},
      {"short linedown", linedown, 10, 0, 4, 0, 3, 4},
      {"short rollup", rollup, 10, 0, 4, 0, 9, 10},
      {"short go_bottom", go_bottom, 10, 0, 1, 0, 9, 10},
      {"short rolldown", rolldown, 10, 0, 7, 0, 0, 1},
      {"short forward last", forward, 10, 0, 10, 0, 9, 10},
      {"exactly the window, lineup", lineup, 23, 0, 23, 0, 22, 23},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.name << ", " << c.lines << " lines from displine "
                                      << c.displine << " row " << c.position);
    ListScreen s(numbered_lines(c.lines));
    displine = static_cast<std::int16_t>(c.displine);
    cursor_position = static_cast<std::int16_t>(c.position);
    cursor_line = static_cast<std::int16_t>(c.displine + c.position - 1);
    disp();
    const auto before = s.snapshot();
    const bool moves = c.want_displine != c.displine ||
                       c.want_line != c.displine + c.position - 1 || c.want_position != c.position;
    const bool pages = c.op == rollup || c.op == rolldown || c.op == go_top || c.op == go_bottom;
    c.op();
    EXPECT_EQ(displine, c.want_displine);
    EXPECT_EQ(cursor_line, c.want_line);
    EXPECT_EQ(cursor_position, c.want_position);
    EXPECT_EQ(cursor_line, displine + cursor_position - 1);
    EXPECT_TRUE(s.shows_view());
    if (!moves && !pages) {
      EXPECT_TRUE(s.changed_rows(before).empty());
    }
  }
}

// A single step rewrites only the two rows concerned; a one-line scroll
// shifts the window and draws only its three rows.
TEST(Movement, StepsChangeOnlyTheirRows) {
  ListScreen s(numbered_lines(100));
  displine = 0;
  cursor_line = 4;
  cursor_position = 5;
  disp();
  auto before = s.snapshot();
  forward();
  EXPECT_EQ(s.changed_rows(before), (std::vector<int>{6, 7}));  // window rows 5, 6
  before = s.snapshot();
  backward();
  EXPECT_EQ(s.changed_rows(before), (std::vector<int>{6, 7}));
  // The line that scrolls off the top is gone; the window shows the view.
  lineup();
  EXPECT_EQ(s.text_at(1, 1, 11), "   2 line 1");
  EXPECT_TRUE(s.shows_view());
  linedown();
  EXPECT_EQ(s.text_at(1, 1, 11), "   1 line 0");
  EXPECT_TRUE(s.shows_view());
  // The frame is untouched by the scrolls.
  EXPECT_EQ(s.model().cell(1, 2).ch, kBoxVertical);
  EXPECT_EQ(s.model().cell(80, 24).ch, kBoxVertical);
  EXPECT_EQ(s.model().cell(2, 25).ch, kBoxHorizontal);
}

const std::vector<std::string>& help_rows() { return testing::help_rows_sjis(); }

// The panel's 17 rows, 46 columns each, centred in the list window; the
// list shows around it until a key is read.
TEST(Help, PanelPlacement) {
  struct Case {
    int rows;
    bool framed;
    int left, top;  // window position of the panel
  };
  std::vector<Line> long_lines;
  for (int i = 0; i < 40; ++i) long_lines.push_back({1, "0001 " + std::string(75, 'x')});
  for (Case c : {Case{25, true, 17, 4}, Case{25, false, 18, 5}, Case{20, true, 17, 1}}) {
    SCOPED_TRACE(::testing::Message() << c.rows << " rows, " << (c.framed ? "framed" : "unframed"));
    ListScreen s(long_lines, c.rows, c.framed);
    EXPECT_THROW(help(), platform::HeadlessConsole::ScriptExhausted);
    for (int i = 0; i < 17; ++i) {
      const int y = c.top + i;
      EXPECT_EQ(s.text_at(c.left, y, 46), help_rows()[i]) << "panel row " << i + 1;
      EXPECT_EQ(s.cell_at(c.left - 1, y).ch, 'x') << "left of panel row " << i + 1;
      EXPECT_EQ(s.cell_at(c.left + 46, y).ch, 'x') << "right of panel row " << i + 1;
    }
    if (c.top > 1) {
      EXPECT_EQ(s.cell_at(c.left, c.top - 1).ch, 'x');
    }
    EXPECT_EQ(s.cell_at(c.left, c.top + 17).ch, 'x');
  }
}

// In a window shorter than the panel, the window shows the panel's middle
// rows in their places and nothing else changes: the rows above and below
// it are left out rather than written on where the cursor stood, which
// wrapped them over the list and scrolled it. A key then gives the list
// back whole.
TEST(Help, PanelTallerThanTheWindowIsCutAtItsEdges) {
  struct Case {
    int rows;
    bool framed;
    int left, top;  // window position of the panel's first row
  };
  std::vector<Line> long_lines;
  for (int i = 0; i < 40; ++i) long_lines.push_back({1, "0001 " + std::string(75, 'x')});
  for (Case c : {Case{10, true, 17, -3}, Case{3, true, 17, -7}, Case{4, false, 18, -5},
                 Case{1, false, 18, -7}}) {
    SCOPED_TRACE(::testing::Message() << c.rows << " rows, " << (c.framed ? "framed" : "unframed"));
    ListScreen s(long_lines, c.rows, c.framed);
    const auto before = s.snapshot();
    EXPECT_THROW(help(), platform::HeadlessConsole::ScriptExhausted);
    for (int y = 1; y <= win_height; ++y) {
      SCOPED_TRACE(::testing::Message() << "window row " << y);
      EXPECT_EQ(s.text_at(c.left, y, 46), help_rows()[y - c.top]);
      EXPECT_EQ(s.text_at(1, y, c.left - 1), "0001 " + std::string(c.left - 6, 'x'));
      const int right = c.left + 46;  // to the window's last column, which no row reaches
      EXPECT_EQ(s.text_at(right, y, win_width - right + 1),
                std::string(win_width - right, 'x') + " ");
    }
    s.console.type(" ");
    disp();
    EXPECT_TRUE(s.changed_rows(before).empty());
  }
}

// Any key closes the panel without reaching the key loop, and the list comes
// back with no trace of the panel, also over the rows past the list.
TEST(Help, AnyKeyClosesAndRedraws) {
  ListScreen s(numbered_lines(8));
  forward();
  const auto before = s.snapshot();
  s.console.type(" ");
  help();
  EXPECT_EQ(s.console.unread(), 0u);
  EXPECT_TRUE(s.changed_rows(before).empty());
  for (int i = 0; i < readline; ++i) EXPECT_EQ(linestatus[i], 0);
  EXPECT_EQ(cursor_line, 1);
  EXPECT_EQ(cursor_position, 2);
}

}  // namespace
}  // namespace selkora
