// A terminal screen as the harnesses read it back: rows of cells, each a
// glyph with its rendition, parsed from text with SGR codes in it (tmux's
// capture-pane -e, xterm's print-immediate dump).
//
// Coordinates: rows and columns count from 0.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace selkora::e2e {

// The right half of a wide glyph as xterm dumps it (U+FFFF in UTF-8).
inline constexpr std::string_view kRightHalf = "\xEF\xBF\xBF";

// One terminal cell with its rendition.
struct Cell {
  // One UTF-8 glyph. The right half of a wide glyph is "" in a tmux capture
  // (which writes only the glyph) and kRightHalf in an xterm dump.
  std::string text = " ";
  bool reverse = false, bold = false, underline = false, blink = false;
  int fg = -1, bg = -1;  // colour numbers 0-255, 256 for a true colour; -1 is the default
  // Drawn from the terminal's line-drawing set: tmux writes such cells
  // between SO and SI, as the VT100 letters (q for a horizontal line).
  bool line_set = false;
  // True for the right half of a wide glyph, in either harness's form.
  bool right_half() const { return text.empty() || text == kRightHalf; }
  bool operator==(const Cell&) const = default;
};

// height rows of width cells.
using CellGrid = std::vector<std::vector<Cell>>;

// Applies the parameters of one SGR sequence ("0;7;32", "38;5;200") to pen;
// codes it does not know are passed over, and an empty parameter is 0.
void apply_sgr(std::string_view params, Cell& pen);

// The rendition for failure messages: " reverse bold fg 3" and the like, ""
// for the default one.
std::string rendition(const Cell& cell);

// The columns a UTF-8 glyph takes: two for the East Asian wide and
// full-width ranges selkora shows, one otherwise.
int glyph_columns(std::string_view glyph);

// How a terminal writes its screen out as text.
struct CaptureFormat {
  // An SGR holds until the next one when true; when false it holds for the
  // one glyph after it (the codes stand before every cell that has any).
  bool sgr_holds;
  // When true, a wide glyph takes two columns, the second a cell with no
  // text; when false, every glyph is one column (the right half is written
  // out as a glyph of its own).
  bool measure_widths;
  // The bytes an escape other than CSI takes, its ESC included.
  std::size_t other_escape_size;
};

// Parses a capture into height rows of width cells: a line per row (CR
// ignored), glyphs past the width and lines past the height dropped, the
// cells it leaves out blank; the cells from an SO to the next SI are in the
// line-drawing set. Never fails; malformed input gives odd cells.
CellGrid parse_capture(std::string_view text, int width, int height, const CaptureFormat& format);

}  // namespace selkora::e2e
