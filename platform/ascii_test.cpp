/*
 * Checks the ASCII fold, the white space test and the folded comparison against expectations
 * written out independently, so that a fault in the header is not repeated here.
 */
#include "platform/ascii.hpp"

#include <gtest/gtest.h>

#include <clocale>
#include <string>
#include <vector>

namespace platform {
namespace {

TEST(Ascii, FoldsOnlyTheLettersAToZWhateverTheLocale) {
  // Takes the locale from the environment, so a fold that consulted it could show itself here.
  std::setlocale(LC_ALL, "");
  // Starts at -1, a negative value that must come back unchanged, and runs through every unsigned
  // byte value.
  for (int c = -1; c < 256; ++c) {
    const int want = c >= 'a' && c <= 'z' ? c - 32 : c;
    EXPECT_EQ(ascii_upper(c), want) << "value " << c;
    const bool space = c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
    EXPECT_EQ(is_ascii_space(c), space) << "value " << c;
  }
  // The locale is process-wide: back to the one a program starts in, for whatever test runs next.
  std::setlocale(LC_ALL, "C");
}

TEST(Ascii, EqualFoldedComparesEveryByte) {
  struct Case {
    std::string a, b;
    bool equal;
  };
  const std::vector<Case> cases = {
      {"utf-8", "UTF-8", true},
      {"Shift_JIS", "shift_jis", true},
      {"--help", "--HELP", true},
      {"", "", true},
      {"utf-8", "utf-8 ", false},  // a longer word is another word
      {"utf8", "utf-8", false},
      {"\xe9", "\xc9", false},  // é and É in Latin-1: not ASCII letters
      {"[", "{", false},        // 0x5B and 0x7B differ by the case bit alone
      {std::string("a\0b", 3), std::string("A\0B", 3), true},
      {std::string("a\0b", 3), "a", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(equal_folded(c.a, c.b), c.equal)
        << ::testing::PrintToString(c.a) << " and " << ::testing::PrintToString(c.b);
    // The same pair swapped, since the answer must not depend on the order, as with "a" against
    // the longer "a\0b".
    EXPECT_EQ(equal_folded(c.b, c.a), c.equal)
        << ::testing::PrintToString(c.b) << " and " << ::testing::PrintToString(c.a);
  }
}

}  // namespace
}  // namespace platform
