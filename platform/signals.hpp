// The one owner of signal handling for a run. Made once at the start, it
// keeps what the handlers need: the terminal to give back when a signal
// ends the program, and a pipe on which the handlers of SIGWINCH, SIGCONT
// and SIGTSTP post events for the key read to handle in the main line of
// the program. The handlers and the pipe are put in place when the
// terminal is first reached for (guarded_call, guard_terminal, event_fd,
// set_mode_changed), before anything of it changes. Only one Signals may
// exist at a time.
#pragma once

#include <termios.h>

#include <cstddef>
#include <string>
#include <vector>

namespace platform {

// What the handlers posted since the last take_events().
struct SignalEvents {
  bool resized = false;    // SIGWINCH
  bool continued = false;  // SIGCONT
  bool stop = false;       // SIGTSTP while the terminal is selkora's
};

class Signals {
 public:
  // Ignores SIGPIPE and SIGXFSZ. The handlers come later (see above); a
  // signal that was ignored when selkora started stays ignored.
  Signals();
  // Puts every handler installed back to its default.
  ~Signals();
  Signals(const Signals&) = delete;
  Signals& operator=(const Signals&) = delete;

  // From now on a signal that ends the program first writes the reset to
  // tty_fd (while the screen is up) and puts `mode` back (once the terminal
  // mode has been changed). The reset is `pieces` in their order, copied
  // into a fixed buffer of kResetCapacity bytes, which holds every string a
  // terminfo entry can; a piece too long for what is left of it is left
  // out, never cut, and the pieces after it still go in. A tty_fd of -1
  // guards nothing.
  static constexpr std::size_t kResetCapacity = 1 << 16;
  void guard_terminal(int tty_fd, const std::vector<std::string>& pieces);
  // The reset as the handlers would write it (for tests).
  std::string reset_bytes() const;
  // Whether the alternate screen is in use, and whether the terminal is in
  // selkora's mode (and so must be given back), with the mode to give back.
  void set_screen_up(bool up);
  void set_mode_changed(bool changed, const termios& original);

  // Runs fn(arg), a call into a C library that may crash rather than fail
  // when memory runs out (setupterm does): a SIGSEGV or SIGBUS inside it
  // then returns false, errno as it stood at the crash, instead of ending
  // the program; an exit() inside it ends the program with the memory
  // message and 255. True when fn returned. Without a Signals in place fn
  // just runs.
  static bool guarded_call(void (*fn)(void*), void* arg);

  // Gives the terminal back as a fatal signal would, allocating nothing.
  void give_terminal_back() const;

  // The read end of the event pipe, for poll(); -1 when none could be made.
  int event_fd() const;
  // Drains the pipe and returns the events posted since the last call.
  SignalEvents take_events();

  // Stops the process as SIGTSTP would, and comes back here on SIGCONT.
  void stop_now();
  // What a child started by the shell escape gets for sig: SIG_IGN when
  // selkora was started with it ignored, else SIG_DFL.
  void (*child_disposition(int sig) const)(int);
  // Sets the dispositions of a freshly forked child: the defaults (or
  // ignored as above), SIGPIPE default, no signal blocked.
  void reset_in_child() const;
};

}  // namespace platform
