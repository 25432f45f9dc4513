/*
 * Holds the UTF-8 reading to the Shift-JIS one: a run over a UTF-8 capture has to match a run over
 * the same text converted beforehand, in output, slots, numbers, screen and picked lines. Later
 * tests drive Utf8Reading directly, with lines fed whole, in two parts, or taken over from a
 * Shift-JIS reading midway. Those compare against stored(), which sets up the global list anew at
 * each call and feeds it through a fresh reading.
 */
#include "src/utf8_reading.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/console.hpp"
#include "platform/sjis.hpp"
#include "src/sjis_reading.hpp"
#include "src/store.hpp"
#include "tests/lines.hpp"
#include "tests/loading.hpp"

namespace selkora {
namespace {

using namespace std::string_literals;
using testing::describe;
using testing::expect_same;
using testing::Journey;
using testing::kReads;
using testing::LoadBlock;
using testing::Outcome;
using testing::reading;
using testing::Reads;
using testing::repeat;
using testing::run_capture;
using testing::sample_in_utf8;
using testing::TempDir;
using testing::with_utf8_notice;

std::vector<std::string> lines_of(const std::string& text) { return testing::split_lines(text); }

TEST(Utf8Reading, Utf8CaptureIsReadAsItsShiftJisForm) {
  const std::string bom = "\xEF\xBB\xBF";
  struct Case {
    const char* name;
    std::string utf8;
    bool round_trip;  // every character comes back from Shift-JIS as it was
  };
  // The filler decides where the 80-byte piece ends, counted in Shift-JIS bytes. Five bytes of
  // number field, 36 kanji of two bytes and "abc" make 5 + 72 + 3 = 80, so "  22 " opens the
  // second piece. With 37 kanji 79 bytes are taken and 字 is split; its second byte then opens the
  // next piece, so "  44 " there is no number field.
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
         // The numbers run from 1000 to 2599: four digits and a space fill the five-byte number
         // field.
         for (int i = 0; i < 1600; ++i) s += std::to_string(1000 + i % 9000) + " 漢字の行\r\n";
         return s;
       }(),
       true},
  };
  const platform::sjis::Codeset utf8("UTF-8");
  TempDir dir;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The reading drops the mark as no text, so the reference run must not be given it as a
    // character to convert.
    const std::string text = c.utf8.starts_with(bom) ? c.utf8.substr(3) : c.utf8;
    const Journey want = run_capture(platform::to_shift_jis(text), dir);
    ASSERT_EQ(want.status, -1);
    // The reference is made once for a case; each block size and read limit must then lead to the
    // same result, wherever it happens to divide the lines.
    for (const Reads& reads : kReads) {
      SCOPED_TRACE(describe(reads));
      const LoadBlock block(reads.block);
      const Journey got = run_capture(c.utf8, dir, reads.max_read);
      ASSERT_EQ(got.status, -1);
      // Standard output is UTF-8 throughout, the messages too.
      EXPECT_EQ(got.out, utf8.to_terminal(with_utf8_notice(want.out)));
      // The expected outcome borrows got's own `out`, so this comparison rests on the status,
      // lines, slots and numbers.
      expect_same(got.loaded,
                  Outcome{want.loaded.status, got.loaded.out, want.loaded.lines, want.loaded.slots,
                          want.loaded.numbers},
                  "the slots");
      // The screen is one run of cells, 80 to a row: k = 165 is column 6 of row 3. Only the first
      // difference is reported, as one shift would make the rest differ too.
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
        // Where Shift-JIS lacks a character, as with 😀, the reference echo has 〓 while the
        // capture's bytes still hold the emoji, so only cases that survive the round trip are
        // compared whole.
        EXPECT_EQ(got.echo, utf8.to_terminal(want.echo));
      }
      // This holds for the other cases too: as many lines as the reference, each found in the text
      // as it stands. The unguarded echo is used because the edge guard puts spaces where the text
      // has a character.
      const std::vector<std::string> echoed = lines_of(got.unguarded_echo);
      EXPECT_EQ(echoed.size(), lines_of(want.echo).size());
      for (const std::string& line : echoed)
        EXPECT_NE(text.find(line), std::string::npos) << ::testing::PrintToString(line);
    }
  }
}

