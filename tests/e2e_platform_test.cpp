// The platform layer in a real terminal: selkora_probe in a tmux pane.
//
// Coordinates: pane rows and columns from 0, as tmux reports them.
#include <signal.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "tests/key_hex.hpp"
#include "tests/lines.hpp"
#include "tests/tmux.hpp"

namespace selkora::e2e {
namespace {

namespace scan = platform::scan;

const std::string kProbe = SELKORA_PROBE;

// Waits until the probe has shown its n-th key.
::testing::AssertionResult key_shown(Tmux& t, int n) {
  std::string tail = " #" + std::to_string(n);
  return t.wait_for(
      [&](const std::vector<std::string>& rows) {
        for (const std::string& r : rows)
          if (r.ends_with(tail)) return true;
        return false;
      },
      "key" + tail);
}

pid_t probe_pid(Tmux& t) {
  if (!t.wait_for([&](const std::vector<std::string>&) { return t.exists("probe.pid"); },
                  "probe.pid"))
    return -1;
  return static_cast<pid_t>(std::atoi(t.read_file("probe.pid").c_str()));
}

std::vector<std::string> lines(const std::string& text) { return testing::split_lines(text); }

// The probe under a shell that records the terminal mode before and after.
Command probe_between_stty(const std::string& mode) {
  return Command(
      "/bin/sh",
      {"-c", "stty -g >before.txt; \"$0\" " + mode + "; s=$?; stty -g >after.txt; exit $s",
       kProbe});
}

TEST(PlatformE2E, ListScreenIsDrawnAndGivenBackOnANormalEnd) {
  Tmux t(probe_between_stty("keys"));
  ASSERT_TRUE(t.wait_for("ready"));
  std::vector<std::string> rows = t.screen();
  EXPECT_EQ(rows[0], "┌──────────────────┐");
  EXPECT_EQ(rows[1], "│ probe keys       │");
  EXPECT_EQ(rows[2], "└──────────────────┘");
  PaneState up = t.state();
  EXPECT_TRUE(up.alternate);
  EXPECT_FALSE(up.cursor_visible);
  std::vector<std::vector<PaneCell>> cells = t.cells();
  EXPECT_TRUE(cells[4][0].reverse) << t.dump();
  EXPECT_EQ(cells[4][1].text, "r");
  EXPECT_EQ(cells[4][1].fg, -1) << "white is the terminal's default colour";
  EXPECT_FALSE(cells[4][13].reverse) << "the reverse row ends with its text";
  EXPECT_FALSE(cells[0][0].reverse);
  // 0x20E reverse yellow, then 0x202 reverse green; two columns a kanji.
  EXPECT_EQ(rows[5], "漢字 green 日本語");
  EXPECT_EQ(cells[5][0].text, "漢");
  EXPECT_EQ(cells[5][1].text, "");
  EXPECT_TRUE(cells[5][0].reverse);
  EXPECT_EQ(cells[5][0].fg, 3) << "yellow";
  EXPECT_TRUE(cells[5][5].reverse);
  EXPECT_EQ(cells[5][5].fg, 2) << "green";
  EXPECT_FALSE(cells[5][17].reverse);

  t.send_keys({"q"});
  EXPECT_EQ(t.exit_status(), 0);
  PaneState after = t.state();
  EXPECT_FALSE(after.alternate);
  EXPECT_TRUE(after.cursor_visible);
  EXPECT_EQ(t.read_file("before.txt"), t.read_file("after.txt")) << "terminal mode restored";
  EXPECT_EQ(t.read_file("probe.err"), "");
}

TEST(PlatformE2E, CursorStandsAtTheModelCursorWhenShown) {
  Tmux t(Command(kProbe, {"cursor"}));
  ASSERT_TRUE(t.wait_for("probe cursor"));
  ASSERT_TRUE(t.wait_state([](const PaneState& s) { return s.cursor_visible; }, "a shown cursor"));
  PaneState s = t.state();
  EXPECT_EQ(s.cursor_x, 4);
  EXPECT_EQ(s.cursor_y, 2);
  EXPECT_TRUE(s.alternate);
  t.send_keys({"x"});
  EXPECT_EQ(t.exit_status(), 0);
}

TEST(PlatformE2E, ErrorExitGivesTheTerminalBack) {
  Tmux t(probe_between_stty("exit255"));
  EXPECT_EQ(t.exit_status(), 255);
  PaneState s = t.state();
  EXPECT_FALSE(s.alternate);
  EXPECT_TRUE(s.cursor_visible);
  EXPECT_EQ(t.read_file("before.txt"), t.read_file("after.txt"));
}

// A signal from another process while the screen is up: the terminal comes
// back, the program ends by that signal and leaves no file and no message.
TEST(PlatformE2E, DeadlySignalsRestoreTheTerminalAndEndByTheSignal) {
  // Every signal whose default action ends the process.
  for (int sig :
       {SIGTERM, SIGHUP, SIGQUIT, SIGINT, SIGABRT, SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGTRAP, SIGSYS,
        SIGUSR1, SIGUSR2, SIGALRM, SIGVTALRM, SIGPROF, SIGXCPU, SIGPWR, SIGSTKFLT}) {
    SCOPED_TRACE(strsignal(sig));
    Tmux t(probe_between_stty("keys"));
    ASSERT_TRUE(t.wait_for("ready"));
    ::kill(probe_pid(t), sig);
    ASSERT_EQ(t.exit_status(), 128 + sig);
    PaneState s = t.state();
    EXPECT_FALSE(s.alternate);
    EXPECT_TRUE(s.cursor_visible);
    EXPECT_EQ(t.read_file("before.txt"), t.read_file("after.txt")) << "terminal mode restored";
    EXPECT_EQ(t.read_file("probe.err"), "");
    EXPECT_FALSE(t.exists("core"));
  }
}

// SIGTSTP from another process: the terminal is given back while stopped
// and taken again on SIGCONT. The probe runs as a job of a shell with job
// control, which resumes it with fg once the test says so.
TEST(PlatformE2E, StopGivesTheTerminalBackAndContinueTakesItAgain) {
  Tmux t(Command("/bin/sh", {"-c",
                             "set -m; \"$0\" keys; echo $? >stopped.txt;"
                             " while [ ! -e go ]; do sleep 0.02; done; fg",
                             kProbe}));
  ASSERT_TRUE(t.wait_for("ready"));
  ::kill(probe_pid(t), SIGTSTP);
  ASSERT_TRUE(t.wait_for([&](const std::vector<std::string>&) { return t.exists("stopped.txt"); },
                         "the stop"));
  EXPECT_EQ(t.read_file("stopped.txt"), std::to_string(128 + SIGTSTP) + "\n");
  PaneState stopped = t.state();
  EXPECT_FALSE(stopped.alternate);
  EXPECT_TRUE(stopped.cursor_visible);
  FILE* go = std::fopen((t.workdir() + "/go").c_str(), "w");
  ASSERT_NE(go, nullptr);
  std::fclose(go);
  ASSERT_TRUE(t.wait_state([](const PaneState& s) { return s.alternate; }, "the screen again"));
  ASSERT_TRUE(t.wait_for("probe keys"));
  t.send_keys({"Up"});
  ASSERT_TRUE(key_shown(t, 1));
  t.send_keys({"q"});
  EXPECT_EQ(t.exit_status(), 0);
}

// Stopped by SIGSTOP (no warning), the terminal may be changed under the
// program; SIGCONT sets the raw mode again and paints the whole screen.
TEST(PlatformE2E, ContinueSetsTheModeAgainAndRepaints) {
  Tmux t(Command(kProbe, {"keys"}));
  ASSERT_TRUE(t.wait_for("ready"));
  pid_t pid = probe_pid(t);
  ::kill(pid, SIGSTOP);
  std::string tty = t.pane_tty();
  ASSERT_EQ(std::system(("stty -F " + tty + " sane && printf GARBAGE >" + tty).c_str()), 0);
  ASSERT_TRUE(t.wait_for("GARBAGE"));
  ::kill(pid, SIGCONT);
  ASSERT_TRUE(t.wait_for(
      [](const std::vector<std::string>& rows) {
        for (const std::string& r : rows)
          if (r.find("GARBAGE") != std::string::npos) return false;
        return rows[0] == "┌──────────────────┐";
      },
      "the screen painted again"));
  t.send_keys({"C-c"});  // a signal if the mode were still "sane"
  ASSERT_TRUE(key_shown(t, 1));
  t.send_keys({"q"});
  EXPECT_EQ(t.exit_status(), 0);
  EXPECT_EQ(lines(t.read_file("keys.log")), (std::vector<std::string>{key_hex(scan::kC, 0x03), key_hex(scan::kQ, 'q')}));
}

TEST(PlatformE2E, ResizeIsNoKeyAndTheScreenIsPaintedAgain) {
  Tmux t(Command(kProbe, {"keys"}));
  ASSERT_TRUE(t.wait_for("ready"));
  for (auto [w, h] : {std::pair{40, 10}, std::pair{16, 8}, std::pair{120, 40}, std::pair{80, 25}}) {
    SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
    t.resize(w, h);
    // The model keeps its 80 x 25; a narrower pane shows its left part, and
    // a kanji cut by the edge leaves a blank.
    bool narrow = w < 20;
    std::string top = narrow ? "┌───────────────" : "┌──────────────────┐";
    std::string kanji = narrow ? "漢字 green 日本" : "漢字 green 日本語";
    ASSERT_TRUE(
        t.wait_for([&](const std::vector<std::string>& r) { return r[0] == top && r[5] == kanji; },
                   "the frame and the row of kanji"));
  }
  t.send_keys({"Down"});
  ASSERT_TRUE(key_shown(t, 1));
  t.send_keys({"q"});
  EXPECT_EQ(t.exit_status(), 0);
  EXPECT_EQ(lines(t.read_file("keys.log")), (std::vector<std::string>{key_hex(scan::kDown), key_hex(scan::kQ, 'q')}))
      << "a resize is never a key";
}

TEST(PlatformE2E, TerminalKeysArriveAsPc98Keys) {
  struct Case {
    std::vector<std::string> keys;  // tmux key names, or text to type when literal
    bool literal;
    std::vector<std::string> want;  // pc98key values, hex
  };
  const std::vector<Case> cases = {
      // Cursor and paging keys, in the terminal's normal (not keypad) mode.
      {{"Up"}, false, {key_hex(scan::kUp)}},
      {{"Down"}, false, {key_hex(scan::kDown)}},
      {{"Left"}, false, {key_hex(scan::kLeft)}},
      {{"Right"}, false, {key_hex(scan::kRight)}},
      {{"PageDown"}, false, {key_hex(scan::kRollUp)}},
      {{"PageUp"}, false, {key_hex(scan::kRollDown)}},
      {{"Home"}, false, {key_hex(scan::kHome)}},
      {{"S-Home"}, false, {key_hex(scan::kShiftHome)}},
      {{"IC"}, false, {key_hex(scan::kIns)}},
      {{"DC"}, false, {key_hex(scan::kDel)}},
      // Function keys: HELP and f·2 to f·10.
      {{"F1"}, false, {key_hex(scan::kHelp)}},
      {{"F2"}, false, {key_hex(scan::kF2)}},
      {{"F10"}, false, {key_hex(scan::kF10)}},
      // Control bytes in raw mode: Ctrl-C is a key, not a signal.
      {{"C-c"}, false, {key_hex(scan::kC, 0x03)}},
      {{"Enter"}, false, {key_hex(scan::kReturn, 0x0D)}},
      {{"Escape"}, false, {key_hex(scan::kEsc, 0x1B)}},
      {{"BSpace"}, false, {key_hex(scan::kBackspace, 0x08)}},
      {{"Space"}, false, {key_hex(scan::kSpace, ' ')}},
      {{"C-z"}, false, {key_hex(scan::kZ, 0x1A)}},
      // Alt with a key: one key that does nothing, not ESC and then x.
      {{"M-x"}, false, {key_hex(scan::kNoOp)}},
      // A typed Japanese character: its Shift-JIS bytes, one key each.
      {{"漢"}, true, {key_hex(scan::kNoOp, 0x8A), key_hex(scan::kNoOp, 0xBF)}},
      {{"a"}, false, {key_hex(scan::kA, 'a')}},
  };
  Tmux t(Command(kProbe, {"keys"}));
  ASSERT_TRUE(t.wait_for("ready"));
  std::vector<std::string> want;
  int shown = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys[0]);
    if (c.literal)
      t.send_text(c.keys[0]);
    else
      t.send_keys(c.keys);
    shown += static_cast<int>(c.want.size());
    ASSERT_TRUE(key_shown(t, shown));
    want.insert(want.end(), c.want.begin(), c.want.end());
  }
  t.send_keys({"q"});
  EXPECT_EQ(t.exit_status(), 0);
  want.push_back(key_hex(scan::kQ, 'q'));
  EXPECT_EQ(lines(t.read_file("keys.log")), want);
}

