#include "src/loader.hpp"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/console.hpp"
#include "platform/headless.hpp"
#include "src/store.hpp"
#include "tests/loading.hpp"
#include "tests/support.hpp"

namespace selkora {
namespace {

using namespace std::string_literals;

using testing::exit_status;
using testing::expect_same_as_pieces;
using testing::lines_read;
using testing::message_lines;
using testing::reading;
using testing::TempDir;

using Loaded = testing::Outcome;

// Loads bytes as the input "in.log" with capacity `capacity` and the keys typed.
Loaded load(const std::string& bytes, std::int16_t capacity = kMaxLines,
            const std::string& keys = "") {
  return testing::outcome(testing::load_detecting, bytes, 0, capacity, keys);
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

TEST(Loader, BlockScanEqualsPiecewiseReading) {
  using namespace std::string_literals;
  auto line = [](const std::string& head, std::size_t length, char fill = 'x') {
    std::string s = head;
    s.resize(length, fill);
    return s;
  };
  const std::string lead = "\x93\xfa";  // 日
  struct Case {
    const char* name;
    std::string bytes;
  };
  const std::vector<Case> cases = {
      {"empty file", ""},
      {"no final newline", "   1 one\n   2 two"},
      {"crlf", "   1 one\r\n   2 two\r\n"},
      {"cr inside the first five bytes", "  \r 3 x\n1\r2\r3\r4\r \r\n\r  5\r\r \n"},
      {"cr-only lines", "\r\r\r\n\r\n   7 x\r\r\n\r"},
      {"cr at the end of the text", "   8 x\r"},
      {"cr inside a long line",
       line("   9 ", 79) + "\r\r" + "y  10 " + std::string(90, 'z') + "\r\n"},
      {"lines of 79, 80, 81 bytes",
       line("  11 ", 79) + "\n" + line("  12 ", 80) + "\n" + line("  13 ", 81) + "\n"},
      {"lines of 160 and 161 bytes",
       line("  14 ", 80) + line("  15 ", 80) + "\n" + line("  16 ", 80) + line("  17 ", 81) + "\n"},
      {"a second piece of fewer than five bytes", line("  18 ", 80) + "  19\n" + line("  20 ", 84)},
      {"0x1a in the middle", "  21 x\n  22 y\x1a  23 z\n"},
      {"0x1a in a number field",
       "  2\x1a"
       "4 x\n"},
      {"0x1a at the start", "\x1a  25 x\n"},
      {"nul bytes", "  26 a\0b\n\0 27 x\n  2\0 x\n  28 \0\n"s + line("  29 ", 80, '\0') + "\n"},
      {"a lead byte at byte 80",
       line("  30 ", 79) + lead + "  31 y\n" + line("  32 ", 78) + lead + "\n"},
      {"a kanji number field", "１２３４ x\n" + lead + "  33 x\n"},
      {"signs and white space", "+012 a\n\t\t 3 b\n -12 c\n   0 d\n12345 e\n"},
      {"a line longer than a block",
       line("  34 ", 100000) + "\r\n  35 x\n" + line("  36 ", 200001, '\r') + "  37\n"},
      {"a long line of short pieces",
       [&] {
         std::string s;
         // Every 13th piece a message line, 200 of them in 200 KB.
         for (int i = 0; i < 2600; ++i)
           s += line(i % 13 == 0 ? std::to_string(1000 + i) + " " : "abcd ", 80 - i % 2);
         return s + "\n";
       }()},
  };
  for (const Case& c : cases) expect_same_as_pieces(c.name, c.bytes);
  expect_same_as_pieces("exactly the capacity", message_lines(300));
  expect_same_as_pieces("over capacity, y", message_lines(700) + "\x1a" + message_lines(5));
  expect_same_as_pieces("over capacity, n", message_lines(301), kSmallLines, "n");
  expect_same_as_pieces("over capacity at 1500", message_lines(1501), kMaxLines);
}

TEST(Loader, BlockScanEqualsPiecewiseReadingOnRandomText) {
  // Text made of the bytes that matter: digits, blanks, CR, newlines, 0x1A,
  // NUL and a Shift-JIS lead byte, in runs that make long lines too.
  const std::string alphabet = "0123456789     \r\n\n\x1a\0\x93x-+\t"s;
  std::uint32_t seed = 12345;
  auto next = [&] { return seed = seed * 1103515245 + 12345, (seed >> 16) & 0x7fff; };
  for (int round = 0; round < 300; ++round) {
    std::string bytes;
    const int size = static_cast<int>(next() % 700);
    while (static_cast<int>(bytes.size()) < size) {
      if (next() % 9 == 0)
        bytes.append(next() % 170, 'x');  // a long stretch, past piece ends
      else if (next() % 2 == 0)
        bytes += std::to_string(next() % 10000) + ' ';
      else
        bytes += alphabet[next() % alphabet.size()];
    }
    expect_same_as_pieces("round " + std::to_string(round), bytes, 20);
  }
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
      // The mouse answers nothing.
      {"1501, a click, then y", kMaxLines, 1501, "\x1b[<0;5;5M\x1b[<0;5;5my", -1, true},
      {"301, the wheel, then n", kSmallLines, 301, "\x1b[<64;5;5M\x1b[M`%%n", 255, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Loaded r = load(message_lines(c.lines), c.capacity, c.keys);
    EXPECT_EQ(r.status, c.status);
    // The count said is the capacity; nothing follows a declined question.
    // The answer ends the question's line.
    EXPECT_EQ(r.out, reading("in.log") + lines_read(c.capacity) + (c.asked ? question + "\n" : ""));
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

TEST(Loader, EdgeGuardBlanksOnlyACharacterThatBeginsAtTheLastShownByte) {
  const std::string kanji = "漢"_sj;  // 0x8A 0xBF
  const std::string day = "日"_sj;    // 0x93 0xFA: its second byte is in the lead range
  struct Case {
    const char* name;
    std::string text;
    std::string guarded;
  };
  const std::string a76(76, 'a');
  const std::string a75(75, 'a');
  const std::vector<Case> cases = {
      {"a character begins at 76", a76 + kanji + "tt", a76 + "  tt"},
      {"a character ends at 76", a75 + day + "tt", a75 + day + "tt"},
      {"a second byte in the lead range at 76",
       a75 + "\x81\x81"
             "bc",
       a75 + "\x81\x81"
             "bc"},
      {"characters all the way", a75 + "b" + day + day, a75 + "b  " + day},
      {"kanji from the start, one begins at 76",
       [&] {
         std::string s;
         for (int i = 0; i < 38; ++i) s += day;
         return s + kanji;
       }(),
       [&] {
         std::string s;
         for (int i = 0; i < 38; ++i) s += day;
         return s + "  ";
       }()},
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

// The guard as a walk by characters from each line's start, on slots of
// every kind of byte (NUL bytes inside and bytes after them too), at every
// width.
TEST(Loader, EdgeGuardAgreesWithAWalkByCharactersOnRandomLines) {
  const std::string alphabet = "a 1\x81\x9f\xe0\xfc\x40\xa0\xb1\xdf\xfd\x7f"s + '\0';
  std::uint32_t seed = 2024;
  auto next = [&] { return seed = seed * 1103515245 + 12345, (seed >> 16) & 0x7fff; };
  for (int round = 0; round < 400; ++round) {
    std::vector<testing::Line> lines;
    for (int i = 0; i < 20; ++i) {
      std::string slot(kSlotSize - 1, '\0');
      const std::size_t length = next() % kSlotSize;
      for (std::size_t k = 0; k < length; ++k) {
        // Mostly bytes that may lead, so the runs of them are long.
        slot[k] = next() % 3 == 0 ? alphabet[next() % alphabet.size()] : '\x82';
      }
      lines.push_back({1, slot});
    }
    const auto width = static_cast<std::int16_t>(2 + round % 79);
    testing::load_store(lines);
    // load_store copies up to a NUL: put every byte in place.
    for (std::size_t i = 0; i < lines.size(); ++i)
      std::memcpy(linebuf[i], lines[i].text.data(), kSlotSize - 1);
    edge_guard(width);
    const int last = width - 2;
    for (std::size_t i = 0; i < lines.size(); ++i) {
      std::string want = lines[i].text;
      int k = 0;
      while (k < last && want[static_cast<std::size_t>(k)] != '\0')
        k += platform::iskanji(static_cast<unsigned char>(want[static_cast<std::size_t>(k)])) ? 2
                                                                                              : 1;
      if (k == last &&
          platform::iskanji(static_cast<unsigned char>(want[static_cast<std::size_t>(k)])))
        want.replace(static_cast<std::size_t>(k), 2, "  ");
      ASSERT_EQ(std::string(linebuf[i], kSlotSize - 1), want)
          << "width " << width << ", line " << ::testing::PrintToString(lines[i].text);
    }
  }
}

// A capture of `lines` lines of up to 120 bytes, one message line in 50,
// Shift-JIS or its UTF-8 form, with `end` after each line.
std::string capture(int lines, const std::string& end, bool utf8) {
  const platform::sjis::Codeset codeset("UTF-8");
  const std::string kanji = "漢字の行"_sj;
  std::string text;
  for (int i = 0; i < lines; ++i) {
    std::string line = i % 50 == 0 ? std::to_string(1000 + i % 9000) + " " : "  ";
    while (line.size() < static_cast<std::size_t>(i * 37 % 120)) line += i % 3 == 0 ? kanji : "ab";
    text += (utf8 ? codeset.to_terminal(line) : line) + end;
  }
  return text;
}

LoadWork work_of(const std::string& bytes) {
  platform::HeadlessConsole console;
  lmax = kMaxLines;
  allocate_lines();
  platform::TextReader reader;
  reader.open_memory(bytes);
  LoadWork work;
  EXPECT_EQ(exit_status([&] { load_from(reader, "in.log", platform::Encoding::kDetect, &work); }),
            -1);
  return work;
}

// The loader's work, in the bytes each stage touches, grows with the
// capture and no faster, whatever the line ends: each byte is touched a
// bounded number of times. The captures are longer than two blocks, so
// that both are read the same way.
TEST(Loader, EachStageTouchesEachByteABoundedNumberOfTimes) {
  struct Stage {
    const char* name;
    std::size_t LoadWork::*bytes;
  };
  const Stage stages[] = {{"block source", &LoadWork::source},
                          {"UTF-8 check", &LoadWork::check},
                          {"Shift-JIS reading", &LoadWork::shift_jis},
                          {"UTF-8 reading", &LoadWork::utf8}};
  constexpr std::size_t kTimes = 6;  // the most any stage touches a byte
  for (const char* end : {"\n", "\r\n", "\r", ""})
    for (const bool utf8 : {false, true}) {
      const std::string once = capture(10000, end, utf8);
      const std::string twice = capture(20000, end, utf8);
      for (const std::size_t block : {std::size_t{4096}, std::size_t{0}}) {
        const testing::LoadBlock set(block);
        SCOPED_TRACE(::testing::Message()
                     << ::testing::PrintToString(end) << (utf8 ? " UTF-8" : " Shift-JIS")
                     << ", block " << block);
        const LoadWork base = work_of(once);
        const LoadWork work = work_of(twice);
        for (const Stage& stage : stages) {
          EXPECT_LE(work.*stage.bytes, kTimes * twice.size()) << stage.name;
          // In proportion, give or take the message lines that happen to
          // begin a piece of a line that has no ends.
          EXPECT_LE(work.*stage.bytes, 2 * (base.*stage.bytes) * 5 / 4 + 2 * kPiece)
              << stage.name << ", twice the capture";
        }
      }
    }
}

}  // namespace
}  // namespace selkora
