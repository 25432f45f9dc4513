// What the end-to-end tests of the list screen and its dialogs share: the
// sample capture (examples/capture.log) and what selkora prints and shows
// for it, and a reading of the list window from the pane's cells.
//
// Coordinates: pane rows and columns from 0, as tmux reports them. Framed,
// the list window's row 1 is pane row 1 and its column 1 is pane column 1.
#pragma once

#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "platform/sjis.hpp"
#include "platform/sjis_literal.hpp"
#include "tests/lines.hpp"
#include "tests/tmux.hpp"

namespace selkora::e2e {

inline const std::string kBinary = SELKORA_BINARY;

using Cells = std::vector<std::vector<PaneCell>>;

inline std::string sample() {
  std::ifstream in(std::string(SELKORA_SOURCE_DIR) + "/examples/capture.log", std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The sample with `line` (Shift-JIS, without its line end) after the line
// of message 8, the last message of the file.
inline std::string sample_with(const std::string& line) {
  std::string s = sample();
  const std::size_t at = s.find("\r\n", s.find("\r\n   8 ") + 2);
  return s.insert(at + 2, line + "\r\n");
}

// The sample's message numbers in file order, as their number fields read.
inline const std::vector<std::string> kOrder = {
    "9986", "9987", "9988", "9989", "9990", "9991", "9992", "9993", "9994", "9995", "9996",
    "9997", "9998", "9999", "1",    "2",    "3",    "4",    "5",    "6",    "7",    "8"};

// The text selkora keeps of the sample line that begins with `head`: its
// first 80 bytes, with a double-byte character at byte 76 blanked (the
// framed list shows 77 bytes).
inline std::string stored(const std::string& head) {
  const std::string all = sample();
  std::size_t at = all.find("\r\n" + head);
  if (at == std::string::npos) return "line " + head + " missing";
  at += 2;
  std::string line = all.substr(at, all.find("\r\n", at) - at).substr(0, 80);
  if (line.size() > 77 && platform::sjis::is_lead(static_cast<unsigned char>(line[76])))
    line.replace(76, 2, "  ");
  return line;
}

using testing::with_name;

// Standard output up to the list screen: banner, the missing configuration
// file, the mode lines, and the loading of the sample.
inline std::string start_lines(const std::string& modes = "") {
  return "Selkora 2.0\n" +
         with_name("\n設定ファイル %s がありません。\n"_sj,
                   std::filesystem::canonical(kBinary).string() + ".CFG") +
         modes + with_name("\nファイル %s から読み込みます。\n"_sj, "capture.log") +
         "22行読み込みました。\n"_sj;
}
inline std::string output_notice() {
  return with_name("\nファイル %s に出力します。\n"_sj, "TMP.DAT");
}

// selkora with `options` on the sample, standard output to a file.
inline Command on_sample(std::vector<std::string> options = {}) {
  options.push_back("capture.log");
  return Command(kBinary, options).file("capture.log", sample()).stdout_to_file();
}

// Where the list window lies in the pane.
struct Layout {
  int row0, col0, rows;
};
inline constexpr Layout kFramed{1, 1, 23};
inline constexpr Layout kUnframed{0, 0, 25};

// What the list window shows: each row's number field ("" for a blank row)
// and its style: 'c' the cursor row (reverse), 'm' a marked row (reverse
// green), 'M' the marked cursor row (reverse yellow), '.' plain.
struct View {
  std::vector<std::string> numbers;
  std::string styles;
  bool operator==(const View&) const = default;
};

inline std::string describe(const View& v) {
  std::ostringstream out;
  for (std::size_t i = 0; i < v.numbers.size(); ++i)
    out << (v.numbers[i].empty() ? "-" : v.numbers[i]) << ":" << v.styles[i] << " ";
  return out.str();
}

// The text of `width` cells of pane row `row` from column `col`.
inline std::string span(const Cells& cells, int row, int col, int width) {
  std::string out;
  for (int c = col; c < col + width && c < static_cast<int>(cells[row].size()); ++c)
    out += cells[row][c].text;
  return out;
}

inline char style_of(const PaneCell& cell) {
  if (!cell.reverse) return '.';
  switch (cell.fg) {
    case -1:
      return 'c';
    case 2:
      return 'm';
    case 3:
      return 'M';
    default:
      return '?';
  }
}

inline View read_view(const Cells& cells, Layout l = kFramed) {
  View v;
  for (int r = 0; r < l.rows && l.row0 + r < static_cast<int>(cells.size()); ++r) {
    std::string field = span(cells, l.row0 + r, l.col0, 4);
    field.erase(0, field.find_first_not_of(' '));
    field.erase(field.find_last_not_of(' ') + 1);
    v.numbers.push_back(field);
    v.styles += style_of(cells[l.row0 + r][l.col0]);
  }
  return v;
}

// The view selkora should show: the lines of `order` from index displine,
// the cursor on index cursor, the lines numbered in `marked` marked.
inline View list_view(Layout l, int displine, int cursor, const std::set<std::string>& marked = {},
                      const std::vector<std::string>& order = kOrder) {
  View v;
  for (int r = 0; r < l.rows; ++r) {
    int n = displine + r;
    if (n >= static_cast<int>(order.size())) {
      v.numbers.emplace_back();
      v.styles += '.';
      continue;
    }
    v.numbers.push_back(order[n]);
    bool mark = marked.count(order[n]) != 0;
    v.styles += n == cursor ? (mark ? 'M' : 'c') : (mark ? 'm' : '.');
  }
  return v;
}

// Waits until the list window in `l` shows `want`; names what it showed if not.
inline ::testing::AssertionResult wait_view(Tmux& t, const View& want, Layout l = kFramed) {
  View got;
  ::testing::AssertionResult ok = t.wait_for(
      [&](const std::vector<std::string>&) {
        got = read_view(t.cells(), l);
        return got == want;
      },
      "the view " + describe(want));
  if (!ok) ok << "\nshown: " << describe(got);
  return ok;
}

// Box pieces of the dialogs' expected rows, in UTF-8.
using testing::repeat;
inline std::string blanks(int n) { return std::string(static_cast<std::size_t>(n), ' '); }
inline std::string top_border(int width) { return "┌" + repeat("─", width - 2) + "┐"; }
inline std::string bottom_border(int width) { return "└" + repeat("─", width - 2) + "┘"; }
// The list frame's top edge, the title centred in it; its bottom edge is
// bottom_border(80).
inline const std::string kListTop =
    "┌" + repeat("─", 31) + " Selkora ─ 2.0 " + repeat("─", 32) + "┐";

// Waits until the program has left the list screen and shows the cursor.
inline ::testing::AssertionResult left_screen(Tmux& t) {
  return t.wait_state([](const PaneState& s) { return !s.alternate && s.cursor_visible; },
                      "the normal screen with the cursor shown");
}

}  // namespace selkora::e2e
