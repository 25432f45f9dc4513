/*
 * Checks the line store through its globals: lmax is set first, since allocate_lines() takes the
 * number of slots from it, then linebuf's pointers and bytes or linestatus are read back. An
 * allocator passed in can record the request before calling calloc, or return null to force the
 * failure exit.
 */
#include "src/store.hpp"

#include <gtest/gtest.h>

#include <cstring>

#include "platform/console.hpp"
#include "platform/headless.hpp"
#include "tests/support.hpp"

namespace selkora {
namespace {

// Static storage lets the allocator lambda write these without a capture.
std::size_t requested_units, requested_size;

TEST(Store, SlotsAreZeroFilledAndEightyOneBytesApart) {
  for (std::int16_t capacity : {kMaxLines, kSmallLines}) {
    SCOPED_TRACE(capacity);
    lmax = capacity;
    allocate_lines([](std::size_t units, std::size_t size) {
      requested_units = units;
      requested_size = size;
      return std::calloc(units, size);
    });
    EXPECT_EQ(requested_units, static_cast<std::size_t>(capacity) + 1);
    EXPECT_EQ(requested_size, 81u);
    for (int i = 0; i <= lmax; ++i) {
      ASSERT_EQ(linebuf[i], linebuf[0] + i * kSlotSize);
      for (int b = 0; b < kSlotSize; ++b) ASSERT_EQ(linebuf[i][b], 0);
    }
    // Empty on the first pass, where lmax is kMaxLines; the small pass then shows that pointers
    // left by the larger one are null again.
    for (int i = lmax + 1; i <= kMaxLines; ++i) EXPECT_EQ(linebuf[i], nullptr);
  }
}

TEST(Store, EightyByteLineEndsWithTheSlotsLastByte) {
  lmax = kSmallLines;
  allocate_lines();
  const std::string line(80, 'x');
  EXPECT_EQ(hstrcpy(linebuf[1], line.c_str()), linebuf[1]);
  EXPECT_EQ(hstrlen(linebuf[1]), 80);
  // The 80 bytes take indexes 0 to 79, which leaves index 80 for the terminator.
  EXPECT_EQ(linebuf[1][80], '\0');
  EXPECT_EQ(linebuf[2][0], '\0');  // the next slot is untouched
  EXPECT_EQ(hstrlen(""), 0);
}

TEST(Store, ClearMarksClearsAllFifteenHundred) {
  for (auto& mark : linestatus) mark = 1;
  lmax = kSmallLines;  // the capacity plays no part
  clear_marks();
  for (int i = 0; i < kMaxLines; ++i) ASSERT_EQ(linestatus[i], 0) << i;
}

TEST(Store, AllocationFailurePrintsTheMemoryErrorAnd255) {
  platform::HeadlessConsole console;
  lmax = kMaxLines;
  EXPECT_EQ(testing::exit_status(
                [] { allocate_lines([](std::size_t, std::size_t) -> void* { return nullptr; }); }),
            255);
  EXPECT_EQ(console.out(), "\nERROR: メモリを確保できません。\n"_sj);
}

}  // namespace
}  // namespace selkora
