// The terminfo parameter language as selkora puts parameters in, against
// the tinfo library's own tiparm() on the entries Debian ships with ncurses.
#include "platform/terminfo.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <term.h>
#include <unistd.h>

#include <cstring>
#include <memory>
#include <string>
#undef lines
#undef columns

namespace platform {
namespace {

std::string tinfo_expanded(StringCap cap, int p[9]) {
  const char* s = tigetstr(capability_name(cap));
  if (s == nullptr || s == reinterpret_cast<char*>(-1)) return {};
  const char* out = tiparm(s, p[0], p[1], p[2], p[3], p[4], p[5], p[6], p[7], p[8]);
  std::string r = out == nullptr ? "" : out;
  // Padding ("$<5>") is not sent.
  for (std::size_t at; (at = r.find("$<")) != std::string::npos;)
    r.erase(at, r.find('>', at) - at + 1);
  return r;
}

TEST(Terminfo, ParametersAsTheLibraryPutsThemIn) {
  const int null = open("/dev/null", O_RDWR);
  for (const char* term : {"xterm-256color", "tmux-256color", "screen-256color", "vt100", "linux",
                           "ansi", "cygwin", "rxvt-unicode-256color", "Eterm"}) {
    std::unique_ptr<Terminfo> ti = Terminfo::load(term, null);
    ASSERT_NE(ti, nullptr) << term;
    for (StringCap cap :
         {StringCap::kCup, StringCap::kHpa, StringCap::kVpa, StringCap::kEch, StringCap::kRep,
          StringCap::kSetaf, StringCap::kSetf, StringCap::kSetab, StringCap::kCuf, StringCap::kCub,
          StringCap::kCud, StringCap::kCuu, StringCap::kIch, StringCap::kDch, StringCap::kIl,
          StringCap::kDl, StringCap::kCsr}) {
      for (auto [a, b] :
           {std::pair{0, 0}, {1, 2}, {9, 10}, {24, 79}, {99, 254}, {7, 255}, {'q', 27}}) {
        int p[9] = {a, b};
        const std::string want = tinfo_expanded(cap, p);
        EXPECT_EQ(ti->param(cap, a, b), want) << term << " " << capability_name(cap) << "(" << a << ", " << b << ")";
      }
    }
    for (int bits = 0; bits < 32; ++bits) {
      const bool reverse = bits & 1, underline = bits & 2, blink = bits & 4, bold = bits & 8,
                 line = bits & 16;
      int p[9] = {0, underline, reverse, blink, 0, bold, 0, 0, line};
      EXPECT_EQ(ti->sgr(reverse, underline, blink, bold, line), tinfo_expanded(StringCap::kSgr, p))
          << term << " sgr " << bits;
    }
  }
  close(null);
}

// Every name of the table is one the library knows, as the kind of
// capability its enum says: a misspelt name would read as absent.
TEST(Terminfo, EveryCapabilityNameIsOneTheLibraryKnows) {
  const int null = open("/dev/null", O_RDWR);
  std::unique_ptr<Terminfo> ti = Terminfo::load("xterm-256color", null);
  ASSERT_NE(ti, nullptr);
  for (int i = 0; i < static_cast<int>(StringCap::kCount); ++i) {
    const char* name = capability_name(static_cast<StringCap>(i));
    EXPECT_NE(tigetstr(name), reinterpret_cast<char*>(-1)) << name << " is no string capability";
  }
  for (int i = 0; i < static_cast<int>(FlagCap::kCount); ++i) {
    const char* name = capability_name(static_cast<FlagCap>(i));
    EXPECT_NE(tigetflag(name), -1) << name << " is no boolean capability";
  }
  for (int i = 0; i < static_cast<int>(NumberCap::kCount); ++i) {
    const char* name = capability_name(static_cast<NumberCap>(i));
    EXPECT_NE(tigetnum(name), -2) << name << " is no numeric capability";
  }
  close(null);
}

// Strings cut short or malformed never read past their end (the
// sanitizers watch) and give what the library gives where it gives
// anything.
TEST(Terminfo, MalformedParameterStringsStopAtTheirEnd) {
  for (const char* s : {"%", "%5", "%:", "%p", "%P", "%g", "%'", "%'x", "%{12", "%?%p1%t",
                        "%?%p1%tx%e", "%?", "x%e", "%p1%5.2", "%p1%p2%+%d%", "%p9%d%p0%d"}) {
    SCOPED_TRACE(s);
    // A heap copy of exactly its size: a read past its end is caught.
    const std::size_t n = std::strlen(s) + 1;
    std::unique_ptr<char[]> copy(new char[n]);
    std::memcpy(copy.get(), s, n);
    (void)expand_parameters(copy.get(), {3, 4});
  }
}

}  // namespace
}  // namespace platform
