// The emulated terminal: bytes in, cells and modes out.
#include "tests/emulated_terminal.hpp"

#include <algorithm>

#include "tests/utf8.hpp"

namespace selkora::testing {

// Replays the bytes a program sends to a terminal into a grid of cells, then compares that grid
// with what a screen model should look like. play() splits the bytes into controls, escape
// sequences and characters; the sequences move the cursor or change the modes and the pen, and
// glyph() writes characters at the cursor with that pen. Input the emulation does not expect is
// recorded in faults_ and playing goes on. expected_cell() puts a mapped model cell into the same
// form as a played one, so that row_differences() and differences() can compare the two directly.
std::string EmulatedModes::on() const {
  std::string names;
  const std::pair<bool, const char*> kModes[] = {{alternate, "alternate screen"},
                                                 {cursor_hidden, "cursor hidden"},
                                                 {keypad_cursor, "keypad cursor keys"},
                                                 {keypad_application, "keypad application"},
                                                 {mouse_buttons, "mouse buttons"},
                                                 {mouse_sgr, "mouse SGR"},
                                                 {insert, "insert"},
                                                 {line_set, "line-drawing set"}};
  for (const auto& [on, name] : kModes)
    if (on) names += (names.empty() ? "" : ", ") + std::string(name);
  return names;
}

EmulatedTerminal::EmulatedTerminal(int rows, int columns, bool xenl)
    : rows_(rows),
      columns_(columns),
      xenl_(xenl),
      cells_(rows, std::vector<EmulatedCell>(columns)),
      touched_(rows, 0) {}

// The handlers for escapes take an index and return that of the next unread byte, which is why the
// loop has no step of its own. Nothing of a half-read sequence is kept between calls, so a
// sequence or a UTF-8 character must arrive whole within one call.
void EmulatedTerminal::play(std::string_view bytes) {
  for (std::size_t i = 0; i < bytes.size();) {
    const auto b = static_cast<unsigned char>(bytes[i]);
    if (b == 0x1B) {
      i = escape(bytes, i + 1);
    } else if (b == '\r') {
      column_ = 0;
      pending_wrap_ = false;
      ++i;
    } else if (b == '\n' && scrolling_) {  // the painter itself never sends one
      // A line feed keeps its column, but next_row() goes to column 0, so the column is put back
      // afterwards.
      const int column = column_;
      next_row();
      column_ = column;
      ++i;
    } else if (b == 0x07) {
      ++bells_;
      ++i;
    } else if (b == 0x0E || b == 0x0F) {  // SO, SI: G1 or G0 from now on
      shifted_out_ = b == 0x0E;
      choose_set();
      ++i;
    } else if (b < 0x20 || b == 0x7F) {
      faults_.push_back("control byte " + std::to_string(b) + " sent");
      ++i;
    } else {
      // The minimum keeps a character cut off by the end of the input from reaching past it.
      const std::size_t n = std::min<std::size_t>(utf8_length(b), bytes.size() - i);
      glyph(std::string(bytes.substr(i, n)));
      i += n;
    }
  }
}

// `i` is the index just after the ESC byte. An ESC that ends the input is dropped without a fault.
std::size_t EmulatedTerminal::escape(std::string_view s, std::size_t i) {
  if (i >= s.size()) return i;
  switch (s[i]) {
    case '7':  // the cursor saved, restored
      saved_row_ = row_;
      saved_column_ = column_;
      return i + 1;
    case '8':
      row_ = saved_row_;
      column_ = saved_column_;
      pending_wrap_ = false;
      return i + 1;
    case '=':  // the keypad's application mode, and back
    case '>':
      modes_.keypad_application = s[i] == '=';
      return i + 1;
    case '(':  // G0 or G1 designated: B ASCII, 0 line drawing
    case ')':
      (s[i] == '(' ? g0_lines_ : g1_lines_) = i + 1 < s.size() && s[i + 1] == '0';
      // The set just designated may be the one in use, so the choice is made again here as well as
      // after SO and SI.
      choose_set();
      return i + 2;
    case '[':
      return control_sequence(s, i + 1);
    default:
      faults_.push_back("escape " + std::string(s.substr(i, 4)));
      return i + 1;
  }
}

// `i` is the index just after the "[". Parameters are gathered first and the final byte then
// selects the action: "5;80H" gives p = {5, 80} and puts the cursor at row 4, column 79, counted
// from 0.
std::size_t EmulatedTerminal::control_sequence(std::string_view s, std::size_t i) {
  const bool private_mode = i < s.size() && s[i] == '?';
  if (private_mode) ++i;
  std::vector<int> p;
  // -1 means that no digit has been read yet. An empty parameter before a semicolon is stored as 0
  // and an empty last one as -1, so p has at least one element and p[0] may be read without a
  // check.
  int n = -1;
  for (; i < s.size() && ((s[i] >= '0' && s[i] <= '9') || s[i] == ';'); ++i) {
    if (s[i] == ';') {
      p.push_back(n < 0 ? 0 : n);
      n = -1;
    } else {
      n = (n < 0 ? 0 : n * 10) + (s[i] - '0');
    }
  }
  p.push_back(n);
  const char final_byte = i < s.size() ? s[i] : '\0';
  // Missing, empty and zero parameters all take the default, so a bare "H" goes to the top left
  // corner.
  auto arg = [&](std::size_t k, int def) { return k < p.size() && p[k] > 0 ? p[k] : def; };
  if (private_mode) {
    if (final_byte == 'h' || final_byte == 'l') private_modes(p, final_byte == 'h');
    return i + 1;  // others (the Linux console's cursor shape, ?c) change nothing here
  }
  switch (final_byte) {
    case 'H':
      row_ = std::min(arg(0, 1), rows_) - 1;
      column_ = std::min(arg(1, 1), columns_) - 1;
      pending_wrap_ = false;
      break;
    case 'G':
      column_ = std::min(arg(0, 1), columns_) - 1;
      pending_wrap_ = false;
      break;
    case 'd':
      row_ = std::min(arg(0, 1), rows_) - 1;
      pending_wrap_ = false;
      break;
    case 'J':
      erase_display(p[0] < 0 ? 0 : p[0]);
      break;
    case 'K':
      for (int c = column_; c < columns_; ++c) cells_[row_][c] = blank();
      touched_[row_] = 1;
      break;
    case 'X':
      for (int c = column_; c < columns_ && c < column_ + arg(0, 1); ++c) cells_[row_][c] = blank();
      touched_[row_] = 1;
      break;
    case 'b':
      // Repeating goes through glyph(), so wrapping, insertion and the current pen apply to the
      // copies too.
      for (int k = 0; k < arg(0, 1); ++k) glyph(last_);
      break;
    case '@':
      insert_blanks(arg(0, 1));
      break;
    case 'm':
      sgr(p);
      break;
    case 'h':  // 4: insertion; others (tmux's cnorm sets 34) change nothing here
    case 'l':
      for (int m : p)
        if (m == 4) modes_.insert = final_byte == 'h';
      break;
    case 't':  // the window's title stack
    case 'n':  // the cursor position request
      break;
    case 'r':  // the scrolling region: only ever reset to the whole screen
      if (p.size() > 1 && (arg(0, 1) != 1 || arg(1, rows_) != rows_))
        faults_.push_back("a scrolling region smaller than the screen");
      // Setting the region also sends the cursor home, so whatever is painted next has to position
      // it again.
      row_ = column_ = 0;
      pending_wrap_ = false;
      break;
    default:
      faults_.push_back(std::string("control sequence ending in ") + final_byte);
  }
  return i + 1;
}

void EmulatedTerminal::private_modes(const std::vector<int>& p, bool set) {
  for (int m : p) {
    if (m == 1049 || m == 47) modes_.alternate = set;
    // Mode 25 set means a visible cursor, hence the inversion.
    if (m == 25) modes_.cursor_hidden = !set;
    if (m == 1) modes_.keypad_cursor = set;
    if (m == 1000) modes_.mouse_buttons = set;
    if (m == 1006) modes_.mouse_sgr = set;
  }
}

void EmulatedTerminal::sgr(const std::vector<int>& p) {
  for (int m : p) {
    // Both 0 and the -1 of an empty parameter reset the pen. Parameters apply from left to right,
    // so "0;1" ends up bold while "1;0" ends up plain.
    if (m <= 0) pen_ = EmulatedCell{};
    if (m == 1) pen_.bold = true;
    if (m == 4) pen_.underline = true;
    if (m == 7) pen_.reverse = true;
    if (m == 22) pen_.bold = false;
    if (m == 24) pen_.underline = false;
    if (m == 27) pen_.reverse = false;
    if (m >= 30 && m <= 37) pen_.fg = m - 30;
    if (m == 39) pen_.fg = -1;
  }
}

// 0: from the cursor to the end; 1: from the start to the cursor; 2: all.
void EmulatedTerminal::erase_display(int how) {
  for (int r = 0; r < rows_; ++r)
    for (int c = 0; c < columns_; ++c) {
      const bool before = r < row_ || (r == row_ && c < column_);
      const bool at = r == row_ && c == column_;
      if (how == 2 || (how == 0 && !before) || (how == 1 && (before || at))) cells_[r][c] = blank();
    }
}

// Each blank inserted at the cursor pushes the row's last cell off the right edge, so the row
// keeps its length. The cursor does not move.
void EmulatedTerminal::insert_blanks(int n) {
  touched_[row_] = 1;
  for (int k = 0; k < n; ++k) {
    cells_[row_].insert(cells_[row_].begin() + column_, blank());
    cells_[row_].pop_back();
  }
}

// Goes to the start of the next row. Below the last row the cursor stays on that row; the contents
// move up only when scrolling_ is set, otherwise a fault is recorded and the cells are left as
// they are.
void EmulatedTerminal::next_row() {
  column_ = 0;
  pending_wrap_ = false;
  if (++row_ < rows_) return;
  row_ = rows_ - 1;
  if (!scrolling_) {
    faults_.push_back("the screen scrolled");
    return;
  }
  cells_.erase(cells_.begin());
  cells_.emplace_back(columns_);
  // Scrolling changes what every row holds, so all rows count as touched.
  touched_.assign(touched_.size(), 1);
}

void EmulatedTerminal::choose_set() { modes_.line_set = shifted_out_ ? g1_lines_ : g0_lines_; }

void EmulatedTerminal::glyph(const std::string& utf8) {
  last_ = utf8;
  const int width = platform::utf8_columns(code_point(utf8), ambiguous_wide_);
  // A wide character is never split between rows: at column 79 of 80 it needs 81 columns and moves
  // to the next row whole.
  if (pending_wrap_ || column_ + width > columns_) next_row();
  if (modes_.insert) insert_blanks(width);
  touched_[row_] = 1;
  EmulatedCell c = pen_;
  // A one-byte character drawn from the line set is kept in angle brackets, such as "<q>", to tell
  // it from the plain letter. expected_cell() builds the same form.
  c.text = modes_.line_set && utf8.size() == 1 ? "<" + utf8 + ">" : utf8;
  cells_[row_][column_] = c;
  if (width == 2) {
    // The right half has empty text but the same attributes, matching the expected cell for a wc
    // of 0.
    c.text = "";
    cells_[row_][column_ + 1] = c;
  }
  column_ += width;
  // With xenl_ the cursor rests on the last column and the wrap waits for the next character, so
  // the bottom right cell can be filled without leaving the screen. Without it the row advances at
  // once, and on the bottom row that scrolls or records a fault.
  if (column_ >= columns_ && xenl_) {
    column_ = columns_ - 1;
    pending_wrap_ = true;
  } else if (column_ >= columns_) {
    next_row();
  }
}

EmulatedTerminal terminal_for(const platform::Terminfo& ti, int rows, int columns) {
  using platform::FlagCap;
  // A terminal without automatic margins does not step to the next row after its last column
  // either, so it gets the delayed wrap as well.
  return EmulatedTerminal(rows, columns, !ti.flag(FlagCap::kAm) || ti.flag(FlagCap::kXenl));
}

// The low three bits of attr are the colour, 0x200 is reverse and 0x400 is underline. Colour 7
// leaves the foreground at its default.
EmulatedCell expected_cell(const platform::TermCell& t, bool colours) {
  EmulatedCell c;
  c.text = t.line != 0 ? std::string("<") + t.line + ">"
           : t.wc == 0 ? std::string()
                       : utf8(static_cast<char32_t>(t.wc));
  const int colour = t.attr & 7;
  c.reverse = (t.attr & 0x200) != 0;
  c.underline = (t.attr & 0x400) != 0;
  if (colour != 7) {
    if (colours) {
      // The model's colours and ANSI's have bits 0 and 2 exchanged: 1 becomes 4, 3 becomes 6, and
      // 2 stays 2.
      static constexpr int kAnsi[8] = {0, 4, 2, 6, 1, 5, 3, 7};
      c.fg = kAnsi[colour];
    } else {
      // Without colours, attributes stand in for them. For example, attr 0x202 becomes bold and
      // underlined with its reverse dropped, where a colour terminal shows it as foreground 2 in
      // reverse.
      c.bold = true;
      c.underline = c.underline || colour == 2 || colour == 6;
      c.reverse = c.reverse && colour != 2;
    }
  }
  return c;
}

namespace {

std::string describe(const EmulatedCell& c) { return "'" + c.text + "'" + e2e::rendition(c); }

}  // namespace

// `r` counts from 1, as the model does, while the terminal's cells count from 0. The full model
// row is mapped even when the terminal is narrower; only the columns both have are compared.
std::string row_differences(const EmulatedTerminal& terminal, const platform::ScreenModel& model,
                            const platform::DisplayMap& map, bool colours, int r, int unsent) {
  const int columns = std::min(platform::ScreenModel::kColumns, terminal.columns());
  platform::TermCell row[platform::ScreenModel::kColumns];
  const platform::Cell* cells = model.row_cells(r);
  map.map_row(cells, platform::ScreenModel::kColumns, row);
  for (int c = 0; c < columns; ++c) {
    // The last `unsent` cells of the terminal's bottom row are not compared: with 80 columns and
    // unsent = 1, that leaves out the corner cell.
    if (r == terminal.rows() && c >= terminal.columns() - unsent) continue;
    EmulatedCell want = expected_cell(row[c], colours);
    // A two-column character cut by the terminal's edge shows as a blank.
    if (c == columns - 1 && columns < platform::ScreenModel::kColumns && cells[c].width == 2)
      want.text = " ";
    const EmulatedCell& got = terminal.at(r - 1, c);
    if (got != want)
      return "row " + std::to_string(r) + " column " + std::to_string(c + 1) + " shows " +
             describe(got) + ", want " + describe(want);
  }
  return "";
}

// Stops at the first row that differs and returns its message, or "" when the rows both sides have
// agree.
std::string differences(const EmulatedTerminal& terminal, const platform::ScreenModel& model,
                        const platform::DisplayMap& map, bool colours, int unsent) {
  const int rows = std::min(model.rows(), terminal.rows());
  for (int r = 1; r <= rows; ++r) {
    std::string d = row_differences(terminal, model, map, colours, r, unsent);
    if (!d.empty()) return d;
  }
  return "";
}

}  // namespace selkora::testing
