// The cell grid behind the console.
//
// Coordinates: cx_/cy_ and the arguments of window-level operations are
// relative to the current window; at(), cell() and the window edges are
// screen-absolute. All count from 1.
//
// Invariants kept by every operation: the cursor lies inside the window
// (writing the last column moves it on at once), and every two-column
// character is a width-2 cell followed by a width-0 cell carrying the same
// code. Whatever breaks a pair turns its other half into a blank.
#include "platform/screen_model.hpp"

#include <algorithm>

#include "platform/sjis.hpp"

namespace platform {

namespace {

constexpr Cell blank(std::uint16_t attr) { return Cell{' ', attr, 1}; }

constexpr int kTabWidth = 8;

}  // namespace

ScreenModel::ScreenModel(int rows)
    : rows_(std::clamp(rows, 1, 255)),
      cells_(static_cast<std::size_t>(kColumns) * static_cast<std::size_t>(rows_)),
      bottom_(rows_) {}

void ScreenModel::resize(int rows) {
  rows_ = std::clamp(rows, 1, 255);
  cells_.resize(static_cast<std::size_t>(kColumns) * static_cast<std::size_t>(rows_),
                blank(kNormalAttribute));
  left_ = 1;
  top_ = 1;
  right_ = kColumns;
  bottom_ = rows_;
  cx_ = 1;
  cy_ = 1;
  ++generation_;
}

const Cell& ScreenModel::cell(int column, int row) const {
  static const Cell outside{};
  if (column < 1 || column > kColumns || row < 1 || row > rows_) return outside;
  return cells_[static_cast<std::size_t>(row - 1) * kColumns +
                static_cast<std::size_t>(column - 1)];
}

// Before (column, row) is overwritten: the other half of a two-column
// character standing there becomes a blank in its own attribute.
void ScreenModel::unlink(int column, int row) {
  const Cell& c = at(column, row);
  if (c.width == 2 && column < kColumns) set(column + 1, row, blank(at(column + 1, row).attr));
  if (c.width == 0 && column > 1) set(column - 1, row, blank(at(column - 1, row).attr));
}

// A half without its partner becomes a blank. Pairs wholly inside or
// wholly outside an overwritten span stay whole, so only the halves at its
// edges (inside and just outside) need looking at, left to right.
void ScreenModel::repair_cell(int column, int row) {
  if (column < 1 || column > kColumns) return;
  const Cell& x = at(column, row);
  if (x.width == 2) {
    const bool paired =
        column < kColumns && at(column + 1, row).width == 0 && at(column + 1, row).ch == x.ch;
    if (!paired) set(column, row, blank(x.attr));
  } else if (x.width == 0) {
    const bool paired =
        column > 1 && at(column - 1, row).width == 2 && at(column - 1, row).ch == x.ch;
    if (!paired) set(column, row, blank(x.attr));
  }
}

void ScreenModel::repair_edges(int row, int from, int to) {
  repair_cell(from - 1, row);
  repair_cell(from, row);
  if (to != from) repair_cell(to, row);
  repair_cell(to + 1, row);
}

void ScreenModel::blank_span(int row, int from_column, int to_column) {
  for (int c = from_column; c <= to_column; ++c) set(c, row, blank(kNormalAttribute));
}

void ScreenModel::copy_row_span(int from, int to) {
  const Cell* source = &at(left_, from);
  Cell* target = &at(left_, to);
  const auto n = static_cast<std::size_t>(right_ - left_ + 1);
  if (std::equal(source, source + n, target)) return;
  std::copy(source, source + n, target);
  ++generation_;
}

// Rows first..last-1 of the window take the contents of the row below; the
// last row becomes blank.
void ScreenModel::pull_rows_up(int first, int last) {
  for (int r = first; r < last; ++r) copy_row_span(r + 1, r);
  blank_span(last, left_, right_);
  for (int r = first; r <= last; ++r) repair_edges(r, left_, right_);
}

// Rows first+1..last of the window take the contents of the row above; the
// first row becomes blank.
void ScreenModel::push_rows_down(int first, int last) {
  for (int r = last; r > first; --r) copy_row_span(r - 1, r);
  blank_span(first, left_, right_);
  for (int r = first; r <= last; ++r) repair_edges(r, left_, right_);
}

void ScreenModel::line_feed() {
  if (cy_ < bottom_ - top_ + 1)
    ++cy_;
  else
    pull_rows_up(top_, bottom_);
}

void ScreenModel::put_cell(std::uint16_t ch, int width) {
  const int window_width = right_ - left_ + 1;
  if (width == 2 && cx_ == window_width) {
    if (window_width < 2) return;  // can never fit: dropped
    cx_ = 1;
    line_feed();
  }
  const int column = cursor_column(), row = cursor_row();
  for (int c = column; c < column + width; ++c) unlink(c, row);
  set(column, row, Cell{ch, attr_, static_cast<std::uint8_t>(width)});
  if (width == 2) set(column + 1, row, Cell{ch, attr_, 0});
  cx_ += width;
  if (cx_ > window_width) {
    cx_ = 1;
    line_feed();
  }
}

// One-column characters from bytes[i] on, as far as the row holds them,
// written as put_cell would write them one by one: pairs wholly inside the
// run are overwritten whole, so only its edges need mending. Returns the
// index after the run.
std::size_t ScreenModel::write_run(std::string_view bytes, std::size_t i) {
  const int window_width = right_ - left_ + 1;
  const int column = cursor_column(), row = cursor_row();
  const std::size_t room = static_cast<std::size_t>(window_width - cx_ + 1);
  std::size_t j = i;
  for (; j < bytes.size() && j - i < room; ++j) {
    const auto b = static_cast<unsigned char>(bytes[j]);
    if (b < 0x20 || sjis::is_lead(b)) break;
    set(column + static_cast<int>(j - i), row, Cell{b, attr_, 1});
  }
  const int n = static_cast<int>(j - i);
  repair_edges(row, column, column + n - 1);
  cx_ += n;
  if (cx_ > window_width) {
    cx_ = 1;
    line_feed();
  }
  return j;
}

void ScreenModel::write(std::string_view bytes, bool literal) {
  const int window_width = right_ - left_ + 1;
  for (std::size_t i = 0; i < bytes.size();) {
    const auto b = static_cast<unsigned char>(bytes[i]);
    if (i + 1 < bytes.size() && sjis::is_lead(b) &&
        sjis::is_trail(static_cast<unsigned char>(bytes[i + 1]))) {
      const auto t = static_cast<unsigned char>(bytes[i + 1]);
      put_cell(static_cast<std::uint16_t>(b << 8 | t), sjis::width(b, t));
      i += 2;
      continue;
    }
    if (b >= 0x20 && !sjis::is_lead(b)) {
      i = write_run(bytes, i);
      continue;
    }
    ++i;
    if (literal) {
      put_cell(b, 1);
      continue;
    }
    switch (b) {
      case 7:
        ++bells_;
        break;
      case 8:
        if (cx_ > 1) --cx_;
        break;
      case 9: {
        const int next = (cx_ - 1) / kTabWidth * kTabWidth + kTabWidth + 1;
        if (next > window_width) {
          cx_ = 1;
          line_feed();
        } else {
          cx_ = next;
        }
        break;
      }
      case 10:
        line_feed();
        break;
      case 13:
        cx_ = 1;
        break;
      default:
        put_cell(b, 1);
    }
  }
}

void ScreenModel::window(int left, int top, int right, int bottom) {
  if (left < 1 || left > right || right > kColumns || top < 1 || top > bottom || bottom > rows_)
    return;
  left_ = left;
  top_ = top;
  right_ = right;
  bottom_ = bottom;
  cx_ = cy_ = 1;
}

void ScreenModel::gettextinfo(text_info* ti) const {
  ti->winleft = static_cast<unsigned char>(left_);
  ti->wintop = static_cast<unsigned char>(top_);
  ti->winright = static_cast<unsigned char>(right_);
  ti->winbottom = static_cast<unsigned char>(bottom_);
  ti->attribute = attr_;
  ti->normattr = kNormalAttribute;
  ti->currmode = 3;  // 80-column colour text
  ti->screenheight = static_cast<unsigned char>(rows_);
  ti->screenwidth = kColumns;
  ti->curx = static_cast<unsigned char>(cx_);
  ti->cury = static_cast<unsigned char>(cy_);
}

void ScreenModel::gotoxy(int x, int y) {
  if (x < 1 || x > right_ - left_ + 1 || y < 1 || y > bottom_ - top_ + 1) return;
  cx_ = x;
  cy_ = y;
}

void ScreenModel::clreol() {
  const int row = cursor_row();
  blank_span(row, cursor_column(), right_);
  repair_edges(row, cursor_column(), right_);
}

void ScreenModel::clrscr() {
  for (int r = top_; r <= bottom_; ++r) {
    blank_span(r, left_, right_);
    repair_edges(r, left_, right_);
  }
  cx_ = cy_ = 1;
}

void ScreenModel::insline() { push_rows_down(cursor_row(), bottom_); }

void ScreenModel::delline() { pull_rows_up(cursor_row(), bottom_); }

void ScreenModel::erase_back(int columns) {
  for (int i = 0; i < columns; ++i) {
    if (cx_ > 1) {
      --cx_;
    } else if (cy_ > 1) {  // the character was echoed at the end of the row above
      --cy_;
      cx_ = right_ - left_ + 1;
    } else {
      return;
    }
    const int column = cursor_column(), row = cursor_row();
    unlink(column, row);
    set(column, row, blank(attr_));
  }
}

std::string ScreenModel::row_text(int row) const {
  std::string text;
  if (row < 1 || row > rows_) return text;
  for (int c = 1; c <= kColumns; ++c) {
    const Cell& x = cell(c, row);
    if (x.width == 0) continue;
    if (x.ch > 0xFF) text.push_back(static_cast<char>(x.ch >> 8));
    text.push_back(static_cast<char>(x.ch & 0xFF));
  }
  return text;
}

int ScreenModel::take_bells() {
  const int n = bells_;
  bells_ = 0;
  return n;
}

}  // namespace platform
