// How a failure ends the program: a ProgramExit carries the status up to
// run_program(), which gives the terminal back and returns it, so that
// tests can observe every end.
#pragma once

namespace platform {

struct ProgramExit {
  int status;
};

// Ends the program with a status: throws ProgramExit.
[[noreturn]] inline void dos_exit(int status) { throw ProgramExit{status}; }

}  // namespace platform