TEST(Utf8Reading, Utf8EchoKeepsWhatShiftJisCannotHoldAndBlanksWhatTheGuardBlanks) {
  struct Case {
    const char* name;
    std::string utf8;
    std::string echo;
  };
  // The number field and 71 letters make 76 bytes, so the next character starts at byte 77, the
  // last one shown. A kanji, or an emoji counted as the two bytes of 〓, would reach past it and
  // becomes two spaces. With one letter fewer the kanji ends at 77 and stays; a katakana of one
  // byte fits as it is.
  const std::string a71(71, 'a');
  // In the first case 5 + 2 for the emoji + 72 make 79, so 字 is cut by the piece's end and yet
  // echoed whole.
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

// The readings tell a number field from the UTF-8 bytes themselves: no
// character but ASCII may make white space, a sign or a digit.
TEST(Utf8Reading, NoCharacterButAsciiBeginsANumber) {
  for (char32_t cp = 0x80; cp < 0x10000; ++cp) {
    // Surrogates are halves of UTF-16 pairs, not characters, and have no valid UTF-8 form.
    if (cp >= 0xD800 && cp <= 0xDFFF) continue;
    const std::string sjis = platform::to_shift_jis(testing::utf8(cp));
    ASSERT_FALSE(sjis.empty());
    // The first byte is enough: a second byte in Shift-JIS is 0x40 or higher, above the digits,
    // signs and white space.
    const auto first = static_cast<unsigned char>(sjis[0]);
    ASSERT_FALSE(platform::is_ascii_space(first) || first == '+' || first == '-' ||
                 (first >= '0' && first <= '9'))
        << "U+" << std::hex << static_cast<unsigned>(cp);
  }
}

// A line of the text and how it ends.
struct Line {
  std::string text;
  bool newline;
};

// What a UTF-8 reading into the list stores of lines fed in parts, each
// line cut before the bytes of `cut_before` (offsets): every slot with its
// number and its characters as the file holds them.
std::vector<std::string> stored(const std::vector<Line>& lines,
                                const std::vector<std::vector<std::size_t>>& cut_before,
                                bool checked) {
  // lmax comes first because the list and original_lines are both sized from it, and the slots
  // must exist before a reading stores into them.
  lmax = kSmallLines;
  allocate_lines();
  Utf8Reading reading(checked, true);
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const std::string& text = lines[i].text;
    std::size_t at = 0;
    // With a cut at 4 in a line of 10 bytes, bytes 0 to 3 go as an unfinished part and 4 to 9 as
    // the part that ends the line. Without cuts the whole line goes in the final feed.
    for (std::size_t cut : cut_before[i]) {
      reading.feed({text.data() + at, cut - at, false, false});
      at = cut;
    }
    reading.feed({text.data() + at, text.size() - at, true, lines[i].newline});
  }
  // Returns at once for a reading made this way: it has no block of its own and has already stored
  // into linebuf.
  reading.keep();
  std::vector<std::string> slots;
  for (int k = 0; k < reading.sink().count; ++k)
    slots.push_back(std::to_string(linenumber[k]) + ":" + linebuf[k] + "|" +
                    std::string(original_lines.line(k)));
  return slots;
}

// UTF-8 continuation bytes have the form 10xxxxxx: of 漢, E6 BC A2, the last two match and the
// first does not.
bool continuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

