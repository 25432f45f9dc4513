#include "src/loader.hpp"

#include <gtest/gtest.h>

#include <clocale>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/console.hpp"
#include "platform/headless.hpp"
#include "platform/sjis.hpp"
#include "src/output.hpp"
#include "src/screen.hpp"
#include "src/store.hpp"
#include "tests/support.hpp"

namespace selkora {
namespace {

using namespace std::string_literals;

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

TEST(Loader, NumberFieldWhiteSpaceIsAsciiWhateverTheLocale) {
  // atol skips blank, \t, \n, \v, \f and \r; no other byte, whatever the
  // locale calls white space.
  std::setlocale(LC_ALL, "");
  for (int b = 0; b < 256; ++b) {
    const std::string piece = std::string(1, static_cast<char>(b)) + "  7 x";
    std::int16_t number = 0;
    const bool yes = is_message_line(piece.data(), static_cast<int>(piece.size()), &number);
    const bool space = b == ' ' || (b >= '\t' && b <= '\r');
    EXPECT_EQ(yes, space || (b >= '1' && b <= '9')) << "byte " << b;
    if (space) {
      EXPECT_EQ(number, 7) << "byte " << b;
    }
  }
  std::setlocale(LC_ALL, "C");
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

// What one loading left: its exit, its output and every slot and number.
struct Outcome {
  int status;
  std::string out;
  int lines;
  std::vector<std::string> slots;  // all 81 bytes of every slot, the spare one too
  std::vector<std::int16_t> numbers;
  bool operator==(const Outcome&) const = default;
};

using Loader = std::function<void(platform::TextReader&, const char*)>;

void load_shift_jis(platform::TextReader& reader, const char* name) {
  load_from(reader, name, platform::Encoding::kShiftJis);
}
void load_detecting(platform::TextReader& reader, const char* name) {
  load_from(reader, name, platform::Encoding::kDetect);
}

Outcome outcome(const Loader& loader, const std::string& bytes, std::size_t max_read,
                std::int16_t capacity, const std::string& keys) {
  platform::HeadlessConsole console;
  console.type(keys);
  lmax = capacity;
  allocate_lines();
  readline = 0;
  std::fill(std::begin(linenumber), std::end(linenumber), 0);
  clear_marks();
  platform::TextReader reader;
  reader.open_memory(bytes, max_read);
  Outcome o;
  o.status = exit_status([&] { loader(reader, "in.log"); });
  o.out = console.out();
  o.lines = readline;
  for (int k = 0; k <= lmax; ++k) {
    o.slots.emplace_back(linebuf[k], kSlotSize);
    o.numbers.push_back(linenumber[k]);
  }
  return o;
}

// How the loader reads: its block and what one read of the input hands out.
struct Reads {
  std::size_t block;  // 0: the loader's own
  std::size_t max_read;
};
// Block edges everywhere, a pipe's small reads, and the loader as it runs.
const std::vector<Reads> kReads = {{1024, 0},  {1024, 1}, {1024, 7}, {4096, 0},
                                   {4096, 81}, {0, 0},    {0, 4093}};

// Sets the loader's block while it lives.
class LoadBlock {
 public:
  explicit LoadBlock(std::size_t bytes) : previous_(set_load_block(bytes)) {
    if (bytes == 0) set_load_block(previous_);
  }
  ~LoadBlock() { set_load_block(previous_); }
  LoadBlock(const LoadBlock&) = delete;
  LoadBlock& operator=(const LoadBlock&) = delete;

 private:
  std::size_t previous_;
};

std::string describe(const Reads& r) {
  return "block " + (r.block == 0 ? std::string("as it runs") : std::to_string(r.block)) +
         ", reads of " + (r.max_read == 0 ? std::string("any size") : std::to_string(r.max_read));
}

// Names the first difference of two loadings.
void expect_same(const Outcome& got, const Outcome& want, const std::string& what) {
  if (got == want) return;
  ADD_FAILURE() << what << ": status " << got.status << " (want " << want.status << "), "
                << got.lines << " lines (want " << want.lines << ")\n  out "
                << ::testing::PrintToString(got.out) << "\n want "
                << ::testing::PrintToString(want.out);
  for (std::size_t k = 0; k < want.slots.size(); ++k)
    if (got.slots[k] != want.slots[k] || got.numbers[k] != want.numbers[k])
      ADD_FAILURE() << "  slot " << k << ": " << ::testing::PrintToString(got.slots[k])
                    << " number " << got.numbers[k] << ", want "
                    << ::testing::PrintToString(want.slots[k]) << " number " << want.numbers[k];
}

// The block scan leaves exactly what reading piece by piece leaves, however
// the input's reads are cut, with Shift-JIS asked for and detected.
void expect_same_as_pieces(const std::string& name, const std::string& bytes,
                           std::int16_t capacity = kSmallLines, const std::string& keys = "y") {
  const Outcome want = outcome(load_from_pieces, bytes, 0, capacity, keys);
  for (const Loader& loader : {Loader(load_shift_jis), Loader(load_detecting)})
    for (const Reads& reads : kReads) {
      const LoadBlock block(reads.block);
      const Outcome got = outcome(loader, bytes, reads.max_read, capacity, keys);
      if (got == want) continue;
      expect_same(got, want, name + ", " + describe(reads));
      return;
    }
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

// ---- UTF-8 captures ----------------------------------------------------------

// A capture from its loading to its end, as a user meets it.
struct Journey {
  int status = -1;  // of the loading; -1 when it went on
  std::string out;  // what the loading printed
  Outcome loaded;
  std::vector<platform::Cell> screen;  // the framed list, edge guard applied
  std::string ranges;                  // the read-all range file
  std::string picked;                  // the pick list file with every line marked
  std::string echo;                    // the echo of every line
  std::string unguarded_echo;          // the same before the edge guard
};

Journey run_capture(const std::string& bytes, const TempDir& dir, std::size_t max_read = 0,
                    platform::Encoding encoding = platform::Encoding::kDetect) {
  Journey r;
  r.loaded = outcome(
      [&](platform::TextReader& reader, const char* name) { load_from(reader, name, encoding); },
      bytes, max_read, kMaxLines, "y");
  r.status = r.loaded.status;
  r.out = r.loaded.out;
  if (r.status != -1) return r;
  normalise_wrap();
  {
    platform::HeadlessConsole console;
    platform::TextWriter writer;
    exit_status([&] { allmode(writer, dir.file("ranges.dat").c_str()); });
    r.ranges = testing::read_file(dir.file("ranges.dat"));
  }
  cut_newlines();
  platform::HeadlessConsole console;
  const std::string notice = "\nファイル "_sj;
  for (int i = 0; i < readline; ++i) linestatus[i] = 1;
  {
    platform::TextWriter writer;
    picklist(writer, dir.file("TMP.DAT").c_str());
    r.unguarded_echo = console.out().substr(0, console.out().rfind(notice));
    console.clear_out();
    clear_marks();
  }
  edge_guard(78);
  testing::show_list(true);
  for (int y = 1; y <= console.model().rows(); ++y)
    for (int x = 1; x <= console.model().columns(); ++x)
      r.screen.push_back(console.model().cell(x, y));
  for (int i = 0; i < readline; ++i) linestatus[i] = 1;
  console.clear_out();
  platform::TextWriter writer;
  picklist(writer, dir.file("TMP.DAT").c_str());
  r.echo = console.out().substr(0, console.out().rfind(notice));
  r.picked = testing::read_file(dir.file("TMP.DAT"));
  return r;
}

std::string utf8_notice() { return "UTF-8 のファイルとして読み込みます。\n"_sj; }

// The output of a Shift-JIS loading with the UTF-8 notice after the reading notice.
std::string with_utf8_notice(const std::string& out) {
  std::string s = out;
  return s.insert(reading("in.log").size(), utf8_notice());
}

// The sample capture in UTF-8, as iconv -f CP932 -t UTF-8 makes it.
std::string sample_in_utf8() {
  // The source tree is where this file is.
  const std::string sample = testing::read_file(
      (std::filesystem::path(__FILE__).parent_path().parent_path() / "examples/capture.log")
          .string());
  EXPECT_FALSE(sample.empty());
  return testing::utf8_form(sample);
}

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t nl = text.find('\n', at);
    lines.push_back(text.substr(at, nl - at));
    at = nl == std::string::npos ? text.size() : nl + 1;
  }
  return lines;
}

std::string repeat(const std::string& s, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += s;
  return out;
}

TEST(Loader, Utf8CaptureIsReadAsItsShiftJisForm) {
  const std::string bom = "\xEF\xBB\xBF";
  struct Case {
    const char* name;
    std::string utf8;
    bool round_trip;  // every character comes back from Shift-JIS as it was
  };
  const std::vector<Case> cases = {
      {"the sample", sample_in_utf8(), true},
      {"a piece boundary after three-byte characters",
       "   1 " + repeat("漢", 36) + "abc" + "  22 piece two\r\n", true},
      {"a kanji cut by the piece boundary, kept whole in the first piece",
       "   3 " + repeat("漢", 37) + "字" + "  44 x\r\n", false},
      {"a message line in the second piece only",
       "header\r\nxx" + repeat("漢", 39) + "  22 x\r\n" + "x\ry" + repeat("字", 39) + "  23 y\r\n",
       true},
      {"half-width katakana: three bytes, one in Shift-JIS",
       "   5 " + repeat("ｱ", 40) + std::string(35, 'b') + "  66 kana\r\n", true},
      {"box characters, yen, overline, wave dash", "   7 ┌─┐│└┘ ¥‾〜\r\n", false},
      {"characters Shift-JIS cannot hold",
       "   8 😀 é € 𠮟\r\n   9 " + repeat("漢", 37) + "😀" + "  99 y\r\n", false},
      {"a byte-order mark", bom + "  10 first\r\n  11 second\r\n", true},
      {"nul and 0x1a", "  12 漢\0字\r\n  13 x\x1a  14 漢\r\n"s, true},
      {"a line longer than a block", "  15 x" + repeat("漢字", 20000) + "\r\n  16 x\r\n", true},
      {"a long ASCII line that turns UTF-8 far into it",
       "  20 " + std::string(39995, 'a') + "  21 piece " + std::string(70, 'b') + "漢字  22 x\r\n",
       true},
      {"full-width digits are no number", "１２３４ x\r\n  17 y\r\n", true},
      {"the edge guard", "  18 " + std::string(71, 'a') + "漢" + "tail\r\n", false},
      {"over capacity",
       [] {
         std::string s;
         for (int i = 0; i < 1600; ++i) s += std::to_string(1000 + i % 9000) + " 漢字の行\r\n";
         return s;
       }(),
       true},
  };
  const platform::sjis::Codeset utf8("UTF-8");
  TempDir dir;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string text = c.utf8.starts_with(bom) ? c.utf8.substr(3) : c.utf8;
    const Journey want = run_capture(platform::to_shift_jis(text), dir);
    ASSERT_EQ(want.status, -1);
    for (const Reads& reads : kReads) {
      SCOPED_TRACE(describe(reads));
      const LoadBlock block(reads.block);
      const Journey got = run_capture(c.utf8, dir, reads.max_read);
      ASSERT_EQ(got.status, -1);
      // Standard output is UTF-8 throughout, the messages too.
      EXPECT_EQ(got.out, utf8.to_terminal(with_utf8_notice(want.out)));
      expect_same(got.loaded,
                  Outcome{want.loaded.status, got.loaded.out, want.loaded.lines, want.loaded.slots,
                          want.loaded.numbers},
                  "the slots");
      for (std::size_t k = 0; k < want.screen.size(); ++k) {
        if (got.screen[k] == want.screen[k]) continue;
        ADD_FAILURE() << "the list screen differs at column " << k % 80 + 1 << ", row "
                      << k / 80 + 1;
        break;
      }
      EXPECT_EQ(got.ranges, want.ranges);
      EXPECT_EQ(got.picked, want.picked);
      // The echo is the capture's own bytes.
      if (c.round_trip) {
        EXPECT_EQ(got.echo, utf8.to_terminal(want.echo));
      }
      const std::vector<std::string> echoed = lines_of(got.unguarded_echo);
      EXPECT_EQ(echoed.size(), lines_of(want.echo).size());
      for (const std::string& line : echoed)
        EXPECT_NE(text.find(line), std::string::npos) << ::testing::PrintToString(line);
    }
  }
}

TEST(Loader, Utf8EchoKeepsWhatShiftJisCannotHoldAndBlanksWhatTheGuardBlanks) {
  struct Case {
    const char* name;
    std::string utf8;
    std::string echo;
  };
  const std::string a71(71, 'a');
  const std::vector<Case> cases = {
      {"an emoji and a cut kanji", "   3 😀" + repeat("漢", 36) + "字" + "  44 x\r\n",
       "   3 😀" + repeat("漢", 36) + "字\n"},
      {"a kanji at the last shown byte", "  18 " + a71 + "漢ta\r\n", "  18 " + a71 + "  ta\n"},
      {"an emoji there", "  18 " + a71 + "😀ta\r\n", "  18 " + a71 + "  ta\n"},
      {"a kanji that ends there", "  18 " + a71.substr(1) + "漢tai\r\n",
       "  18 " + a71.substr(1) + "漢tai\n"},
      {"half-width katakana there", "  18 " + a71 + "ｱｲta\r\n", "  18 " + a71 + "ｱｲta\n"},
      {"a line cut at a nul", "  19 漢\0字\r\n"s, "  19 漢\n"},
  };
  TempDir dir;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Journey got = run_capture(c.utf8, dir);
    ASSERT_EQ(got.status, -1);
    EXPECT_EQ(got.echo, c.echo);
  }
}

