// The list screen as bench_paint and the painter's byte budgets paint it:
// a framed list of the model's rows less two, its rows written as the list
// writes them, so that a first frame, a cursor step and a page move cost
// what they cost in a session.
//
// Coordinates: screen-absolute model rows and columns, from 1; list rows
// from 0 (row 0 is the model's row 2).
#pragma once

#include <cstdio>
#include <string>

#include "platform/capture.hpp"
#include "platform/screen_model.hpp"
#include "platform/sjis_literal.hpp"

namespace selkora::testing {

inline std::string scenario_line(int line) {
  char buf[128];
  std::snprintf(buf, sizeof buf, "%4d 12/19 15:%02d PCV%05d 件名 %d の受信報告 message",
                line % 9999 + 1, line % 60, line, line);
  return buf;
}

// The text of line `line` as a list row holds it: Shift-JIS, 78 columns.
inline std::string scenario_text(int line) {
  std::string text = platform::to_shift_jis(scenario_line(line));
  text.resize(78, ' ');
  return text;
}

// List row r showing `text`, in the cursor's style when `reverse`.
inline void scenario_put_row(platform::ScreenModel& m, int r, const std::string& text,
                             bool reverse) {
  // The frame in the PC-98 one-column line-drawing codes, as the program draws it.
  static const std::string edge = "│"_sj;
  m.normvideo();
  m.gotoxy(1, r + 2);
  m.write(edge, false);
  m.textattr(reverse ? 0x20F : 0x0F);
  m.write(text, true);
  m.normvideo();
  m.write(edge, false);
}

inline void scenario_row(platform::ScreenModel& m, int r, int line, bool reverse) {
  scenario_put_row(m, r, scenario_text(line), reverse);
}

// The frame and its list from `first_line` on, the cursor on list row
// `cursor`. The bottom-right corner stays unwritten: writing it would
// scroll the model.
inline void scenario_fill(platform::ScreenModel& m, int first_line, int cursor) {
  const int rows = m.rows();
  m.normvideo();
  m.gotoxy(1, 1);
  std::string top = "┌"_sj;
  for (int i = 0; i < 78; ++i) top += "─"_sj;
  m.write(top + "┐"_sj, false);
  for (int r = 0; r < rows - 2; ++r) scenario_row(m, r, first_line + r, r == cursor);
  m.normvideo();
  m.gotoxy(1, rows);
  std::string bottom = "└"_sj;
  for (int i = 0; i < 77; ++i) bottom += "─"_sj;
  m.write(bottom, false);
}

// One cursor step of a walk down and up the list: the old cursor row
// plain, the new one reversed. *cursor and *step carry the walk.
inline void scenario_step(platform::ScreenModel& m, int* cursor, int* step) {
  const int last = m.rows() - 3;
  if (*cursor + *step < 0 || *cursor + *step > last) *step = -*step;
  scenario_row(m, *cursor, *cursor, false);
  *cursor += *step;
  scenario_row(m, *cursor, *cursor, true);
}

}  // namespace selkora::testing
