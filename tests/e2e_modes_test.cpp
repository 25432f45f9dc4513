// The terminal's modes in a real pane: while the list is up tmux sees the
// alternate screen, the cursor hidden, the keypad mode and mouse reporting
// (tmux-256color has kmous); on every way out, the shell escape and a stop
// included, every one of them is off again, and back on when the list
// returns.
//
// Coordinates: pane rows and columns from 0, as tmux reports them.
#include <signal.h>

#include <fstream>
#include <string>
#include <vector>

#include "tests/e2e_sample.hpp"
#include "tests/tmux.hpp"

namespace selkora::e2e {
namespace {

bool list_modes(const PaneState& s) {
  return s.alternate && !s.cursor_visible && s.keypad && s.mouse;
}
bool every_mode_off(const PaneState& s) {
  return !s.alternate && s.cursor_visible && !s.keypad && !s.mouse;
}

::testing::AssertionResult wait_list_modes(Tmux& t) {
  return t.wait_state(list_modes,
                      "the list's modes: alternate screen, cursor hidden, keypad, mouse");
}
::testing::AssertionResult wait_every_mode_off(Tmux& t) {
  return t.wait_state(every_mode_off,
                      "every mode off: normal screen, cursor shown, no keypad mode, no mouse");
}

// The first child of process `parent` (selkora under a shell), or -1.
pid_t child_of(pid_t parent) {
  std::ifstream in("/proc/" + std::to_string(parent) + "/task/" + std::to_string(parent) +
                   "/children");
  long child = -1;
  return (in >> child) ? static_cast<pid_t>(child) : -1;
}

// The orderly ends, the forced end and read-all: each leaves the pane with
// every mode off.
TEST(ModesE2E, EveryEndTurnsEveryModeOff) {
  struct Case {
    std::vector<std::string> keys;
    int status;
  };
  for (const Case& c : std::vector<Case>{{{"Enter"}, 0},
                                         {{"Escape"}, 0},
                                         {{"q"}, 0},
                                         {{"Q"}, 0},
                                         {{"C-c"}, 255},
                                         {{"a", "y"}, 0}}) {
    SCOPED_TRACE(c.keys.front());
    Tmux t(on_sample());
    ASSERT_TRUE(wait_view(t, list_view(kFramed, 0, 0)));
    ASSERT_TRUE(wait_list_modes(t));
    t.send_keys(c.keys);
    ASSERT_EQ(t.exit_status(), c.status);
    EXPECT_TRUE(wait_every_mode_off(t));
  }
}

// A signal from another process ends selkora by that signal with every
// mode given back by the handler's reset.
TEST(ModesE2E, FatalSignalsTurnEveryModeOff) {
  for (int sig : {SIGTERM, SIGHUP, SIGINT, SIGQUIT, SIGSEGV}) {
    SCOPED_TRACE(strsignal(sig));
    Tmux t(on_sample());
    ASSERT_TRUE(wait_view(t, list_view(kFramed, 0, 0)));
    ASSERT_TRUE(wait_list_modes(t));
    t.kill(sig);
    ASSERT_EQ(t.exit_status(), 128 + sig);
    EXPECT_TRUE(wait_every_mode_off(t));
  }
}

// The shell escape: every mode off while the shell runs (mouse reports
// would reach it as typed text), the list's modes again after it.
TEST(ModesE2E, ShellRunsWithEveryModeOff) {
  Tmux t(on_sample()
             .file("shell.sh",
                   "#!/bin/sh\n: >shell-up; while [ ! -e shell-done ]; do sleep 0.02; done\n")
             .set_env("SHELL", "./shell.sh"));
  ASSERT_EQ(chmod((t.workdir() + "/shell.sh").c_str(), 0755), 0);
  ASSERT_TRUE(wait_view(t, list_view(kFramed, 0, 0)));
  ASSERT_TRUE(wait_list_modes(t));
  t.send_keys({"h"});
  ASSERT_TRUE(t.wait_for([&](const std::vector<std::string>&) { return t.exists("shell-up"); },
                         "the shell to start"));
  EXPECT_TRUE(wait_every_mode_off(t));
  std::ofstream(t.workdir() + "/shell-done").put('\n');
  ASSERT_TRUE(wait_view(t, list_view(kFramed, 0, 0)));
  EXPECT_TRUE(wait_list_modes(t));
  t.send_keys({"Enter"});
  ASSERT_EQ(t.exit_status(), 0);
  EXPECT_TRUE(wait_every_mode_off(t));
}

// SIGTSTP from another process: every mode off while stopped, the list's
// modes again once continued (by the shell's fg, which sends SIGCONT).
TEST(ModesE2E, StopTurnsEveryModeOffAndContinueOn) {
  Tmux t(Command("/bin/sh", {"-c",
                             "set -m; \"$0\" capture.log >out.txt; echo $? >stopped.txt;"
                             " while [ ! -e go ]; do sleep 0.02; done; fg",
                             kBinary})
             .file("capture.log", sample()));
  ASSERT_TRUE(wait_view(t, list_view(kFramed, 0, 0)));
  ASSERT_TRUE(wait_list_modes(t));
  const pid_t selkora = child_of(t.pid());
  ASSERT_GT(selkora, 0);
  ::kill(selkora, SIGTSTP);
  ASSERT_TRUE(t.wait_for([&](const std::vector<std::string>&) { return t.exists("stopped.txt"); },
                         "the stop"));
  EXPECT_EQ(t.read_file("stopped.txt"), std::to_string(128 + SIGTSTP) + "\n");
  EXPECT_TRUE(wait_every_mode_off(t));
  std::ofstream(t.workdir() + "/go").put('\n');
  ASSERT_TRUE(wait_view(t, list_view(kFramed, 0, 0)));
  EXPECT_TRUE(wait_list_modes(t));
  t.send_keys({"Enter"});
  ASSERT_EQ(t.exit_status(), 0);
  EXPECT_TRUE(wait_every_mode_off(t));
}

// SELKORA_MOUSE=0: no mouse reporting at all; the other modes as always.
TEST(ModesE2E, MouseStaysOffWhenTurnedOff) {
  Tmux t(on_sample().set_env("SELKORA_MOUSE", "0"));
  ASSERT_TRUE(wait_view(t, list_view(kFramed, 0, 0)));
  ASSERT_TRUE(t.wait_state([](const PaneState& s) { return s.alternate && s.keypad; },
                           "the list's alternate screen and keypad mode"));
  EXPECT_FALSE(t.state().mouse);
  t.send_keys({"Enter"});
  ASSERT_EQ(t.exit_status(), 0);
  EXPECT_TRUE(wait_every_mode_off(t));
}

}  // namespace
}  // namespace selkora::e2e
