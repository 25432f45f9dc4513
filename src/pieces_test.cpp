#include "src/pieces.hpp"

#include <gtest/gtest.h>

#include <clocale>
#include <string>
#include <vector>

#include "src/store.hpp"

namespace selkora {
namespace {

using namespace std::string_literals;

TEST(MessageLine, FirstFiveBytes) {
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

TEST(MessageLine, NumberFieldWhiteSpaceIsAsciiWhateverTheLocale) {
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

// The readings skip a piece where no number begins without asking the
// rule, so the shortcut must never say no where the rule says yes: every
// head of five bytes from the bytes that matter.
TEST(MessageLine, NoNumberBeginsWhereTheRuleSaysNo) {
  const std::string bytes = " \t\n+-0159a\x81\0"s;
  std::string head(5, ' ');
  std::size_t combinations = 1;
  for (int k = 0; k < 5; ++k) combinations *= bytes.size();
  for (std::size_t c = 0; c < combinations; ++c) {
    for (std::size_t k = 0, rest = c; k < 5; ++k, rest /= bytes.size())
      head[k] = bytes[rest % bytes.size()];
    std::int16_t number;
    if (!is_message_line(head.data(), 5, &number)) continue;
    ASSERT_TRUE(number_begins(head.data(), 5)) << ::testing::PrintToString(head);
    ASSERT_TRUE(number_begins(head.data(), 4)) << ::testing::PrintToString(head);
  }
}

TEST(MessageSink, StoresAPieceAsHstrcpyCopiesIt) {
  struct Case {
    const char* name;
    std::string piece;
    bool newline;
    std::string original;
    std::string slot;  // the slot's text up to its NUL
    std::string kept;  // the original as kept
  };
  const std::vector<Case> cases = {
      {"with its newline", "   1 one", true, "   1 one", "   1 one\n", "   1 one"},
      {"a whole piece has none", std::string(80, '7'), false, "", std::string(80, '7'), ""},
      {"a NUL ends the text and takes the newline", "   2 a\0b"s, true, "   2 漢\0字"s, "   2 a",
       "   2 漢"},
  };
  lmax = kSmallLines;
  allocate_lines();
  OriginalLines originals;
  originals.reset(lmax + 1);
  MessageSink sink{linebuf, linenumber, &originals};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const int slot = sink.count;
    sink.store(c.piece.data(), c.piece.size(), c.newline, 42, c.original);
    EXPECT_EQ(sink.count, slot + 1);
    EXPECT_EQ(std::string(linebuf[slot]), c.slot);
    EXPECT_EQ(linenumber[slot], 42);
    EXPECT_EQ(originals.line(slot), c.kept);
  }
  EXPECT_FALSE(sink.full());
  sink.count = lmax;
  EXPECT_FALSE(sink.full());  // the spare slot is still free
  sink.count = lmax + 1;
  EXPECT_TRUE(sink.full());
}

}  // namespace
}  // namespace selkora
