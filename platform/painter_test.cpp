// The painter against a small terminal of our own (tests/emulated_terminal):
// the bytes of every paint are played on a grid that understands what the
// painter may send (cursor addressing, erases, repeats, insertion,
// renditions, the line-drawing set, the modes), and the grid must then show
// the model cell for cell, on terminals with and without the optional
// capabilities; the terminal's modes must be off again once the screen is
// left; and each paint of a fixed session stays within its byte budget.
//
// Coordinates: the grid's rows and columns count from 0, the model's from 1.
#include "platform/painter.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/display_map.hpp"
#include "platform/screen_model.hpp"
#include "platform/signals.hpp"
#include "platform/sjis.hpp"
#include "platform/sjis_literal.hpp"
#include "platform/terminfo.hpp"
#include "tests/crafted_entry.hpp"
#include "tests/emulated_terminal.hpp"
#include "tests/paint_scenario.hpp"

namespace platform {
namespace {

using selkora::testing::CraftedEntry;
using selkora::testing::differences;
using selkora::testing::EmulatedTerminal;
using selkora::testing::load_entry;
using selkora::testing::terminal_for;

// The capabilities of a plain ANSI terminal, for crafted entries to add to.
const std::string kAnsiBase =
    "\tcols#80, lines#25, clear=\\E[H\\E[2J, cr=\\r, cup=\\E[%i%p1%d;%p2%dH, el=\\E[K,\n"
    "\tsgr0=\\E[m, rev=\\E[7m, bold=\\E[1m, smul=\\E[4m,\n";

// The last cell: when the painter can put it in at all (a terminal that
// scrolls when it is written must insert).
bool sends_last_cell(const Terminfo& ti) {
  const bool scrolls = ti.flag(FlagCap::kAm) && !ti.flag(FlagCap::kXenl);
  return !scrolls || !ti.str(StringCap::kIch1).empty() || !ti.str(StringCap::kIch).empty() ||
         (!ti.str(StringCap::kSmir).empty() && !ti.str(StringCap::kRmir).empty());
}

// last_cell false: the screen's last cell is not compared.
::testing::AssertionResult shows(const EmulatedTerminal& t, const ScreenModel& m,
                                 const DisplayMap& map, bool colours, bool last_cell = true) {
  if (!t.faults().empty()) return ::testing::AssertionFailure() << t.faults().front();
  const std::string d = differences(t, m, map, colours, last_cell ? 0 : 1);
  if (!d.empty()) return ::testing::AssertionFailure() << d;
  return ::testing::AssertionSuccess();
}

void frame(ScreenModel& m) {
  m.normvideo();
  m.clrscr();
  m.gotoxy(1, 1);
  std::string top = "┌"_sj;
  for (int i = 0; i < 78; ++i) top += "─"_sj;
  m.write(top + "┐"_sj, false);
  for (int r = 2; r <= 24; ++r) {
    m.gotoxy(1, r);
    m.write("│"_sj, false);
    m.gotoxy(80, r);
    m.write("│"_sj, false);
  }
  m.gotoxy(1, 25);
  std::string bottom = "└"_sj;
  for (int i = 0; i < 78; ++i) bottom += "─"_sj;
  m.write(bottom + "┘"_sj, false);  // wraps and scrolls the model's screen...
  m.gotoxy(1, 1);
  m.insline();  // ...which the frame's own trick undoes
  m.write(top + "┐"_sj, false);
}

void row(ScreenModel& m, int r, int line, int attr) {
  m.gotoxy(2, r);
  m.textattr(attr);
  char text[100];
  std::snprintf(text, sizeof text, "%4d 12/19 15:%02d PCV%05d ", line, line % 60, line);
  std::string s = text + std::string("件名 増設メモリ ○※→ "_sj) + std::to_string(line);
  s.resize(78, ' ');
  m.write(s, true);
  m.normvideo();
}

struct Terminal {
  const char* term;
  bool colours;
};

TEST(Painter, EveryPaintLeavesTheTerminalShowingTheModel) {
  for (const Terminal& t :
       {Terminal{"xterm-256color", true}, Terminal{"tmux-256color", true}, Terminal{"vt100", false},
        Terminal{"linux", true},
        // Writing the last column scrolls: the corner goes in by
        // insertion (ich1 on cygwin, ich with a count of 1 on ansi).
        Terminal{"cygwin", true}, Terminal{"ansi", true}, Terminal{"ansi-m", false}}) {
    SCOPED_TRACE(t.term);
    std::unique_ptr<Terminfo> ti = load_entry(t.term);
    ASSERT_NE(ti, nullptr) << "terminfo entry " << t.term;
    const sjis::Codeset codeset("UTF-8");
    const DisplayMap map(codeset, {});
    Painter painter(*ti, map, {}, true);
    painter.set_size(25, 80);
    ASSERT_TRUE(sends_last_cell(*ti)) << "every entry here can put the last cell in";
    EmulatedTerminal grid = terminal_for(*ti, 25, 80);
    ScreenModel m(25);
    std::string out;
    auto paint = [&](const char* what) {
      out.clear();
      painter.paint(m, m.take_bells(), &out);
      grid.play(out);
      return ::testing::AssertionResult(shows(grid, m, map, t.colours)) << " after " << what;
    };
    painter.enter();
    frame(m);
    for (int r = 2; r <= 24; ++r) row(m, r, r - 1, r == 2 ? 0x20F : 0x0F);
    m.set_cursor_type(0);
    EXPECT_TRUE(paint("the first frame"));
    const bool has_alternate = !ti->str(StringCap::kSmcup).empty(),
               hides = !ti->str(StringCap::kCivis).empty();
    EXPECT_EQ(grid.modes().alternate, has_alternate);
    EXPECT_EQ(grid.modes().cursor_hidden, hides);
    EXPECT_EQ(grid.modes().keypad_cursor, !ti->str(StringCap::kSmkx).empty());

    out.clear();
    painter.paint(m, 0, &out);
    EXPECT_EQ(out, "") << "nothing changed, nothing sent";

    for (int step = 2; step < 12; ++step) {  // the cursor steps down
      row(m, step, step - 1, 0x0F);
      row(m, step + 1, step, step % 3 == 0 ? 0x20E : 0x20F);
      ASSERT_TRUE(paint("a cursor step"));
    }
    for (int page = 1; page <= 3; ++page) {  // page moves: every row differs
      for (int r = 2; r <= 24; ++r)
        row(m, r, page * 23 + r - 1, r % 5 == 0 ? 0x202 : r == 7 ? 0x20F : 0x0F);
      ASSERT_TRUE(paint("a page move"));
    }
    for (int r = 12; r <= 24; ++r) {  // a short list: blank rows at the end
      m.gotoxy(2, r);
      m.write(std::string(78, ' '), true);
    }
    ASSERT_TRUE(paint("rows blanked"));
    m.gotoxy(12, 12);  // a dialog box over the list
    m.write("┌──────┐"_sj, false);
    m.gotoxy(12, 13);
    m.write("│検索 : │"_sj, false);
    m.set_cursor_type(1);
    m.gotoxy(19, 13);
    m.write("\a", false);
    ASSERT_TRUE(paint("a dialog"));
    EXPECT_EQ(grid.bells(), 1);
    EXPECT_FALSE(grid.modes().cursor_hidden);
    EXPECT_EQ(grid.cursor_row(), 12);
    EXPECT_EQ(grid.cursor_column(), 18);

    painter.invalidate();  // a resize: everything again, from a clear screen
    ASSERT_TRUE(paint("a repaint"));
    out.clear();
    painter.leave(&out);
    grid.play(out);
    EXPECT_EQ(grid.modes().on(), "") << "every mode off once the screen is left";
    EXPECT_TRUE(grid.faults().empty());
  }
}

// Plain ASCII text goes out cell after cell in one stretch; each cell still
// in its own rendition, a blank tail of the row still erased, a run of
// equal cells still repeated.
TEST(Painter, PlainTextKeepsRenditionsErasesAndRepeats) {
  struct Row {
    const char* name;
    std::vector<std::pair<std::string, int>> parts;  // text, attribute
    std::size_t most_bytes;                          // sent for the row, at most
  };
  const std::vector<Row> rows = {
      {"renditions side by side", {{"ab", 0x0F}, {"cd", 0x20F}, {"ef", 0x0E}, {"gh", 0x0F}}, 60},
      {"a word and a blank tail", {{"word", 0x0F}, {std::string(74, ' '), 0x0F}}, 20},
      {"words and blanks", {{"one two  three   four", 0x0F}, {std::string(57, ' '), 0x0F}}, 40},
      {"a run to repeat", {{"ab" + std::string(30, 'x') + "cd", 0x0F}}, 30},
  };
  for (const Terminal& t : {Terminal{"xterm-256color", true}, Terminal{"vt100", false},
                            Terminal{"ansi", true}}) {
    const char* const term = t.term;
    std::unique_ptr<Terminfo> ti = load_entry(term);
    ASSERT_NE(ti, nullptr) << term;
    const bool has_rep = !ti->str(StringCap::kRep).empty();
    const sjis::Codeset codeset("UTF-8");
    const DisplayMap map(codeset, {});
    Painter painter(*ti, map, {}, true);
    painter.set_size(25, 80);
    EmulatedTerminal grid = terminal_for(*ti, 25, 80);
    ScreenModel m(25);
    std::string out;
    painter.enter();
    for (int r = 2; r <= 24; ++r) row(m, r, r, 0x0F);
    painter.paint(m, 0, &out);
    grid.play(out);
    for (const Row& row : rows) {
      m.gotoxy(2, 5);
      for (const auto& [text, attr] : row.parts) {
        m.textattr(attr);
        m.write(text, true);
      }
      m.normvideo();
      out.clear();
      painter.paint(m, 0, &out);
      grid.play(out);
      EXPECT_TRUE(shows(grid, m, map, t.colours)) << term << ", " << row.name;
      if (has_rep || std::string(row.name) != "a run to repeat") {
        EXPECT_LE(out.size(), row.most_bytes) << term << ", " << row.name << ": " << out;
      }
    }
    // Text to the screen's last cell, which scrolls ansi when written. The
    // model scrolls too, and a line inserted at the top undoes that.
    m.gotoxy(71, 25);
    m.write("0123456789", true);
    m.gotoxy(1, 1);
    m.insline();
    ASSERT_EQ(m.cell(80, 25).ch, '9');
    out.clear();
    painter.paint(m, 0, &out);
    grid.play(out);
    EXPECT_TRUE(shows(grid, m, map, t.colours)) << term << ", text to the last cell";
  }
}

// An entry without clear blanks the screen by writing it, and one without
// cr moves by cup alone: the frame drawn after either starts where the
// model says, not where the blanks left the cursor.
TEST(Painter, EntriesWithoutClearOrCrShowTheModel) {
  const std::string moves =
      "\tcols#80, lines#25, cup=\\E[%i%p1%d;%p2%dH, el=\\E[K,\n"
      "\tsgr0=\\E[m, rev=\\E[7m, bold=\\E[1m, smul=\\E[4m,\n";
  struct Case {
    const char* name;
    std::string source;
  };
  for (const Case& c : {Case{"selkora-no-clear", "\tam, xenl, cr=\\r,\n" + moves},
                        Case{"selkora-no-clear-no-cr", "\tam, xenl,\n" + moves},
                        Case{"selkora-no-cr", "\tam, xenl, clear=\\E[H\\E[2J,\n" + moves},
                        Case{"selkora-no-clear-am", "\tam, cr=\\r, ich1=\\E[@,\n" + moves}}) {
    SCOPED_TRACE(c.name);
    CraftedEntry entry(c.name, c.source);
    ASSERT_TRUE(entry.compiled());
    std::unique_ptr<Terminfo> ti = load_entry(entry.name());
    ASSERT_NE(ti, nullptr);
    const sjis::Codeset codeset("UTF-8");
    const DisplayMap map(codeset, {});
    Painter painter(*ti, map, {}, false);
    painter.set_size(25, 80);
    EmulatedTerminal grid = terminal_for(*ti, 25, 80);
    grid.play("\x1b[25;1H" + std::string(79, '#'));  // what the shell left
    ScreenModel m(25);
    frame(m);
    for (int r = 2; r <= 24; ++r) row(m, r, r - 1, r == 2 ? 0x20F : 0x0F);
    painter.enter();
    for (const char* what : {"the first frame", "a repaint"}) {
      std::string out;
      painter.paint(m, 0, &out);
      grid.play(out);
      EXPECT_TRUE(shows(grid, m, map, false)) << what;
      painter.invalidate();
    }
  }
}

// Without sgr0 or sgr, a rendition turned on is turned off again by its own
// end (rmso for standout, rmul for underline) or never turned on: no row
// takes the look of the row above it. Where the cursor's row cannot be
// marked at all, the terminal's cursor stands at its start.
TEST(Painter, RenditionsWithoutAResetNeverSpillOver) {
  const std::string base =
      "\tam, xenl, cols#80, lines#25, clear=\\E[H\\E[2J, cup=\\E[%i%p1%d;%p2%dH,\n"
      "\tcivis=\\E[?25l, cnorm=\\E[?25h, rev=\\E[7m, bold=\\E[1m, smul=\\E[4m,\n";
  struct Case {
    const char* name;
    std::string ends;
    bool reverse, underline;  // what the cursor's and a marked row show
  };
  for (const Case& c :
       {Case{"selkora-ends", "\tsmso=\\E[7m, rmso=\\E[27m, rmul=\\E[24m,\n", true, true},
        Case{"selkora-underline-end", "\trmul=\\E[24m,\n", false, true},
        Case{"selkora-no-ends", "", false, false}}) {
    SCOPED_TRACE(c.name);
    CraftedEntry entry(c.name, base + c.ends);
    ASSERT_TRUE(entry.compiled());
    std::unique_ptr<Terminfo> ti = load_entry(entry.name());
    ASSERT_NE(ti, nullptr);
    const sjis::Codeset codeset("UTF-8");
    const DisplayMap map(codeset, {});
    Painter painter(*ti, map, {}, false);
    painter.set_size(25, 80);
    EmulatedTerminal grid = terminal_for(*ti, 25, 80);
    ScreenModel m(25);
    frame(m);
    // The cursor's row, a marked row, a plain row, each after the other.
    for (int r = 2; r <= 24; ++r) row(m, r, r - 1, r % 3 == 2 ? 0x20F : r % 3 == 0 ? 0x202 : 0x0F);
    m.set_cursor_type(0);
    m.gotoxy(2, 5);
    painter.enter();
    std::string out;
    painter.paint(m, 0, &out);
    grid.play(out);
    EXPECT_TRUE(grid.faults().empty());
    for (int r = 1; r < 24; ++r) {
      const selkora::testing::EmulatedCell& cell = grid.at(r, 5);
      const int style = r % 3;  // the model's row r + 1
      EXPECT_EQ(cell.reverse, style == 1 && c.reverse) << "row " << r;
      EXPECT_EQ(cell.underline, style == 2 && c.underline) << "row " << r;
      EXPECT_FALSE(grid.at(r, 0).reverse || grid.at(r, 0).underline) << "the frame, row " << r;
    }
    EXPECT_EQ(grid.modes().cursor_hidden, c.reverse);
    if (!c.reverse) {
      EXPECT_EQ(grid.cursor_row(), 4);
      EXPECT_EQ(grid.cursor_column(), 0);
    }
  }
}

// In a codeset without line characters (the C locale) the frame is drawn
// with the terminal's line-drawing set. Where that set is reached by SO it
// must first be made G1 (enacs): xterm, tmux and screen start with ASCII
// there and would show the letters. A shell, or whoever had the terminal
// while selkora was stopped, may change G1 again, so each entry of the
// screen and each continue chooses it anew.
TEST(Painter, TheLineDrawingSetIsChosenBeforeItIsUsed) {
  for (const char* term : {"vt100", "tmux-256color", "screen", "linux", "vt220", "xterm-256color"}) {
    SCOPED_TRACE(term);
    std::unique_ptr<Terminfo> ti = load_entry(term);
    ASSERT_NE(ti, nullptr) << "terminfo entry " << term;
    DisplayMode mode;
    const std::string acsc = ti->str(StringCap::kAcsc);
    for (std::size_t i = 0; i + 1 < acsc.size(); i += 2) mode.line_set += acsc[i];
    const DisplayMap map("ANSI_X3.4-1968", mode);
    Painter painter(*ti, map, {}, false);
    painter.set_size(25, 80);
    EmulatedTerminal grid = terminal_for(*ti, 25, 80);
    ScreenModel m(25);
    frame(m);
    for (int r = 2; r <= 24; ++r) row(m, r, r - 1, r == 2 ? 0x20F : 0x0F);
    std::string out;
    auto paint = [&](const char* when) {
      out.clear();
      painter.paint(m, 0, &out);
      grid.play(out);
      EXPECT_EQ(grid.at(0, 0).text, "<l>") << when;
      EXPECT_TRUE(shows(grid, m, map, !ti->str(StringCap::kSetaf).empty())) << when;
    };
    for (const char* entry : {"the first entry", "the entry after a shell"}) {
      painter.enter();
      paint(entry);
      out.clear();
      painter.leave(&out);
      grid.play(out + "\x1b)B");  // the shell's program leaves G1 as ASCII
      EXPECT_EQ(grid.modes().on(), "") << entry;
    }
    painter.enter();
    paint("the entry before a stop");
    grid.play("\x1b)B");  // meanwhile, the terminal was someone else's
    painter.forget_modes();
    painter.invalidate();
    paint("a continue");
  }
}

// A terminal narrower and shorter than the model shows its top-left part;
// a two-column glyph cut by the right edge becomes a blank.
TEST(Painter, SmallTerminalShowsTheTopLeftPart) {
  std::unique_ptr<Terminfo> ti = load_entry("xterm-256color");
  ASSERT_NE(ti, nullptr);
  const sjis::Codeset codeset("UTF-8");
  const DisplayMap map(codeset, {});
  Painter painter(*ti, map, {}, false);
  painter.set_size(10, 41);
  EmulatedTerminal grid(10, 41);
  ScreenModel m(25);
  m.gotoxy(1, 1);
  m.write(std::string(40, 'a') + "漢字"_sj, false);
  m.gotoxy(1, 10);
  m.write("last row", false);
  m.gotoxy(1, 11);
  m.write("never shown", false);
  painter.enter();
  std::string out;
  painter.paint(m, 0, &out);
  grid.play(out);
  EXPECT_EQ(grid.at(0, 39).text, "a");
  EXPECT_EQ(grid.at(0, 40).text, " ") << "half a glyph is a blank";
  EXPECT_EQ(grid.at(9, 0).text, "l");
  EXPECT_TRUE(shows(grid, m, map, true));
}

// Where writing the screen's last cell scrolls the terminal (am without
// xenl), the corner goes in by inserting: in insert mode, by ich1, by ich
// with a count of 1; and stays unsent only where there is no way at all.
TEST(Painter, LastCellGoesInByWhateverInsertionTheTerminalHas) {
  struct Case {
    const char* name;
    std::string insertion;
    bool sent;
  };
  for (const Case& c : {Case{"selkora-insert-mode", "\tsmir=\\E[4h, rmir=\\E[4l,\n", true},
                        Case{"selkora-ich1", "\tich1=\\E[@,\n", true},
                        Case{"selkora-ich", "\tich=\\E[%p1%d@,\n", true},
                        // Insert mode that cannot be left is no way to insert.
                        Case{"selkora-smir-only", "\tsmir=\\E[4h,\n", false},
                        Case{"selkora-no-insertion", "", false}}) {
    SCOPED_TRACE(c.name);
    CraftedEntry entry(c.name, "\tam,\n" + kAnsiBase + c.insertion);
    ASSERT_TRUE(entry.compiled());
    std::unique_ptr<Terminfo> ti = load_entry(entry.name());
    ASSERT_NE(ti, nullptr);
    const sjis::Codeset codeset("UTF-8");
    const DisplayMap map(codeset, {});
    Painter painter(*ti, map, {}, false);
    painter.set_size(25, 80);
    EmulatedTerminal grid(25, 80, false);
    ScreenModel m(25);
    frame(m);
    painter.enter();
    std::string out;
    painter.paint(m, 0, &out);
    grid.play(out);
    EXPECT_TRUE(shows(grid, m, map, false, c.sent));
    EXPECT_EQ(grid.at(24, 79).text, c.sent ? "┘" : " ");
    EXPECT_EQ(grid.at(24, 78).text, "─");
    EXPECT_FALSE(grid.modes().insert);
  }
}

// The same for a two-column character in the last two cells, and for one
// cut by the edge of a narrower terminal (a blank in the last cell).
TEST(Painter, TwoColumnCharactersAtTheLastCellGoInByInsertion) {
  for (const char* term : {"ansi", "cygwin"}) {
    for (int columns : {80, 41}) {
      SCOPED_TRACE(std::string(term) + ", " + std::to_string(columns) + " columns");
      std::unique_ptr<Terminfo> ti = load_entry(term);
      ASSERT_NE(ti, nullptr);
      const sjis::Codeset codeset("UTF-8");
      const DisplayMap map(codeset, {});
      Painter painter(*ti, map, {}, false);
      painter.set_size(25, columns);
      EmulatedTerminal grid(25, columns, false);
      ScreenModel m(25);
      // 漢 in the last two cells, or in the last cell and the one past it.
      const int start = columns == 80 ? 77 : columns - 2;
      m.gotoxy(start, 25);
      m.write("xy漢"_sj, false);
      if (columns == 80) {  // the model wrapped and scrolled: put the row back
        m.gotoxy(1, 1);
        m.insline();
      }
      ASSERT_EQ(m.row_text(25).substr(start - 1, 4), "xy漢"_sj);
      painter.enter();
      std::string out;
      painter.paint(m, 0, &out);
      grid.play(out);
      EXPECT_TRUE(shows(grid, m, map, true));
      EXPECT_EQ(grid.at(24, columns - 1).text, columns == 80 ? "" : " ");
    }
  }
}

// On a terminal that cannot hide its cursor (vt100 has no civis), the
// cursor waits after every paint at the start of the model cursor's row,
// never where the last write ended; where the model shows it, it stands at
// the model's cursor.
TEST(Painter, CursorThatCannotBeHiddenWaitsAtTheStartOfItsRow) {
  std::unique_ptr<Terminfo> ti = load_entry("vt100");
  ASSERT_NE(ti, nullptr);
  ASSERT_EQ(ti->str(StringCap::kCivis), "");
  const sjis::Codeset codeset("UTF-8");
  const DisplayMap map(codeset, {});
  Painter painter(*ti, map, {}, false);
  painter.set_size(25, 80);
  EmulatedTerminal grid(25, 80);
  ScreenModel m(25);
  selkora::testing::scenario_fill(m, 0, 0);
  m.set_cursor_type(0);
  painter.enter();
  std::string out;
  auto paint = [&] {
    out.clear();
    painter.paint(m, 0, &out);
    grid.play(out);
  };
  paint();
  EXPECT_EQ(grid.cursor_row(), m.cursor_row() - 1);
  EXPECT_EQ(grid.cursor_column(), 0);
  int cursor = 0, step = 1;
  for (int i = 0; i < 30; ++i) {
    selkora::testing::scenario_step(m, &cursor, &step);
    paint();
    ASSERT_EQ(grid.cursor_row(), m.cursor_row() - 1) << "step " << i;
    ASSERT_EQ(grid.cursor_column(), 0) << "step " << i;
    out.clear();
    painter.paint(m, 0, &out);
    ASSERT_EQ(out, "") << "a cursor already out of the way is not moved again";
  }
  m.set_cursor_type(1);
  m.gotoxy(30, 7);
  paint();
  EXPECT_EQ(grid.cursor_row(), 6);
  EXPECT_EQ(grid.cursor_column(), 29);
  EXPECT_TRUE(shows(grid, m, map, false));
}

// With am but no xenl, writing a row's last column puts the terminal's
// cursor on the next row at once; a cursor move later in the same paint
// must still land where the model says.
TEST(Painter, CursorLandsWhereTheModelSaysAfterARowsLastColumn) {
  for (const char* term : {"cygwin", "ansi"}) {
    SCOPED_TRACE(term);
    std::unique_ptr<Terminfo> ti = load_entry(term);
    ASSERT_NE(ti, nullptr);
    ASSERT_TRUE(ti->flag(FlagCap::kAm) && !ti->flag(FlagCap::kXenl));
    const sjis::Codeset codeset("UTF-8");
    const DisplayMap map(codeset, {});
    Painter painter(*ti, map, {}, false);
    painter.set_size(25, 80);
    EmulatedTerminal grid(25, 80, false);
    ScreenModel m(25);
    m.set_cursor_type(1);
    painter.enter();
    std::string out;
    auto paint = [&] {
      out.clear();
      painter.paint(m, 0, &out);
      grid.play(out);
    };
    paint();
    struct Write {
      int row, cursor_row, cursor_column;
    };
    // The last column written on the cursor's own row, above it, below it.
    for (const Write& w : {Write{5, 5, 70}, Write{5, 5, 1}, Write{3, 9, 10}, Write{12, 4, 79}}) {
      SCOPED_TRACE("row " + std::to_string(w.row));
      m.gotoxy(76, w.row);
      m.write(std::string("x") + static_cast<char>('a' + w.row) + "yz!", false);
      m.gotoxy(w.cursor_column, w.cursor_row);
      paint();
      EXPECT_EQ(grid.at(w.row - 1, 79).text, "!");
      EXPECT_EQ(grid.cursor_row(), w.cursor_row - 1);
      EXPECT_EQ(grid.cursor_column(), w.cursor_column - 1);
      EXPECT_TRUE(shows(grid, m, map, true));
    }
  }
}

}  // namespace
}  // namespace platform
