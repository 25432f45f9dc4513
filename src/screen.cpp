// The list screen: frame, rows, movement, the help panel and dialog boxes.
//
// Coordinates: waku() draws on the whole screen before it narrows the
// window; everything else is relative to the list window. All from 1.
#include "src/screen.hpp"

#include <cstddef>

#include "src/store.hpp"

namespace selkora {

using platform::cprintf;
using platform::cputs;
using platform::gotoxy;
using platform::textattr;

platform::text_info ti_def{};
platform::text_info ti_new{};
std::int16_t win_height = 0, win_width = 0;
std::int16_t displine = 0, cursor_line = 0, cursor_position = 1;

namespace {

// Each frame character is its own string: two bytes, one column.
const char* const kTopLeft = "┌"_sj;
const char* const kHorizontal = "─"_sj;
const char* const kTopRight = "┐"_sj;
const char* const kVertical = "│"_sj;
const char* const kBottomLeft = "└"_sj;
const char* const kBottomRight = "┘"_sj;
const char* const kTitle = " Selkora ─ 2.0 "_sj;
constexpr int kTitleColumns = 15;

constexpr int kHelpWidth = 46;
constexpr int kHelpHeight = 17;
// Rows 7, 11 and 15 share the blank row.
const char* const kHelpBlank = "│                                            │"_sj;
const char* const helpstr[kHelpHeight] = {
    "┌────────────────────────────────────────────┐"_sj,
    "│[↑][8][E]／[↓][2][X] : カーソル上下移動   │"_sj,
    "│       [→][ROLLUP][6] : １画面上スクロール │"_sj,
    "│     [←][ROLLDOWN][4] : １画面下スクロール │"_sj,
    "│              [Z]／[W] : １行上下スクロール │"_sj,
    "│              [T]／[B] : 最上行／最下行     │"_sj,
    kHelpBlank,
    "│               [SPACE] : マーク             │"_sj,
    "│             [HOMECLR] : クリア･全マーク    │"_sj,
    "│     [SHIFT]+[HOMECLR] : マーク反転         │"_sj,
    kHelpBlank,
    "│                   [S] : 並べ換え(昇･降順)  │"_sj,
    "│                   [F] : 文字列検索         │"_sj,
    "│                   [H] : MS-DOS SHELL       │"_sj,
    kHelpBlank,
    "│  [RETURN][ESC][Q] : 終了   [A] : 全読終了  │"_sj,
    "└────────────────────────────────────────────┘"_sj,
};

// Row text of line n at the console's position, reverse green when marked.
void draw_plain_here(int n) {
  if (linestatus[n] == 1) {
    textattr(kMarkedRow);
    row_text(n);
    textattr(kWhite);
  } else {
    row_text(n);
  }
}

}  // namespace

void put_at(int x, int y, const char* s) {
  // gotoxy outside the window leaves the cursor where it is, and the text
  // would run on from there, wrapping and scrolling the list (a dialog's
  // box in a window shorter than the box).
  if (x < 1 || x > win_width || y < 1 || y > win_height) return;
  gotoxy(x, y);
  cputs(s);
}

Box centred_box(int width, int height) {
  return {(win_width - width) / 2 + 1, (win_height - height) / 2 + 1};
}

void draw_box(Box at, std::span<const char* const> rows) {
  for (std::size_t i = 0; i < rows.size(); ++i)
    put_at(at.left, at.top + static_cast<int>(i), rows[i]);
}

void take_window_size(const platform::text_info& ti) {
  win_height = static_cast<std::int16_t>(ti.winbottom - ti.wintop + 1);
  win_width = static_cast<std::int16_t>(ti.winright - ti.winleft + 1);
}

void waku() {
  const int h = win_height, w = win_width;
  platform::clrscr();
  put_at(1, h, kBottomLeft);
  for (int c = 2; c <= w - 1; ++c) put_at(c, h, kHorizontal);
  // The last cell of the screen: the console wraps and scrolls the whole
  // screen up one row, which the insline below undoes.
  put_at(w, h, kBottomRight);
  gotoxy(1, 1);
  platform::insline();
  put_at(1, 1, kTopLeft);
  for (int c = 2; c <= w - 1; ++c) put_at(c, 1, kHorizontal);
  put_at(w, 1, kTopRight);
  for (int r = 2; r <= h - 1; ++r) {
    put_at(1, r, kVertical);
    put_at(w, r, kVertical);
  }
  put_at((w - kTitleColumns) / 2 + 1, 1, kTitle);
  platform::window(ti_def.winleft + 1, ti_def.wintop + 1, ti_def.winright - 1,
                   ti_def.winbottom - 1);
}

void row_text(int n) { cprintf("%-*.*Fs", win_width - 1, win_width - 1, linebuf[n]); }

void redraw_plain(int n, int r) {
  gotoxy(1, r);
  draw_plain_here(n);
}

void redraw_cursor(int n, int r) {
  gotoxy(1, r);
  textattr(linestatus[n] == 1 ? kMarkedCursorRow : kCursorRow);
  row_text(n);
  textattr(kWhite);
}

void disp() {
  for (int r = 1; r <= win_height; ++r) {
    const int n = displine + r - 1;
    if (n < readline) {
      if (r == cursor_position)
        redraw_cursor(n, r);
      else
        redraw_plain(n, r);
    } else {
      gotoxy(1, r);
      platform::clreol();
    }
  }
  // The console's cursor rests on the cursor's row, as after a step: where
  // the terminal cannot hide it, that is where it shows.
  gotoxy(1, cursor_position);
}

void forward() {
  if (cursor_line == readline - 1) return;
  if (cursor_position == win_height) {
    lineup();
    return;
  }
  go_row(cursor_position + 1);
}

void backward() {
  if (cursor_line == 0) return;
  if (cursor_position == 1) {
    linedown();
    return;
  }
  go_row(cursor_position - 1);
}

void lineup() {
  if (displine + win_height >= readline) return;
  redraw_plain(cursor_line, cursor_position);
  ++displine;
  gotoxy(1, 1);
  platform::delline();
  redraw_plain(displine + win_height - 1, win_height);
  ++cursor_line;
  redraw_cursor(cursor_line, cursor_position);
}

void linedown() {
  if (displine == 0) return;
  redraw_plain(cursor_line, cursor_position);
  --displine;
  gotoxy(1, 1);
  platform::insline();
  // insline leaves the console at (1, 1), where the new first row goes.
  draw_plain_here(displine);
  --cursor_line;
  redraw_cursor(cursor_line, cursor_position);
}

void rollup() {
  if (displine + win_height < readline) {
    displine = static_cast<std::int16_t>(displine + win_height);
    cursor_line = static_cast<std::int16_t>(cursor_line + win_height);
    if (cursor_line > readline - 1) {
      cursor_line = static_cast<std::int16_t>(readline - 1);
      cursor_position = static_cast<std::int16_t>(readline - displine);
    }
  } else {
    cursor_line = static_cast<std::int16_t>(readline - 1);
    cursor_position = static_cast<std::int16_t>(readline - displine);
  }
  disp();
}

void rolldown() {
  if (displine >= win_height) {
    displine = static_cast<std::int16_t>(displine - win_height);
    cursor_line = static_cast<std::int16_t>(cursor_line - win_height);
  } else if (displine == 0) {
    cursor_line = 0;
    cursor_position = 1;
  } else {
    displine = 0;
    cursor_line = static_cast<std::int16_t>(cursor_position - 1);
  }
  disp();
}

void go_top() {
  displine = 0;
  cursor_line = 0;
  cursor_position = 1;
  disp();
}

void go_bottom() {
  if (displine + win_height < readline) displine = static_cast<std::int16_t>(readline - win_height);
  cursor_line = static_cast<std::int16_t>(readline - 1);
  cursor_position = static_cast<std::int16_t>(readline - displine);
  disp();
}

void go_row(int r) {
  if (r == cursor_position) return;
  redraw_plain(cursor_line, cursor_position);
  cursor_line = static_cast<std::int16_t>(displine + r - 1);
  cursor_position = static_cast<std::int16_t>(r);
  redraw_cursor(cursor_line, cursor_position);
}

void keep_cursor_in_view() {
  if (cursor_position <= win_height) return;
  cursor_position = win_height;
  displine = static_cast<std::int16_t>(cursor_line - win_height + 1);
}

int list_row_at(int column, int row) {
  if (column < ti_new.winleft || column > ti_new.winright || row < ti_new.wintop ||
      row > ti_new.winbottom)
    return 0;
  const int r = row - ti_new.wintop + 1;
  return displine + r - 1 < readline ? r : 0;
}

void leave_list(CursorAfter cursor) {
  platform::window(ti_def.winleft, ti_def.wintop, ti_def.winright, ti_def.winbottom);
  platform::clrscr();
  platform::normvideo();
  if (cursor == CursorAfter::kShown) platform::_setcursortype(1);
}

void help() {
  draw_box(centred_box(kHelpWidth, kHelpHeight), helpstr);
  platform::pc98key(0);
  disp();
}

}  // namespace selkora
