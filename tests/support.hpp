// Shared fixtures for selkora's unit tests.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "src/sjis_literal.hpp"
#include "src/store.hpp"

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

}  // namespace selkora::testing
