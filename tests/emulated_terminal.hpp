// A small terminal of our own for the painter's tests and fuzz target: it
// plays the bytes a paint sends on a grid of cells and keeps the modes
// they set, so that a test can ask whether the grid shows the screen model
// cell for cell and whether every mode is off again.
//
// Coordinates: the grid's rows and columns count from 0, the model's from 1.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/display_map.hpp"
#include "platform/screen_model.hpp"
#include "platform/terminfo.hpp"
#include "tests/terminal_text.hpp"

namespace selkora::testing {

// A cell as the harnesses read them back (tests/terminal_text.hpp): its
// text "" for the right half of a wide glyph, "<c>" for the line-drawing
// set's character c; of the renditions only bold, underline, reverse and
// the foreground colours 0-7 are ever set.
using EmulatedCell = e2e::Cell;

// The modes the bytes set; every one off is the terminal as a shell wants
// it.
struct EmulatedModes {
  bool alternate = false;
  bool cursor_hidden = false;
  bool keypad_cursor = false;       // DECCKM, ESC [ ? 1 h
  bool keypad_application = false;  // DECKPAM, ESC =
  bool mouse_buttons = false;       // ESC [ ? 1000 h
  bool mouse_sgr = false;           // ESC [ ? 1006 h
  bool insert = false;              // ESC [ 4 h
  bool line_set = false;            // the line-drawing set in use (G0, or G1 after SO)
  // The names of the modes that are on, "" when none is.
  std::string on() const;
};

// The ECMA-48 and DEC subset that the xterm, tmux, vt100, linux, cygwin
// and ansi entries use for what the painter sends.
class EmulatedTerminal {
 public:
  // xenl: the cursor waits at the last column instead of wrapping at once.
  EmulatedTerminal(int rows, int columns, bool xenl = true);

  void play(std::string_view bytes);
  // East Asian ambiguous-width characters take two columns from now on.
  void set_ambiguous_wide(bool wide) { ambiguous_wide_ = wide; }
  // Whether line feeds play and the screen may scroll, as on the normal
  // screen before and after the list; otherwise both are faults.
  void allow_scrolling(bool allowed) { scrolling_ = allowed; }

  int rows() const { return rows_; }
  int columns() const { return columns_; }
  const EmulatedCell& at(int r, int c) const { return cells_[r][c]; }
  int cursor_row() const { return row_; }
  int cursor_column() const { return column_; }
  const EmulatedModes& modes() const { return modes_; }
  int bells() const { return bells_; }
  // Whether row r changed since the last clear_touched().
  bool touched(int r) const { return touched_[r] != 0; }
  void clear_touched() { touched_.assign(touched_.size(), 0); }
  // What it could not play (a control byte or sequence it does not know, a
  // scroll): one line each; empty when everything played.
  const std::vector<std::string>& faults() const { return faults_; }

 private:
  std::size_t escape(std::string_view s, std::size_t i);
  std::size_t control_sequence(std::string_view s, std::size_t i);
  void private_modes(const std::vector<int>& p, bool set);
  void sgr(const std::vector<int>& p);
  void erase_display(int how);
  void insert_blanks(int n);
  void glyph(const std::string& utf8);
  // The set in use from the designations and SO/SI.
  void choose_set();
  void next_row();
  EmulatedCell blank() const { return EmulatedCell{}; }

  int rows_, columns_;
  bool xenl_;
  bool ambiguous_wide_ = false;
  bool scrolling_ = false;
  std::vector<std::vector<EmulatedCell>> cells_;
  std::vector<char> touched_;
  int row_ = 0, column_ = 0;
  int saved_row_ = 0, saved_column_ = 0;
  bool pending_wrap_ = false;
  // G0 and G1 both start as ASCII, as in xterm, tmux and screen: SO shows
  // the line-drawing set only once G1 has been designated to it (enacs).
  bool g0_lines_ = false, g1_lines_ = false, shifted_out_ = false;
  EmulatedModes modes_;
  EmulatedCell pen_;
  std::string last_ = " ";
  int bells_ = 0;
  std::vector<std::string> faults_;
};

// A terminal that wraps as the entry says: at once where it has am but no
// xenl.
EmulatedTerminal terminal_for(const platform::Terminfo& ti, int rows, int columns);

// The cell a model cell must become: its glyph as the display map gives
// it, in its row style (with colours, or their monochrome looks).
EmulatedCell expected_cell(const platform::TermCell& t, bool colours);

// Where the terminal's screen differs from the model's display; "" when it
// shows it cell for cell. The last `unsent` cells of the terminal's last
// row are not compared (a terminal that scrolls when they are written and
// cannot insert them).
std::string differences(const EmulatedTerminal& terminal, const platform::ScreenModel& model,
                        const platform::DisplayMap& map, bool colours, int unsent = 0);
// The same for model row r alone (from 1).
std::string row_differences(const EmulatedTerminal& terminal, const platform::ScreenModel& model,
                            const platform::DisplayMap& map, bool colours, int r, int unsent = 0);

}  // namespace selkora::testing
