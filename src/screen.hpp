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
// View state: line on the window's first row, line under the cursor, and
// the cursor's window row (from 1). cursor_line == displine + cursor_position - 1.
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

void forward();
void backward();
void lineup();
void linedown();
void rollup();
void rolldown();
void go_top();
void go_bottom();

// Writes s at window position (x, y): gotoxy, then cputs.
void put_at(int x, int y, const char* s);
// A dialog box's top-left corner in the list window.
struct Box {
  int left, top;
};
// Where a width x height box stands centred in the list window of
// win_width x win_height; above or left of the window when larger.
Box centred_box(int width, int height);
// Writes rows one under the other from the box's corner, each by put_at.
void draw_box(Box at, std::span<const char* const> rows);

// The key summary over the list until any key, then the list again.
void help();

}  // namespace selkora
