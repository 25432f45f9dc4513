// Reading screens back: the SGR codes, the glyph widths and the two capture
// formats the end-to-end harnesses parse, on small hand-made captures.
#include "tests/terminal_text.hpp"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

namespace selkora::e2e {
namespace {

constexpr CaptureFormat kTmuxLike = {
    .sgr_holds = true, .measure_widths = true, .other_escape_size = 2};
constexpr CaptureFormat kXtermLike = {
    .sgr_holds = false, .measure_widths = false, .other_escape_size = 3};

// A row's texts joined by '|', a right half of either kind shown as '~'.
std::string texts(const std::vector<Cell>& row) {
  std::string out;
  for (const Cell& cell : row)
    out += (out.empty() ? "" : "|") + (cell.right_half() ? "~" : cell.text);
  return out;
}

TEST(TerminalText, SgrCodesSetAndClearTheRendition) {
  struct Case {
    std::string_view before, params, want;
  };
  const Case cases[] = {
      {"", "1", " bold"},
      {"", "4;5;7", " reverse underline blink"},
      {"1;4;5;7", "22;24;25;27", ""},
      {"", "31;42", " fg 1 bg 2"},
      {"", "30;47", " fg 0 bg 7"},
      {"31;42", "39;49", ""},
      {"", "90;107", " fg 8 bg 15"},
      {"", "38;5;200", " fg 200"},
      {"", "38:5:9", " fg 9"},
      {"", "48;5;17;1", " bold bg 17"},
      // The components of a true colour are no codes of their own.
      {"", "38;2;1;4;7", " fg 256"},
      {"1;7;31", "0", ""},
      {"1;7;31", "", ""},
      {"1", "4;;7", " reverse"},
      {"1", "2;3;8;53;128", " bold"},
  };
  for (const Case& c : cases) {
    Cell pen;
    pen.text = "x";
    apply_sgr(c.before, pen);
    apply_sgr(c.params, pen);
    EXPECT_EQ(rendition(pen), c.want) << "\"" << c.before << "\" then \"" << c.params << "\"";
  }
}

TEST(TerminalText, WideGlyphsTakeTwoColumns) {
  struct Case {
    std::string_view glyph;
    int columns;
  };
  const Case cases[] = {
      {"a", 1},
      {"\xE6\xBC\xA2", 2},      // U+6F22, a kanji
      {"\xE3\x81\x82", 2},      // U+3042, hiragana
      {"\xEF\xBC\xA1", 2},      // U+FF21, full-width A
      {"\xEF\xBD\xA0", 2},      // U+FF60, the last full-width form
      {"\xEF\xBD\xB1", 1},      // U+FF71, half-width katakana
      {"\xE2\x97\x8B", 1},      // U+25CB, an ambiguous circle
      {"\xED\x95\x9C", 2},      // U+D55C, hangul
      {"\xF0\xA0\x80\x8B", 2},  // U+2000B, plane 2
      {kRightHalf, 1},
  };
  for (const Case& c : cases) EXPECT_EQ(glyph_columns(c.glyph), c.columns) << c.glyph;
}

// capture-pane -e: codes only where the rendition changes, holding across
// line ends; wide glyphs written once.
TEST(TerminalText, TmuxCaptureHoldsTheRenditionAndMeasuresGlyphs) {
  const std::string text =
      "\x1B[1m\x1B[31mA\x1B[0m\xE6\xBC\xA2x\n"
      "a\x1B[7mb\n"
      "c\x1B[27md\xE6\xBC\xA2\n"
      "abcd\xE6\xBC\xA2"
      "e\n"
      "lost";
  const CellGrid rows = parse_capture(text, 5, 4, kTmuxLike);
  ASSERT_EQ(rows.size(), 4u);
  EXPECT_EQ(texts(rows[0]), "A|\xE6\xBC\xA2|~|x| ");
  EXPECT_EQ(rows[0][2].text, "") << "tmux's right half has no text";
  EXPECT_EQ(rendition(rows[0][0]), " bold fg 1");
  EXPECT_EQ(rendition(rows[0][1]), "");
  EXPECT_EQ(rendition(rows[1][0]), "");
  EXPECT_EQ(rendition(rows[1][1]), " reverse");
  EXPECT_EQ(texts(rows[2]), "c|d|\xE6\xBC\xA2|~| ");
  EXPECT_EQ(rendition(rows[2][0]), " reverse") << "the rendition holds across the line end";
  EXPECT_EQ(rendition(rows[2][1]), "");
  // A wide glyph in the last column keeps it alone; what follows is lost.
  EXPECT_EQ(texts(rows[3]), "a|b|c|d|\xE6\xBC\xA2");
}

// tmux writes the cells of the line-drawing set between SO and SI, which
// take no column; an SGR reset inside does not end the set.
TEST(TerminalText, TmuxCaptureMarksTheLineDrawingSet) {
  const std::string text =
      "\x0Elq\x1B[0mk\x0F x\n"
      "\x0Eq\n"
      "q";
  const CellGrid rows = parse_capture(text, 5, 3, kTmuxLike);
  EXPECT_EQ(texts(rows[0]), "l|q|k| |x");
  for (int c = 0; c < 5; ++c)
    EXPECT_EQ(rows[0][c].line_set, c < 3) << "column " << c << rendition(rows[0][c]);
  EXPECT_TRUE(rows[1][0].line_set);
  EXPECT_TRUE(rows[2][0].line_set) << "the set holds across the line end";
  EXPECT_EQ(rendition(rows[1][0]), " line-drawing set");
}

// xterm's dump: ESC # 5 and CR LF around each row, the codes before every
// cell that has any, the right half a glyph of its own.
TEST(TerminalText, XtermDumpGivesEachCellItsOwnRendition) {
  const std::string text =
      "\x1B#5\x1B[0;7;32mAB\xE6\xBC\xA2\xEF\xBF\xBF\x1B[0;1mC\r\n"
      "\x1B#5xy\r\n";
  const CellGrid rows = parse_capture(text, 6, 3, kXtermLike);
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(texts(rows[0]), "A|B|\xE6\xBC\xA2|~|C| ");
  EXPECT_EQ(rows[0][3].text, kRightHalf);
  EXPECT_EQ(rendition(rows[0][0]), " reverse fg 2");
  EXPECT_EQ(rendition(rows[0][1]), "") << "a code holds for one cell";
  EXPECT_EQ(rendition(rows[0][4]), " bold");
  EXPECT_EQ(texts(rows[1]), "x|y| | | | ");
  EXPECT_EQ(texts(rows[2]), " | | | | | ") << "a row the dump leaves out is blank";
}

}  // namespace
}  // namespace selkora::e2e
