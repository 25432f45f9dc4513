#include "src/loader.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/headless.hpp"
#include "src/store.hpp"
#include "tests/support.hpp"

namespace selkora {
namespace {

using testing::exit_status;
using testing::TempDir;

std::string reading(const std::string& name) {
  std::string s = "\nファイル %s から読み込みます。\n"_sj;
  return s.replace(s.find("%s"), 2, name);
}

std::string lines_read(int n) { return std::to_string(n) + "行読み込みました。\n"_sj; }

// n message lines numbered 1, 2, ... (wrapping past 9999).
std::string message_lines(int n) {
  std::string s;
  for (int i = 0; i < n; ++i) {
    char line[32];
    std::snprintf(line, sizeof line, "%4d text %d\r\n", i % 9999 + 1, i);
    s += line;
  }
  return s;
}

struct Loaded {
  int status;
  std::string out;
};

// Loads bytes as the input "in.log" with capacity `capacity` and the keys typed.
Loaded load(const std::string& bytes, std::int16_t capacity = kMaxLines,
            const std::string& keys = "") {
  platform::HeadlessConsole console;
  console.type(keys);
  lmax = capacity;
  allocate_lines();
  readline = 0;
  platform::TextReader reader;
  reader.open_memory(bytes);
  int status = exit_status([&] { load_from(reader, "in.log"); });
  return {status, console.out()};
}

TEST(Loader, FirstFiveBytes) {
  using namespace std::string_literals;
  struct Case {
    std::string piece;
    int number;  // 0: not a message line
  };
  const std::vector<Case> cases = {
      {"1234 text\n", 1234},
      {"   7 text\n", 7},
      {"0012 \n", 12},
      {"12ab text", 12},
      {"9999 ", 9999},
      {"+012 x", 12},     // a sign, as atol takes it
      {"\t\t 3 x", 3},    // white space before the digits
      {"12345 text", 0},  // the fifth byte is not a blank
      {"12 ab text", 0},
      {"   0 text", 0},  // the value is 0
      {" -12 text", 0},  // negative
      {"abcd text", 0},
      {"     text", 0},
      {"\n", 0},
      // Fewer than five bytes: there is no fifth byte at all.
      {"12\n", 0},
      {"1234", 0},
      {"", 0},
      // A NUL in the number field ends the number, as it ends the text.
      {"1\0x4 text"s, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.piece));
    std::int16_t number = -1;
    bool yes = is_message_line(c.piece.data(), static_cast<int>(c.piece.size()), &number);
    EXPECT_EQ(yes, c.number != 0);
    if (yes) {
      EXPECT_EQ(number, c.number);
    }
  }
}

TEST(Loader, StoresMessageLinesWholeInPiecesOfEightyBytes) {
  const std::string tail = "  56 the rest of a long line\n";
  const std::string input =
      "*** header ***\r\n"
      "   1 first\r\n"
      "1234 " +
      std::string(75, 'x') + tail +  // 80 bytes, then the rest as a line
      "12\r\n"                       // short after long: its own bytes
      "   3 " +
      std::string(76, 'y') +
      "\r\n"  // 81 bytes: "y" and newline
      "   4 last, no newline";
  Loaded r = load(input);
  EXPECT_EQ(r.status, -1);
  EXPECT_EQ(r.out, reading("in.log") + lines_read(5));
  const std::vector<std::string> texts = {"   1 first\n", "1234 " + std::string(75, 'x'), tail,
                                          "   3 " + std::string(75, 'y'), "   4 last, no newline"};
  const std::vector<std::int16_t> numbers = {1, 1234, 56, 3, 4};
  ASSERT_EQ(readline, 5);
  for (int i = 0; i < readline; ++i) {
    EXPECT_EQ(linebuf[i], texts[i]) << i;
    EXPECT_EQ(linenumber[i], numbers[i]) << i;
  }
  cut_newlines();
  EXPECT_STREQ(linebuf[0], "   1 first");
  EXPECT_EQ(hstrlen(linebuf[1]), 80);  // no newline to cut
  EXPECT_STREQ(linebuf[2], "  56 the rest of a long line");
  EXPECT_STREQ(linebuf[4], "   4 last, no newline");
}

TEST(Loader, CapacityAndTheOverCapacityQuestion) {
  const std::string question = "これ以上は読み込めません。処理を続けますか？[Y/N]"_sj;
  struct Case {
    const char* name;
    std::int16_t capacity;
    int lines;
    std::string keys;
    int status;
    bool asked;
  };
  const std::vector<Case> cases = {
      {"exactly 1500", kMaxLines, 1500, "", -1, false},
      {"exactly 300 with /S", kSmallLines, 300, "", -1, false},
      {"1501, y", kMaxLines, 1501, "y", -1, true},
      {"301 with /S, Y", kSmallLines, 301, "Y", -1, true},
      {"many more, y", kSmallLines, 2000, "y", -1, true},
      {"1501, n", kMaxLines, 1501, "n", 255, true},
      {"301, ESC", kSmallLines, 301, "\x1b", 255, true},
      {"301, RETURN", kSmallLines, 301, "\r", 255, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Loaded r = load(message_lines(c.lines), c.capacity, c.keys);
    EXPECT_EQ(r.status, c.status);
    // The count said is the capacity; nothing follows a declined question.
    EXPECT_EQ(r.out, reading("in.log") + lines_read(c.capacity) + (c.asked ? question : ""));
    if (c.status == -1) {
      EXPECT_EQ(readline, c.capacity);
      EXPECT_EQ(linenumber[c.capacity - 1], c.capacity);
    }
  }
}

TEST(Loader, NoMessageLineAtAll) {
  for (const std::string& input : {std::string(), std::string("text\n12\n   0 zero\n\x1a"
                                                              "   1 x\n")}) {
    SCOPED_TRACE(input);
    Loaded r = load(input);
    EXPECT_EQ(r.status, 255);
    EXPECT_EQ(r.out, reading("in.log") + "１行も読み込めませんでした(;_;)\n"_sj);
  }
}

TEST(Loader, InputThatCannotBeOpenedOrRead) {
  TempDir dir;
  const std::string missing = dir.file("missing.log");
  std::string cannot = "\nERROR: ファイル %s を読み込めません。\n"_sj;
  auto message = [&](const std::string& name) {
    std::string s = cannot;
    return s.replace(s.find("%s"), 2, name);
  };
  lmax = kMaxLines;
  allocate_lines();
  {
    platform::HeadlessConsole console;
    EXPECT_EQ(exit_status([&] { load_file(missing.c_str()); }), 255);
    EXPECT_EQ(console.out(), message(missing));
  }
  {
    // A directory opens; its read error must not pass for an empty file.
    platform::HeadlessConsole console;
    EXPECT_EQ(exit_status([&] { load_file(dir.path().c_str()); }), 255);
    EXPECT_EQ(console.out(), reading(dir.path()) + message(dir.path()));
  }
  {
    platform::HeadlessConsole console;
    testing::write_file(dir.file("in.log"), "   5 five\r\n");
    EXPECT_EQ(exit_status([&] { load_file(dir.file("in.log").c_str()); }), -1);
    EXPECT_EQ(console.out(), reading(dir.file("in.log")) + lines_read(1));
    EXPECT_STREQ(linebuf[0], "   5 five\n");
  }
}

TEST(Loader, WrapNormalisation) {
  struct Case {
    std::vector<std::int16_t> in, out;
  };
  const std::vector<Case> cases = {
      {{9998, 9999, 1, 2}, {9998, 9999, 10001, 10002}},
      {{2, 1, 9999, 9998}, {10002, 10001, 9999, 9998}},
      {{3, 2, 1, 9999, 9998}, {10003, 10002, 10001, 9999, 9998}},
      {{10, 20, 30}, {10, 20, 30}},
      {{42}, {42}},
      // Exactly 5000 either way is no wrap.
      {{1, 5001, 1}, {1, 5001, 1}},
      // Only the first wrap is treated.
      {{9999, 1, 9999, 1}, {9999, 10001, 19999, 10001}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.in));
    readline = static_cast<std::int16_t>(c.in.size());
    std::copy(c.in.begin(), c.in.end(), linenumber);
    normalise_wrap();
    EXPECT_EQ(std::vector<std::int16_t>(linenumber, linenumber + readline), c.out);
  }
}

TEST(Loader, EdgeGuardBlanksACharacterCutByTheLastShownColumn) {
  const std::string kanji = "漢"_sj;  // lead byte 0x8A
  struct Case {
    const char* name;
    std::string text;
    std::string guarded;
  };
  const std::string a76(76, 'a');
  const std::string a75(75, 'a');
  const std::vector<Case> cases = {
      {"lead byte at 76", a76 + kanji + "tt", a76 + "  tt"},
      {"trail byte in the lead range at 76",
       a75 + "\x81\x81"
             "bc",
       a75 + "\x81  c"},
      {"line ends inside the character", a76 + "\x8a", a76 + "  "},
      {"character fits before 76", a75 + "a" + "b" + kanji, a75 + "ab" + kanji},
      {"short line", "  12 short", "  12 short"},
      {"half-width katakana", a76 + "\xb1\xb2", a76 + "\xb1\xb2"},
  };
  std::vector<testing::Line> lines;
  for (const Case& c : cases) lines.push_back({1, c.text});
  testing::load_store(lines);
  edge_guard(78);
  for (std::size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(cases[i].name);
    EXPECT_EQ(std::string(linebuf[i]), cases[i].guarded);
  }
}

}  // namespace
}  // namespace selkora
