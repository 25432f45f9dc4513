// Faults a careful user or an attacker can provoke: standard streams closed
// at start, a file-size limit, control bytes in a file name or a
// configuration word, a shell that keeps the terminal's foreground, and
// the ESC wait a slow link needs.
//
// Coordinates: pane rows and columns from 0, as tmux reports them.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "platform/sjis_literal.hpp"
#include "tests/e2e_sample.hpp"
#include "tests/key_hex.hpp"
#include "tests/lines.hpp"
#include "tests/tmux.hpp"

namespace selkora::e2e {
namespace {

// selkora with its arguments under sh, after `prelude` (redirections,
// limits), in the sample's directory.
Command under_sh(const std::string& prelude, const std::vector<std::string>& args) {
  std::string script = prelude + "; exec \"$0\"";
  for (std::size_t i = 0; i < args.size(); ++i) script += " \"$" + std::to_string(i + 1) + "\"";
  std::vector<std::string> argv = {"-c", script, kBinary};
  argv.insert(argv.end(), args.begin(), args.end());
  return Command("/bin/sh", argv).file("capture.log", sample());
}

// Closed standard streams: the run ends as one with only standard output
// closed always has (the output file written, one line on standard error,
// 255); nothing of selkora's own takes descriptor 0, 1 or 2.
TEST(FaultsE2E, ClosedStandardStreamsLoseNothing) {
  struct Case {
    const char* name;
    const char* prelude;
  };
  for (const Case& c :
       {Case{"standard output", "exec 1>&-"}, Case{"standard input and output", "exec 0<&- 1>&-"},
        Case{"all three", "exec 0<&- 1>&- 2>&-"}}) {
    SCOPED_TRACE(c.name);
    {
      Tmux t(under_sh(c.prelude, {"/A", "capture.log"}));
      EXPECT_EQ(t.exit_status(), 255);
      EXPECT_EQ(t.read_file("TMP.DAT"), "9986-9999\r\n1-8\r\n");
      if (std::string(c.prelude).find("2>&-") == std::string::npos) {
        EXPECT_EQ(t.stderr_bytes(),
                  "selkora: cannot write to standard output: Bad file descriptor\n");
      }
    }
    {
      Tmux t(under_sh(c.prelude, {"capture.log"}));
      ASSERT_TRUE(wait_view(t, list_view(kFramed, 0, 0)));
      t.send_keys({"Space"});
      ASSERT_TRUE(wait_view(t, list_view(kFramed, 0, 0, {"9986"})));
      t.send_keys({"Enter"});
      EXPECT_EQ(t.exit_status(), 255);
      EXPECT_EQ(t.read_file("TMP.DAT"), "9986\r\n");
      EXPECT_TRUE(left_screen(t));
    }
  }
}

// Past a file-size limit a write fails like any other failed write.
TEST(FaultsE2E, FileSizeLimitIsAWriteError) {
  Tmux t(under_sh("ulimit -f 0", {"/A", "capture.log"}));
  EXPECT_EQ(t.exit_status(), 255) << "not killed by SIGXFSZ";
  EXPECT_TRUE(t.wait_for("ERROR: ファイル TMP.DAT に書き込めません。"));
  EXPECT_TRUE(t.exists("TMP.DAT"));
  EXPECT_EQ(t.read_file("TMP.DAT"), "");
}

// A file name or a configuration word cannot drive the terminal; in a file
// they stay as given.
TEST(FaultsE2E, ControlBytesOfNamesNeverReachTheTerminal) {
  const std::string name = "x\x1b[2J\x1b]0;owned\x07.log";
  {
    Tmux t(Command(kBinary, {name}));
    EXPECT_EQ(t.exit_status(), 255);
    EXPECT_TRUE(t.wait_for("ERROR: ファイル x?[2J?]0;owned?.log を読み込めません。"));
    EXPECT_TRUE(t.wait_for("Selkora 2.0")) << "the screen was not cleared";
  }
  {
    Tmux t(Command(kBinary, {name}).stdout_to_file());
    EXPECT_EQ(t.exit_status(), 255);
    EXPECT_TRUE(t.stdout_bytes().ends_with(
        with_name("\nERROR: ファイル %s を読み込めません。\n"_sj, name)));
  }
  {
    // A refused word in the configuration file beside a copy of the program.
    Tmux t(
        Command("/bin/sh", {"-c", "cp \"$0\" ./selkora && exec ./selkora /A capture.log", kBinary})
            .file("capture.log", sample())
            .file("selkora.CFG", "/P\n/\x1b[?25l\n"));
    EXPECT_EQ(t.exit_status(), 255);
    EXPECT_TRUE(t.wait_for("ERROR: 設定ファイルオプション /?[?25l が不正です。"));
    EXPECT_TRUE(t.state().cursor_visible);
  }
}

// In the C locale a byte 0x9B is CSI to a terminal in 8-bit mode: a name
// that holds one shows a placeholder, and the screen stays.
TEST(FaultsE2E, C1BytesOfANameNeverReachTheTerminalInTheCLocale) {
  for (const char* locale : {"C", "POSIX"}) {
    SCOPED_TRACE(locale);
    Tmux t(Command(kBinary, {"x\x9b" "2J.log"}).set_env("LC_ALL", locale));
    EXPECT_EQ(t.exit_status(), 255);
    // The message's Japanese shows as placeholders in this locale.
    EXPECT_TRUE(t.wait_for(" x?2J.log ")) << t.dump();
    EXPECT_TRUE(t.wait_for("Selkora 2.0")) << "the screen was not cleared";
  }
}

// 1500 message lines of about 80 bytes: an echo far larger than a pipe or a
// terminal holds at once.
std::string big_capture() {
  std::string s;
  for (int i = 1; i <= 1500; ++i) {
    char line[100];
    std::snprintf(line, sizeof line, "%4d 12/19 subject %-4d %s\r\n", i, i,
                  std::string(56, 'a' + i % 26).c_str());
    s += line;
  }
  return s;
}

// Another program has left the description of standard output non-blocking
// (it is shared: selkora must not change it). The echo waits for the
// reader instead of being cut, whether a slow pipe or the terminal reads.
TEST(FaultsE2E, StandardOutputLeftNonBlockingLosesNothing) {
  const std::string nonblocking =
      "perl -MFcntl -e 'fcntl(STDOUT, F_SETFL, fcntl(STDOUT, F_GETFL, 0) | O_NONBLOCK) or die;"
      " exec @ARGV or die' \"$0\" big.log";
  const std::string slow_reader =
      "perl -e 'while (sysread(STDIN, $b, 512)) { print $b; select(undef, undef, undef, 0.002) }'";
  struct Case {
    const char* name;
    std::string script;
  };
  const std::vector<Case> cases = {
      {"a slow pipe",
       "{ " + nonblocking + "; echo $? >status.txt; } | " + slow_reader + " >echo.txt"},
      {"the terminal", nonblocking + "; echo $? >status.txt"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Tmux t(Command("/bin/sh", {"-c", c.script, kBinary}).file("big.log", big_capture()));
    ASSERT_TRUE(t.wait_state([](const PaneState& s) { return s.alternate; }, "the list"));
    t.send_keys({"Home", "Enter"});  // every line marked, and the end
    ASSERT_EQ(t.exit_status(20000), 0);  // the reader too has ended
    EXPECT_EQ(t.read_file("status.txt"), "0\n");
    EXPECT_EQ(t.stderr_bytes(), "");
    EXPECT_EQ(t.read_file("TMP.DAT").size(), 9u * 3 + 90 * 4 + 900 * 5 + 501 * 6);
    if (t.exists("echo.txt")) {
      const std::string echo = t.read_file("echo.txt");
      EXPECT_NE(echo.find("1500 12/19 subject 1500 "), std::string::npos);
      EXPECT_EQ(std::count(echo.begin(), echo.end(), '\n'), 1500 + 8) << "every line echoed";
    }
  }
}

// The output name made a link to the capture from the shell escape: the end
// refuses it (the capture is kept, nothing is written), at either end.
TEST(FaultsE2E, AnOutputFileLinkedToTheCaptureInTheShellIsRefused) {
  struct Case {
    const char* name;
    const char* command;           // typed in the shell
    std::vector<std::string> end;  // the keys that end the run
  };
  const std::vector<Case> cases = {
      {"symbolic link, RETURN", "ln -sf capture.log out.dat; exit", {"Enter"}},
      {"hard link, RETURN", "ln -f capture.log out.dat; exit", {"Enter"}},
      {"symbolic link, read-all", "ln -sf capture.log out.dat; exit", {"a", "y"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Tmux t(Command(kBinary, {"capture.log", "out.dat"})
               .file("capture.log", sample())
               .file("out.dat", "old\r\n")
               .stdout_to_file()
               .set_env("SHELL", "/bin/sh")
               .set_env("PS1", "$ "));
    ASSERT_TRUE(wait_view(t, list_view(kFramed, 0, 0)));
    t.send_keys({"Space", "h"});
    ASSERT_TRUE(t.wait_state([](const PaneState& s) { return !s.alternate; }, "the shell"));
    t.send_text(c.command);
    t.send_keys({"Enter"});
    ASSERT_TRUE(t.wait_state([](const PaneState& s) { return s.alternate; }, "the list again"));
    t.send_keys(c.end);
    ASSERT_EQ(t.exit_status(), 255);
    EXPECT_EQ(t.read_file("capture.log"), sample());
    EXPECT_EQ(t.stdout_bytes(),
              start_lines() + "\nERROR: 入力ファイルと出力ファイルが同じです。\n"_sj);
  }
}

// The capture deleted or emptied from the shell escape: what was loaded is
// still the list, and the end writes the marks to an output file made
// after it (which the system may give the deleted capture's inode).
TEST(FaultsE2E, ACaptureDeletedInTheShellLeavesTheEndItsOutput) {
  for (const char* command : {"rm capture.log; exit", ": > capture.log; exit",
                              "rm capture.log; : > made.dat; rm made.dat; exit"}) {
    SCOPED_TRACE(command);
    Tmux t(Command(kBinary, {"capture.log", "out.dat"})
               .file("capture.log", sample())
               .stdout_to_file()
               .set_env("SHELL", "/bin/sh")
               .set_env("PS1", "$ "));
    ASSERT_TRUE(wait_view(t, list_view(kFramed, 0, 0)));
    t.send_keys({"Space", "h"});
    ASSERT_TRUE(t.wait_state([](const PaneState& s) { return !s.alternate; }, "the shell"));
    t.send_text(command);
    t.send_keys({"Enter"});
    ASSERT_TRUE(t.wait_state([](const PaneState& s) { return s.alternate; }, "the list again"));
    t.send_keys({"Enter"});
    EXPECT_EQ(t.exit_status(), 0);
    EXPECT_EQ(t.read_file("out.dat"), "9986\r\n");
  }
}

// The output name made a FIFO from the shell escape, with no process to
// read it: the end reports it as a file it cannot write, at once.
TEST(FaultsE2E, AnOutputFifoWithoutAReaderIsAWriteError) {
  Tmux t(Command(kBinary, {"capture.log", "out.dat"})
             .file("capture.log", sample())
             .stdout_to_file()
             .set_env("SHELL", "/bin/sh")
             .set_env("PS1", "$ "));
  ASSERT_TRUE(wait_view(t, list_view(kFramed, 0, 0)));
  t.send_keys({"Space", "h"});
  ASSERT_TRUE(t.wait_state([](const PaneState& s) { return !s.alternate; }, "the shell"));
  t.send_text("mkfifo out.dat; exit");
  t.send_keys({"Enter"});
  ASSERT_TRUE(t.wait_state([](const PaneState& s) { return s.alternate; }, "the list again"));
  t.send_keys({"Enter"});
  EXPECT_EQ(t.exit_status(), 255);
  EXPECT_NE(t.stdout_bytes().find("\nERROR: ファイル out.dat に書き込めません。\n"_sj),
            std::string::npos);
  const std::string reason = "\nselkora: out.dat: No such device or address\n";
  const std::string err = t.stderr_bytes();
  EXPECT_TRUE(err.size() >= reason.size() && err.substr(err.size() - reason.size()) == reason)
      << err;
}

// A SHELL that cannot be run: H says why on the terminal (the name in
// ASCII) and waits for RETURN before the list comes back.
TEST(FaultsE2E, AShellThatCannotBeRunSaysWhy) {
  Tmux t(on_sample().set_env("SHELL", "/no/\x1b[2Jsh"));
  ASSERT_TRUE(wait_view(t, list_view(kFramed, 0, 0)));
  t.send_keys({"h"});
  ASSERT_TRUE(t.wait_for("selkora: cannot run the shell /no/?[2Jsh (SHELL): No such file or"
                         " directory; pre"));
  EXPECT_EQ(t.screen()[1], "ss RETURN");
  EXPECT_FALSE(t.state().alternate);
  t.send_keys({"Enter"});
  ASSERT_TRUE(wait_view(t, list_view(kFramed, 0, 0)));
  t.send_keys({"q"});
  EXPECT_EQ(t.exit_status(), 0);
}

// A shell that leaves the terminal's foreground to a process group of its
// own: selkora takes it back, or its next key read would stop it.
TEST(FaultsE2E, TheTerminalComesBackAfterAShellThatKeptIt) {
  Tmux t(on_sample()
             .file("shell.sh",
                   "#!/bin/sh\n"
                   "exec perl -e 'use POSIX; setpgid(0, 0); open(my $t, \"+<\", \"/dev/tty\") or "
                   "die; tcsetpgrp(fileno($t), getpgrp()); open(my $f, \">\", \"kept.txt\");'\n")
             .set_env("SHELL", "./shell.sh"));
  ASSERT_EQ(chmod((t.workdir() + "/shell.sh").c_str(), 0755), 0);
  ASSERT_TRUE(wait_view(t, list_view(kFramed, 0, 0)));
  t.send_keys({"h"});
  ASSERT_TRUE(t.wait_for([&](const std::vector<std::string>&) { return t.exists("kept.txt"); },
                         "the shell to take the terminal"));
  ASSERT_TRUE(wait_view(t, list_view(kFramed, 0, 0)));
  t.send_keys({"Down"});
  EXPECT_TRUE(wait_view(t, list_view(kFramed, 0, 1))) << "keys are read again";
  t.send_keys({"q"});
  EXPECT_EQ(t.exit_status(), 0);
}

// ESCDELAY: how long a lone ESC waits for the rest of a key. ESC and x 300
// ms apart are one key (Alt with x) within a wait of 2000 ms, two keys
// within one of 50 ms. The gap is the input itself, not a wait for the
// program.
TEST(FaultsE2E, EscDelayIsHonoured) {
  struct Case {
    const char* delay;
    std::vector<std::string> want;  // the keys the probe shows, hex
  };
  namespace scan = platform::scan;
  for (const Case& c : {Case{"2000", {key_hex(scan::kNoOp)}},
                        Case{"50", {key_hex(scan::kEsc, 0x1B), key_hex(scan::kX, 'x')}}}) {
    SCOPED_TRACE(std::string("ESCDELAY=") + c.delay);
    Tmux t(Command(SELKORA_PROBE, {"keys"}).set_env("ESCDELAY", c.delay));
    ASSERT_TRUE(t.wait_for("ready"));
    t.send_keys({"Escape"});
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    t.send_keys({"x"});
    const std::string last = " #" + std::to_string(c.want.size());
    ASSERT_TRUE(t.wait_for(
        [&](const std::vector<std::string>& rows) {
          for (const std::string& r : rows)
            if (r.ends_with(last)) return true;
          return false;
        },
        "the keys"));
    t.send_keys({"q"});
    EXPECT_EQ(t.exit_status(), 0);
    const std::vector<std::string> got = testing::split_lines(t.read_file("keys.log"));
    std::vector<std::string> want = c.want;
    want.push_back(key_hex(scan::kQ, 'q'));
    EXPECT_EQ(got, want);
  }
}

}  // namespace
}  // namespace selkora::e2e
