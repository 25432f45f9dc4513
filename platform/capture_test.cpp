// Captures in UTF-8: the encoding asked for, the UTF-8 check fed in blocks,
// the conversion to Shift-JIS against iconv itself, and the echo of UTF-8
// lines to a file and to a terminal.
#include "platform/capture.hpp"

#include "platform/console.hpp"

#include <gtest/gtest.h>
#include <iconv.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/headless.hpp"
#include "platform/sjis_literal.hpp"
#include "tests/test_files.hpp"

namespace platform {
namespace {

using namespace std::string_literals;

using selkora::testing::utf8;

using selkora::testing::repeat;

// UTF-8 by its definition: the shortest form of a scalar value.
bool reference_valid(const std::string& s) {
  for (std::size_t i = 0; i < s.size();) {
    const auto b = static_cast<unsigned char>(s[i]);
    // A byte from 0x80 to 0xBF cannot start a character, so it gets length 0 and the next line
    // rejects it.
    const int length = b < 0x80 ? 1 : b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : b >= 0xC0 ? 2 : 0;
    // The size test comes before any s[i + k] is read, so a character cut off at the end is
    // refused without reading past the string.
    if (length == 0 || i + length > s.size()) return false;
    // The mask keeps the payload bits of the lead byte. For 漢 (E6 BC A2) the length is 3, the mask
    // 0x0F and the start value 6; the two continuation bytes then bring it to 0x6F22.
    char32_t cp = length == 1 ? b : b & (0xFF >> (length + 1));
    for (int k = 1; k < length; ++k) {
      const auto c = static_cast<unsigned char>(s[i + k]);
      if ((c & 0xC0) != 0x80) return false;
      cp = cp << 6 | (c & 0x3F);
    }
    // Encoding the value again exposes overlong forms: C0 80 decodes to 0, which needs one byte,
    // not two. The range and surrogate tests stand first, so utf8() is asked for scalar values
    // alone.
    if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF) || utf8(cp).size() != std::size_t(length))
      return false;
    i += static_cast<std::size_t>(length);
  }
  return true;
}

// The check fed a byte at a time and in two halves gives the answer it gives whole.
bool checked(const std::string& s) {
  const bool whole = is_utf8(s);
  Utf8Check bytes;
  // Every multibyte character is split here, so the check has to carry its place in a sequence
  // from one feed to the next.
  for (char c : s) bytes.feed(&c, 1);
  EXPECT_EQ(bytes.is_utf8(), whole) << ::testing::PrintToString(s);
  Utf8Check halves;
  halves.feed(s.data(), s.size() / 2);
  // The second half takes the odd byte: five bytes go in as two and three. An empty text becomes
  // two feeds of length zero, which must leave the answer as it was.
  halves.feed(s.data() + s.size() / 2, s.size() - s.size() / 2);
  EXPECT_EQ(halves.is_utf8(), whole) << ::testing::PrintToString(s);
  return whole;
}

TEST(Utf8Check, TellsUtf8FromShiftJisAndAscii) {
  struct Case {
    const char* name;
    std::string text;
    bool utf8;
  };
  // The flag means "recognised as UTF-8", not merely "well formed": plain ASCII and the empty text
  // are expected false because nothing in them tells the encodings apart.
  const std::vector<Case> cases = {
      {"kanji", "1234 漢字\r\n", true},
      {"a byte-order mark alone",
       "\xEF\xBB\xBF"
       "1234 x\n",
       true},
      {"an emoji", "   1 \xF0\x9F\x98\x80\n", true},
      {"ascii only", "1234 text\r\n", false},
      {"empty", "", false},
      {"shift-jis", "1234 \x8A\xBF\x8E\x9A", false},  // 漢字
      {"half-width katakana in shift-jis that look like a sequence", "\xC3\xBD\xC4", false},
      {"overlong", "\xC0\x80", false},
      {"overlong three bytes", "\xE0\x80\x80", false},
      {"surrogate", "\xED\xA0\x80", false},
      {"above U+10FFFF", "\xF4\x90\x80\x80", false},
      {"stray continuation", "abc\x80", false},
      {"cut at the end", "漢字\xE5\xAD", false},
      {"valid after an invalid byte", "\xFF漢", false},
  };
  for (const Case& c : cases) EXPECT_EQ(checked(c.text), c.utf8) << c.name;

  // E6 BC are the first two bytes of 漢. They count as multibyte and break no rule, yet is_utf8()
  // must stay false until A2 completes the character.
  Utf8Check unfinished;
  unfinished.feed("\xE6\xBC", 2);
  EXPECT_TRUE(unfinished.valid()) << "unfinished is not invalid yet";
  EXPECT_TRUE(unfinished.multibyte());
  EXPECT_FALSE(unfinished.is_utf8());
  unfinished.feed("\xA2", 1);
  EXPECT_TRUE(unfinished.is_utf8());
}

