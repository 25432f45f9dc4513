// The console's screen as a grid of cells: windows, cursor, attribute,
// wrapping and scrolling. It knows nothing of any terminal; the painter
// shows it and the tests read it back.
//
// Coordinates: the operations that mirror the console calls take positions
// relative to the current window; cell(), row_text() and the window edges
// are screen-absolute. All count from 1.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/types.hpp"

namespace platform {

struct Cell {
  // A byte (below 0x100) or a double-byte Shift-JIS code, lead << 8 | trail.
  std::uint16_t ch = ' ';
  std::uint16_t attr = 0x0F;
  // 1: a one-column cell; 2: the left cell of a two-column character;
  // 0: the right half of the two-column character to its left (it carries
  // the same ch).
  std::uint8_t width = 1;

  bool operator==(const Cell&) const = default;
};

class ScreenModel {
 public:
  static constexpr int kColumns = 80;
  static constexpr std::uint16_t kNormalAttribute = 0x0F;

  // A blank screen of 80 columns; rows are clamped to 1..255.
  explicit ScreenModel(int rows);

  // Takes a new height (clamped to 1..255): the rows that remain keep their
  // cells, new rows are blank; the window becomes the whole screen and the
  // cursor goes to (1, 1).
  void resize(int rows);

  int rows() const { return rows_; }
  int columns() const { return kColumns; }

  // The console operations, as documented in console.hpp.
  void window(int left, int top, int right, int bottom);
  void gettextinfo(text_info* ti) const;
  void gotoxy(int x, int y);
  // Writes bytes at the cursor. With literal false, codes 7, 8, 9, 10 and 13
  // act; with literal true every byte is placed in a cell (a control byte
  // takes one column). Shift-JIS pairs are kept together either way.
  void write(std::string_view bytes, bool literal);
  void clreol();
  void clrscr();
  void insline();
  void delline();
  void textattr(int attribute) { attr_ = static_cast<std::uint16_t>(attribute); }
  void normvideo() { attr_ = kNormalAttribute; }
  void set_cursor_type(int type) { cursor_visible_ = type != 0; }
  // Moves the cursor back over `columns` columns (from column 1 to the end
  // of the row above, never above the window's top) and blanks them in the
  // current attribute: the echo of a removed character in line input.
  void erase_back(int columns);

  // Cursor, window-relative.
  int wherex() const { return cx_; }
  int wherey() const { return cy_; }
  // Cursor, screen-absolute.
  int cursor_column() const { return left_ + cx_ - 1; }
  int cursor_row() const { return top_ + cy_ - 1; }
  bool cursor_visible() const { return cursor_visible_; }
  int attribute() const { return attr_; }
  int window_left() const { return left_; }
  int window_top() const { return top_; }
  int window_right() const { return right_; }
  int window_bottom() const { return bottom_; }

  // Read back, screen-absolute; a blank cell outside the screen.
  const Cell& cell(int column, int row) const;
  // The 80 cells of a row (1 .. rows()), left to right.
  const Cell* row_cells(int row) const {
    return &cells_[static_cast<std::size_t>(row - 1) * kColumns];
  }
  // The row's characters as Shift-JIS bytes (right halves skipped).
  std::string row_text(int row) const;
  // Bell codes (7) written since the last call.
  int take_bells();
  // Counts every change to the cells; the painter skips an unchanged screen.
  std::uint64_t generation() const { return generation_; }

 private:
  Cell& at(int column, int row) {
    return cells_[static_cast<std::size_t>(row - 1) * kColumns +
                  static_cast<std::size_t>(column - 1)];
  }
  void set(int column, int row, const Cell& value) {  // counts a change
    Cell& c = at(column, row);
    if (c != value) {
      c = value;
      ++generation_;
    }
  }
  void unlink(int column, int row);
  // Columns from..to of a row were overwritten without regard to pairs:
  // the halves at the span's edges that lost their partners become blanks.
  void repair_edges(int row, int from, int to);
  void repair_cell(int column, int row);
  void blank_span(int row, int from_column, int to_column);
  // Columns left_..right_ of row `to` take those of row `from`.
  void copy_row_span(int from, int to);
  void pull_rows_up(int first, int last);
  void push_rows_down(int first, int last);
  void line_feed();  // at the window's bottom row it scrolls the window
  void put_cell(std::uint16_t ch, int width);
  std::size_t write_run(std::string_view bytes, std::size_t i);

  int rows_;
  std::vector<Cell> cells_;
  int left_ = 1, top_ = 1, right_ = kColumns, bottom_;
  int cx_ = 1, cy_ = 1;
  std::uint16_t attr_ = kNormalAttribute;
  bool cursor_visible_ = true;
  int bells_ = 0;
  std::uint64_t generation_ = 0;
};

}  // namespace platform
