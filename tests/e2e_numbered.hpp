// A capture of n ASCII lines for the end-to-end tests of scrolling, the
// mouse and the height: long enough to scroll, and plain enough that every
// row of the screen can be written out in full.
//
// Coordinates: pane rows and columns from 0. Framed, the list window's row
// 1 is pane row 1 and its column 1 is pane column 1.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "tests/e2e_sample.hpp"

namespace selkora::e2e {

// Line i (from 0) of the capture: message number 101 + i.
inline std::string numbered_text(int i) {
  char line[96];
  std::snprintf(line, sizeof line, "%4d 12/19 21:%02d PCV%05d subject of message %d", 101 + i,
                i % 60, 1000 + i, 101 + i);
  return line;
}

inline std::string numbered_capture(int n) {
  std::string s = "*** board 3 ***\r\n\r\n";
  for (int i = 0; i < n; ++i) s += numbered_text(i) + "\r\n";
  return s + "\r\n*** end ***\r\n";
}

// The message numbers in list order, as read_view reads them.
inline std::vector<std::string> numbered_order(int n) {
  std::vector<std::string> order;
  for (int i = 0; i < n; ++i) order.push_back(std::to_string(101 + i));
  return order;
}

// selkora on n numbered lines, standard output to a file.
inline Command on_numbered(int n, std::vector<std::string> options = {}) {
  options.push_back("numbered.log");
  return Command(kBinary, options).file("numbered.log", numbered_capture(n)).stdout_to_file();
}

// The framed screen of `rows` rows (at least 3) showing n numbered lines
// from line `displine`: every row as the pane shows it.
inline std::vector<std::string> framed_screen(int rows, int n, int displine) {
  std::vector<std::string> screen;
  screen.push_back(kListTop);
  for (int r = 1; r <= rows - 2; ++r) {
    const int i = displine + r - 1;
    std::string text = i < n ? numbered_text(i) : "";
    text.resize(78, ' ');
    screen.push_back("│" + text + "│");
  }
  screen.push_back(bottom_border(80));
  return screen;
}

// The pane shows `want` in its first rows and nothing below them.
inline ::testing::AssertionResult wait_screen(Tmux& t, const std::vector<std::string>& want,
                                              std::string_view what) {
  return t.wait_for(
      [&](const std::vector<std::string>& now) {
        if (now.size() < want.size()) return false;
        for (std::size_t r = 0; r < now.size(); ++r)
          if (now[r] != (r < want.size() ? want[r] : "")) return false;
        return true;
      },
      what);
}

}  // namespace selkora::e2e
