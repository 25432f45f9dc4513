// The list screen: the frame, the list window and its size, the rows in
// their styles, cursor movement and scrolling, the help panel, and where
// the dialog boxes stand over the list.
//
// Coordinates: every position here is relative to the list window (the
// console's current window while the list is shown), from 1.
#pragma once

#include <cstdint>
#include <span>

#include "platform/console.hpp"

namespace selkora {

// Row styles (textattr words).
inline constexpr int kMarkedCursorRow = 0x20E;  // reverse yellow
inline constexpr int kMarkedRow = 0x202;        // reverse green
inline constexpr int kCursorRow = 0x20F;        // reverse white
inline constexpr int kWhite = 0x0F;

extern platform::text_info ti_def;  // the whole screen, taken once at set-up
extern platform::text_info ti_new;  // the list window
extern std::int16_t win_height, win_width;

// The view state: the line on the window's first row, the line under the
// cursor, and the cursor's window row (from 1). Between operations
//   cursor_line == displine + cursor_position - 1,
//   0 <= displine <= cursor_line <= readline - 1, 1 <= cursor_position <= win_height.
// Written only by the screen set-up (main) and the movements below; the
// operations of ops and output read it and move it only by calling a
// movement (pick's advance, sort's go_top).
extern std::int16_t displine, cursor_line, cursor_position;

// win_height and win_width from a window record.
void take_window_size(const platform::text_info& ti);
// Clears the screen, draws the frame with its title and narrows the
// console's window to its inside. The window must be the whole screen and
// win_height/win_width its size.
void waku();
// Redraws every row of the list window.
void disp();
// Row text of line n at the cursor: its first win_width - 1 bytes, padded.
void row_text(int n);
// Line n on window row r without the cursor (reverse green when marked).
void redraw_plain(int n, int r);
// Line n on window row r as the cursor row (reverse yellow when marked,
// reverse white otherwise).
void redraw_cursor(int n, int r);

// The movements. "Old row" is the cursor's row before the move, "new row"
// after it. A movement with nothing to do draws nothing.
//
// Cursor one line down; on the bottom row it is lineup. Nothing on the last
// line. Redraws the old and the new row.
void forward();
// Cursor one line up; on the top row it is linedown. Nothing on the first
// line. Redraws the old and the new row.
void backward();
// The list one row up (delline at row 1), the cursor on the same window row
// and so on the next line. Nothing when no line is below the window.
// Redraws the old row, the bottom row and the new row.
void lineup();
// The list one row down (insline at row 1), the cursor on the same window
// row and so on the line before. Nothing when the first line is on row 1.
// Redraws the old row, row 1 and the new row.
void linedown();
// A window page forward: displine and cursor_line up by win_height while a
// line is below the window (the cursor stopping on the last line), else the
// cursor to the last line. Redraws the window (disp).
void rollup();
// A window page back: displine and cursor_line down by win_height, or to
// the top keeping the cursor's row, or the cursor to line 0 when already at
// the top. Redraws the window.
void rolldown();
// First line on row 1 under the cursor. Redraws the window.
void go_top();
// Cursor to the last line, the last line brought to the bottom row when it
// is below the window. Redraws the window.
void go_bottom();
// Cursor to window row r, which must show a line, as a step does: redraws
// the old and the new row. Nothing when r is the cursor's row.
void go_row(int r);
// After the window's height changed: the cursor on the same line, on the
// window's last row when its row is now below the window; displine stays
// otherwise. Draws nothing.
void keep_cursor_in_view();

// The window row (from 1) that shows a line at the screen-absolute cell
// (column, row), as a mouse report gives it; 0 on the frame, outside the
// window and on the rows past the last line.
int list_row_at(int column, int row);

// Leaves the list screen the one way every end and the shell take: the whole
// screen as the window, cleared, the normal attribute, and the cursor shown
// unless the forced end keeps it hidden.
enum class CursorAfter { kShown, kHidden };
void leave_list(CursorAfter cursor);

// Writes s at window position (x, y): gotoxy, then cputs; nothing when
// (x, y) is outside the window of win_width x win_height.
void put_at(int x, int y, const char* s);
// A dialog box's top-left corner in the list window.
struct Box {
  int left, top;
};
// Where a width x height box stands centred in the list window of
// win_width x win_height; above or left of the window when larger.
Box centred_box(int width, int height);
// Writes rows one under the other from the box's corner, each by put_at:
// the rows of a box taller than the window that fall outside it are left
// out.
void draw_box(Box at, std::span<const char* const> rows);

// The key summary over the list until any key, then the list again.
void help();

}  // namespace selkora
