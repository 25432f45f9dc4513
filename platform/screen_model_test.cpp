// The screen model: wrapping, scrolling, codes, two-column characters and the
// window operations. Positions given to the model are window-relative; cells
// read back are screen-absolute.
#include "platform/screen_model.hpp"

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "platform/sjis_literal.hpp"

namespace platform {
namespace {

// Fills every row r of the screen with the letter 'a' + r - 1 in attr.
void fill_rows(ScreenModel& m, int attr) {
  // A full-screen window makes the positions below screen-absolute and homes the cursor, whatever
  // window the caller had set. The helper leaves this window and attr in force, so callers choose
  // their own afterwards.
  m.window(1, 1, 80, m.rows());
  m.textattr(attr);
  for (int r = 1; r <= m.rows(); ++r) {
    m.gotoxy(1, r);
    // The last cell of the screen stays blank: writing it would scroll.
    m.write(std::string(r == m.rows() ? 79 : 80, static_cast<char>('a' + r - 1)), false);
  }
}

// Columns from..to of a row as single-byte text ('#' for a right half).
std::string span(const ScreenModel& m, int row, int from, int to) {
  std::string s;
  for (int c = from; c <= to; ++c) {
    const Cell& x = m.cell(c, row);
    // Width is tested first because a right half carries the same ch as its left half and would
    // otherwise show as '*'. A one-column double-byte code such as a box line also shows as '*',
    // but with no '#' after it.
    s.push_back(x.width == 0 ? '#' : x.ch > 0xFF ? '*' : static_cast<char>(x.ch));
  }
  return s;
}

// Every half has its partner; the cursor is inside the window, the window
// inside the screen.
void expect_sound(const ScreenModel& m) {
  // A failed ASSERT returns from this helper only, not from the test that called it. A caller that
  // must stop has to ask HasFatalFailure itself.
  ASSERT_GE(m.window_left(), 1);
  ASSERT_LE(m.window_left(), m.window_right());
  ASSERT_LE(m.window_right(), 80);
  ASSERT_GE(m.window_top(), 1);
  ASSERT_LE(m.window_top(), m.window_bottom());
  ASSERT_LE(m.window_bottom(), m.rows());
  ASSERT_GE(m.wherex(), 1);
  ASSERT_LE(m.wherex(), m.window_right() - m.window_left() + 1);
  ASSERT_GE(m.wherey(), 1);
  ASSERT_LE(m.wherey(), m.window_bottom() - m.window_top() + 1);
  for (int r = 1; r <= m.rows(); ++r) {
    for (int c = 1; c <= 80; ++c) {
      const Cell& x = m.cell(c, r);
      if (x.width == 2) {
        ASSERT_LT(c, 80) << "row " << r;
        ASSERT_EQ(m.cell(c + 1, r).width, 0) << "column " << c << " row " << r;
        ASSERT_EQ(m.cell(c + 1, r).ch, x.ch) << "column " << c << " row " << r;
      } else if (x.width == 0) {
        // Checking the left neighbour's width is enough here: that cell's own turn in the loop has
        // already compared the two codes.
        ASSERT_GT(c, 1) << "row " << r;
        ASSERT_EQ(m.cell(c - 1, r).width, 2) << "column " << c << " row " << r;
      } else {
        ASSERT_EQ(x.width, 1);
      }
    }
  }
}

TEST(ScreenModel, StartsBlankAndClampsRows) {
  const std::vector<std::pair<int, int>> cases = {
      {25, 25}, {0, 1}, {-3, 1}, {255, 255}, {300, 255}};
  for (auto [asked, rows] : cases) {
    SCOPED_TRACE(asked);
    ScreenModel m(asked);
    EXPECT_EQ(m.rows(), rows);
    EXPECT_EQ(m.window_bottom(), rows);
    // The extra parentheses keep the commas inside the braces from splitting the macro's
    // arguments.
    EXPECT_EQ(m.cell(80, rows), (Cell{' ', 0x0F, 1}));
    EXPECT_EQ(m.row_text(rows), std::string(80, ' '));
    // The two readers treat a position off the screen differently: cell() gives a default blank
    // cell, while row_text() gives an empty string and not 80 blanks.
    EXPECT_EQ(m.cell(81, 1), (Cell{})) << "outside the screen reads blank";
    EXPECT_EQ(m.cell(1, rows + 1), (Cell{}));
    EXPECT_EQ(m.row_text(rows + 1), "");
  }
}

TEST(ScreenModel, WrapsEagerlyPastTheLastColumn) {
  ScreenModel m(25);
  m.write(std::string(80, 'a'), false);
  EXPECT_EQ(m.wherex(), 1) << "the last cell moves the cursor on at once";
  EXPECT_EQ(m.wherey(), 2);
  m.write("b", false);
  EXPECT_EQ(m.cell(1, 2).ch, 'b');

  // Inside a window the edges are the window's.
  m.window(10, 5, 19, 8);
  // Setting the window has already put the cursor on its first cell, screen (10, 5). The window is
  // ten columns wide, so "0123456789" fills row 5 and "ab" goes on in row 6; the spans read a
  // column beyond the edge to show that nothing spilled over.
  m.write("0123456789ab", false);
  EXPECT_EQ(span(m, 5, 9, 20), " 0123456789 ");
  EXPECT_EQ(span(m, 6, 9, 12), " ab ");
  EXPECT_EQ(m.wherex(), 3);
  EXPECT_EQ(m.wherey(), 2);
}

TEST(ScreenModel, ScrollsTheWindowPastItsBottomRow) {
  ScreenModel m(6);
  fill_rows(m, 0x20F);
  // The window covers columns 3-6 of rows 2-5, so window row 4 is screen row 5. Writing "4" fills
  // that row and scrolls at once: rows 3-5 move up to 2-4 within columns 3-6, and "5" lands on the
  // fresh row. Each span takes in one column on either side, which must keep its letter.
  m.window(3, 2, 6, 5);
  m.textattr(0x202);
  m.gotoxy(1, 4);
  m.write("12345", false);  // "1234" fills the bottom row, "5" lands on the new one
  EXPECT_EQ(span(m, 1, 2, 7), "aaaaaa");
  EXPECT_EQ(span(m, 2, 2, 7), "bccccb");
  EXPECT_EQ(span(m, 3, 2, 7), "cddddc");
  EXPECT_EQ(span(m, 4, 2, 7), "d1234d");
  EXPECT_EQ(span(m, 5, 2, 7), "e5   e");
  EXPECT_EQ(span(m, 6, 2, 7), "ffffff");
  EXPECT_EQ(m.cell(4, 5).attr, ScreenModel::kNormalAttribute) << "the new row is blank in 0x0F";
  EXPECT_EQ(m.cell(3, 5).attr, 0x202);
  EXPECT_EQ(m.wherex(), 2);
  EXPECT_EQ(m.wherey(), 4);
}

TEST(ScreenModel, LastCellOfTheScreenScrollsEverything) {
  ScreenModel m(25);
  m.gotoxy(1, 1);
  m.write("top", false);
  m.gotoxy(80, 25);
  // The character is stored at (80, 25) before the scroll, so it travels up with its row and is
  // read back from row 24.
  m.write("Z", false);
  EXPECT_EQ(m.cell(80, 24).ch, 'Z');
  EXPECT_EQ(m.row_text(25), std::string(80, ' '));
  EXPECT_EQ(m.row_text(1), std::string(80, ' ')) << "the top row is lost";
  EXPECT_EQ(m.wherex(), 1);
  EXPECT_EQ(m.wherey(), 25);
}

// The frame drawing: the bottom edge ends in the last cell, scrolls the
// screen, and an insline at the top brings it back to the bottom row.
TEST(ScreenModel, FrameTrickLeavesTheBoxInPlace) {
  // The title takes 15 columns but 16 bytes, because the line character is a two-byte code of one
  // column. The centring below therefore counts columns and cannot use the string's size.
  const std::string title = " Selkora ─ 2.0 "_sj;
  // Height 3 is the smallest box that still has a side row, namely row 2.
  for (int h : {25, 20, 3}) {
    SCOPED_TRACE(h);
    ScreenModel m(h);
    const int w = 80;
    m.clrscr();
    auto put = [&](int x, int y, const char* s) {
      m.gotoxy(x, y);
      m.write(s, false);
    };
    // The edge is drawn on row h, and its last corner scrolls it up to row h - 1. The insline at
    // (1, 1) then pushes it back to row h and leaves row 1 blank for the top edge. Nothing written
    // after that touches the screen's last cell, or the box would scroll away again.
    put(1, h, "└"_sj);
    for (int c = 2; c <= w - 1; ++c) put(c, h, "─"_sj);
    put(w, h, "┘"_sj);
    EXPECT_EQ(m.row_text(h), std::string(80, ' ')) << "the last cell scrolled the screen";
    m.gotoxy(1, 1);
    m.insline();
    put(1, 1, "┌"_sj);
    for (int c = 2; c <= w - 1; ++c) put(c, 1, "─"_sj);
    put(w, 1, "┐"_sj);
    for (int r = 2; r <= h - 1; ++r) {
      put(1, r, "│"_sj);
      put(w, r, "│"_sj);
    }
    // (80 - 15) / 2 + 1 = 33, so the title covers columns 33-47. That leaves 31 line characters in
    // columns 2-32 and 32 in columns 48-79, the counts used to build the expected top row.
    put((w - 15) / 2 + 1, 1, title.c_str());
    m.window(2, 2, 79, h - 1);

    std::string top = "┌"_sj, bottom = "└"_sj, side = "│"_sj;
    for (int i = 0; i < 31; ++i) top += "─"_sj;
    top += title;
    for (int i = 0; i < 32; ++i) top += "─"_sj;
    top += "┐"_sj;
    for (int i = 0; i < 78; ++i) bottom += "─"_sj;
    bottom += "┘"_sj;
    side += std::string(78, ' ') + "│"_sj;
    EXPECT_EQ(m.row_text(1), top);
    for (int r = 2; r <= h - 1; ++r) EXPECT_EQ(m.row_text(r), side) << "row " << r;
    EXPECT_EQ(m.row_text(h), bottom);
    EXPECT_EQ(m.cell(33, 1).ch, ' ') << "the title starts at column 33";
    text_info ti;
    m.gettextinfo(&ti);
    EXPECT_EQ(ti.winleft, 2);
    EXPECT_EQ(ti.wintop, 2);
    EXPECT_EQ(ti.winright, 79);
    EXPECT_EQ(ti.winbottom, h - 1);
  }
}

TEST(ScreenModel, TwoColumnCharacterThatDoesNotFitMovesToTheNextRow) {
  struct Case {
    const char* name;
    int window_right, start_x;
    std::string text;
    int column, row;  // where the character lands, screen-absolute
    int width;
    int x, y;  // cursor after, window-relative
  };
  // A character that fits exactly moves the cursor on at once, so a kanji at column 79 ends at (1,
  // 2). One that doesn't fit is placed at (1, 2) and leaves the cursor at (3, 2). The width comes
  // from the code and not from its byte count: 0x8540 takes one column, 0x86A0 two.
  const std::vector<Case> cases = {
      {"kanji at the last column", 80, 80, "漢"_sj, 1, 2, 2, 3, 2},
      {"kanji at column 79 fits", 80, 79, "漢"_sj, 79, 1, 2, 1, 2},
      {"box character fits the last column", 80, 80, "─"_sj, 80, 1, 1, 1, 2},
      {"lead 0x86 with a high trail is two columns", 80, 80, "\x86\xA0", 1, 2, 2, 3, 2},
      {"lead 0x85 is one column", 80, 80, "\x85\x40", 80, 1, 1, 1, 2},
      {"narrow window", 20, 20, "漢"_sj, 1, 2, 2, 3, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScreenModel m(25);
    m.window(1, 1, c.window_right, 25);
    m.gotoxy(c.start_x, 1);
    m.write(c.text, false);
    const Cell& x = m.cell(c.column, c.row);
    EXPECT_EQ(x.width, c.width);
    EXPECT_GT(x.ch, 0xFF);
    // Row 2 means that the character moved down; the cell it couldn't use must not keep half of
    // it.
    if (c.row == 2) {
      EXPECT_EQ(m.cell(c.window_right, 1).ch, ' ') << "the old row keeps a blank";
    }
    EXPECT_EQ(m.wherex(), c.x);
    EXPECT_EQ(m.wherey(), c.y);
    expect_sound(m);
  }

  // In a window one column wide a two-column character can never fit.
  ScreenModel m(25);
  m.window(5, 5, 5, 6);
  // Neither half of the kanji may be stored here, as its partner would lie outside the window. The
  // 'a' is read back from the window's first cell, and the sound check finds no stray half.
  m.write("漢a"_sj, false);
  EXPECT_EQ(m.cell(5, 5).ch, 'a');
  expect_sound(m);

  // At the last cell of the screen it scrolls the screen first.
  ScreenModel s(25);
  s.gotoxy(1, 25);
  s.write("b", false);
  s.gotoxy(80, 25);
  // The kanji doesn't fit at column 80 and there is no row below, so the screen scrolls before it
  // is placed. The 'b' moves up to row 24 and the kanji takes columns 1-2 of the new row 25.
  s.write("漢"_sj, false);
  EXPECT_EQ(s.cell(1, 24).ch, 'b');
  EXPECT_EQ(s.cell(1, 25).width, 2);
}

TEST(ScreenModel, LeadByteWithoutTrailIsACellOfItsOwn) {
  struct Case {
    std::string text, row;  // written, and row 1 read back
    int x, y;
  };
  // A lead byte joins the next byte only if that is a valid trail; otherwise each is handled by
  // itself. In the last case 0x889F takes two columns and 0x40 one, so the cursor ends at 4. The
  // line feed case ends at column 2 because a line feed keeps the column.
  const std::vector<Case> cases = {
      {"\x88", "\x88", 2, 1},                  // at the end of the text
      {"\x88\x7F", "\x88\x7F", 3, 1},          // 0x7F is no trail byte
      {"\x88\x30x", "\x88\x30x", 4, 1},        // nor is a digit
      {"\x88\n", "\x88", 2, 2},                // a line feed after it still acts
      {"\xA0\x40", "\xA0\x40", 3, 1},          // 0xA0 is no lead byte
      {"\x88\x9F\x40", "\x88\x9F\x40", 4, 1},  // one pair, then a byte
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.text));
    ScreenModel m(3);
    m.write(c.text, false);
    // One byte more than the expected text is compared, so the blank after it shows that nothing
    // else was written.
    EXPECT_EQ(m.row_text(1).substr(0, c.row.size() + 1), c.row + " ");
    EXPECT_EQ(m.wherex(), c.x);
    EXPECT_EQ(m.wherey(), c.y);
  }
}

TEST(ScreenModel, ControlCodes) {
  struct Case {
    const char* name;
    int left, right;  // window columns; rows 1..25
    int x, y;
    const char* bytes;
    int to_x, to_y, bells;
  };
  // A tab goes to the next of columns 9, 17, 25 and so on that lies right of the cursor, counted
  // from the window's left edge. If that is past the right edge, the cursor goes to column 1 of
  // the next row: from 73 the stop would be 81, and from 17 in a window 20 columns wide it would
  // be 25.
  const std::vector<Case> cases = {
      {"bell", 1, 80, 5, 1, "\a", 5, 1, 1},
      {"two bells", 1, 80, 5, 1, "\a\a", 5, 1, 2},
      {"backspace", 1, 80, 5, 1, "\b", 4, 1, 0},
      {"backspace at column 1", 1, 80, 1, 3, "\b", 1, 3, 0},
      {"tab from 1", 1, 80, 1, 1, "\t", 9, 1, 0},
      {"tab from 8", 1, 80, 8, 1, "\t", 9, 1, 0},
      {"tab from 9", 1, 80, 9, 1, "\t", 17, 1, 0},
      {"tab from 73 passes the edge", 1, 80, 73, 1, "\t", 1, 2, 0},
      {"tab from 80", 1, 80, 80, 1, "\t", 1, 2, 0},
      {"tab stops are the window's", 11, 30, 1, 1, "\t", 9, 1, 0},
      {"tab past a narrow window", 11, 30, 17, 1, "\t", 1, 2, 0},
      {"tab at the bottom scrolls", 1, 80, 75, 25, "\t", 1, 25, 0},
      {"line feed keeps the column", 1, 80, 5, 1, "\n", 5, 2, 0},
      {"line feed at the bottom", 1, 80, 5, 25, "\n", 5, 25, 0},
      {"carriage return", 1, 80, 5, 3, "\r", 1, 3, 0},
      {"CR LF", 1, 80, 5, 3, "\r\n", 1, 4, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScreenModel m(25);
    m.window(c.left, 1, c.right, 25);
    // The 'z' in the bottom row is a marker: a scroll carries it up to row 24, so its absence from
    // row 25 tells that the window scrolled. It has to be written before the generation is noted,
    // since it changes a cell.
    m.gotoxy(1, 25);
    m.write("z", false);
    m.gotoxy(c.x, c.y);
    const auto before = m.generation();
    m.write(c.bytes, false);
    EXPECT_EQ(m.wherex(), c.to_x);
    EXPECT_EQ(m.wherey(), c.to_y);
    EXPECT_EQ(m.take_bells(), c.bells);
    // Taking the bells also resets the count, so a second call finds none.
    EXPECT_EQ(m.take_bells(), 0);
    const bool scrolled = m.cell(c.left, 25).ch != 'z';
    EXPECT_EQ(m.generation() != before, scrolled) << "codes place no glyph";
  }
}

TEST(ScreenModel, LiteralWritesPlaceEveryByte) {
  ScreenModel m(3);
  m.gotoxy(1, 2);
  // The length is given because the text holds a zero byte, at which a plain C string would end.
  // The eight bytes take columns 1-8, which puts the cursor at column 9.
  m.write(std::string("\a\b\t\n\r\x1b\x00\x7F", 8), true);
  EXPECT_EQ(m.row_text(2).substr(0, 9), std::string("\a\b\t\n\r\x1b\x00\x7F ", 9));
  EXPECT_EQ(m.wherex(), 9);
  EXPECT_EQ(m.wherey(), 2);
  EXPECT_EQ(m.take_bells(), 0);
  m.write("漢"_sj, true);  // pairs stay pairs
  EXPECT_EQ(m.cell(9, 2).width, 2);
}

TEST(ScreenModel, OverwritingOneHalfBlanksTheOther) {
  struct Case {
    const char* name;
    int x;
    std::string text;
    const char* cells;  // columns 1..6: '*' left half, '#' right half
  };
  // Overwriting either half turns the other into a blank. Writing a kana at column 2 takes the
  // right half of the first character and the left half of the second, so columns 1 and 4 both go
  // blank. Written at column 3 it covers one whole character and nothing needs mending.
  const std::vector<Case> cases = {
      {"left half", 1, "a", "a *#  "},  // "あい" stands on columns 1-4
      {"right half", 2, "a", " a*#  "},
      {"across two characters", 2, "う"_sj, " *#   "},
      {"one-column code on a right half", 4, "─"_sj, "*# *  "},
      {"exactly over one", 3, "う"_sj, "*#*#  "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScreenModel m(3);
    m.write("あい"_sj, false);
    m.gotoxy(c.x, 1);
    m.write(c.text, false);
    EXPECT_EQ(span(m, 1, 1, 6), c.cells);
    expect_sound(m);
  }
}

TEST(ScreenModel, ClearingAndLineOperationsStayInTheWindow) {
  struct Case {
    const char* name;
    std::function<void(ScreenModel&)> op;
    std::vector<std::string> picture;  // columns 2..7 of rows 1..6
    int x, y;
  };
  // Window: columns 3..6, rows 2..5; cursor at window (2, 2).
  const std::vector<Case> cases = {
      {"clreol",
       [](ScreenModel& m) { m.clreol(); },
       {"aaaaaa", "bbbbbb", "cc   c", "dddddd", "eeeeee", "ffffff"},
       2,
       2},
      {"clrscr",
       [](ScreenModel& m) { m.clrscr(); },
       {"aaaaaa", "b    b", "c    c", "d    d", "e    e", "ffffff"},
       1,
       1},
      {"insline",
       [](ScreenModel& m) { m.insline(); },
       {"aaaaaa", "bbbbbb", "c    c", "dccccd", "edddde", "ffffff"},
       2,
       2},
      {"delline",
       [](ScreenModel& m) { m.delline(); },
       {"aaaaaa", "bbbbbb", "cddddc", "deeeed", "e    e", "ffffff"},
       2,
       2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScreenModel m(6);
    fill_rows(m, 0x20F);
    m.window(3, 2, 6, 5);
    // This attribute differs from both the fill's 0x20F and the normal 0x0F, so a blanked cell
    // shows which one it was given. The letters fill columns 2-7 of all six rows, so a blank found
    // there can only come from the operation.
    m.textattr(0x20E);
    m.gotoxy(2, 2);
    c.op(m);
    for (int r = 1; r <= 6; ++r) {
      EXPECT_EQ(span(m, r, 2, 7), c.picture[static_cast<std::size_t>(r - 1)]) << "row " << r;
      for (int col = 2; col <= 7; ++col)
        if (m.cell(col, r).ch == ' ') {
          EXPECT_EQ(m.cell(col, r).attr, 0x0F) << col << "," << r;
        }
    }
    EXPECT_EQ(m.wherex(), c.x);
    EXPECT_EQ(m.wherey(), c.y);
    EXPECT_EQ(m.attribute(), 0x20E) << "the current attribute is kept";
  }
}

// A window edge that cuts a two-column character: the line operations move
// one half only, and the half left behind becomes a blank.
TEST(ScreenModel, LineOperationsRepairCharactersCutByTheWindowEdge) {
  ScreenModel m(4);
  m.gotoxy(1, 1);
  m.write("a漢b"_sj, false);  // 漢 on columns 2-3
  m.gotoxy(1, 2);
  m.write("xyzw", false);
  // The left edge at column 3 falls between the two halves on columns 2-3. Deleting row 1 pulls
  // "zw" up into columns 3-4 and leaves the left half alone at column 2, which must go blank.
  m.window(3, 1, 10, 4);
  m.gotoxy(1, 1);
  m.delline();
  EXPECT_EQ(span(m, 1, 1, 4), "a zw");
  EXPECT_EQ(span(m, 2, 1, 4), "xy  ");
  expect_sound(m);
  m.insline();
  expect_sound(m);
}

TEST(ScreenModel, IgnoresWindowsAndPositionsOutsideTheScreen) {
  const std::vector<std::array<int, 4>> windows = {
      {0, 1, 80, 25}, {1, 0, 80, 25}, {1, 1, 81, 25}, {1, 1, 80, 26},
      {5, 1, 4, 25},  {1, 5, 80, 4},  {-1, -1, 3, 3},
  };
  for (const auto& w : windows) {
    SCOPED_TRACE(::testing::PrintToString(w));
    ScreenModel m(25);
    // The starting window and cursor differ from the defaults, so a reset would show as well as a
    // wrongly accepted window.
    m.window(2, 2, 79, 24);
    m.gotoxy(3, 4);
    m.window(w[0], w[1], w[2], w[3]);
    EXPECT_EQ(m.window_left(), 2);
    EXPECT_EQ(m.window_bottom(), 24);
    EXPECT_EQ(m.wherex(), 3) << "an ignored window leaves the cursor";
    EXPECT_EQ(m.wherey(), 4);
  }
  ScreenModel m(25);
  m.window(2, 2, 79, 24);
  m.gotoxy(3, 4);
  m.window(80, 25, 80, 25);  // one cell is a window
  EXPECT_EQ(m.cursor_column(), 80);
  EXPECT_EQ(m.cursor_row(), 25);

  // The window is 78 by 23, so column 79 and row 24 are each just one past its edge, though both
  // exist on the screen.
  const std::vector<std::pair<int, int>> positions = {{0, 1}, {1, 0}, {79, 1}, {1, 24}, {-5, 3}};
  for (const auto& [x, y] : positions) {
    SCOPED_TRACE(::testing::PrintToString(std::pair{x, y}));
    ScreenModel w(25);
    w.window(2, 2, 79, 24);  // 78 x 23
    w.gotoxy(5, 6);
    w.gotoxy(x, y);
    EXPECT_EQ(w.wherex(), 5);
    EXPECT_EQ(w.wherey(), 6);
  }
}

TEST(ScreenModel, EraseBackBlanksInTheCurrentAttribute) {
  ScreenModel m(3);
  m.window(1, 1, 10, 3);
  m.textattr(0x202);
  // The text fills columns 1-4 and leaves the cursor at 5. Erasing two columns takes both halves
  // of the kanji and brings the cursor to 3. Unlike the clearing operations, this blanks in the
  // current attribute.
  m.write("ab漢"_sj, true);
  m.erase_back(2);
  EXPECT_EQ(span(m, 1, 1, 5), "ab   ");
  EXPECT_EQ(m.cell(3, 1).attr, 0x202);
  EXPECT_EQ(m.wherex(), 3);
  m.erase_back(5);  // never past the window's first cell
  EXPECT_EQ(m.wherex(), 1);
  EXPECT_EQ(m.wherey(), 1);

  // Filling column 10 has already moved the cursor to (1, 2), so erasing one column must step back
  // over the row's end to (10, 1).
  m.gotoxy(10, 1);
  m.write("c", true);  // the echo filled the row: the cursor is on the next one
  m.erase_back(1);
  EXPECT_EQ(m.wherex(), 10);
  EXPECT_EQ(m.wherey(), 1);
  EXPECT_EQ(m.cell(10, 1).ch, ' ');
}

TEST(ScreenModel, ReadBack) {
  ScreenModel m(25);
  m.window(3, 4, 60, 20);
  m.textattr(0x20F);
  m.gotoxy(5, 6);
  text_info ti;
  m.gettextinfo(&ti);
  EXPECT_EQ(ti.winleft, 3);
  EXPECT_EQ(ti.wintop, 4);
  EXPECT_EQ(ti.winright, 60);
  EXPECT_EQ(ti.winbottom, 20);
  EXPECT_EQ(ti.attribute, 0x20F);
  EXPECT_EQ(ti.normattr, 0x0F);
  EXPECT_EQ(ti.screenheight, 25);
  EXPECT_EQ(ti.screenwidth, 80);
  EXPECT_EQ(ti.curx, 5);
  EXPECT_EQ(ti.cury, 6);
  // Relative position plus window edge minus one: 3 + 5 - 1 = 7 for the column and 4 + 6 - 1 = 9
  // for the row.
  EXPECT_EQ(m.cursor_column(), 7);
  EXPECT_EQ(m.cursor_row(), 9);

  const auto g = m.generation();
  m.gotoxy(1, 1);
  m.textattr(0x0F);
  m.set_cursor_type(0);
  EXPECT_EQ(m.generation(), g) << "no cell changed";
  EXPECT_FALSE(m.cursor_visible());
  m.write("x漢─"_sj, false);
  EXPECT_GT(m.generation(), g);
  // Row 4 is read from screen column 1, so two blanks stand before the window's left edge at
  // column 3. The kanji adds its code once, as its right half is skipped.
  const std::string want = std::string("  x") + "漢─"_sj + " ";
  EXPECT_EQ(m.row_text(4).substr(0, want.size()), want);
  m.normvideo();
  EXPECT_EQ(m.attribute(), 0x0F);
}

// Random sequences of every operation never leave the grid or break a pair.
TEST(ScreenModel, RandomOperationsStaySound) {
  // The fixed seed makes a failing run repeatable with the same build.
  std::mt19937 rng(1234);
  auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
  const std::string alphabet =
      std::string("ab \a\b\t\n\r\x1b\x85\x86\x88\x9F\xE0\xFC\x40\xA0\x7F", 19);
  for (int rows : {1, 2, 25}) {
    ScreenModel m(rows);
    for (int step = 0; step < 4000; ++step) {
      // Windows and positions are drawn from a little beyond the screen's edges, so ignored calls
      // are mixed with accepted ones. Write owns two of the nine cases and so comes up twice as
      // often as any other.
      switch (pick(0, 8)) {
        case 0:
          m.window(pick(-1, 82), pick(-1, rows + 1), pick(-1, 82), pick(-1, rows + 1));
          break;
        case 1:
          m.gotoxy(pick(-1, 82), pick(-1, rows + 1));
          break;
        case 2:
        case 3: {
          std::string s;
          // The alphabet's 19 bytes include the literal's closing zero, so index 18 picks a zero
          // byte. The length above and this upper bound must change together.
          for (int n = pick(1, 90); n > 0; --n)
            s.push_back(alphabet[static_cast<std::size_t>(pick(0, 18))]);
          m.write(s, pick(0, 1) == 1);
          break;
        }
        case 4:
          m.clreol();
          break;
        case 5:
          m.insline();
          break;
        case 6:
          m.delline();
          break;
        case 7:
          m.erase_back(pick(0, 3));
          break;
        case 8:
          // Clearing is kept rare, about one in 21 of these steps, so that characters build up for
          // the other operations to cut.
          if (pick(0, 20) == 0) m.clrscr();
          break;
      }
      expect_sound(m);
      // Without this check the loop would run on over a broken screen, since a failed ASSERT
      // leaves only expect_sound. The added message names the first bad step.
      if (::testing::Test::HasFatalFailure()) {
        ADD_FAILURE() << "rows " << rows << " step " << step;
        return;
      }
    }
  }
}

}  // namespace
}  // namespace platform
