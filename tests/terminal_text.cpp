// Cells, SGR codes and glyph widths for reading terminal screens back.
#include "tests/terminal_text.hpp"

#include <algorithm>

#include "tests/utf8.hpp"

namespace selkora::e2e {
namespace {

// The SGR codes that set or clear one rendition flag.
struct FlagCode {
  int code;
  // A pointer to member, so that one table serves four flags; apply_sgr sets it through
  // pen.*f.flag.
  bool Cell::*flag;
  bool on;
};
constexpr FlagCode kFlagCodes[] = {
    {1, &Cell::bold, true},    {4, &Cell::underline, true}, {5, &Cell::blink, true},
    {7, &Cell::reverse, true}, {22, &Cell::bold, false},    {24, &Cell::underline, false},
    {25, &Cell::blink, false}, {27, &Cell::reverse, false},
};

// The SGR codes that pick a colour: code n in [first, last] gives colour
// base + (n - first), -1 being the default colour.
struct ColourCodes {
  int first, last;
  int Cell::*colour;
  int base;
};
// Code 42 gives 0 + (42 - 40) = 2 and the bright code 93 gives 8 + (93 - 90) = 11. 39 and 49 are
// ranges of one code that restore the default, -1.
constexpr ColourCodes kColourCodes[] = {
    {30, 37, &Cell::fg, 0},  {39, 39, &Cell::fg, -1}, {40, 47, &Cell::bg, 0},
    {49, 49, &Cell::bg, -1}, {90, 97, &Cell::fg, 8},  {100, 107, &Cell::bg, 8},
};

// The codes that take their colour from the parameters after them:
// "38;5;N" (colour N) or "38;2;R;G;B" (a true colour, which selkora never
// sends: it reads as 256).
struct ExtendedColourCode {
  int code;
  int Cell::*colour;
};
constexpr ExtendedColourCode kExtendedColourCodes[] = {{38, &Cell::fg}, {48, &Cell::bg}};
// 256 lies just past the indexed colours 0 to 255, so a true colour stands apart from them and
// from the default.
constexpr int kIndexedColour = 5, kTrueColour = 2, kTrueColourValue = 256;

// Splits at semicolons and colons and passes over other characters that are not digits. The last
// value has no separator after it and is pushed after the loop, so the result has at least one
// entry: "" gives {0}, which makes a bare ESC [ m a reset, and "1;;32" gives {1, 0, 32}.
std::vector<int> sgr_parameters(std::string_view params) {
  std::vector<int> p;
  int value = 0;
  bool any = false;
  for (char c : params) {
    if (c >= '0' && c <= '9') {
      value = value * 10 + (c - '0');
      any = true;
    } else if (c == ';' || c == ':') {
      p.push_back(any ? value : 0);
      value = 0;
      any = false;
    }
  }
  p.push_back(any ? value : 0);
  return p;
}

}  // namespace

void apply_sgr(std::string_view params, Cell& pen) {
  const std::vector<int> p = sgr_parameters(params);
  for (std::size_t i = 0; i < p.size(); ++i) {
    const int n = p[i];
    if (n == 0) {
      // Codes apply from left to right, so a 0 wipes what came before it in the same sequence:
      // "1;0;7" leaves reverse without bold.
      pen = Cell{};
      continue;
    }
    for (const FlagCode& f : kFlagCodes)
      if (f.code == n) pen.*f.flag = f.on;
    for (const ColourCodes& c : kColourCodes)
      if (n >= c.first && n <= c.last) pen.*c.colour = c.base + (n - c.first);
    for (const ExtendedColourCode& e : kExtendedColourCodes) {
      if (e.code != n) continue;
      // The parameters used up here must be skipped, or in "38;5;1" the 5 would also set blink and
      // the 1 bold. i stops on the last of them and the outer loop steps past it.
      if (i + 2 < p.size() && p[i + 1] == kIndexedColour) {
        pen.*e.colour = p[i + 2];
        i += 2;
      } else if (i + 4 < p.size() && p[i + 1] == kTrueColour) {
        pen.*e.colour = kTrueColourValue;
        i += 4;
      }
    }
  }
}

std::string rendition(const Cell& cell) {
  std::string out;
  if (cell.reverse) out += " reverse";
  if (cell.bold) out += " bold";
  if (cell.underline) out += " underline";
  if (cell.blink) out += " blink";
  // Colour 0 is a real colour and is named; the default, -1, is left out.
  if (cell.fg >= 0) out += " fg " + std::to_string(cell.fg);
  if (cell.bg >= 0) out += " bg " + std::to_string(cell.bg);
  if (cell.line_set) out += " line-drawing set";
  return out;
}

int glyph_columns(std::string_view glyph) {
  struct Range {
    char32_t first, last;
  };
  // Both bounds are inclusive and the gaps count as one column: the half-width katakana U+FF71
  // lies past 0xFF60 and gives 1.
  static constexpr Range kWide[] = {
      {0x1100, 0x115F}, {0x2E80, 0x303E}, {0x3041, 0x33FF}, {0x3400, 0x4DBF},
      {0x4E00, 0x9FFF}, {0xA000, 0xA4CF}, {0xAC00, 0xD7A3}, {0xF900, 0xFAFF},
      {0xFE30, 0xFE4F}, {0xFF00, 0xFF60}, {0xFFE0, 0xFFE6}, {0x20000, 0x3FFFD},
  };
  const char32_t cp = testing::code_point(glyph);
  for (const Range& r : kWide)
    if (cp >= r.first && cp <= r.last) return 2;
  return 1;
}

CellGrid parse_capture(std::string_view text, int width, int height, const CaptureFormat& format) {
  CellGrid rows(static_cast<std::size_t>(height),
                std::vector<Cell>(static_cast<std::size_t>(width)));
  // The running rendition: escapes change the pen alone, and a glyph copies it into its cell.
  Cell pen;
  bool line_set = false;  // apart from the pen: SGR 0 does not end it
  int row = 0, column = 0;
  std::size_t i = 0;
  while (i < text.size() && row < height) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (c == '\n') {
      ++row;
      column = 0;
      ++i;
    } else if (c == '\r') {
      ++i;
    } else if (c == 0x0E || c == 0x0F) {  // SO, SI
      line_set = c == 0x0E;
      ++i;
    } else if (c == 0x1B && i + 1 < text.size() && text[i + 1] == '[') {
      std::size_t end = i + 2;
      while (end < text.size() && !(text[end] >= 0x40 && text[end] <= 0x7E)) ++end;
      if (end < text.size() && text[end] == 'm') apply_sgr(text.substr(i + 2, end - i - 2), pen);
      // Sequences that do not end in m are dropped whole. One cut off by the end of the text
      // leaves end at text.size(), so i passes the end and the loop stops.
      i = end + 1;
    } else if (c == 0x1B) {
      // other_escape_size must be at least 1, or the loop would stay on this ESC for good.
      i += format.other_escape_size;
    } else {
      // The clamp keeps a glyph cut short at the end of the text within bounds.
      const std::size_t n = std::min<std::size_t>(testing::utf8_length(c), text.size() - i);
      const std::string_view glyph = text.substr(i, n);
      i += n;
      const int columns = format.measure_widths ? glyph_columns(glyph) : 1;
      if (column < width) {
        Cell& cell = rows[row][column];
        // Copying the pen also overwrites text and line_set, so both are set after it.
        cell = pen;
        cell.text = std::string(glyph);
        cell.line_set = line_set;
        // With width 4 and widths measured, "a漢b" fills columns 0, 1 and 3, and column 2 gets the
        // pen's colours with empty text, which right_half() recognises. A wide glyph in the last
        // column has no second cell.
        if (columns == 2 && column + 1 < width) {
          rows[row][column + 1] = pen;
          rows[row][column + 1].text.clear();
        }
      }
      // Done for glyphs past the width as well, so their codes do not leak into the next row.
      if (!format.sgr_holds) pen = Cell{};
      column += columns;
    }
  }
  return rows;
}

}  // namespace selkora::e2e