TEST(Utf8Check, AgreesWithTheDefinitionOnEverySequenceOfUpToThreeBytes) {
  std::string s(3, '\0');
  // Starting at 0x80 puts a high byte in each string. Without one the two functions would differ
  // by design: reference_valid() accepts pure ASCII and is_utf8() does not.
  for (int a = 0x80; a < 0x100; ++a)
    for (int b = 0; b < 0x100; ++b) {
      s.assign({static_cast<char>(a), static_cast<char>(b)});
      ASSERT_EQ(is_utf8(s), reference_valid(s)) << ::testing::PrintToString(s);
      if (a < 0xE0 || a > 0xF4) continue;
      // The third byte runs from 0x70 to 0xCF, past both ends of the continuation range 0x80 to
      // 0xBF.
      for (int c = 0x70; c < 0xD0; ++c) {
        s.assign({static_cast<char>(a), static_cast<char>(b), static_cast<char>(c)});
        ASSERT_EQ(is_utf8(s), reference_valid(s)) << ::testing::PrintToString(s);
        if (a >= 0xF0) {
          // Four-byte leads were compared as a cut sequence just above; a fixed valid last byte
          // completes them, so limits such as F4 8F against F4 90 are decided by the second byte.
          s += '\x80';
          ASSERT_EQ(is_utf8(s), reference_valid(s)) << ::testing::PrintToString(s);
        }
      }
    }
}

TEST(Utf8Check, LongTextsWithAFaultAnywhere) {
  // Long enough for the 32-byte bulk check, with faults at every offset and
  // across every block boundary of a feed.
  const std::string text = repeat("1234 漢字かなｱ¥😀 text ─\r\n", 12);
  // The unbroken text has to pass first, or the comparisons below could agree on a fault that was
  // in it from the start.
  ASSERT_TRUE(is_utf8(text));
  const std::vector<std::string> faults = {
      "\x80", "\xC0\x80", "\xE0\x80\x80", "\xED\xA0\x80", "\xF4\x90\x80\x80",
      "\xF8", "\xE6\xBC", "\xFF",         "\xC3",         "\xF0\x9F\x98"};
  for (const std::string& fault : faults) {
    // One repeated line is 37 bytes, which shares no factor with 7, so the steps through the 444
    // bytes reach each offset within a line, the middle of characters included.
    for (std::size_t at = 0; at <= text.size(); at += 7) {
      const std::string bad = text.substr(0, at) + fault + text.substr(at);
      ASSERT_EQ(is_utf8(bad), reference_valid(bad))
          << ::testing::PrintToString(fault) << " at " << at;
      // The first two cuts end a block right before the fault and one byte into it; 64 and 100
      // stay put while the fault moves past them.
      for (std::size_t cut : {at, at + 1, std::size_t{64}, std::size_t{100}}) {
        // Both sizes are unsigned, so a cut beyond the end would make the second feed's length
        // wrap round.
        if (cut > bad.size()) continue;
        Utf8Check blocks;
        blocks.feed(bad.data(), cut);
        blocks.feed(bad.data() + cut, bad.size() - cut);
        ASSERT_EQ(blocks.is_utf8(), reference_valid(bad))
            << ::testing::PrintToString(fault) << " at " << at << ", fed cut at " << cut;
      }
    }
  }
  // A long text of ASCII alone is no UTF-8; one byte above makes it so.
  EXPECT_FALSE(is_utf8(std::string(1000, 'a')));
  EXPECT_TRUE(is_utf8(std::string(1000, 'a') + "é" + std::string(100, 'b')));
}

TEST(Utf8Check, RandomTextsAgreeWithTheDefinition) {
  // The first seven pieces are whole characters and the rest are fragments, so their order matters
  // to the index below. Fragments can still join into valid text, as C2 and BF do, which is why
  // the expected answer is computed.
  const std::vector<std::string> pieces = {"a",    " ",        "\r\n", "é",    "漢",
                                           "ｱ",    "😀",        "\x80", "\xE6", "\xBC",
                                           "\xF0", "\xED\xA0", "\xC2", "\xBF"};
  // A fixed seed gives the same texts on each run, so a failure can be repeated.
  std::uint32_t seed = 7;
  auto next = [&] { return seed = seed * 1103515245 + 12345, (seed >> 16) & 0x7fff; };
  for (int round = 0; round < 3000; ++round) {
    std::string s;
    const int length = static_cast<int>(next() % 200);
    // Mostly valid text, a fault now and then.
    for (int k = 0; k < length; ++k) s += pieces[next() % (next() % 8 == 0 ? pieces.size() : 7)];
    // reference_valid() is true for ASCII alone, so a high byte is required as well to match
    // is_utf8().
    const bool want = reference_valid(s) &&
                      std::any_of(s.begin(), s.end(), [](char c) { return (c & 0x80) != 0; });
    ASSERT_EQ(is_utf8(s), want) << ::testing::PrintToString(s);
  }
}

