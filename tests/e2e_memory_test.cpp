// Running out of memory anywhere: selkora on the sample in a pseudo-terminal
// with an allocator that fails from the Nth call on, over every N of a
// session that starts up, shows the list, marks, searches, sorts, opens the
// help panel twice and the read-all question, and ends. Each run must end
// with the memory message and 255, the terminal given back: the normal
// screen, the cursor shown, the input mode as it was.
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tests/e2e_sample.hpp"
#include "tests/emulated_terminal.hpp"

namespace selkora::e2e {
namespace {

struct PtyRun {
  int status = -1;  // as waitpid gives it
  bool timed_out = false;
  std::string output;  // what the terminal received
  termios before{}, after{};
};

// Runs argv on a fresh 80 x 25 pseudo-terminal as its controlling terminal,
// in dir, with env added; types `keys` once the list screen is up (or never,
// when the program ends first). Standard error goes to dir/err.
PtyRun run_in_pty(const std::vector<std::string>& argv, const std::vector<std::string>& env,
                  const std::string& keys, const std::string& dir) {
  PtyRun run;
  int master = -1, slave = -1;
  winsize ws{25, 80, 0, 0};
  if (openpty(&master, &slave, nullptr, nullptr, &ws) != 0) return run;
  tcgetattr(master, &run.before);
  const pid_t pid = fork();
  if (pid == 0) {
    setsid();
    ioctl(slave, TIOCSCTTY, 0);
    dup2(slave, 0);
    dup2(slave, 1);
    const int err = open((dir + "/err").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    dup2(err, 2);
    if (chdir(dir.c_str()) != 0) _exit(126);
    std::vector<char*> args, envp;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    std::vector<std::string> all = {"TERM=xterm-256color", "LC_ALL=C.UTF-8", "PATH=/usr/bin:/bin"};
    all.insert(all.end(), env.begin(), env.end());
    for (const std::string& e : all) envp.push_back(const_cast<char*>(e.c_str()));
    envp.push_back(nullptr);
    execve(args[0], args.data(), envp.data());
    _exit(127);
  }
  close(slave);
  using Clock = std::chrono::steady_clock;
  const auto start = Clock::now();
  bool typed = false;
  auto quiet_since = Clock::now();
  for (;;) {
    pollfd p{master, POLLIN, 0};
    if (poll(&p, 1, 10) > 0) {
      char buf[4096];
      const ssize_t n = read(master, buf, sizeof buf);
      if (n > 0) {
        run.output.append(buf, static_cast<std::size_t>(n));
        quiet_since = Clock::now();
      }
    }
    if (waitpid(pid, &run.status, WNOHANG) == pid) {
      // What it wrote last may still wait in the terminal: read until the
      // terminal says it has no writer left (EIO), not until a pause.
      for (;;) {
        pollfd rest{master, POLLIN, 0};
        if (poll(&rest, 1, 2000) <= 0) break;
        char buf[4096];
        const ssize_t n = read(master, buf, sizeof buf);
        if (n <= 0) break;
        run.output.append(buf, static_cast<std::size_t>(n));
      }
      break;
    }
    if (!typed && run.output.find("\x1b[?1049h") != std::string::npos &&
        Clock::now() - quiet_since > std::chrono::milliseconds(30)) {
      typed = true;
      if (write(master, keys.data(), keys.size()) < 0) break;
    }
    if (Clock::now() - start > std::chrono::seconds(10)) {
      run.timed_out = true;
      kill(pid, SIGKILL);
      waitpid(pid, &run.status, 0);
      break;
    }
  }
  tcgetattr(master, &run.after);
  close(master);
  return run;
}

std::string slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The keys of a session through every dialog: down, mark, a search, the sort
// question, the help panel by F1 and by '?', the read-all question declined,
// and RETURN.
const std::string kSession =
    std::string("x F") + "abc\r" + "y" + "SU" + "\x1bOP" + "z" + "An" + "?" + "k" + "\r";

bool modes_equal(const termios& a, const termios& b) {
  return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_lflag == b.c_lflag &&
         a.c_cc[VMIN] == b.c_cc[VMIN] && a.c_cc[VTIME] == b.c_cc[VTIME];
}

// The terminal as the run left it: off the alternate screen, cursor shown,
// every other mode off (played on the emulated terminal).
::testing::AssertionResult given_back(const std::string& out) {
  selkora::testing::EmulatedTerminal terminal(25, 80);
  terminal.allow_scrolling(true);
  terminal.play(out);
  if (!terminal.modes().on().empty())
    return ::testing::AssertionFailure() << "left with " << terminal.modes().on() << " on";
  const std::size_t entered = out.rfind("\x1b[?1049h");
  if (entered != std::string::npos && out.find("\x1b[?1049l", entered) == std::string::npos)
    return ::testing::AssertionFailure() << "left on the alternate screen";
  const std::size_t hidden = out.rfind("\x1b[?25l");
  if (hidden != std::string::npos && out.find("\x1b[?25h", hidden) == std::string::npos)
    return ::testing::AssertionFailure() << "left with the cursor hidden";
  return ::testing::AssertionSuccess();
}

TEST(MemoryE2E, EveryAllocationFailureEndsWithTheMessageAnd255) {
#ifdef SELKORA_SANITIZED
  GTEST_SKIP() << "the sanitizers' allocator cannot be replaced by the failing one";
#endif
  char name[] = "/tmp/selkora-memory-XXXXXX";
  ASSERT_NE(mkdtemp(name), nullptr);
  const std::string dir = name;
  { std::ofstream(dir + "/capture.log", std::ios::binary) << sample(); }
  const std::vector<std::string> argv = {kBinary, "capture.log"};
  const std::string preload = std::string("LD_PRELOAD=") + SELKORA_FAIL_MALLOC;

  // The session as it runs with memory to spare, counting the allocations.
  PtyRun whole =
      run_in_pty(argv, {preload, "SELKORA_FAIL_MALLOC_COUNT=" + dir + "/count"}, kSession, dir);
  ASSERT_FALSE(whole.timed_out) << whole.output;
  ASSERT_TRUE(WIFEXITED(whole.status) && WEXITSTATUS(whole.status) == 0) << whole.output;
  ASSERT_NE(slurp(dir + "/TMP.DAT"), "") << "the session marked and ended";
  const long total = std::strtol(slurp(dir + "/count").c_str(), nullptr, 10);
  ASSERT_GT(total, 0);
  RecordProperty("allocations", static_cast<int>(total));

  // Every N when the session is short enough, else evenly spread over it.
  const long step = std::max(1L, total / 400);
  for (long n = 1; n <= total; n += step) {
    SCOPED_TRACE("allocation " + std::to_string(n) + " of " + std::to_string(total));
    std::filesystem::remove(dir + "/TMP.DAT");
    PtyRun r =
        run_in_pty(argv, {preload, "SELKORA_FAIL_MALLOC_FROM=" + std::to_string(n)}, kSession, dir);
    ASSERT_FALSE(r.timed_out) << "hangs";
    ASSERT_TRUE(WIFEXITED(r.status)) << "ended by signal " << WTERMSIG(r.status);
    const std::string err = slurp(dir + "/err");
    const bool message = err.find("selkora: out of memory\n") != std::string::npos ||
                         r.output.find("ERROR: メモリを確保できません。") != std::string::npos;
    EXPECT_EQ(WEXITSTATUS(r.status), 255) << err;
    EXPECT_TRUE(message) << "stderr: " << err;
    EXPECT_TRUE(given_back(r.output));
    EXPECT_TRUE(modes_equal(r.before, r.after)) << "the terminal's input mode";
    if (::testing::Test::HasFailure()) break;  // one failing N tells the story
  }
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace selkora::e2e