TEST(Utf8Reading, ALineInPartsGivesWhatItGivesWhole) {
  const std::vector<Line> lines = {
      {"\xEF\xBB\xBF  10 after a byte-order mark", true},
      {"   3 " + repeat("漢", 37) + "字" + "  44 the second piece after a cut character", true},
      {"  12 " + repeat("ｱ", 75) + "  13 " + repeat("😀", 40) + "  14 third", true},
      {"xx" + repeat("漢", 39) + "  22 only the second piece", false},
  };
  // The flag changes only the bound most() puts on the bytes still to come, 2 * left when
  // unchecked, so the stored lines have to be the same.
  for (const bool checked : {true, false}) {
    SCOPED_TRACE(checked ? "checked" : "asked for");
    const std::vector<std::vector<std::size_t>> whole(lines.size());
    const std::vector<std::string> want = stored(lines, whole, checked);
    // The lines give 1 + 1 + 2 + 1 slots. In the third, 75 katakana fill the first piece and "  13
    // " opens the second, but the 38th emoji is cut there, so "  14 " does not open a piece.
    ASSERT_EQ(want.size(), 5u);
    for (std::size_t line = 0; line < lines.size(); ++line) {
      const std::string& text = lines[line].text;
      for (std::size_t a = 1; a < text.size(); ++a) {
        // This also keeps the byte-order mark in one part; feed() looks for its three bytes in the
        // first part alone.
        if (continuation(text[a])) continue;  // parts end between characters
        std::vector<std::vector<std::size_t>> cuts(lines.size());
        cuts[line] = {a};
        ASSERT_EQ(stored(lines, cuts, checked), want) << "line " << line << " cut before " << a;
      }
    }
  }
}

TEST(Utf8Reading, BesideAShiftJisReadingGoesOnFromWhereItStands) {
  // The text is ASCII up to a line whose first part has gone to the
  // Shift-JIS reading; the UTF-8 reading takes over from there.
  const std::string ascii_line = "   1 ascii only";
  // These 45 bytes stay under way, as the part does not end its line. The 35 letters of `rest`
  // bring the piece to 80, so "  23 " opens the next one.
  const std::string begun = "  22 " + std::string(40, 'a');
  const std::string rest = std::string(35, 'b') + "  23 " + repeat("漢字", 30);
  const std::string last = "  24 漢字の行";
  lmax = kSmallLines;
  allocate_lines();
  ShiftJisReading sjis(MessageSink{linebuf, linenumber});
  sjis.feed({ascii_line.data(), ascii_line.size(), true, true});
  sjis.feed({begun.data(), begun.size(), false, false});
  // Copies the stored line and the piece under way as they are at this moment. The start of the
  // text has already been read, so no byte-order mark is expected.
  Utf8Reading beside(sjis.sink(), sjis.under_way(), false);
  beside.feed({rest.data(), rest.size(), true, true});
  beside.feed({last.data(), last.size(), true, false});
  // The Shift-JIS reading's slots stay as they were until keep().
  EXPECT_EQ(std::string(linebuf[1]), "");
  beside.keep();
  // Copied into strings now, because stored() below allocates the list again and resets
  // original_lines.
  const std::vector<std::string> got = {linebuf[0], linebuf[1], linebuf[2], linebuf[3]};
  const std::vector<std::string> originals = {
      std::string(original_lines.line(0)), std::string(original_lines.line(1)),
      std::string(original_lines.line(2)), std::string(original_lines.line(3))};

  const std::string whole = begun + rest;
  const std::vector<std::vector<std::size_t>> cuts(3);
  const std::vector<std::string> want =
      stored({{ascii_line, true}, {whole, true}, {last, false}}, cuts, true);
  // Numbers 1, 22, 23 and 24: the middle line gives two, and its third piece begins with half a
  // kanji.
  ASSERT_EQ(want.size(), 4u);
  for (std::size_t k = 0; k < want.size(); ++k)
    EXPECT_EQ(std::to_string(linenumber[k]) + ":" + got[k] + "|" + originals[k], want[k]) << k;
}

}  // namespace
}  // namespace selkora
