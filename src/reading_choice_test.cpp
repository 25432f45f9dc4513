#include "src/reading_choice.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/console.hpp"
#include "src/store.hpp"
#include "tests/lines.hpp"
#include "tests/loading.hpp"

namespace selkora {
namespace {

using namespace std::string_literals;
using testing::expect_same;
using testing::Journey;
using testing::lines_read;
using testing::load_detecting;
using testing::load_shift_jis;
using testing::outcome;
using testing::reading;
using testing::run_capture;
using testing::sample_in_utf8;
using testing::TempDir;
using testing::utf8_notice;

TEST(ReadingChoice, EncodingAskedFor) {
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

// Feeds the lines of `text` (LF line ends) to the readings, as the block
// source hands them on.
void feed_lines(ReadingChoice& readings, const std::string& text) {
  std::vector<std::string> lines = testing::split_lines(text);
  for (const std::string& line : lines) readings.feed({line.data(), line.size(), true, true});
}

struct Blocks {
  const char* name;
  std::vector<std::string> blocks;  // the text a block at a time, LF line ends
  bool utf8;                        // the UTF-8 reading's lines become the list
  int lines;
  bool read_once;  // one reading only, from the first line on
  bool checking;   // after the last block: the text may still be UTF-8
};

TEST(ReadingChoice, EachBlockIsCheckedBeforeItsLinesAreRead) {
  const std::vector<Blocks> cases = {
      {"UTF-8 seen whole", {"   1 漢字\n   2 x\n"}, true, 2, true, false},
      {"Shift-JIS seen whole", {"   1 \x8a\xbf\n   2 x\n"}, false, 2, true, false},
      {"ASCII seen whole", {"   1 x\n"}, false, 1, true, false},
      {"UTF-8 from the second block",
       {"   1 a\n", "   2 漢字\n", "   3 b\n"},
       true,
       3,
       false,
       true},
      {"UTF-8 until the last block",
       {"   1 a\n", "   2 漢字\n", "   3 \xff\n"},
       false,
       3,
       false,
       false},
      {"ASCII until the end, then an unfinished character",
       {"   1 a\n", "   2 \xe6\xbc"},
       false,
       2,
       false,
       true},
  };
  for (const Blocks& c : cases) {
    SCOPED_TRACE(c.name);
    lmax = kSmallLines;
    allocate_lines();
    ReadingChoice readings(platform::Encoding::kDetect);
    for (std::size_t b = 0; b < c.blocks.size(); ++b) {
      const bool last = b + 1 == c.blocks.size();
      readings.see(c.blocks[b], last);
      EXPECT_EQ(readings.checking(), last ? c.checking : true) << "block " << b;
      EXPECT_TRUE(readings.wants_lines());
      feed_lines(readings, c.blocks[b]);
    }
    const ReadingChoice::Kept kept = readings.keep();
    EXPECT_EQ(kept.utf8, c.utf8);
    EXPECT_EQ(kept.count, c.lines);
    if (c.read_once) {
      EXPECT_EQ(c.utf8 ? readings.shift_jis_touched() : readings.utf8_touched(), 0u);
    } else {
      EXPECT_GT(readings.shift_jis_touched(), 0u);
    }
    // The list holds the kept reading's lines: the first line's text.
    EXPECT_EQ(std::string(linebuf[0]).substr(0, 5), "   1 ");
    if (c.utf8) {
      EXPECT_FALSE(original_lines.empty());
    }
  }
}

}  // namespace
}  // namespace selkora
