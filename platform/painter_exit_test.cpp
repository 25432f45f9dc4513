// The painter's ways out and its cost: every mode off on every way out,
// the signal handlers' reset whole whatever the entry holds, and each paint
// of a fixed session within its byte budget.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

#include "platform/display_map.hpp"
#include "platform/painter.hpp"
#include "platform/screen_model.hpp"
#include "platform/signals.hpp"
#include "platform/sjis.hpp"
#include "platform/terminfo.hpp"
#include "tests/crafted_entry.hpp"
#include "tests/emulated_terminal.hpp"
#include "tests/paint_scenario.hpp"

namespace platform {
namespace {

using selkora::testing::CraftedEntry;
using selkora::testing::EmulatedTerminal;
using selkora::testing::load_entry;
using selkora::testing::terminal_for;

// Leaving, from every state the list screen can be in, turns every mode
// off; so do the signal handlers' reset and the bytes of a leave after a
// continue, when the modes were forgotten.
TEST(Painter, EveryModeIsOffOnEveryWayOut) {
  for (const char* term : {"xterm-256color", "tmux-256color", "screen-256color", "vt100", "linux",
                           "cygwin", "st-256color", "rxvt-unicode-256color"}) {
    SCOPED_TRACE(term);
    std::unique_ptr<Terminfo> ti = load_entry(term);
    ASSERT_NE(ti, nullptr);
    const sjis::Codeset codeset("UTF-8");
    const DisplayMap map(codeset, {});
    for (bool cursor_shown : {false, true}) {
      for (int way = 0; way < 3; ++way) {
        Painter painter(*ti, map, {}, true);
        painter.set_size(25, 80);
        EmulatedTerminal grid = terminal_for(*ti, 25, 80);
        ScreenModel m(25);
        selkora::testing::scenario_fill(m, 0, 0);
        m.set_cursor_type(cursor_shown ? 1 : 0);
        painter.enter();
        std::string out;
        painter.paint(m, 0, &out);
        EXPECT_EQ(grid.modes().mouse_buttons, false);
        grid.play(out);
        EXPECT_EQ(grid.modes().mouse_sgr, !ti->str(StringCap::kKmous).empty());
        out.clear();
        if (way == 0) {
          painter.leave(&out);
        } else if (way == 1) {
          painter.forget_modes();
          painter.paint(m, 0, &out);
          painter.leave(&out);
        } else {
          for (const std::string& piece : painter.reset_pieces()) out += piece;
        }
        grid.play(out);
        EXPECT_EQ(grid.modes().on(), "")
            << "way " << way << ", cursor " << (cursor_shown ? "shown" : "hidden");
        EXPECT_TRUE(grid.faults().empty()) << grid.faults().front();
      }
    }
  }
}

// The signal handlers' reset is copied into a fixed buffer: what must go
// first (the alternate screen left, the cursor shown) is there whole even
// when a capability is too long for the buffer, which is then left out,
// not cut. The buffer holds whatever an entry can hold: capabilities of
// thousands of bytes are all there, the modes first.
TEST(Painter, ResetKeepsWhatMustHappenFirstWhenACapabilityIsTooLong) {
  const std::string long_sgr0 = "\\E[m" + std::string(600, 'x');
  std::string padding;
  for (int i = 0; i < 700; ++i) padding += "\\E[0m";
  CraftedEntry crafted("selkora-long-sgr0",
                       "\tam, xenl, cols#80, lines#25, clear=\\E[H\\E[2J, cup=\\E[%i%p1%d;%p2%dH,\n"
                       "\tsgr0=" +
                           long_sgr0 + ",\n\tsmcup=\\E[?1049h, rmcup=" + padding +
                           "\\E[?1049l, civis=\\E[?25l,\n\tcnorm=" + padding +
                           "\\E[?25h,\n\tsmacs=\\E(0, rmacs=\\E(B,\n");
  ASSERT_TRUE(crafted.compiled());
  std::unique_ptr<Terminfo> ti = load_entry(crafted.name());
  ASSERT_NE(ti, nullptr);
  ASSERT_EQ(ti->str(StringCap::kSgr0).size(), 603u);
  ASSERT_EQ(ti->str(StringCap::kRmcup).size(), 700u * 4 + 8);
  const sjis::Codeset codeset("UTF-8");
  const DisplayMap map(codeset, {});
  Painter painter(*ti, map, {}, true);
  Signals signals;
  signals.guard_terminal(-1, painter.reset_pieces());
  std::string expected;
  for (StringCap cap : {StringCap::kRmcup, StringCap::kCnorm, StringCap::kSgr0, StringCap::kRmacs})
    expected += ti->str(cap);
  EXPECT_EQ(signals.reset_bytes(), expected);
  const std::string too_long(Signals::kResetCapacity, 'x');
  signals.guard_terminal(-1, {"\x1b[?1049l", too_long, "\x1b[?25h", "\x1b(B"});
  EXPECT_EQ(signals.reset_bytes(), "\x1b[?1049l\x1b[?25h\x1b(B");
  signals.guard_terminal(-1, {});
}

// What each paint of a fixed session sends, held to a budget per terminal
// just above what it sends today: a capability lost (a misspelt name, a
// broken compiled form) makes some paint longer and fails here, not only
// in a benchmark. Without hpa, xterm's first frame takes 2368 bytes and a
// page move 1148.
TEST(Painter, EachPaintOfASessionStaysWithinItsBudget) {
  struct Budget {
    const char* term;
    std::size_t first_frame, cursor_step, page_move, leave;
  };
  for (const Budget& b :
       {Budget{"xterm-256color", 2330, 160, 975, 60}, Budget{"tmux-256color", 2335, 198, 965, 50},
        Budget{"vt100", 2365, 205, 1135, 16}}) {
    SCOPED_TRACE(b.term);
    std::unique_ptr<Terminfo> ti = load_entry(b.term);
    ASSERT_NE(ti, nullptr);
    const sjis::Codeset codeset("UTF-8");
    const DisplayMap map(codeset, {});
    Painter painter(*ti, map, {}, true);
    painter.set_size(25, 80);
    ScreenModel m(25), other(25);
    selkora::testing::scenario_fill(m, 0, 0);
    selkora::testing::scenario_fill(other, 23, 0);
    m.set_cursor_type(0);
    std::string out;
    painter.enter();
    painter.paint(m, 0, &out);
    EXPECT_LE(out.size(), b.first_frame) << "the first frame";
    // In bench_paint's order: page moves, cursor steps, nothing changed,
    // leaving.
    std::size_t most = 0;
    for (int i = 0; i < 4; ++i) {
      out.clear();
      painter.paint(i % 2 == 0 ? other : m, 0, &out);
      most = std::max(most, out.size());
    }
    EXPECT_LE(most, b.page_move) << "a page move";
    most = 0;
    int cursor = 0, step = 1;
    for (int i = 0; i < 40; ++i) {
      selkora::testing::scenario_step(m, &cursor, &step);
      out.clear();
      painter.paint(m, 0, &out);
      most = std::max(most, out.size());
    }
    EXPECT_LE(most, b.cursor_step) << "a cursor step";
    out.clear();
    painter.paint(m, 0, &out);
    EXPECT_EQ(out.size(), 0u) << "nothing changed";
    out.clear();
    painter.leave(&out);
    EXPECT_LE(out.size(), b.leave) << "leaving";
  }
}

}  // namespace
}  // namespace platform
