// The screen model's writes of whole strings: a run of one-column
// characters is written at once, and must leave the cells, the cursor and
// the pairs at its edges as writing its characters one at a time does.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "platform/screen_model.hpp"
#include "platform/sjis_literal.hpp"

namespace platform {
namespace {

// Columns from..to of a row ('*' a left half, '#' a right half).
std::string span(const ScreenModel& m, int row, int from, int to) {
  std::string s;
  for (int c = from; c <= to; ++c) {
    const Cell& x = m.cell(c, row);
    s.push_back(x.width == 0 ? '#' : x.ch > 0xFF ? '*' : static_cast<char>(x.ch));
  }
  return s;
}

TEST(ScreenModelWrite, RunsOverTwoColumnCharactersMendOnlyTheirEdges) {
  struct Case {
    const char* name;
    int x;
    const char* text;
    const char* cells;  // columns 1..8 after "あいう" on columns 1-6
  };
  const std::vector<Case> cases = {
      {"from a right half over a whole one", 2, "abc", " abc*#  "},
      {"from a left half to a left half", 1, "abcde", "abcde   "},
      {"from a right half to a right half", 2, "abcde", " abcde  "},
      {"ending on a left half", 3, "ab", "*#ab*#  "},
      {"past the last one", 5, "abcd", "*#*#abcd"},
  };
  for (const Case& c : cases) {
    ScreenModel m(3);
    m.write("あいう"_sj, false);
    m.gotoxy(c.x, 1);
    m.write(c.text, false);
    EXPECT_EQ(span(m, 1, 1, 8), c.cells) << c.name;
    EXPECT_EQ(m.wherex(), c.x + static_cast<int>(std::string(c.text).size())) << c.name;
  }
}

// Random screens of one- and two-column characters in random windows: the
// same string written whole and character by character gives the same
// cells and cursor.
TEST(ScreenModelWrite, AStringWritesAsItsCharactersOneByOne) {
  std::mt19937 rng(2026);
  auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
  const std::vector<std::string> characters = {"a", " ", "~", "\x7F", "\xA1", "\xFD", "\t",
                                               "\n", "\r", "\b",
                                               "あ"_sj, "─"_sj, "ｱ"_sj};
  for (int round = 0; round < 400; ++round) {
    const int rows = pick(1, 6);
    std::vector<std::string> text;
    for (int n = pick(1, 120); n > 0; --n)
      text.push_back(characters[static_cast<std::size_t>(pick(0, characters.size() - 1))]);
    std::string whole;
    for (const std::string& t : text) whole += t;
    const bool literal = pick(0, 1) == 1;
    const int left = pick(1, 80), top = pick(1, rows);
    const int right = pick(left, 80), bottom = pick(top, rows);
    const int x = pick(1, right - left + 1), y = pick(1, bottom - top + 1);
    ScreenModel at_once(rows), one_by_one(rows);
    for (ScreenModel* m : {&at_once, &one_by_one}) {
      for (int r = 1; r <= rows; ++r) {
        m->gotoxy(1, r);
        m->write(r % 2 ? "あいうえおかきくけこさしすせそたちつてとなにぬねのはひふへほ"_sj
                       : " あいうえおかきくけこさしすせそたちつてとなにぬねのはひふへほ"_sj,
                 false);
      }
      m->window(left, top, right, bottom);
      m->gotoxy(x, y);
    }
    at_once.write(whole, literal);
    for (const std::string& t : text) one_by_one.write(t, literal);
    const std::string trace = "round " + std::to_string(round) + " window " +
                              std::to_string(left) + "," + std::to_string(top) + " " +
                              std::to_string(right) + "," + std::to_string(bottom);
    for (int r = 1; r <= rows; ++r)
      ASSERT_EQ(span(at_once, r, 1, 80), span(one_by_one, r, 1, 80)) << trace << " row " << r;
    for (int r = 1; r <= rows; ++r)
      for (int c = 1; c <= 80; ++c)
        ASSERT_EQ(at_once.cell(c, r), one_by_one.cell(c, r)) << trace << " cell " << c << "," << r;
    ASSERT_EQ(at_once.wherex(), one_by_one.wherex()) << trace;
    ASSERT_EQ(at_once.wherey(), one_by_one.wherey()) << trace;
  }
}

}  // namespace
}  // namespace platform
