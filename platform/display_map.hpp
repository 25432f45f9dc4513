// What each model cell shows as on the terminal: the glyph, the bytes the
// painter sends for it and the terminal columns they take, in the
// terminal's codeset and width mode. Every model column is exactly one
// terminal column: a glyph narrower than its cell is padded, one that the
// terminal cannot show in its cell's columns becomes placeholders, and a
// control byte or a byte that forms no character is never sent as it is.
//
// Coordinates: none of its own; out[i] of map_row() is column i of the
// row it is given.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/screen_model.hpp"
#include "platform/sjis.hpp"

namespace platform {

// How the terminal shows what the codeset alone does not decide.
struct DisplayMode {
  // East Asian ambiguous-width characters (line drawing, ○, →, α, ...) take
  // two columns: xterm -cjk_width, terminals set to "ambiguous: wide", and
  // in a double-byte codeset a terminal that draws every double-byte
  // character two columns wide (kterm). The line characters are then drawn
  // in ASCII, the terminal's line-drawing set being as wide.
  bool ambiguous_wide = false;
  // The characters of the terminal's line-drawing set (terminfo acsc, the
  // VT100 names: q x l k m j t u v w n), "" without one (no smacs).
  std::string line_set;
};

// One terminal column as the painter sends it.
struct TermCell {
  wchar_t wc;          // the code point shown; 0: the right half of the glyph to its left
  std::uint16_t attr;  // the model's attribute word
  char line = 0;       // non-zero: drawn as this character of the line-drawing set
  bool operator==(const TermCell&) const = default;
};

class DisplayMap {
 public:
  // The bytes for one model character: its glyph, and what fills the rest
  // of its cell when the glyph is narrower (a blank, or the line that a
  // line character continues to its right).
  struct Glyph {
    char32_t wc = 0;           // shown code point, '?' for a placeholder
    char line = 0;             // line-drawing set character, or 0
    std::uint8_t columns = 1;  // terminal columns of the glyph: 1 or 2
    std::uint8_t length = 0;   // bytes of text
    char text[6] = {};
    char32_t pad_wc = 0;  // the second column of a two-column cell with a one-column glyph
    char pad_line = 0;
    std::uint8_t pad_length = 0;
    char pad_text[6] = {};
  };

  DisplayMap(const sjis::Codeset& codeset, DisplayMode mode);
  // A map that owns its codeset (tests).
  explicit DisplayMap(std::string_view codeset, DisplayMode mode = {});
  ~DisplayMap();
  DisplayMap(const DisplayMap&) = delete;
  DisplayMap& operator=(const DisplayMap&) = delete;

  const DisplayMode& mode() const;
  // Changes the mode; every glyph is worked out again.
  void set_mode(DisplayMode mode);
  // Counts the changes of mode, so that a user of glyphs can tell when what
  // it keeps of them is out of date.
  std::uint64_t revision() const;
  const sjis::Codeset& codeset() const;

  // The glyph of the character `code` in a cell of `cell_width` columns (1
  // or 2, as the model gives it; a tab shows as blanks).
  const Glyph& glyph(std::uint16_t code, int cell_width) const;
  // The glyph of a cell that is not a whole character (a right half without
  // its left, a two-column character cut off by the row's end): one
  // placeholder column.
  static const Glyph& broken();

  // Fills out[0 .. n-1] from one model row of n cells: one terminal column
  // per model column.
  void map_row(const Cell* cells, int n, TermCell* out) const;

  // True when the codeset can show Japanese text (kana and kanji).
  bool shows_japanese() const;

  // What the width question draws to learn the mode: the line character
  // U+2500 (East Asian ambiguous) as the codeset has it, else the
  // line-drawing set's horizontal line; nullptr when the terminal has
  // neither, and so shows nothing whose width the mode decides.
  const Glyph* question_glyph() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// Columns a UTF-8 terminal gives a code point: 2 for East Asian wide and
// full-width characters, 1 or 2 for ambiguous ones as the mode says, 1
// otherwise.
int utf8_columns(char32_t wc, bool ambiguous_wide);
// True for an East Asian ambiguous-width code point.
bool is_ambiguous(char32_t wc);

}  // namespace platform
