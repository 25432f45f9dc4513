#include "platform/sjis.hpp"

#include <gtest/gtest.h>
#include <iconv.h>

#include <cstdio>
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
      // Code page 932's own forms of JIS characters, in their EUC-JP codes;
      // the NEC row (① Ⅱ) is no EUC-JP character.
      {"EUC-JP", "ＭＳ－ＤＯＳ"_sj, "\xa3\xcd\xa3\xd3\xa1\xdd\xa3\xc4\xa3\xcf\xa3\xd3"},
      {"EUC-JP", "∥￠￡￢①Ⅱ～"_sj, "\xa1\xc2\xa1\xf1\xa1\xf2\xa2\xcc????\xa1\xc1"},
      {"eucJP", "－\n"_sj, "\xa1\xdd\n"},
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
      {"EUC-JP", L'\u2460', ""},  // ①: the NEC row is no EUC-JP character
      {"EUC-JP", L'\uff0d', "\xa1\xdd"},
      {"EUC-JP", L'\u2225', "\xa1\xc2"},
      {"EUC-JP", L'\uffe2', "\xa2\xcc"},
      {"EUC-JP", L'\u7e8a', "\x8f\xd4\xe3"},  // a kanji of JIS X 0212
      {"EUC-JP", L'\u2170', ""},                // ⅰ: an IBM extension outside it
      {"EUC-JP", L'\ue000', ""},                // the user-defined area
      {"EUC-JP", L'\u2212', "\xa1\xdd"},       // JIS's own minus, from a UTF-8 capture
      {"SHIFT_JIS", L'\u3042', "\x82\xa0"},
      {"SHIFT_JIS", L'\uff61', "\xa1"},
      {"SHIFT_JIS", L'\u00a5', "\x5c"},
      {"SHIFT_JIS", L'\u2500', "\x84\x9f"},  // code page 932's own box character
      {"SHIFT_JIS", L'\u00e9', ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.codeset) + " U+" + std::to_string(static_cast<long>(c.wc)));
    EXPECT_EQ(Codeset(c.codeset).encode(c.wc), c.bytes);
  }
}

// What iconv makes of `in` (CP932 or UTF-32LE, as cd converts), or false.
bool by_iconv(iconv_t cd, const std::string& in, std::string* out) {
  iconv(cd, nullptr, nullptr, nullptr, nullptr);
  char buffer[16];
  char* ip = const_cast<char*>(in.data());
  char* op = buffer;
  std::size_t il = in.size(), ol = sizeof buffer;
  if (iconv(cd, &ip, &il, &op, &ol) == static_cast<std::size_t>(-1) || il != 0) return false;
  out->assign(buffer, static_cast<std::size_t>(op - buffer));
  return true;
}

std::string hex(unsigned value) {
  char s[16];
  std::snprintf(s, sizeof s, "%04X", value);
  return s;
}

// The tables built in are code page 932 as iconv converts it, for every
// code: the user-defined area and anything iconv does not convert show as
// nothing, the PC-98 line codes as their line characters.
TEST(SjisCodePage932, DecodesEveryCodeAsIconvDoes) {
  iconv_t cd = iconv_open("UTF-32LE", "CP932");
  ASSERT_NE(cd, reinterpret_cast<iconv_t>(-1)) << "iconv has no CP932";
  const Codeset codeset("UTF-8");
  std::vector<std::string> wrong;
  for (unsigned code = 0; code <= 0xFFFF; ++code) {
    const auto lead = static_cast<unsigned char>(code >> 8);
    const auto trail = static_cast<unsigned char>(code & 0xFF);
    std::string in, out;
    if (code < 0x100) {
      // Single bytes: the printable ones; a control byte or a lone lead or
      // trail byte is no character.
      if ((trail >= 0x20 && trail < 0x7F) || is_halfwidth_kana(trail)) in = std::string(1, trail);
    } else if (is_lead(lead) && is_trail(trail)) {
      in = {static_cast<char>(lead), static_cast<char>(trail)};
    }
    char32_t want = 0;
    if (!in.empty() && by_iconv(cd, in, &out) && out.size() == 4)
      for (int k = 3; k >= 0; --k) want = want << 8 | static_cast<unsigned char>(out[k]);
    if (want >= 0xE000 && want <= 0xF8FF) want = 0;
    if (box_glyph(static_cast<std::uint16_t>(code)) != 0)
      want = box_glyph(static_cast<std::uint16_t>(code));
    const char32_t got = codeset.decode(static_cast<std::uint16_t>(code));
    if (got != want) wrong.push_back(hex(code) + ": U+" + hex(got) + ", iconv U+" + hex(want));
  }
  iconv_close(cd);
  EXPECT_TRUE(wrong.empty()) << wrong.size() << " codes differ, the first: " << wrong.front();
}

TEST(SjisCodePage932, EncodesEveryCodePointAsIconvDoes) {
  iconv_t cd = iconv_open("CP932", "UTF-32LE");
  ASSERT_NE(cd, reinterpret_cast<iconv_t>(-1)) << "iconv has no CP932";
  std::vector<std::string> wrong;
  for (char32_t wc = 0; wc <= 0x10FFFF; ++wc) {
    std::string in(4, '\0'), out;
    for (int k = 0; k < 4; ++k) in[k] = static_cast<char>(wc >> (8 * k) & 0xFF);
    std::uint16_t want = 0;
    if (by_iconv(cd, in, &out)) {
      const auto* b = reinterpret_cast<const unsigned char*>(out.data());
      if (out.size() == 1 && b[0] >= 0x20 && b[0] != 0x7F) want = b[0];
      if (out.size() == 2) want = static_cast<std::uint16_t>(b[0] << 8 | b[1]);
    }
    const std::uint16_t got = cp932_code(wc);
    if (got != want) wrong.push_back("U+" + hex(wc) + ": " + hex(got) + ", iconv " + hex(want));
  }
  iconv_close(cd);
  EXPECT_TRUE(wrong.empty()) << wrong.size() << " code points differ, the first: " << wrong.front();
}

