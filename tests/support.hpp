// Shared fixtures for selkora's unit tests.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "platform/console.hpp"
#include "platform/headless.hpp"
#include "platform/sjis_literal.hpp"
#include "src/main.hpp"
#include "src/options.hpp"
#include "src/output.hpp"
#include "src/screen.hpp"
#include "src/store.hpp"
#include "tests/test_files.hpp"

namespace selkora::testing {

// One list line: its message number and its stored text (Shift-JIS).
struct Line {
  std::int16_t number;
  std::string text;
};

// Fills the store as loading would leave it: capacity `capacity`, the texts
// in their slots, the numbers as given, every mark cleared.
inline void load_store(const std::vector<Line>& lines, std::int16_t capacity = kMaxLines) {
  lmax = capacity;
  loaded_capture = {};  // no capture file: a test's files may reuse an old inode
  clear_marks();
  allocate_lines();
  readline = static_cast<std::int16_t>(lines.size());
  for (std::size_t i = 0; i < lines.size(); ++i) {
    std::strncpy(linebuf[i], lines[i].text.c_str(), kSlotSize - 1);
    linenumber[i] = lines[i].number;
  }
}

// n lines numbered first, first + 1, ...; text "NNNN line i".
inline std::vector<Line> numbered_lines(int n, int first = 1) {
  std::vector<Line> lines;
  for (int i = 0; i < n; ++i) {
    char text[kSlotSize];
    std::snprintf(text, sizeof text, "%4d line %d", first + i, i);
    lines.push_back({static_cast<std::int16_t>(first + i), text});
  }
  return lines;
}

// The list screen set up as the program does it once the list is loaded
// (main's set_up_screen), with or without the frame.
inline void show_list(bool framed) {
  Options options;
  options.mode_waku = framed ? 1 : 0;
  set_up_screen(options);
}

// A headless console of `rows` rows holding `lines`, with the list shown.
// Positions taken by its readers are relative to the list window (ti_new).
struct ListScreen {
  explicit ListScreen(const std::vector<Line>& lines, int rows = 25, bool framed = true)
      : console(platform::HeadlessConsole::Options{.rows = rows}) {
    load_store(lines);
    show_list(framed);
  }

  const platform::ScreenModel& model() const { return console.model(); }
  const platform::Cell& cell_at(int x, int y) const {
    return model().cell(ti_new.winleft + x - 1, ti_new.wintop + y - 1);
  }
  // The Shift-JIS bytes of `columns` columns from window position (x, y).
  std::string text_at(int x, int y, int columns) const {
    std::string bytes;
    for (int c = x; c < x + columns; ++c) {
      const platform::Cell& cell = cell_at(c, y);
      if (cell.width == 0) continue;
      if (cell.ch > 0xFF) bytes += static_cast<char>(cell.ch >> 8);
      bytes += static_cast<char>(cell.ch & 0xFF);
    }
    return bytes;
  }
  // Every cell of the screen, to tell what an operation changed.
  std::vector<platform::Cell> snapshot() const {
    std::vector<platform::Cell> cells;
    for (int r = 1; r <= model().rows(); ++r)
      for (int c = 1; c <= model().columns(); ++c) cells.push_back(model().cell(c, r));
    return cells;
  }
  // Screen rows (from 1) that differ between two snapshots.
  std::vector<int> changed_rows(const std::vector<platform::Cell>& before) const {
    const std::vector<platform::Cell> after = snapshot();
    std::vector<int> rows;
    const int columns = model().columns();
    for (int r = 0; r < model().rows(); ++r)
      for (int c = 0; c < columns; ++c)
        if (before[r * columns + c] != after[r * columns + c]) {
          rows.push_back(r + 1);
          break;
        }
    return rows;
  }

  // The list window shows what the store and the view state say: each row
  // the first win_width - 1 bytes of its line, padded, in its row style;
  // the rows past the list blank.
  ::testing::AssertionResult shows_view() const {
    const int text_columns = win_width - 1;
    for (int r = 1; r <= win_height; ++r) {
      const int n = displine + r - 1;
      std::string want(static_cast<std::size_t>(win_width), ' ');
      int attr = 0x0F;
      int columns = win_width;
      if (n < readline) {
        want = std::string(linebuf[n]).substr(0, static_cast<std::size_t>(text_columns));
        want.resize(static_cast<std::size_t>(text_columns), ' ');
        const bool marked = linestatus[n] == 1, cursor = r == cursor_position;
        attr = marked ? (cursor ? 0x20E : 0x202) : (cursor ? 0x20F : 0x0F);
        columns = text_columns;
      }
      const std::string got = text_at(1, r, columns);
      if (got != want)
        return ::testing::AssertionFailure()
               << "row " << r << " shows \"" << got << "\", want \"" << want << "\"";
      for (int c = 1; c <= columns; ++c)
        if (cell_at(c, r).attr != attr)
          return ::testing::AssertionFailure()
                 << "row " << r << " column " << c << " attribute 0x" << std::hex
                 << cell_at(c, r).attr << ", want 0x" << attr;
    }
    return ::testing::AssertionSuccess();
  }

  platform::HeadlessConsole console;
};

}  // namespace selkora::testing
