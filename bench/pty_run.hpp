// The benchmarks' runs of a program in a pseudo-terminal: started as a user
// starts it, the screen read back, its peak memory, its end.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace bench {

using Clock = std::chrono::steady_clock;

inline double ms_since(Clock::time_point t) {
  return std::chrono::duration<double, std::milli>(Clock::now() - t).count();
}

// The path of `name` in this program's directory.
inline std::string beside_me(const char* name) {
  char self[4096];
  const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
  const std::string path = n > 0 ? std::string(self, static_cast<std::size_t>(n)) : "./x";
  return path.substr(0, path.rfind('/') + 1) + name;
}

// Starts argv (its program a path) in a new pseudo-terminal of `rows` x 80,
// its controlling terminal, with TERM=xterm-256color and LC_ALL=C.UTF-8 and
// standard output to /dev/null, so that the terminal gets the screen alone.
// The child's pid and *master the terminal's master side; -1 when forkpty
// fails.
inline pid_t start_in_pty(const std::vector<std::string>& argv, unsigned short rows,
                          int* master) {
  winsize ws{rows, 80, 0, 0};
  const pid_t pid = forkpty(master, nullptr, nullptr, &ws);
  if (pid != 0) return pid;
  setenv("TERM", "xterm-256color", 1);
  setenv("LC_ALL", "C.UTF-8", 1);
  const int null = open("/dev/null", O_WRONLY);
  dup2(null, 1);
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  execv(args[0], args.data());
  _exit(127);
}

// The peak resident memory of a running process (VmHWM), in kB; 0 when it
// cannot be read. Not ru_maxrss, which counts the forked copy of the
// benchmark before exec.
inline long peak_kb_of(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string word;
  while (status >> word)
    if (word == "VmHWM:") {
      long kb = 0;
      status >> kb;
      return kb;
    }
  return 0;
}

// Waits for the child to end, reading its terminal meanwhile so that it
// never blocks on a write.
inline void drain_until_exit(int master, pid_t pid) {
  int status;
  for (;;) {
    const pid_t w = waitpid(pid, &status, WNOHANG);
    if (w == pid || w < 0) return;
    pollfd p{master, POLLIN, 0};
    char buf[4096];
    if (poll(&p, 1, 1) > 0 && read(master, buf, sizeof buf) <= 0) {
      waitpid(pid, &status, 0);
      return;
    }
  }
}

}  // namespace bench
