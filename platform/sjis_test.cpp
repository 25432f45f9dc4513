#include "platform/sjis.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/sjis_literal.hpp"

namespace platform::sjis {
namespace {

// jstrstr: offsets into s, -1 for no match.
TEST(SjisFind, MatchesOnlyAtCharacterBoundaries) {
  struct Case {
    std::string s, t;
    int at;
  };
  const std::vector<Case> cases = {
      {"abc", "", 0},         // empty pattern matches at s
      {"", "", 0},            //
      {"", "a", -1},          //
      {"abc", "abcd", -1},    // pattern longer than the text
      {"abcabc", "ca", 2},    //
      {"\x83\x41", "A", -1},  // 0x41 as a trail byte is not "A"
      {"\x83\x41"
       "A",
       "A", 2},  // the "A" after the character is
      {"\x83\x41"
       "A",
       "\x41"
       "A",
       -1},  // a match starting on a trail byte
      {"x\x82\xa0\x82\xa2", "\xa0\x82", -1},
      {"x\x82\xa0\x82\xa2", "\x82\xa2", 3},
      {"\xb1\x41", "A", 1},         // half-width katakana is one byte
      {"\x81\x81\x81", "\x81", 0},  // lead byte as the first byte of a match
      {"\x81\x81\x81", "\x81\x81", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.s) + " / " + testing::PrintToString(c.t));
    const char* r = find(c.s.c_str(), c.t.c_str());
    EXPECT_EQ(r == nullptr ? -1 : static_cast<int>(r - c.s.c_str()), c.at);
  }
}

TEST(SjisFind, LeadByteBeforeTheEndDoesNotSkipPastIt) {
  // Bytes after the NUL must never be looked at.
  const char s[] = "\x83\0A";
  EXPECT_EQ(find(s, "A"), nullptr);
  const char odd[] =
      "ab\x83\0\x41"
      "A";
  EXPECT_EQ(find(odd, "A"), nullptr);
  EXPECT_EQ(find(odd, "\x83"), odd + 2);
}

TEST(SjisBytes, LeadTrailAndWidthEdges) {
  struct Lead {
    unsigned char c;
    bool lead;
  };
  for (const Lead& l : std::vector<Lead>{{0x80, false},
                                         {0x81, true},
                                         {0x9F, true},
                                         {0xA0, false},
                                         {0xDF, false},
                                         {0xE0, true},
                                         {0xFC, true},
                                         {0xFD, false},
                                         {0x41, false}}) {
    EXPECT_EQ(is_lead(l.c), l.lead) << std::hex << int{l.c};
  }
  for (unsigned char c : {0x3F, 0x7F, 0xFD}) EXPECT_FALSE(is_trail(c)) << std::hex << int{c};
  for (unsigned char c : {0x40, 0x7E, 0x80, 0xFC}) EXPECT_TRUE(is_trail(c)) << std::hex << int{c};

  struct Width {
    unsigned char lead, trail;
    int columns;
  };
  for (const Width& w : std::vector<Width>{{0x85, 0x40, 1},
                                           {0x85, 0xFC, 1},
                                           {0x86, 0x40, 1},
                                           {0x86, 0x9E, 1},
                                           {0x86, 0x9F, 2},
                                           {0x84, 0x9F, 2},
                                           {0x87, 0x40, 2},
                                           {0x82, 0xA0, 2}}) {
    EXPECT_EQ(width(w.lead, w.trail), w.columns) << std::hex << int{w.lead} << int{w.trail};
  }
}

TEST(SjisCodeset, ToTerminal) {
  struct Case {
    const char* codeset;
    std::string sjis;
    std::string out;
  };
  const std::vector<Case> cases = {
      // An escape sequence inside a line never reaches the terminal.
      {"UTF-8", "A\x1b[31mB\tC\r\n", "A?[31mB\tC?\n"},
      {"UTF-8", "あ┌ｱ↑"_sj, "あ┌ｱ↑"},
      {"UTF-8", std::string("a\0b", 3), "a?b"},
      {"UTF-8", "x\x83", "x?"},
      {"UTF-8", "\x83\x0d", "??"},
      {"UTF-8", "\x86\xa0\x85\x40", "???"},
      {"ANSI_X3.4-1968", "Aあ┌\x1b"_sj, "A????"},
      {"EUC-JP", "あ"_sj + std::string("\x87\x40"), "\xa4\xa2??"},
      // A Shift-JIS terminal gets the bytes themselves, box codes included.
      {"SHIFT_JIS", "あ\x1b┌"_sj + std::string("\x80\x83"), "あ?┌??"_sj},
      {"CP932", "\x83\x41\xb1\x86\xa0\n", "\x83\x41\xb1\x86\xa0\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.codeset) + " " + testing::PrintToString(c.sjis));
    EXPECT_EQ(Codeset(c.codeset).to_terminal(c.sjis), c.out);
  }
}

TEST(SjisCodeset, Encode) {
  struct Case {
    const char* codeset;
    wchar_t wc;
    std::string bytes;
  };
  const std::vector<Case> cases = {
      {"UTF-8", L'A', "A"},
      {"UTF-8", L'\u3042', "\xe3\x81\x82"},
      {"UTF-8", L'\u00e9', "\xc3\xa9"},
      {"UTF-8", static_cast<wchar_t>(0x1F600), "\xf0\x9f\x98\x80"},
      {"UTF-8", L'\x1b', ""},
      {"UTF-8", static_cast<wchar_t>(0xD800), ""},
      {"ANSI_X3.4-1968", L'A', "A"},
      {"ANSI_X3.4-1968", L'\u3042', ""},
      {"EUC-JP", L'\u3042', "\xa4\xa2"},
      {"EUC-JP", L'\u2460', ""},
      {"SHIFT_JIS", L'\u3042', "\x82\xa0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.codeset) + " U+" + std::to_string(static_cast<long>(c.wc)));
    EXPECT_EQ(Codeset(c.codeset).encode(c.wc), c.bytes);
  }
}

using Result = InputConverter::Result;

TEST(SjisInputConverter, OneCharacterByteByByte) {
  struct Case {
    const char* codeset;
    std::string typed;
    Result last;       // every byte before the last gives kMore
    std::string sjis;  // the last result's output
  };
  const std::vector<Case> cases = {
      {"UTF-8", "あ", Result::kDone, "\x82\xa0"},
      {"UTF-8", "漢", Result::kDone, "\x8a\xbf"},
      {"UTF-8", "ｱ", Result::kDone, "\xb1"},
      {"UTF-8", "─", Result::kDone, "\x86\x44"},  // the PC-98 box code
      {"UTF-8", "\u301c", Result::kDone, "\x81\x60"},
      // Characters Shift-JIS cannot hold.
      {"UTF-8", "😀", Result::kDone, ""},
      {"UTF-8", "é", Result::kDone, ""},
      {"UTF-8", "\xc2\x80", Result::kDone, ""},
      // Impossible sequences.
      {"UTF-8", "\xff", Result::kInvalid, ""},
      {"UTF-8", "\xe3\xe3", Result::kInvalid, ""},
      {"UTF-8",
       "\xe3\x81"
       "A",
       Result::kInvalid, ""},
      {"ANSI_X3.4-1968", "\xe3", Result::kInvalid, ""},
      // EUC-JP.
      {"EUC-JP", "\xa4\xa2", Result::kDone, "\x82\xa0"},
      {"EUC-JP", "\x8e\xb1", Result::kDone, "\xb1"},
      // A Shift-JIS terminal: passed through, an ASCII-range trail included.
      {"SHIFT_JIS", "\x82\xa0", Result::kDone, "\x82\xa0"},
      {"SJIS", "\x83\x41", Result::kDone, "\x83\x41"},
      {"SJIS", "\xb1", Result::kDone, "\xb1"},
      {"SJIS", "\x82\x0d", Result::kInvalid, ""},
      {"SJIS", "\x80", Result::kInvalid, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.codeset) + " " + testing::PrintToString(c.typed));
    InputConverter conv(c.codeset);
    std::string out = "junk";
    for (std::size_t i = 0; i + 1 < c.typed.size(); ++i)
      ASSERT_EQ(conv.feed(static_cast<unsigned char>(c.typed[i]), &out), Result::kMore) << i;
    EXPECT_EQ(conv.feed(static_cast<unsigned char>(c.typed.back()), &out), c.last);
    EXPECT_EQ(out, c.sjis);
  }
}

TEST(SjisInputConverter, TakesTheNextCharacterAfterAnInvalidOne) {
  struct Case {
    const char* codeset;
    std::string bad, good, sjis;
  };
  for (const Case& c : std::vector<Case>{{"UTF-8", "\xe3\xe3", "\xe3\x81\x82", "\x82\xa0"},
                                         {"EUC-JP", "\xa4\x0d", "\xa4\xa2", "\x82\xa0"},
                                         {"SJIS", "\x82\x0d", "\x82\xa0", "\x82\xa0"}}) {
    SCOPED_TRACE(c.codeset);
    InputConverter conv(c.codeset);
    std::string out;
    Result r = Result::kMore;
    for (char b : c.bad) r = conv.feed(static_cast<unsigned char>(b), &out);
    EXPECT_EQ(r, Result::kInvalid);
    for (char b : c.good) r = conv.feed(static_cast<unsigned char>(b), &out);
    EXPECT_EQ(r, Result::kDone);
    EXPECT_EQ(out, c.sjis);
  }
}

TEST(SjisInputConverter, ResetDropsAnUnfinishedCharacter) {
  InputConverter conv("UTF-8");
  std::string out;
  EXPECT_EQ(conv.feed(0xE3, &out), Result::kMore);
  conv.reset();
  EXPECT_EQ(conv.feed(0xEF, &out), Result::kMore);
  EXPECT_EQ(conv.feed(0xBD, &out), Result::kMore);
  EXPECT_EQ(conv.feed(0xB1, &out), Result::kDone);
  EXPECT_EQ(out, "\xb1");
}

}  // namespace
}  // namespace platform::sjis
