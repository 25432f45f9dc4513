// The list screen in the terminals and locales users run: a C locale (the
// terminal's line-drawing set), an EUC-JP locale, a monochrome terminal
// and NO_COLOR (four row styles that can be told apart), a TERM without
// terminfo, messages that end a run while standard output goes to a file,
// '?' for help where F1 is taken, and an entry's odd width question.
//
// Coordinates: pane rows and columns from 0, as tmux reports them.
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "platform/sjis_literal.hpp"
#include "tests/crafted_entry.hpp"
#include "tests/e2e_sample.hpp"
#include "tests/euc_locale.hpp"
#include "tests/tmux.hpp"

namespace selkora::e2e {
namespace {

// The frame's cells as tmux keeps them when they come from the terminal's
// line-drawing set: the VT100 letters, each in its column, drawn from that
// set (not the letters themselves, which tmux shows where the set was
// never chosen).
::testing::AssertionResult line_set_frame(Tmux& t) {
  const Cells cells = t.cells();
  auto fail = [&](const std::string& what) {
    return ::testing::AssertionFailure() << what << "\n" << t.dump();
  };
  if (cells.size() < 25) return fail("fewer than 25 rows");
  auto at = [&](int r, int c) { return cells[r][c].line_set ? cells[r][c].text : "not a line"; };
  if (at(0, 0) != "l" || at(0, 79) != "k") return fail("top corners");
  if (at(24, 0) != "m" || at(24, 79) != "j") return fail("bottom corners");
  for (int c = 1; c <= 78; ++c) {
    if (at(24, c) != "q") return fail("bottom edge at column " + std::to_string(c));
    if ((c < 32 || c > 46) && at(0, c) != "q")
      return fail("top edge at column " + std::to_string(c));
  }
  if (span(cells, 0, 32, 15) != " Selkora q 2.0 " || at(0, 41) != "q" || cells[0][33].line_set)
    return fail("the title");
  for (int r = 1; r <= 23; ++r)
    if (at(r, 0) != "x" || at(r, 79) != "x") return fail("side edges on row " + std::to_string(r));
  return ::testing::AssertionSuccess();
}

// The width question is asked only in the form whose answer selkora reads
// (ESC [ 6 n): an entry's u7 of another form is answered in bytes that
// would become keys, and one of text would draw over the frame.
TEST(TerminalsE2E, OnlyTheCursorPositionRequestIsAsked) {
  for (const char* u7 : {"HELLO", "\\Ea", "\\E[6nX"}) {
    SCOPED_TRACE(u7);
    testing::CraftedEntry entry("selkora-odd-u7",
                                std::string("\tu7=") + u7 + ", use=xterm-256color,\n");
    ASSERT_TRUE(entry.compiled());
    Tmux t(on_sample().set_env("TERM", entry.name()));
    ASSERT_TRUE(wait_view(t, list_view(kFramed, 0, 0)));
    t.send_keys({"Down"});
    ASSERT_TRUE(wait_view(t, list_view(kFramed, 0, 1)));
    EXPECT_EQ(t.screen()[0], kListTop) << t.dump();
    t.send_keys({"q"});
    EXPECT_EQ(t.exit_status(), 0);
  }
}

TEST(TerminalsE2E, CLocaleDrawsTheFrameWithTheLineDrawingSet) {
  Tmux t(on_sample().set_env("LC_ALL", "C"));
  ASSERT_TRUE(t.wait_for(" Selkora q 2.0 "));
  EXPECT_TRUE(line_set_frame(t));
  // Japanese cannot be shown: placeholders in the characters' own columns.
  EXPECT_EQ(t.screen()[1].substr(0, 27), "x9986 12/17 20:11 PCV01234 ");
  EXPECT_EQ(t.screen()[1].substr(27, 38), std::string(38, '?'));
  t.send_keys({"q"});
  EXPECT_EQ(t.exit_status(), 0);
  EXPECT_EQ(t.stdout_bytes().substr(0, 12), "Selkora 2.0\n") << "standard output is unchanged";
  EXPECT_NE(t.stderr_bytes().find("cannot show Japanese text;\nselkora: run selkora in a UTF-8"
                                  " locale, for example LANG=C.UTF-8\n"),
            std::string::npos)
      << t.stderr_bytes();
}

// tmux reads the pane as UTF-8, so EUC-JP text lands in it as whatever
// those bytes are in UTF-8; what it shows for certain is what selkora sends
// outside the text: the frame, the help panel's edges, its ASCII. Asked
// how wide it draws a line character, tmux draws none at all for EUC-JP's:
// the lines are drawn in ASCII, which it can show.
TEST(TerminalsE2E, EucJpLocaleDrawsFrameBoxesAndArrows) {
  if (!EucLocale::missing().empty()) GTEST_SKIP() << EucLocale::missing();
  Command run = on_sample();
  Tmux t(EucLocale::apply(run));
  ASSERT_TRUE(t.wait_for(" Selkora - 2.0 "));
  auto edges = [&](int top, int bottom, int left, int right) -> ::testing::AssertionResult {
    const Cells c = t.cells();
    const std::vector<std::string> rows = t.screen();
    auto fail = [&](const std::string& what) {
      return ::testing::AssertionFailure() << what << "\n" << t.dump();
    };
    if (c[top][left].text != "+" || c[top][right].text != "+") return fail("top corners");
    if (c[bottom][left].text != "+") return fail("bottom left corner");
    for (int col = left + 1; col < right; ++col) {
      if (c[bottom][col].text != "-") return fail("bottom edge, column " + std::to_string(col));
      if (top > 0 && c[top][col].text != "-")
        return fail("top edge, column " + std::to_string(col));
    }
    for (int r = top + 1; r < bottom; ++r)
      if (c[r][left].text != "|") return fail("left edge on row " + std::to_string(r));
    return ::testing::AssertionSuccess();
  };
  EXPECT_TRUE(edges(0, 24, 0, 79));
  const std::vector<std::string> rows = t.screen();
  for (int r = 1; r <= 23; ++r)
    EXPECT_TRUE(rows[r].ends_with("|")) << "row " << r << ": " << rows[r];
  EXPECT_TRUE(rows[24].ends_with("-+"));
  t.send_keys({"F1"});
  ASSERT_TRUE(t.wait_for("[ROLLUP][6]"));
  EXPECT_TRUE(edges(4, 20, 17, 62)) << "the help panel";
  // The arrows are drawn: the bracket pairs around them are not empty.
  const std::string arrows = t.screen()[5];
  const std::size_t at = arrows.find("][8][E]");
  ASSERT_NE(at, std::string::npos) << arrows;
  EXPECT_NE(arrows.substr(at - 2, 2), "  ") << arrows;
  t.send_keys({"x"});  // closes the panel
  ASSERT_TRUE(t.wait_for(
      [](const std::vector<std::string>& rows) {
        return rows[5].find("[8][E]") == std::string::npos;
      },
      "the list again"));
  t.send_keys({"q"});
  EXPECT_EQ(t.exit_status(), 0);
  EXPECT_EQ(t.stderr_bytes(), "") << "an EUC-JP locale shows Japanese";
}

// Typed EUC-JP, sent as its bytes: the full-width minus (A1 DD) finds the
// two lines of ＭＳ－ＤＯＳ, and ① (AD A1, from a terminal that has the NEC
// row) the line that holds it; the numbers of the marked lines go to the
// output file.
TEST(TerminalsE2E, EucJpTypedTextFindsCodePage932Characters) {
  if (!EucLocale::missing().empty()) GTEST_SKIP() << EucLocale::missing();
  Command run = Command(kBinary, {"capture.log"})
                    .file("capture.log", sample_with("   9 12/19 22:30 PCV01234 ①Ⅱ abc"_sj))
                    .stdout_to_file();
  Tmux t(EucLocale::apply(run));
  ASSERT_TRUE(t.wait_for(" Selkora - 2.0 "));  // in ASCII, as above
  // tmux shows EUC-JP text as whatever those bytes are in UTF-8, so its
  // cursor says nothing of what was typed: the box's corner and the count
  // (in ASCII) tell.
  constexpr int kBoxX = 12, kBoxY = 11;
  auto box_up = [&](const std::vector<std::string>& rows) {
    return rows[kBoxY].compare(kBoxX, 4, "+---") == 0;
  };
  struct Search {
    std::vector<std::string> bytes;  // as tmux send-keys -H takes them
    const char* found;               // the count as the result shows it
  };
  for (const Search& search : {Search{{"a1", "dd"}, ":    2 "}, Search{{"ad", "a1"}, ":    1 "}}) {
    SCOPED_TRACE(search.bytes[0] + search.bytes[1]);
    t.send_keys({"F"});
    ASSERT_TRUE(t.wait_for(box_up, "the search box"));
    std::vector<std::string> keys = {"-H"};
    keys.insert(keys.end(), search.bytes.begin(), search.bytes.end());
    t.send_keys(keys);
    t.send_keys({"Enter"});
    ASSERT_TRUE(t.wait_for(
        [&](const std::vector<std::string>& rows) {
          return rows[kBoxY + 1].find(search.found) != std::string::npos;
        },
        std::string("the count \"") + search.found + "\""));
    t.send_keys({"Space"});
    ASSERT_TRUE(t.wait_for([&](const std::vector<std::string>& rows) { return !box_up(rows); },
                           "the list again"));
  }
  t.send_keys({"Enter"});
  EXPECT_EQ(t.exit_status(), 0);
  EXPECT_EQ(t.read_file("TMP.DAT"), "6\r\n7\r\n9\r\n");
}

// The four row styles as renditions without colour: what each row of the
// list shows after marking the first line and stepping down.
struct Look {
  bool reverse, bold, underline;
  int fg;
  bool operator==(const Look&) const = default;
};
Look look(const PaneCell& c) { return {c.reverse, c.bold, c.underline, c.fg}; }

TEST(TerminalsE2E, RowStylesStayApartWithoutColour) {
  struct Case {
    const char* name;
    const char* term;
    const char* no_color;  // nullptr: unset
    Look plain, cursor, marked, marked_cursor;
  };
  const Look plain{false, false, false, -1};
  const Look cursor{true, false, false, -1};
  const Look mono_marked{false, true, true, -1};
  const Look mono_marked_cursor{true, true, true, -1};
  const std::vector<Case> cases = {
      {"monochrome terminal", "vt100", nullptr, plain, cursor, mono_marked, mono_marked_cursor},
      {"NO_COLOR", "tmux-256color", "1", plain, cursor, mono_marked, mono_marked_cursor},
      {"NO_COLOR empty keeps colours", "tmux-256color", "", plain, cursor,
       Look{true, false, false, 2}, Look{true, false, false, 3}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Command run = on_sample().set_env("TERM", c.term);
    if (c.no_color != nullptr)
      run.set_env("NO_COLOR", c.no_color);
    else
      run.unset("NO_COLOR");
    Tmux t(run);
    ASSERT_TRUE(t.wait_for("9986"));
    t.send_keys({"Space"});  // the first line marked, under the cursor
    ASSERT_TRUE(t.wait_for(
        [&](const std::vector<std::string>&) { return look(t.cells()[1][1]) == c.marked_cursor; },
        "the marked cursor row"))
        << c.name;
    EXPECT_EQ(look(t.cells()[2][1]), c.plain);
    t.send_keys({"Down"});
    ASSERT_TRUE(t.wait_for(
        [&](const std::vector<std::string>&) { return look(t.cells()[2][1]) == c.cursor; },
        "the cursor row"));
    const Cells cells = t.cells();
    EXPECT_EQ(look(cells[1][1]), c.marked);
    EXPECT_EQ(look(cells[3][1]), c.plain);
    // Every column of a row's text has its row's look.
    for (int col = 1; col <= 77; ++col) {
      EXPECT_EQ(look(cells[1][col]), c.marked) << "column " << col;
      EXPECT_EQ(look(cells[2][col]), c.cursor) << "column " << col;
    }
    t.send_keys({"q"});
    EXPECT_EQ(t.exit_status(), 0);
    EXPECT_EQ(t.read_file("TMP.DAT"), "9986\r\n");
  }
}

// vt100 cannot hide its cursor: after every paint it rests at the start of
// the cursor's row, after the first frame and a redrawn list as after a step.
TEST(TerminalsE2E, CursorThatCannotBeHiddenRestsOnTheCursorRow) {
  Tmux t(on_sample().set_env("TERM", "vt100"));
  ASSERT_TRUE(t.wait_for("9986"));
  auto at = [](int y) {
    return [y](const PaneState& s) { return s.cursor_visible && s.cursor_x == 0 && s.cursor_y == y; };
  };
  ASSERT_TRUE(t.wait_state(at(1), "the first frame"));
  t.send_keys({"Down", "Down"});
  ASSERT_TRUE(t.wait_state(at(3), "two steps down"));
  t.resize(80, 12);  // the list drawn again
  ASSERT_TRUE(t.wait_for("9995"));
  ASSERT_TRUE(t.wait_state(at(3), "the list drawn again"));
  t.send_keys({"q"});
  EXPECT_EQ(t.exit_status(), 0);
}

TEST(TerminalsE2E, EndingMessagesReachTheTerminalWhenStdoutIsAFile) {
  Tmux t(Command(kBinary, {"missing.log"}).stdout_to_file().stderr_on_pane());
  EXPECT_EQ(t.exit_status(), 255);
  EXPECT_TRUE(t.wait_for("ERROR: ファイル missing.log を読み込めません。"));
  // Standard output holds what it always held.
  const std::string out = t.stdout_bytes();
  EXPECT_TRUE(
      out.ends_with(with_name("\nERROR: ファイル %s を読み込めません。\n"_sj, "missing.log")))
      << out;
}

TEST(TerminalsE2E, UnknownTerminalGetsAdvice) {
  Tmux t(on_sample().set_env("TERM", "no-such-terminal-xyz"));
  EXPECT_EQ(t.exit_status(), 255);
  const std::string err = t.stderr_bytes();
  EXPECT_EQ(err,
            "selkora: no usable terminal: TERM no-such-terminal-xyz is unknown; install its"
            " terminfo entry (Debian: ncurses-term, kitty-terminfo or foot-terminfo) or run with"
            " TERM=xterm-256color\n");
}

TEST(TerminalsE2E, QuestionMarkOpensTheHelpPanel) {
  Tmux t(on_sample());
  ASSERT_TRUE(wait_view(t, list_view(kFramed, 0, 0)));
  t.send_text("?");
  ASSERT_TRUE(t.wait_for("[RETURN][ESC][Q] : 終了   [A] : 全読終了"));
  t.send_keys({"x"});  // any key closes it and does nothing else
  ASSERT_TRUE(wait_view(t, list_view(kFramed, 0, 0)));
  EXPECT_EQ(t.screen_text().find("[RETURN][ESC][Q]"), std::string::npos);
  // '/' shares the key with '?' and opens nothing.
  t.send_text("/");
  t.send_keys({"Down"});
  ASSERT_TRUE(wait_view(t, list_view(kFramed, 0, 1)));
  EXPECT_EQ(t.screen_text().find("[RETURN][ESC][Q]"), std::string::npos);
  t.send_keys({"q"});
  EXPECT_EQ(t.exit_status(), 0);
}

}  // namespace
}  // namespace selkora::e2e
