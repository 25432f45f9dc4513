// The shell escape: fork, the child's signals and streams, exec, wait.
#include "platform/shell.hpp"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/descriptors.hpp"
#include "platform/signals.hpp"

namespace platform {

namespace {

// An interactive shell may have kept the terminal for its own jobs.
void take_foreground(int tty_fd) {
  if (tty_fd < 0 || tcgetpgrp(tty_fd) == getpgrp()) return;
  sigset_t block, old;
  sigemptyset(&block);
  sigaddset(&block, SIGTTOU);
  sigprocmask(SIG_BLOCK, &block, &old);
  tcsetpgrp(tty_fd, getpgrp());
  sigprocmask(SIG_SETMASK, &old, nullptr);
}

// In the child, when the shell named by SHELL cannot be run: the reason on
// the terminal (the name in ASCII, as the variable may hold anything) and a
// wait for RETURN, so that the list does not come back over it at once.
void report_unrunnable(const char* shell, int error) {
  std::string line = "selkora: cannot run the shell ";
  for (const char* c = shell; *c != '\0' && line.size() < 300; ++c)
    line += *c > 0x20 && *c < 0x7F ? *c : '?';
  line += std::string(" (SHELL): ") + std::strerror(error) + "; press RETURN\n";
  write_all(STDERR_FILENO, line.data(), line.size());
  char c = 0;
  while (::read(STDIN_FILENO, &c, 1) == 1 && c != '\n' && c != '\r') {
  }
}

}  // namespace

int run_shell(const char* cmd, int tty_fd, const Signals& signals) {
  std::fflush(stdout);
  const bool interactive = cmd == nullptr || *cmd == '\0';
  const char* shell = std::getenv("SHELL");
  if (shell == nullptr || *shell == '\0') shell = "/bin/sh";
  struct sigaction ignore {
  }, old_int{}, old_quit{};
  ignore.sa_handler = SIG_IGN;
  sigaction(SIGINT, &ignore, &old_int);
  sigaction(SIGQUIT, &ignore, &old_quit);
  const pid_t pid = fork();
  if (pid == 0) {
    signals.reset_in_child();
    if (interactive) {
      // The shell talks to the terminal even when selkora's standard
      // output goes to a file, which must hold only the echo of the marks.
      for (int fd = 0; tty_fd >= 0 && fd <= 2; ++fd)
        if (!isatty(fd)) dup2(tty_fd, fd);
      execl(shell, shell, static_cast<char*>(nullptr));
      report_unrunnable(shell, errno);
    } else {
      execl("/bin/sh", "sh", "-c", cmd, static_cast<char*>(nullptr));
    }
    _exit(127);
  }
  int status = -1;
  if (pid > 0) {
    int ws = 0;
    pid_t w;
    do {
      w = waitpid(pid, &ws, 0);
    } while (w < 0 && errno == EINTR);
    if (w == pid) status = WIFEXITED(ws) ? WEXITSTATUS(ws) : 128 + WTERMSIG(ws);
  }
  sigaction(SIGINT, &old_int, nullptr);
  sigaction(SIGQUIT, &old_quit, nullptr);
  take_foreground(tty_fd);
  return status;
}

}  // namespace platform
