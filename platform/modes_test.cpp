// The terminal's modes: which a terminal can switch (only those it can
// also give back), and what a change of the wanted set sends.
#include "platform/modes.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/terminfo.hpp"
#include "tests/crafted_entry.hpp"

namespace platform {
namespace {

using selkora::testing::load_entry;

ModeSet set_of(std::initializer_list<Mode> modes) {
  ModeSet s;
  for (Mode m : modes) s = s.with(m);
  return s;
}

TEST(Modes, OnlyWhatCanBeGivenBackIsAvailable) {
  struct Case {
    const char* term;
    bool mouse;
    ModeSet available;
  };
  using M = Mode;
  const Case kCases[] = {
      {"xterm-256color", true,
       set_of({M::kAlternateScreen, M::kCursorHidden, M::kCursorBlock, M::kKeypad, M::kMouse})},
      // SELKORA_MOUSE=0
      {"xterm-256color", false,
       set_of({M::kAlternateScreen, M::kCursorHidden, M::kCursorBlock, M::kKeypad})},
      // No cvvis; kmous.
      {"st-256color", true, set_of({M::kAlternateScreen, M::kCursorHidden, M::kKeypad, M::kMouse})},
      // No civis, no alternate screen, no kmous: the keypad only.
      {"vt100", true, set_of({M::kKeypad})},
      // The Linux console has kmous but no smcup.
      {"linux", true, set_of({M::kCursorHidden, M::kCursorBlock, M::kMouse})},
  };
  for (const Case& c : kCases) {
    std::unique_ptr<Terminfo> ti = load_entry(c.term);
    ASSERT_NE(ti, nullptr) << c.term;
    EXPECT_TRUE(TerminalModes(*ti, c.mouse).available() == c.available)
        << c.term << (c.mouse ? "" : " without the mouse");
  }
  // Turned on but never off: not used at all.
  selkora::testing::CraftedEntry one_way(
      "selkora-one-way",
      "\tcols#80, lines#25, cup=\\E[%i%p1%d;%p2%dH, smcup=\\E[?1049h, civis=\\E[?25l,"
      " smkx=\\E[?1h\\E=, rmkx=\\E[?1l\\E>, kmous=\\E[M,\n");
  ASSERT_TRUE(one_way.compiled());
  std::unique_ptr<Terminfo> ti = load_entry(one_way.name());
  ASSERT_NE(ti, nullptr);
  EXPECT_TRUE(TerminalModes(*ti, true).available() == set_of({M::kKeypad, M::kMouse}));
}

// Each change sends what goes off before what comes on, each in the
// table's order, and nothing for a mode that stays as it is.
TEST(Modes, ChangesSendOnlyWhatChanges) {
  std::unique_ptr<Terminfo> ti = load_entry("xterm-256color");
  ASSERT_NE(ti, nullptr);
  TerminalModes modes(*ti, true);
  const ModeSet screen = set_of({Mode::kAlternateScreen, Mode::kKeypad, Mode::kMouse});
  struct Step {
    ModeSet wanted;
    std::string bytes;
  };
  const std::string smcup = "\x1b[?1049h\x1b[22;0;0t", rmcup = "\x1b[?1049l\x1b[23;0;0t",
                    civis = "\x1b[?25l", cnorm = "\x1b[?12l\x1b[?25h", cvvis = "\x1b[?12;25h",
                    smkx = "\x1b[?1h\x1b=", rmkx = "\x1b[?1l\x1b>",
                    mouse_on = "\x1b[?1000h\x1b[?1006h", mouse_off = "\x1b[?1006l\x1b[?1000l";
  const Step kSteps[] = {
      {screen, smcup + smkx + mouse_on},
      {screen.with(Mode::kCursorHidden), civis},
      {screen.with(Mode::kCursorHidden), ""},
      // cnorm shows the hidden cursor: it goes before cvvis.
      {screen.with(Mode::kCursorBlock), cnorm + cvvis},
      {screen.with(Mode::kCursorHidden), cnorm + civis},
      // Leaving: every mode off, the alternate screen first; cnorm once.
      {ModeSet{}, rmcup + cnorm + rmkx + mouse_off},
      {ModeSet{}, ""},
  };
  for (const Step& s : kSteps) {
    std::string out;
    modes.change_to(s.wanted, &out);
    EXPECT_EQ(out, s.bytes);
    EXPECT_TRUE(modes.current() == s.wanted);
  }
  // Forgotten (someone else had the terminal): everything again, the
  // modes not wanted turned off as well.
  std::string out;
  modes.change_to(screen.with(Mode::kCursorHidden), &out);
  modes.forget();
  out.clear();
  modes.change_to(screen.with(Mode::kCursorHidden), &out);
  EXPECT_EQ(out, cnorm + smcup + civis + smkx + mouse_on);
  EXPECT_EQ(modes.every_mode_off(), (std::vector<std::string>{rmcup, cnorm, rmkx, mouse_off}));
}

}  // namespace
}  // namespace platform