// What iconv -f UTF-8 -t CP932 makes of one character; "" when it fails.
std::string iconv_cp932(const std::string& utf8_char) {
  static iconv_t cd = iconv_open("CP932", "UTF-8");
  char out[16];
  char* ip = const_cast<char*>(utf8_char.data());
  char* op = out;
  std::size_t il = utf8_char.size(), ol = sizeof out;
  // The descriptor is kept between calls; this puts it back in its initial state, so a failed
  // character cannot affect the next one.
  iconv(cd, nullptr, nullptr, nullptr, nullptr);
  if (iconv(cd, &ip, &il, &op, &ol) == static_cast<std::size_t>(-1)) return "";
  // The length comes from how far op moved, so a converted NUL is a string of one byte and not
  // mistaken for the empty failure result.
  return std::string(out, static_cast<std::size_t>(op - out));
}

TEST(Utf8ToShiftJis, ConvertsEveryCharacterAsIconvDoes) {
  const std::string geta = "\x81\xAC";
  for (char32_t cp = 0; cp < 0x10000; ++cp) {
    if (cp >= 0xD800 && cp <= 0xDFFF) continue;
    const std::string want = iconv_cp932(utf8(cp));
    const std::string got = to_shift_jis(utf8(cp));
    ASSERT_EQ(got, want.empty() ? geta : want) << "U+" << std::hex << static_cast<unsigned>(cp);
    // The loader's bound on a line's bytes holds.
    const std::string in = "ab" + utf8(cp) + "c";
    // The surrounding a, b and c add one byte each: for 漢, which converts to two bytes, the bound
    // must be at least 5.
    ASSERT_GE(Utf8ToShiftJis::most(in.data(), in.size()), got.size() + 3)
        << "U+" << std::hex << static_cast<unsigned>(cp);
  }
}

TEST(Utf8ToShiftJis, WhatShiftJisCannotHoldBecomesGeta) {
  struct Case {
    const char* name;
    std::string utf8;
    std::string sjis;
  };
  // A cut sequence gives one geta for all its bytes (F0 9F 98), stray continuation bytes one each.
  // Some literals are split because a following letter such as "a" would be read as part of the
  // hex escape.
  const std::vector<Case> cases = {
      {"kana and kanji", "アｱ漢", "\x83\x41\xB1\x8A\xBF"},
      {"yen and overline become ASCII", "¥‾", "\\~"},
      {"wave dash", "〜", "\x81\x60"},
      {"box drawing as code page 932 has it", "─┌", "\x84\x9F\x84\xA1"},
      {"an emoji", "a😀b",
       "a\x81\xAC"
       "b"},
      {"outside code page 932", "é€", "\x81\xAC\x81\xAC"},
      {"geta itself", "〓", "\x81\xAC"},
      {"nul and control bytes", "a\0\x1b"s, "a\0\x1b"s},
      {"a cut sequence then ASCII",
       "\xE3\x81"
       "a",
       "\x81\xAC"
       "a"},
      {"each stray continuation byte", "\x80\x80", "\x81\xAC\x81\xAC"},
      {"a cut sequence at the end", "\xF0\x9F\x98", "\x81\xAC"},
      {"a lead byte that never leads", "\xC1\xF5", "\x81\xAC\x81\xAC"},
      {"nothing", "", ""},
      {"a sequence cut short alone", "\xE3\x81", "\x81\xAC"},
      {"kana, box drawing, an emoji, a stray byte, kanji and the wave dash together",
       "Aあ┌─ｱ😀\xFF漢\u301C",
       "A\x82\xA0\x84\xA1\x84\x9F\xB1\x81\xAC\x81\xAC\x8A\xBF\x81\x60"},
  };
  for (const Case& c : cases) EXPECT_EQ(to_shift_jis(c.utf8), c.sjis) << c.name;
}

