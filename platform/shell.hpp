// The DOS command shell on Linux: the interactive shell named by SHELL (or
// /bin/sh), or a command through /bin/sh -c, run in the foreground on the
// terminal's normal screen.
#pragma once

namespace platform {

class Signals;

// Runs the shell (cmd empty) or cmd and waits for it; SIGINT and SIGQUIT are
// ignored meanwhile, as system() does. The interactive shell gets the
// terminal (tty_fd, -1 for none) on every standard stream that is not a
// terminal, so that redirected standard output keeps only selkora's own
// bytes. Afterwards the terminal's foreground process group is selkora's
// again. A SHELL that cannot be run says why on the terminal and waits for
// RETURN there (status 127). Returns the exit status (128 + n after signal
// n), -1 when no process could be started.
int run_shell(const char* cmd, int tty_fd, const Signals& signals);

}  // namespace platform