// Without a terminal the program that needs one ends at once with one line
// on standard error and status 255; a program that never needs one is not
// touched (the usage text).
TEST(PlatformE2E, WithoutAUsableTerminalKeyReadsAndTheScreenEndTheProgram) {
  struct Case {
    const char* name;
    std::vector<std::string> argv;
    std::vector<std::pair<std::string, std::string>> env;
    std::vector<std::string> unset;
  };
  const std::vector<Case> cases = {
      {"no controlling terminal, key read", {"setsid", "-w", kProbe, "question"}, {}, {}},
      {"no controlling terminal, screen", {"setsid", "-w", kProbe, "keys"}, {}, {}},
      {"TERM=dumb, key read", {kProbe, "question"}, {{"TERM", "dumb"}}, {}},
      {"TERM=dumb, screen", {kProbe, "keys"}, {{"TERM", "dumb"}}, {}},
      {"TERM unset, screen", {kProbe, "keys"}, {}, {"TERM"}},
      {"TERM unknown, key read", {kProbe, "question"}, {{"TERM", "no-such-terminal"}}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Command cmd;
    cmd.argv = c.argv;
    cmd.env = c.env;
    cmd.unset_env = c.unset;
    Tmux t(cmd);
    ASSERT_EQ(t.exit_status(3000), 255);
    std::vector<std::string> err = lines(t.stderr_bytes());
    ASSERT_EQ(err.size(), 1u) << t.stderr_bytes();
    EXPECT_EQ(err[0].rfind("selkora: no usable terminal: ", 0), 0u) << err[0];
    for (unsigned char ch : err[0]) EXPECT_TRUE(ch >= 0x20 && ch < 0x7F) << err[0];
    EXPECT_FALSE(t.state().alternate);
  }
  Tmux usage(Command(kProbe).set_env("TERM", "dumb"));
  EXPECT_EQ(usage.exit_status(), 1);
  EXPECT_EQ(usage.stderr_bytes(), "");
}

// A question without a newline stays visible while its key is read, outside
// the list screen; with standard output in a file it is shown on the
// terminal, and the terminal is left on a new line after the key.
TEST(PlatformE2E, QuestionIsOnTheTerminalWhileItsKeyIsRead) {
  for (bool to_file : {false, true}) {
    SCOPED_TRACE(to_file ? "stdout to a file" : "stdout on the terminal");
    Command cmd(kProbe, {"question"});
    if (to_file) cmd.stdout_to_file();
    Tmux t(cmd);
    ASSERT_TRUE(t.wait_for("Go on? (Y/N)"));
    PaneState waiting = t.state();
    EXPECT_FALSE(waiting.alternate);
    EXPECT_EQ(waiting.cursor_y, 0);
    EXPECT_EQ(waiting.cursor_x, 12) << "the cursor waits after the question";
    t.send_keys({"y"});
    ASSERT_EQ(t.exit_status(), 0);
    std::vector<std::string> rows = t.screen();
    if (to_file) {
      EXPECT_EQ(t.stdout_bytes(), "Go on? (Y/N)key 79\n");
      EXPECT_EQ(rows[0], "Go on? (Y/N)");
      EXPECT_EQ(t.state().cursor_y, 1);
    } else {
      EXPECT_EQ(rows[0], "Go on? (Y/N)key 79") << "the key is not echoed";
    }
  }
}

// The shell escape: the shell runs on the normal screen with the terminal
// in its normal mode, talks to the terminal even when standard output is a
// file, is not disturbed by SIGINT to selkora, and the screen comes back.
TEST(PlatformE2E, ShellRunsOnTheNormalScreenAndTheListScreenComesBack) {
  Tmux t(
      Command(kProbe, {"shell"}).set_env("SHELL", "/bin/sh").set_env("PS1", "$ ").stdout_to_file());
  ASSERT_TRUE(t.wait_for("probe shell"));
  t.send_keys({"x"});
  ASSERT_TRUE(t.wait_state([](const PaneState& s) { return !s.alternate && s.cursor_visible; },
                           "the normal screen"));
  t.kill(SIGINT);
  t.send_text("echo shell-$((6*7))");
  t.send_keys({"Enter"});
  ASSERT_TRUE(t.wait_for("shell-42"));
  t.send_text("exit");
  t.send_keys({"Enter"});
  ASSERT_TRUE(t.wait_for("probe back"));
  EXPECT_TRUE(t.state().alternate);
  t.send_keys({"q"});
  EXPECT_EQ(t.exit_status(), 0);
  EXPECT_EQ(t.stdout_bytes(), "") << "the shell's output went to the terminal";
}

}  // namespace
}  // namespace selkora::e2e