TEST(Utf8ToShiftJis, TakeStopsAtTheRoomAndCutsTheLastCharacter) {
  Utf8ToShiftJis converter;
  const std::string text = "1アイ";  // 1, 0x8341, 0x8343
  struct Case {
    int room;
    std::size_t consumed;
    std::string made;
    int cut;
  };
  // With room 2, "1" takes one byte and only the lead 0x83 of ア fits: all of its three UTF-8 bytes
  // are consumed, making 4, and the trail byte 0x41 is handed back in cut. Otherwise cut is -1.
  const std::vector<Case> cases = {
      {0, 0, "", -1},
      {1, 1, "1", -1},
      {2, 4, "1\x83", 0x41},
      {3, 4, "1\x83\x41", -1},
      {4, 7, "1\x83\x41\x83", 0x43},
      {80, 7, "1\x83\x41\x83\x43", -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.room);
    char out[80];
    const Utf8ToShiftJis::Step step = converter.take(text.data(), text.size(), out, c.room);
    EXPECT_EQ(step.consumed, c.consumed);
    EXPECT_EQ(std::string(out, static_cast<std::size_t>(step.produced)), c.made);
    EXPECT_EQ(step.cut, c.cut);
    // A null output asks for the counts alone, which must match those of the real conversion.
    const Utf8ToShiftJis::Step counted = converter.take(text.data(), text.size(), nullptr, c.room);
    EXPECT_EQ(counted.consumed, step.consumed);
    EXPECT_EQ(counted.produced, step.produced);
    EXPECT_EQ(counted.cut, step.cut);
  }
  // Exact without the characters of one Shift-JIS byte, at every length.
  std::string grown;
  for (int i = 0; i < 120; ++i) {
    EXPECT_EQ(Utf8ToShiftJis::most(grown.data(), grown.size()), to_shift_jis(grown).size())
        << ::testing::PrintToString(grown);
    grown += i % 3 == 0 ? "漢" : i % 5 == 0 ? "😀" : i % 7 == 0 ? "é" : "a";
  }
  // Here ｱ, ¥ and ‾ shrink from several UTF-8 bytes to one, so most() may exceed the true size but
  // must not fall below it.
  for (const std::string& s : {"abc"s, "アｱ¥‾😀漢字"s, "\t\0x"s, ""s, repeat("ｱ漢a¥‾─😀", 9)})
    EXPECT_GE(Utf8ToShiftJis::most(s.data(), s.size()), to_shift_jis(s).size()) << s;
}

TEST(Capture, EncodingAskedForByTheEnvironment) {
  struct Case {
    const char* value;  // nullptr: unset
    Encoding encoding;
  };
  // Letter case is ignored, but the spelling must otherwise match: a trailing space or "shift-jis"
  // with a hyphen falls back to detection.
  const std::vector<Case> cases = {
      {nullptr, Encoding::kDetect},       {"", Encoding::kDetect},
      {"sjis", Encoding::kShiftJis},      {"SJIS", Encoding::kShiftJis},
      {"Shift_JIS", Encoding::kShiftJis}, {"cp932", Encoding::kShiftJis},
      {"CP932", Encoding::kShiftJis},     {"utf-8", Encoding::kUtf8},
      {"UTF-8", Encoding::kUtf8},         {"utf8", Encoding::kUtf8},
      {"Utf8", Encoding::kUtf8},          {"latin1", Encoding::kDetect},
      {"utf-8 ", Encoding::kDetect},      {"shift-jis", Encoding::kDetect},
  };
  for (const Case& c : cases) {
    if (c.value == nullptr)
      unsetenv("SELKORA_ENCODING");
    else
      setenv("SELKORA_ENCODING", c.value, 1);
    EXPECT_EQ(requested_encoding(), c.encoding) << (c.value ? c.value : "unset");
  }
  // The environment belongs to the whole process, so the last value must not reach later tests.
  unsetenv("SELKORA_ENCODING");
}

TEST(Capture, Utf8LinesGoToAFileAsTheyAreAndToATerminalConverted) {
  const std::string line = "   1 漢字😀\x1b[31m\t\xE3\x81|ｱ";
  {
    HeadlessConsole console;
    out_puts_utf8(line);
    EXPECT_EQ(console.out(), line + "\n");
  }
  struct Case {
    const char* codeset;
    std::string shown;
  };
  // In ASCII the seven placeholders before "[31m" are two columns each for 漢, 字 and 😀 and one for
  // the escape. The tab passes through in both cases.
  const std::vector<Case> cases = {
      // The escape shows as a placeholder, the cut sequence as its 〓's two columns.
      {"UTF-8", "   1 漢字😀?[31m\t??|ｱ\n"},
      // A terminal that shows ASCII only: one placeholder per column.
      {"ANSI_X3.4-1968", "   1 ???????[31m\t??|?\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.codeset);
    // stdout_is_terminal sends out_puts_utf8() down its converting branch; the console above took
    // the one that leaves bytes unchanged.
    HeadlessConsole console(
        HeadlessConsole::Options{.codeset = c.codeset, .stdout_is_terminal = true});
    out_puts_utf8(line);
    EXPECT_EQ(console.out(), c.shown);
  }
}

}  // namespace
}  // namespace platform
