// The terminfo parameter language as selkora puts parameters in, against
// the tinfo library's own tiparm() on the entries Debian ships with ncurses.
#include "platform/terminfo.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <term.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/parameters.hpp"
#include "tests/crafted_entry.hpp"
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
        EXPECT_EQ(ti->param(cap, a, b), want)
            << term << " " << capability_name(cap) << "(" << a << ", " << b << ")";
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

std::vector<std::string> installed_entries() {
  std::set<std::string> names;
  for (const char* dir : {"/usr/share/terminfo", "/lib/terminfo", "/etc/terminfo"}) {
    std::error_code error;
    for (const auto& e : std::filesystem::recursive_directory_iterator(dir, error))
      if (e.is_regular_file()) names.insert(e.path().filename().string());
  }
  return {names.begin(), names.end()};
}

// What the library gives for s, its static variables zeroed first as
// selkora's are for every string; nullopt where the library itself is
// undefined for s.
std::optional<std::string> library_gives(const char* s, const int (&p)[9]) {
  if (expand_parameters(s, p).beyond_library) return std::nullopt;
  static const std::string kZeroed = [] {
    std::string z;
    for (char v = 'A'; v <= 'Z'; ++v) z += std::string("%{0}%P") + v;
    return z;
  }();
  (void)tiparm(kZeroed.c_str());
  const char* out = tiparm(s, p[0], p[1], p[2], p[3], p[4], p[5], p[6], p[7], p[8]);
  return std::string(out == nullptr ? "" : out);
}

constexpr StringCap kParameterised[] = {
    StringCap::kCup,   StringCap::kHpa,  StringCap::kVpa,   StringCap::kEch, StringCap::kRep,
    StringCap::kSetaf, StringCap::kSetf, StringCap::kSetab, StringCap::kCuf, StringCap::kCub,
    StringCap::kCud,   StringCap::kCuu,  StringCap::kIch,   StringCap::kDch, StringCap::kIl,
    StringCap::kDl,    StringCap::kCsr};

// Every entry installed: selkora's interpreter gives what tiparm gives
// (where tiparm is defined), and the compiled form of a cursor move, an
// erase or a repeat gives what the interpreter gives.
TEST(Terminfo, EveryInstalledEntryExpandsAsTheLibraryDoes) {
  const int null = open("/dev/null", O_RDWR);
  const std::vector<std::string> entries = installed_entries();
  ASSERT_GT(entries.size(), 100u) << "ncurses-base and ncurses-term";
  int loaded = 0, compiled = 0;
  for (const std::string& term : entries) {
    std::unique_ptr<Terminfo> ti = Terminfo::load(term.c_str(), null);
    if (!ti) continue;
    ++loaded;
    for (StringCap cap : kParameterised) {
      const std::string& s = ti->str(cap);
      if (s.empty()) continue;
      CompiledParameters c;
      compiled += c.compile(s.c_str()) ? 1 : 0;
      for (auto [a, b] : {std::pair{0, 0},
                          {1, 2},
                          {9, 10},
                          {24, 79},
                          {79, 24},
                          {99, 254},
                          {254, 99},
                          {7, 255},
                          {'q', 27},
                          {1000, 3},
                          {-1, 256}}) {
        const Expansion mine = expand_parameters(s.c_str(), {a, b});
        const std::optional<std::string> library = library_gives(s.c_str(), {a, b});
        if (library) {
          EXPECT_EQ(mine.text, *library)
              << term << " " << capability_name(cap) << "(" << a << ", " << b << ")";
        }
        EXPECT_EQ(ti->param(cap, a, b), mine.text)
            << term << " " << capability_name(cap) << "(" << a << ", " << b << ")";
      }
    }
  }
  EXPECT_GT(loaded, 100);
  EXPECT_GT(compiled, 1000) << "most cursor moves take the compiled form";
  close(null);
}

