#include "src/block_source.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/console.hpp"
#include "tests/lines.hpp"
#include "tests/loading.hpp"

namespace selkora {
namespace {

using namespace std::string_literals;
using testing::LoadBlock;
using testing::Outcome;

// The four kinds of line end: gets() ends a line at LF alone, so CR alone
// and no end at all make the whole text one line.
struct LineEnd {
  const char* name;
  const char* bytes;
};
const std::vector<LineEnd> kLineEnds = {
    {"LF", "\n"}, {"CR LF", "\r\n"}, {"CR", "\r"}, {"none", ""}};

std::string joined(const std::vector<std::string>& lines, const std::string& end) {
  std::string s;
  for (const std::string& line : lines) s += line + end;
  return s;
}

// What the source must hand on: the lines of the text up to its 0x1A,
// without CR bytes, each with its newline, and a last one without.
std::vector<std::string> lines_as_gets_reads(const std::string& bytes) {
  std::string text = bytes.substr(0, bytes.find('\x1a'));
  std::erase(text, '\r');
  std::vector<std::string> lines = testing::split_lines(text);
  for (std::string& line : lines) line += '\n';
  if (!text.empty() && text.back() != '\n')
    lines.back().pop_back();
  else
    lines.emplace_back();
  return lines;
}

bool continuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

// Runs a block source over bytes: the lines it hands on, each with its
// newline, and the bytes its fills brought. Checks how long lines are cut.
std::vector<std::string> lines_from_source(const std::string& bytes, std::size_t block,
                                           std::size_t max_read, std::string* fresh) {
  platform::TextReader reader;
  reader.open_memory(bytes, max_read);
  BlockSource source(reader, block);
  std::vector<std::string> lines;
  std::string line;
  std::vector<std::size_t> cuts;  // where the parts of the line under way end
  while (source.fill()) {
    *fresh += source.fresh();
    LinePart part;
    while (source.next(&part)) {
      line.append(part.text, part.size);
      if (!part.ends) {
        cuts.push_back(line.size());
        continue;
      }
      for (std::size_t cut : cuts) {
        // Where a UTF-8 character may begin, or after four bytes that all
        // continue one.
        const bool before_a_start = cut == line.size() || !continuation(line[cut]);
        bool after_four = cut >= 4;
        for (std::size_t k = cut - std::min<std::size_t>(cut, 4); k < cut; ++k)
          after_four = after_four && continuation(line[k]);
        EXPECT_TRUE(before_a_start || after_four)
            << "a part ends at byte " << cut << " of " << ::testing::PrintToString(line);
      }
      // Only a line of more than half a block comes in parts (its CR
      // bytes, at most four in these lines, count).
      if (!cuts.empty()) {
        EXPECT_GT(line.size() + 4, block / 2) << "a short line in parts";
      }
      lines.push_back(line + (part.newline ? "\n" : ""));
      line.clear();
      cuts.clear();
    }
  }
  EXPECT_TRUE(line.empty()) << "a line without an end: " << ::testing::PrintToString(line);
  return lines;
}

TEST(BlockSource, HandsOnEveryLineOnceFreedOfItsCrBytesWhateverTheBlock) {
  const std::vector<std::string> lines = {
      "   1 one",
      "",
      "12",
      "a\rb\r\rc",  // CR bytes inside a line
      "\xef\xbb\xbf"
      "  2 " +
          testing::repeat("漢字", 40),                     // UTF-8, 246 bytes
      testing::repeat("😀", 30),                            // four-byte characters
      testing::repeat("\x93\xfa", 90),                     // Shift-JIS
      std::string(700, 'x') + "\x80\x80\x80\x80\x80\x80",  // longer than most blocks
  };
  for (const LineEnd& end : kLineEnds)
    for (const std::string& text : {joined(lines, end.bytes), joined(lines, end.bytes) + "tail",
                                    "  1 x" + std::string(end.bytes) + "\x1a  2 y\n"}) {
      const std::vector<std::string> want = lines_as_gets_reads(text);
      for (std::size_t block = 1; block <= 300; ++block)
        for (std::size_t max_read : {0, 1, 3}) {
          SCOPED_TRACE(::testing::Message() << end.name << ", block " << block << ", reads of "
                                            << max_read << ", " << text.size() << " bytes");
          std::string fresh;
          ASSERT_EQ(lines_from_source(text, block, max_read, &fresh), want);
          ASSERT_EQ(fresh, text.substr(0, text.find('\x1a')));
        }
    }
}

TEST(BlockSource, TheFirstFillTakesAWholeBlock) {
  // A text that fits is seen whole before its first line, so its encoding
  // is known before any reading starts.
  const std::string text = testing::message_lines(100);
  for (const std::size_t block : {text.size(), text.size() + 1, std::size_t{1} << 18}) {
    platform::TextReader reader;
    reader.open_memory(text, 1000);  // a pipe: reads of 1000 bytes
    BlockSource source(reader, block);
    ASSERT_TRUE(source.fill());
    EXPECT_EQ(source.fresh(), text);
    EXPECT_EQ(source.at_end(), block > text.size()) << block;
  }
  platform::TextReader reader;
  reader.open_memory(text);
  BlockSource source(reader, 1024);
  ASSERT_TRUE(source.fill());
  EXPECT_EQ(source.fresh(), text.substr(0, 1024));
  EXPECT_FALSE(source.at_end());
}

// The block scan against the piecewise reader: both encodings, the four
// kinds of line end, every block size from one byte to a few pieces, so
// that lines, pieces and characters straddle blocks everywhere.
TEST(BlockSource, LoadingEqualsPiecewiseReadingAtEveryBlockSize) {
  const std::string kanji = "漢"_sj;
  const std::vector<std::string> lines = {
      "   1 short",
      "",
      "12",
      // A character cut by the piece's end: the second piece begins with its second byte.
      "  22 " + testing::repeat(kanji, 38) + "  33 no number after a cut character",
      "  44 " + std::string(75, 'a') + "  55 the second piece" + std::string(60, 'b') + "  66",
      "header: " + testing::repeat("日本語"_sj, 12) + "  77 only the second piece",
      std::string("１２３４"_sj) + " full-width digits are no number",
      "  88 " + testing::repeat("ｶﾀｶﾅ"_sj, 30),
      "\t+99 " + kanji + std::string(74, 'c'),
  };
  const platform::sjis::Codeset utf8("UTF-8");
  for (const LineEnd& end : kLineEnds) {
    const std::string sjis = joined(lines, end.bytes);
    std::vector<std::string> utf8_lines;
    for (const std::string& line : lines) utf8_lines.push_back(utf8.to_terminal(line));
    const std::string utf8_text = joined(utf8_lines, end.bytes);
    ASSERT_EQ(platform::to_shift_jis(utf8_text), sjis) << "the fixture round-trips";
    const Outcome want = testing::outcome(load_from_pieces, sjis, 0, kSmallLines, "");
    for (std::size_t block = 1; block <= 4 * kPiece; ++block) {
      const LoadBlock set(block);
      // Reads of one to seven bytes now and then, as from a pipe.
      const std::size_t max_read = block % 3 == 0 ? 0 : block % 7 + 1;
      const std::string where = std::string(end.name) + ", block " + std::to_string(block);
      testing::expect_same(
          testing::outcome(testing::load_shift_jis, sjis, max_read, kSmallLines, ""), want,
          where + ", Shift-JIS asked for");
      testing::expect_same(
          testing::outcome(testing::load_detecting, sjis, max_read, kSmallLines, ""), want,
          where + ", Shift-JIS detected");
      // Standard output is UTF-8 then, the messages too.
      Outcome as_utf8 = want;
      as_utf8.out = utf8.to_terminal(testing::with_utf8_notice(want.out));
      testing::expect_same(
          testing::outcome(testing::load_detecting, utf8_text, max_read, kSmallLines, ""), as_utf8,
          where + ", UTF-8 detected");
      testing::expect_same(
          testing::outcome(testing::load_utf8, utf8_text, max_read, kSmallLines, ""), as_utf8,
          where + ", UTF-8 asked for");
      if (::testing::Test::HasFailure()) return;
    }
  }
}

}  // namespace
}  // namespace selkora