// A Shift-JIS terminal is sent code page 932 itself: the same table.
TEST(SjisCodePage932, ShiftJisTerminalGetsTheCodesOfTheTable) {
  const Codeset sjis("SHIFT_JIS");
  for (char32_t wc : {U'\u3042', U'\u2225', U'\uff0d', U'\u2460', U'\u7e8a', U'\uff61'}) {
    const std::uint16_t code = cp932_code(wc);
    ASSERT_NE(code, 0) << "U+" << hex(wc);
    std::string want;
    if (code >= 0x100) want += static_cast<char>(code >> 8);
    want += static_cast<char>(code & 0xFF);
    EXPECT_EQ(sjis.encode(wc), want) << "U+" << hex(wc);
  }
}

// The glyph a terminal draws for the bytes: what the locale's codeset reads
// them as, which in EUC-JP is JIS's own form of code page 932's character.
TEST(SjisCodeset, EncodeSaysWhatTheTerminalReadsTheBytesAs) {
  struct Case {
    const char* codeset;
    char32_t wc, shown;
  };
  for (const Case& c : std::vector<Case>{{"EUC-JP", U'\uff0d', U'\u2212'},
                                         {"EUC-JP", U'\u2225', U'\u2016'},
                                         {"EUC-JP", U'\uffe0', U'\u00a2'},
                                         {"EUC-JP", U'\u3042', U'\u3042'},
                                         {"EUC-JP", U'\u2460', U'\u2460'},  // not sent at all
                                         {"UTF-8", U'\uff0d', U'\uff0d'},
                                         {"SHIFT_JIS", U'\uff0d', U'\uff0d'},
                                         {"ISO-8859-1", U'\u00e9', U'\u00e9'}}) {
    SCOPED_TRACE(std::string(c.codeset) + " U+" + hex(c.wc));
    char32_t shown = 0;
    Codeset(c.codeset).encode(c.wc, &shown);
    EXPECT_EQ(shown, c.shown);
  }
}

TEST(SjisCodeset, Utf8PrintableLengthTakesOnlyWholeShortestForms) {
  struct Case {
    std::string bytes;
    std::size_t length;
  };
  const std::vector<Case> cases = {
      {"a", 1},
      {"\x7f", 0},
      {"\xc3\xa9x", 2},
      {"\xe3\x81\x82", 3},
      {"\xf0\x9f\x98\x80", 4},
      {"\xf4\x8f\xbf\xbf", 4},
      {"\xc2\x9b", 0},          // C1 CSI: a control character
      {"\xc0\x80", 0},          // overlong
      {"\xc1\xbf", 0},          // overlong
      {"\xe0\x9f\xbf", 0},      // overlong
      {"\xf0\x8f\xbf\xbf", 0},  // overlong
      {"\xed\xa0\x80", 0},      // a surrogate
      {"\xf4\x90\x80\x80", 0},  // beyond U+10FFFF
      {"\xf5\x80\x80\x80", 0},
      {"\xff", 0},
      {"\x80", 0},
      {"\xe3\x81", 0},  // cut off
      {"\xe3\x41\x82", 0},
  };
  const Codeset utf8("UTF-8");
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.bytes));
    EXPECT_EQ(utf8.printable_length(c.bytes), c.length);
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
      {"UTF-8", "\xf4\x8f\xbf\xbf", Result::kDone, ""},
      // Impossible sequences, refused at the first byte that makes them so.
      {"UTF-8", "\xff", Result::kInvalid, ""},
      {"UTF-8", "\x80", Result::kInvalid, ""},
      {"UTF-8", "\xc0", Result::kInvalid, ""},  // only ever overlong
      {"UTF-8", "\xe0\x9f", Result::kInvalid, ""},  // overlong
      {"UTF-8", "\xed\xa0", Result::kInvalid, ""},  // a surrogate
      {"UTF-8", "\xf4\x90", Result::kInvalid, ""},  // beyond U+10FFFF
      {"UTF-8", "\xe3\xe3", Result::kInvalid, ""},
      {"UTF-8",
       "\xe3\x81"
       "A",
       Result::kInvalid, ""},
      {"ANSI_X3.4-1968", "\xe3", Result::kInvalid, ""},
      // EUC-JP.
      {"EUC-JP", "\xa4\xa2", Result::kDone, "\x82\xa0"},
      {"EUC-JP", "\x8e\xb1", Result::kDone, "\xb1"},
      {"EUC-JP", "\xa1\xdd", Result::kDone, "\x81\x7c"},      // －
      {"EUC-JP", "\xa1\xc1", Result::kDone, "\x81\x60"},      // ～
      {"EUC-JP", "\x8f\xd4\xe3", Result::kDone, "\xfa\x5c"},  // 纊
      // From a terminal that has the NEC row and the IBM extensions.
      {"EUC-JP", "\xad\xa1", Result::kDone, "\x87\x40"},      // ①
      {"EUC-JP", "\x8f\xf3\xf3", Result::kDone, "\xfa\x40"},  // ⅰ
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
