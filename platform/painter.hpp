// The painter: what to send a terminal so that it shows the screen model,
// worked out from its terminfo capabilities. It keeps what the terminal
// shows and sends only the cells that differ; each paint is one string,
// which the caller sends in one write. It uses the optional capabilities
// the terminal has (ech, el, rep, hpa, vpa, colours) and works without
// them. It owns the terminal's modes (modes.hpp): while the screen is
// entered it wants the alternate screen, the keypad mode, mouse reporting
// and the cursor as the model says, where the terminal has them; leaving
// turns every mode off.
//
// Coordinates: model cells are screen-absolute and count from 1; the
// terminal's rows and columns count from 0. The model is shown at the
// terminal's top-left corner and clipped to its size.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/display_map.hpp"
#include "platform/modes.hpp"
#include "platform/screen_model.hpp"

namespace platform {

class Terminfo;

// How attribute words become renditions.
struct RenditionOptions {
  // Colours are used when the terminal has them and this is true (false
  // under NO_COLOR); without them the colours of the row styles become
  // bold, underline and reverse, so that every style stays its own.
  bool colour = true;
};

class Painter {
 public:
  // mouse: mouse reporting wanted while the screen is entered (where the
  // entry has kmous).
  Painter(const Terminfo& terminfo, const DisplayMap& map, RenditionOptions options, bool mouse);

  // The terminal's size; 0 for a side the terminal does not report.
  void set_size(int rows, int columns);
  // The next paint first enters the alternate screen and clears it.
  void enter();
  // Appends to *out what shows the model: the modes the screen wants, the
  // cells that differ from what the terminal shows, the cursor, `bells`
  // bells. Nothing at all when nothing changed. Where the cursor is hidden
  // but the terminal cannot hide it, it is left at the start of the model
  // cursor's row.
  void paint(const ScreenModel& model, int bells, std::string* out);
  // Appends to *out what turns every mode off (the alternate screen left,
  // the cursor shown) with the renditions reset and the cursor on the last
  // row; nothing when the screen was never shown.
  void leave(std::string* out);
  // The terminal no longer shows what the painter last sent (a resize, a
  // continue, a change of the display map's mode): the next paint clears
  // it and sends everything again.
  void invalidate();
  // Someone else may have changed the terminal's modes (a continue): the
  // next paint sends them all again, and chooses the line-drawing set
  // again before it uses it.
  void forget_modes() {
    modes_.forget();
    line_set_chosen_ = false;
  }
  // The modes the terminal has, as last sent.
  ModeSet modes() const { return modes_.current(); }
  // True between enter() and leave().
  bool entered() const { return entered_; }
  // Appends to *out, after a paint, the display map's question glyph (an
  // East Asian ambiguous-width character) in the top row at terminal
  // column `column` (from 0) followed by `request` (the cursor position
  // report, terminfo u7): the column the terminal then reports tells how
  // wide it draws such characters. The cells it covered go out again with
  // the next paint.
  void probe_ambiguous(const std::string& request, int column, std::string* out);

  // What gives the terminal back from any state, for the signal handlers:
  // every mode off, in the order they must go out, then the renditions
  // reset; one piece per capability.
  std::vector<std::string> reset_pieces() const;

 private:
  struct Position {
    int row = -1, column = -1;  // -1: unknown
  };

  // normal_ and the strings that turn renditions on from it.
  void take_renditions();
  void move_to(int row, int column);
  void set_rendition(std::uint16_t attr, bool line);
  std::string make_rendition(std::uint16_t attr, bool line) const;
  void put_text(const char* text, int length, std::uint16_t attr, bool line, int columns);
  void paint_row(const Cell* model, Cell* shown, int row);
  void put_cell(const Cell* model, int row, int column);
  void put_glyph(const Cell& cell, int cell_width, int column);
  // True for a cell the terminal shows as the cell's own ASCII byte in one
  // column outside the line-drawing set: the cell's glyph need not be looked up.
  bool plain_ascii(const Cell& cell);
  int put_repeat_or_ascii(const Cell* model, int row, int x, int last);
  void put_last_cell(const Cell* model, int row, int column);
  void place_cursor(const ScreenModel& model);
  void clear_screen(int model_rows);

  const Terminfo& ti_;
  const DisplayMap& map_;
  RenditionOptions options_;

  // Capabilities, read once.
  std::string clear_, sgr0_, bel_, cr_, el_;
  // The normal rendition, and what turns each rendition on from it: only
  // those that the normal rendition turns off again (all of them where the
  // entry has sgr0 or sgr; standout and underline where it has only their
  // own ends, rmso and rmul).
  std::string normal_, reverse_, underline_, blink_, bold_;
  std::string smacs_, rmacs_, enacs_, smir_, rmir_, ich1_;
  bool has_cup_ = false, has_hpa_ = false, has_vpa_ = false, has_ech_ = false, has_rep_ = false,
       has_sgr_ = false, has_ich_ = false;
  TerminalModes modes_;
  ModeSet screen_modes_;  // what the entered screen wants besides the cursor
  bool am_ = false, xenl_ = false, colours_ = false;

  bool entered_ = false;
  bool pending_enter_ = false;
  bool garbage_ = true;  // the terminal's contents are unknown
  bool line_set_chosen_ = false;  // enacs sent since the screen was entered
  int term_rows_ = 0, term_columns_ = 0;
  std::vector<Cell> shown_;  // what the terminal shows, model-sized
  std::uint64_t painted_generation_ = 0;
  bool resend_ = false;  // some shown_ cells were overwritten behind the diff's back

  std::string* out_ = nullptr;     // the paint being built
  std::string move_, other_move_;  // cursor moves being compared, their buffers kept
  Position at_;
  int rendition_ = -1;  // attr << 1 | line of the current rendition; -1 unknown
  std::vector<std::pair<int, std::string>> renditions_;  // made on first use
  // Of each ASCII byte: 1 when its glyph is the byte itself, 0 when not, -1
  // not yet known; for the display map's revision map_revision_.
  std::int8_t ascii_plain_[0x80] = {};
  std::uint64_t map_revision_ = ~std::uint64_t{0};
};

}  // namespace platform
