// The display mapping: model cells to what the terminal shows, column by
// column, in each codeset and display mode.
#include "platform/display_map.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/sjis_literal.hpp"

namespace platform {
namespace {

using sjis::is_lead;
using sjis::is_trail;
using sjis::width;

// A model row as the screen model leaves it: characters kept whole, a right
// half after each two-column character, everything else one byte a cell.
std::vector<Cell> cells_of(std::string_view sjis, std::uint16_t attr = 0x0F) {
  std::vector<Cell> cells;
  for (std::size_t i = 0; i < sjis.size(); ++i) {
    const auto b = static_cast<unsigned char>(sjis[i]);
    if (is_lead(b) && i + 1 < sjis.size() && is_trail(static_cast<unsigned char>(sjis[i + 1]))) {
      const auto t = static_cast<unsigned char>(sjis[++i]);
      const int w = width(b, t);
      cells.push_back({static_cast<std::uint16_t>(b << 8 | t), attr, static_cast<std::uint8_t>(w)});
      if (w == 2) cells.push_back({0, attr, 0});
    } else {
      cells.push_back({b, attr, 1});
    }
  }
  return cells;
}

// The terminal columns as UTF-8, a right half written as "|".
std::string shown(const std::vector<TermCell>& out) {
  static const sjis::Codeset utf8("UTF-8");
  std::string s;
  for (const TermCell& c : out) {
    if (c.wc == 0) {
      s += '|';
      continue;
    }
    const std::string bytes = utf8.encode(c.wc);
    s += bytes.empty() ? std::string("<?>") : bytes;
  }
  return s;
}

std::vector<TermCell> map(const DisplayMap& m, const std::vector<Cell>& cells) {
  std::vector<TermCell> out(cells.size(), TermCell{L'#', 0xFFFF});
  m.map_row(cells.data(), static_cast<int>(cells.size()), out.data());
  return out;
}

TEST(DisplayMap, CellsToTerminalColumns) {
  struct Case {
    const char* codeset;
    std::string sjis;
    std::string shown;  // UTF-8
  };
  const std::vector<Case> cases = {
      // UTF-8 shows everything code page 932 has, each column one column.
      {"UTF-8", "A あ"_sj, "A あ|"},
      {"UTF-8", "┌─┐│└┘"_sj, "┌─┐│└┘"},
      {"UTF-8", "↑↓←→"_sj, "↑ ↓ ← → "},  // one-column glyphs padded
      {"UTF-8", "\x87\x40", "① "},
      {"UTF-8", "ｱｲｰ"_sj, "ｱｲｰ"},
      {"UTF-8", "a\tb", "a b"},
      // Control bytes, escape sequences and bytes that form no character.
      {"UTF-8", "\x1b[1m", "?[1m"},
      {"UTF-8", std::string("\x00\x01\x1f\x7f", 4), "????"},
      {"UTF-8", "\x80\xa0\xfd\xfe\xff", "?????"},
      {"UTF-8", "\x83", "?"},
      {"UTF-8", "\x83\x0d", "??"},
      // Codes without a glyph, in their own width.
      {"UTF-8", "\x85\x40", "?"},
      {"UTF-8", "\x86\x40", "?"},
      {"UTF-8", "\x86\xa0", "??"},
      {"UTF-8", "\xf0\x40", "??"},  // user-defined area
      // ASCII only.
      // The one-column line codes in ASCII where the codeset has no
      // one-column line character and the terminal no line-drawing set.
      {"ANSI_X3.4-1968", "Aあ┌ｱ\t~"_sj, "A??+? ~"},
      {"US-ASCII", "↑"_sj, "??"},
      {"no-such-codeset", "Aあ"_sj, "A??"},
      // EUC-JP lacks the NEC special characters.
      {"EUC-JP", "あｱ"_sj + std::string("\x87\x40"), "あ|ｱ??"},
      // Shift-JIS, in a terminal that draws the ambiguous characters in one
      // column (wide, see below).
      {"SHIFT_JIS", "あ┌ｱ"_sj, "あ|┌ｱ"},
      {"sjis", "\x87\x40", "① "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.codeset) + " " + testing::PrintToString(c.sjis));
    const DisplayMap m(c.codeset);
    const std::vector<Cell> cells = cells_of(c.sjis);
    EXPECT_EQ(shown(map(m, cells)), c.shown);
    EXPECT_EQ(shown(map(m, cells)), c.shown) << "second time, from the cache";
  }
}

TEST(DisplayMap, EveryColumnKeepsItsCellsRendition) {
  const DisplayMap m("UTF-8");
  std::vector<Cell> cells = cells_of("↑"_sj, 0x20F);
  const std::vector<Cell> more = cells_of("あ\x1b"_sj, 0x202);
  cells.insert(cells.end(), more.begin(), more.end());
  const std::vector<TermCell> out = map(m, cells);
  const std::vector<TermCell> expected = {
      {L'\u2191', 0x20F}, {L' ', 0x20F}, {L'\u3042', 0x202}, {0, 0x202}, {L'?', 0x202}};
  EXPECT_EQ(out, expected);
}

TEST(DisplayMap, BrokenCellStructureGivesPlaceholders) {
  const DisplayMap m("UTF-8");
  // A right half with nothing to its left.
  std::vector<Cell> cells = {{0, 0x0F, 0}, {'A', 0x0F, 1}};
  EXPECT_EQ(shown(map(m, cells)), "?A");
  // A two-column character cut off by the end of the row.
  cells = {{'A', 0x0F, 1}, {0x82A0, 0x0F, 2}};
  EXPECT_EQ(shown(map(m, cells)), "A?");
  // A one-column cell holding a two-column glyph.
  cells = {{0x82A0, 0x0F, 1}};
  EXPECT_EQ(shown(map(m, cells)), "?");
}

// Each column as it goes to the terminal: the glyph in UTF-8, "|" for the
// right half of a two-column glyph, <c> for character c of the terminal's
// line-drawing set.
std::string sent(const std::vector<TermCell>& out) {
  static const sjis::Codeset utf8("UTF-8");
  std::string s;
  for (const TermCell& c : out) {
    if (c.line != 0)
      s += std::string("<") + c.line + ">";
    else if (c.wc == 0)
      s += '|';
    else
      s += utf8.encode(static_cast<char32_t>(c.wc));
  }
  return s;
}

// What the painter sends for one model cell in each codeset and mode: the
// one width rule of the whole painter.
TEST(DisplayMap, CellsInEveryCodesetAndMode) {
  const std::string vt100 = "qxlkmjtuvwn";
  struct Mode {
    const char* name;
    const char* codeset;
    DisplayMode mode;
  };
  const std::vector<Mode> modes = {
      {"UTF-8", "UTF-8", {false, vt100}},
      {"UTF-8 wide", "UTF-8", {true, vt100}},
      {"C", "ANSI_X3.4-1968", {false, vt100}},
      {"C wide", "ANSI_X3.4-1968", {true, vt100}},
      {"C without line set", "ANSI_X3.4-1968", {false, ""}},
      // xterm under luit; kterm, which draws every double-byte character
      // in two columns.
      {"EUC-JP", "EUC-JP", {false, vt100}},
      {"EUC-JP wide", "EUC-JP", {true, vt100}},
      {"Shift-JIS", "SHIFT_JIS", {false, vt100}},
      {"Shift-JIS wide", "SHIFT_JIS", {true, vt100}},
  };
  struct Case {
    const char* cell;
    std::string sjis;
    std::vector<std::string> want;  // one per mode, in the order above
  };
  const std::vector<Case> cases = {
      // The PC-98 one-column line codes: a one-column line character only
      // where the terminal draws one; else its line-drawing set, which is
      // as wide as the ambiguous characters, or ASCII.
      {"PC-98 corner", "┌"_sj, {"┌", "+", "<l>", "+", "+", "┌", "+", "┌", "+"}},
      {"PC-98 line", "─"_sj, {"─", "-", "<q>", "-", "-", "─", "-", "─", "-"}},
      {"PC-98 edge", "│"_sj, {"│", "|", "<x>", "|", "|", "│", "|", "│", "|"}},
      // Two-column line characters keep their line unbroken.
      {"JIS line",
       "\x84\x9f",
       {"──", "─|", "<q><q>", "--", "--", "──", "─|", "──", "─|"}},
      {"JIS corner",
       "\x84\xa1",
       {"┌─", "┌|", "<l><q>", "+-", "+-", "┌─", "┌|", "┌─", "┌|"}},
      {"JIS right corner",
       "\x84\xa2",
       {"┐ ", "┐|", "<k> ", "+ ", "+ ", "┐ ", "┐|", "┐ ", "┐|"}},
      {"JIS heavy line",
       "\x84\xaa",
       {"━━", "━|", "<q><q>", "--", "--", "━━", "━|", "━━", "━|"}},
      // Ambiguous width: padded in a narrow terminal, whole in a wide one.
      {"circle", "○"_sj, {"○ ", "○|", "??", "??", "??", "○ ", "○|", "○ ", "○|"}},
      {"arrow", "→"_sj, {"→ ", "→|", "??", "??", "??", "→ ", "→|", "→ ", "→|"}},
      {"alpha", "\x83\xbf", {"α ", "α|", "??", "??", "??", "α ", "α|", "α ", "α|"}},
      {"cyrillic", "\x84\x40", {"А ", "А|", "??", "??", "??", "А ", "А|", "А ", "А|"}},
      {"reference mark", "※"_sj, {"※ ", "※|", "??", "??", "??", "※ ", "※|", "※ ", "※|"}},
      // Wide characters and single bytes are the same everywhere they can
      // be shown.
      {"hiragana", "あ"_sj, {"あ|", "あ|", "??", "??", "??", "あ|", "あ|", "あ|", "あ|"}},
      {"ASCII", "A", {"A", "A", "A", "A", "A", "A", "A", "A", "A"}},
      {"half-width katakana", "ｱ"_sj, {"ｱ", "ｱ", "?", "?", "?", "ｱ", "ｱ", "ｱ", "ｱ"}},
      {"control byte", "\x1b", {"?", "?", "?", "?", "?", "?", "?", "?", "?"}},
  };
  for (std::size_t m = 0; m < modes.size(); ++m) {
    const DisplayMap map(modes[m].codeset, modes[m].mode);
    for (const Case& c : cases) {
      ASSERT_EQ(c.want.size(), modes.size()) << c.cell;
      SCOPED_TRACE(std::string(modes[m].name) + ", " + c.cell);
      EXPECT_EQ(sent(platform::map(map, cells_of(c.sjis))), c.want[m]);
    }
  }
}

// The width question draws the line character of the codeset, or the
// line-drawing set's where the codeset has none; it is not asked where
// neither can be shown.
TEST(DisplayMap, TheWidthQuestionsCharacter) {
  struct Case {
    const char* codeset;
    std::string line_set;
    std::string text;  // "" for no question
    char line;
  };
  const std::vector<Case> cases = {
      {"UTF-8", "qx", "\xe2\x94\x80", 0},
      {"EUC-JP", "qx", "\xa8\xa1", 0},
      {"SHIFT_JIS", "", "\x84\x9f", 0},
      {"ANSI_X3.4-1968", "qx", "q", 'q'},
      {"ISO-8859-1", "lqx", "q", 'q'},
      {"ANSI_X3.4-1968", "", "", 0},
      {"ANSI_X3.4-1968", "x", "", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.codeset) + " with line set \"" + c.line_set + "\"");
    for (const bool wide : {false, true}) {
      const DisplayMap m(c.codeset, DisplayMode{wide, c.line_set});
      const DisplayMap::Glyph* g = m.question_glyph();
      if (c.text.empty()) {
        EXPECT_EQ(g, nullptr);
        continue;
      }
      ASSERT_NE(g, nullptr);
      EXPECT_EQ(std::string(g->text, g->length), c.text);
      EXPECT_EQ(g->line, c.line);
    }
  }
}

}  // namespace
}  // namespace platform