TEST(Loader, EncodingAskedFor) {
  TempDir dir;
  const std::string capture = "   1 漢字\r\n   2 x\r\n";
  // UTF-8 asked for: as detected.
  const Journey detected = run_capture(capture, dir);
  const Journey asked = run_capture(capture, dir, 0, platform::Encoding::kUtf8);
  EXPECT_EQ(asked.out, detected.out);
  EXPECT_EQ(asked.echo, detected.echo);
  // Shift-JIS asked for: a UTF-8 file read as before.
  expect_same(outcome(load_shift_jis, capture, 0, kMaxLines, ""),
              outcome(load_from_pieces, capture, 0, kMaxLines, ""), "Shift-JIS asked for");
  // UTF-8 asked for on a file that is not UTF-8: what is no UTF-8 is 〓,
  // and the echo keeps the file's bytes.
  const std::string mixed =
      "   1 a\xFF"
      "b\x82\xA0\r\n   2 ASCII\r\n";
  const Journey forced = run_capture(mixed, dir, 0, platform::Encoding::kUtf8);
  EXPECT_EQ(forced.out, platform::sjis::Codeset("UTF-8").to_terminal(reading("in.log") +
                                                                    utf8_notice() + lines_read(2)));
  const std::string geta = "\x81\xAC";  // 〓
  EXPECT_EQ(forced.loaded.slots[0].substr(0, 14), "   1 a" + geta + "b" + geta + geta + "\n");
  EXPECT_EQ(forced.echo,
            "   1 a\xFF"
            "b\x82\xA0\n   2 ASCII\n");
  // Detected, the same file is Shift-JIS.
  expect_same(outcome(load_detecting, mixed, 0, kMaxLines, ""),
              outcome(load_from_pieces, mixed, 0, kMaxLines, ""), "not UTF-8, detected");
  // An invalid sequence at the very end makes a UTF-8 file Shift-JIS.
  const std::string cut = sample_in_utf8() + "\xE6\xBC";
  expect_same(outcome(load_detecting, cut, 7, kMaxLines, ""),
              outcome(load_from_pieces, cut, 0, kMaxLines, ""), "cut at the end");
}

}  // namespace
}  // namespace selkora