// The cursor moves of the common entries, over every place of a screen
// of 255 rows: the compiled form the painter uses and the interpreter
// agree byte for byte.
TEST(Terminfo, CursorMovesOverTheWholeScreenAsTheInterpreterPutsThem) {
  const int null = open("/dev/null", O_RDWR);
  for (const char* term : {"xterm-256color", "tmux-256color", "screen-256color", "vt100", "linux",
                           "ansi", "cygwin", "rxvt-unicode-256color", "st-256color", "putty"}) {
    std::unique_ptr<Terminfo> ti = Terminfo::load(term, null);
    if (!ti) continue;
    for (StringCap cap : {StringCap::kCup, StringCap::kHpa, StringCap::kVpa}) {
      const std::string& s = ti->str(cap);
      if (s.empty()) continue;
      for (int row = 0; row < 256; ++row)
        for (int column = 0; column < 81; ++column) {
          std::string out;
          ti->append_param(cap, row, column, &out);
          ASSERT_EQ(out, expand_parameters(s.c_str(), {row, column}).text)
              << term << " " << capability_name(cap) << "(" << row << ", " << column << ")";
        }
    }
  }
  close(null);
}

// Odd strings, compared with the library itself wherever it is defined.
TEST(Terminfo, OddStringsAsTheLibraryPutsThemIn) {
  for (const char* s : {"%d;%d",
                        "%i%d;%d",
                        "%i%p1%d",
                        "%p1%p2%p3%d%d%d",
                        "%{1}%{2}%{3}%{4}%{5}%{6}%{7}%{8}%{9}%{10}"
                        "%{11}%{12}%{13}%{14}%{15}%{16}%{17}%{18}%{19}%{20}%{21}%d%d%d",
                        "%p1%5.2d|%p1%:-5x|%p1%#o",
                        "%pxy%d",
                        "%{12%d",
                        "%'xy%c",
                        "%p9%d%p0%d",
                        "%?%p1%t%?%p2%ta%eb%;%ec%;",
                        "%p1%099999999d",
                        "%p1%10001d",
                        "%p1%5.3.2d",
                        "%p1%-5d",
                        "a%p1%cb",
                        "%?%p1%t%%e%ex%;y",
                        "%{5}%5s|",
                        "%{5}%l%d",
                        "%c%c",
                        "%P%d",
                        "%gA%d",
                        "%{7}%PA%{8}%Pz%gA%d%gz%d"}) {
    for (auto [a, b] : {std::pair{0, 0}, {3, 4}, {256, 1}, {-5, 99}}) {
      const std::optional<std::string> library = library_gives(s, {a, b});
      ASSERT_TRUE(library) << s;
      EXPECT_EQ(expand_parameters(s, {a, b}).text, *library) << s << " (" << a << ", " << b << ")";
    }
  }
}

std::string times(const std::string& s, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += s;
  return out;
}

// A parameter string padded to thousands of columns by its widths (a few
// kilobytes of entry give megabytes for every cursor move) counts as
// absent; the rest of the entry is read as it stands.
TEST(Terminfo, ParameterStringsThatExpandTooFarCountAsAbsent) {
  const std::string padded = times("%p1%10000d", 300);
  const std::string literal(3000, 'x');  // a plain string of the same harm
  selkora::testing::CraftedEntry crafted(
      "selkora-padded", "\tam, xenl, cols#80, lines#25, clear=\\E[H\\E[2J,\n\tcup=" + padded +
                            ",\n\tech=\\E[%p1%dX, hpa=" + literal + "%p1%d, vpa=%p1%02000d,\n" +
                            "\tsgr=%?%p3%t" + padded + "%;, setaf=\\E[3%p1%dm,\n" +
                            "\trep=%p1%c\\E[%p2%{1}%-%db, smcup=" + literal + ",\n");
  ASSERT_TRUE(crafted.compiled());
  const int null = open("/dev/null", O_RDWR);
  std::unique_ptr<Terminfo> ti = Terminfo::load(crafted.name(), null);
  close(null);
  ASSERT_NE(ti, nullptr);
  for (StringCap cap : {StringCap::kCup, StringCap::kHpa, StringCap::kVpa, StringCap::kSgr}) {
    EXPECT_EQ(ti->str(cap), "") << capability_name(cap);
    EXPECT_EQ(ti->param(cap, 24, 79), "") << capability_name(cap);
  }
  EXPECT_EQ(ti->sgr(true, false, false, false, false), "");
  EXPECT_EQ(ti->param(StringCap::kEch, 5), "\x1b[5X");
  EXPECT_EQ(ti->param(StringCap::kSetaf, 2), "\x1b[32m");
  EXPECT_EQ(ti->param(StringCap::kRep, 'a', 9), "a\x1b[8b");
  // A string that takes no parameters is sent as the entry has it.
  EXPECT_EQ(ti->str(StringCap::kSmcup), literal);
}

}  // namespace
}  // namespace platform
