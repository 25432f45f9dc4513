/*
 * Feeds text to a ShiftJisReading over a newly allocated store and checks what lands in the slots.
 * The helper turns the slots into number:text strings, so a line fed whole and the same line fed
 * in parts can be compared directly. The capacity, the slots and the numbers are globals, so each
 * run sets lmax and allocates again before it feeds.
 */
#include "src/sjis_reading.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "src/store.hpp"
#include "tests/loading.hpp"

namespace selkora {
namespace {

using namespace std::string_literals;

// A line of the text and how it ends.
struct Line {
  std::string text;
  bool newline;
};

// What a Shift-JIS reading stores of lines fed in parts cut at `cuts` (for
// each line, the offsets where a part ends): every slot and number.
std::vector<std::string> stored(const std::vector<Line>& lines,
                                const std::vector<std::vector<std::size_t>>& cuts) {
  lmax = kSmallLines;
  allocate_lines();
  ShiftJisReading reading(MessageSink{linebuf, linenumber});
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const std::string& text = lines[i].text;
    std::size_t at = 0;
    for (std::size_t cut : cuts[i]) {
      reading.feed({text.data() + at, cut - at, false, false});
      at = cut;
    }
    // Sent even when no bytes remain: an empty part that ends the line is what gets a held short
    // piece judged.
    reading.feed({text.data() + at, text.size() - at, true, lines[i].newline});
    EXPECT_TRUE(reading.under_way().empty()) << "after line " << i;
  }
  // Copies are needed because the next allocate_lines frees the block; each copy stops at the
  // slot's first NUL.
  std::vector<std::string> slots;
  for (int k = 0; k < reading.sink().count; ++k)
    slots.push_back(std::to_string(linenumber[k]) + ":" + linebuf[k]);
  return slots;
}

TEST(ShiftJisReading, PiecesOfEightyBytesAsFgetsCutsThem) {
  // The second line is 80 + 80 + 10 bytes, so it gives three messages and only the last carries
  // the newline. In the fourth, the first piece has w as its fifth byte and is dropped, while the
  // five bytes after it are stored.
  const std::vector<Line> lines = {
      {"   1 one", true},
      {"  12 " + std::string(75, 'x') + "  13 second" + std::string(69, 'y') + "  14 third", true},
      {"  15 " + std::string(75, 'z'), true},  // 80 bytes: the newline comes alone
      {std::string(80, 'w') + "  16 ", false},
      {"  17 a\0b"s, true},
      {"9", true},
  };
  const std::vector<std::vector<std::size_t>> whole(lines.size());
  EXPECT_EQ(stored(lines, whole),
            (std::vector<std::string>{"1:   1 one\n", "12:  12 " + std::string(75, 'x'),
                                      "13:  13 second" + std::string(69, 'y'), "14:  14 third\n",
                                      "15:  15 " + std::string(75, 'z'), "16:  16 ", "17:  17 a"}));
}

TEST(ShiftJisReading, ALineInPartsGivesWhatItGivesWhole) {
  const std::vector<Line> lines = {
      {"  12 " + std::string(75, 'x') + "  13 second" + std::string(69, 'y') + "  14 third", true},
      {"  15 " + std::string(75, 'z'), true},
      {"  16 " + std::string(155, 'v'), false},
  };
  const std::vector<std::vector<std::size_t>> whole(lines.size());
  const std::vector<std::string> want = stored(lines, whole);
  for (std::size_t line = 0; line < lines.size(); ++line)
    for (std::size_t a = 0; a <= lines[line].text.size(); ++a)
      for (std::size_t b : {a, a + 1, a + 79, a + 80, lines[line].text.size()}) {
        // Cuts past the text are skipped. With a = 2 and b = 82, the two held bytes take 78 more
        // to fill a piece, and the last two are held again.
        if (b > lines[line].text.size()) continue;
        std::vector<std::vector<std::size_t>> cuts(lines.size());
        cuts[line] = {a, b};
        ASSERT_EQ(stored(lines, cuts), want) << "line " << line << " cut at " << a << " and " << b;
      }
}

TEST(ShiftJisReading, StoresNothingOnceTheSpareSlotIsUsed) {
  lmax = kSmallLines;
  allocate_lines();
  ShiftJisReading reading(MessageSink{linebuf, linenumber});
  const std::string line = "   7 seven";
  // 305 lines are offered to 301 slots, so the last four change nothing.
  for (int i = 0; i < kSmallLines + 5; ++i) reading.feed({line.data(), line.size(), true, true});
  EXPECT_EQ(reading.sink().count, kSmallLines + 1);
  EXPECT_TRUE(reading.sink().full());
  EXPECT_EQ(linebuf[kSmallLines], line + "\n");
}

}  // namespace
}  // namespace selkora
