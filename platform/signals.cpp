// Signal handling. The state the handlers read lives here alone, in
// variables a handler may touch (sig_atomic_t flags, fixed buffers), set by
// the main line of the program before it matters.
//
// From the moment selkora first reaches for the terminal (the terminfo
// entry read, the terminal guarded, the event pipe asked for), every
// signal whose default action ends the process gives the terminal back
// first (alternate screen left, cursor shown, renditions reset, the input
// mode restored) and then ends the process by that same signal, leaving no
// core file. SIGWINCH, SIGCONT and SIGTSTP only post an event; the key read
// handles them. A run that never reaches for the terminal (--help, an
// error before the screen, the output of a closed pipe) installs nothing
// but the ignored SIGPIPE and SIGXFSZ: until then a signal acts on selkora
// as on any program, and there is nothing to give back.
#include "platform/signals.hpp"

#include <fcntl.h>
#include <setjmp.h>
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/descriptors.hpp"

namespace platform {

namespace {

volatile sig_atomic_t g_guarded = 0;       // g_tty_fd and g_reset are set
volatile sig_atomic_t g_screen_up = 0;     // the alternate screen is in use
volatile sig_atomic_t g_mode_changed = 0;  // g_mode must be put back
volatile sig_atomic_t g_winch = 0, g_cont = 0, g_tstp = 0;
int g_tty_fd = -1;
termios g_mode;
// A compiled terminfo entry holds at most 32768 bytes of strings; the
// pages of what a reset does not fill are never touched.
char g_reset[Signals::kResetCapacity];
std::size_t g_reset_length = 0;
int g_pipe[2] = {-1, -1};
// Signals that were ignored when selkora started, by number.
bool g_ignored_at_start[65];
// The handlers run here, so that even a stack overflow can give the
// terminal back.
alignas(16) char g_alt_stack[1 << 16];
volatile sig_atomic_t g_installed = 0;
// The handlers, the pipe and the stack are in place.
volatile sig_atomic_t g_armed = 0;
// A guarded library call in progress, where a crash jumps back to.
volatile sig_atomic_t g_guarding = 0;
sigjmp_buf g_guard;
int g_errno_at_crash = 0;

void give_terminal_back() {
  if (!g_guarded) return;
  if (g_screen_up) write_all(g_tty_fd, g_reset, g_reset_length);
  if (g_mode_changed) tcsetattr(g_tty_fd, TCSANOW, &g_mode);
}

void raise_default(int sig) {
  signal(sig, SIG_DFL);
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, sig);
  sigprocmask(SIG_UNBLOCK, &set, nullptr);
  raise(sig);
}

void on_fatal(int sig) {
  if (g_guarding && (sig == SIGSEGV || sig == SIGBUS)) {
    g_errno_at_crash = errno;
    g_guarding = 0;
    siglongjmp(g_guard, 1);
  }
  give_terminal_back();
  // The status must be the signal's own, but no core file may be left.
  rlimit none{0, 0};
  setrlimit(RLIMIT_CORE, &none);
  raise_default(sig);
  _exit(128 + sig);
}

void post(volatile sig_atomic_t& flag) {
  const int saved_errno = errno;
  flag = 1;
  if (g_pipe[1] >= 0) {
    const char c = 1;
    [[maybe_unused]] const ssize_t w = ::write(g_pipe[1], &c, 1);
  }
  errno = saved_errno;
}

void on_winch(int) { post(g_winch); }
void on_cont(int) { post(g_cont); }

void install(int sig, void (*handler)(int), struct sigaction* old = nullptr);

void on_tstp(int) {
  if (!g_mode_changed) {
    // The terminal is as the shell left it: stop at once.
    const int saved_errno = errno;
    raise_default(SIGTSTP);
    install(SIGTSTP, on_tstp);
    errno = saved_errno;
    return;
  }
  post(g_tstp);
}

void install(int sig, void (*handler)(int), struct sigaction* old) {
  struct sigaction sa {};
  sa.sa_handler = handler;
  // One handler at a time: the fatal ones must not be cut short.
  sigfillset(&sa.sa_mask);
  sa.sa_flags = SA_RESTART | SA_ONSTACK;
  sigaction(sig, &sa, old);
}

struct Handler {
  int sig;
  void (*handler)(int);
};

constexpr Handler kHandlers[] = {
    {SIGTERM, on_fatal},   {SIGHUP, on_fatal},  {SIGQUIT, on_fatal},   {SIGINT, on_fatal},
    {SIGABRT, on_fatal},   {SIGSEGV, on_fatal}, {SIGBUS, on_fatal},    {SIGFPE, on_fatal},
    {SIGILL, on_fatal},    {SIGTRAP, on_fatal}, {SIGSYS, on_fatal},    {SIGUSR1, on_fatal},
    {SIGUSR2, on_fatal},   {SIGALRM, on_fatal}, {SIGVTALRM, on_fatal}, {SIGPROF, on_fatal},
    {SIGXCPU, on_fatal},
#ifdef SIGPWR
    {SIGPWR, on_fatal},
#endif
#ifdef SIGSTKFLT
    {SIGSTKFLT, on_fatal},
#endif
    {SIGWINCH, on_winch},  {SIGCONT, on_cont},  {SIGTSTP, on_tstp},
};

// A write past a file-size limit must fail with EFBIG and be reported like
// any other failed write, not end the program; a closed pipe likewise.
constexpr int kIgnored[] = {SIGPIPE, SIGXFSZ};

// A library that gives up on running out of memory by calling exit()
// (ncurses' terminfo reader does) ends the run like any other failure.
void on_exit_inside_library() {
  if (!g_guarding) return;
  give_terminal_back();
  static constexpr char kMessage[] = "selkora: out of memory\n";
  write_all(STDERR_FILENO, kMessage, sizeof kMessage - 1);
  _exit(255);
}

// Makes the event pipe and the handlers' stack and installs the handlers,
// once per Signals.
void arm() {
  if (!g_installed || g_armed) return;
  g_armed = 1;
  if (pipe2(g_pipe, O_CLOEXEC | O_NONBLOCK) != 0) {
    g_pipe[0] = g_pipe[1] = -1;
  } else {
    for (int& fd : g_pipe) fd = above_standard_streams(fd);
    if (g_pipe[0] < 0 || g_pipe[1] < 0) {
      for (int& fd : g_pipe)
        if (fd >= 0) close(fd);
      g_pipe[0] = g_pipe[1] = -1;
    }
  }
  stack_t ss{};
  ss.ss_sp = g_alt_stack;
  ss.ss_size = sizeof g_alt_stack;
  sigaltstack(&ss, nullptr);
  for (const Handler& h : kHandlers) {
    struct sigaction old {};
    install(h.sig, h.handler, &old);
    // A signal ignored by whoever started us (a background job) stays so.
    g_ignored_at_start[h.sig] = old.sa_handler == SIG_IGN;
    if (g_ignored_at_start[h.sig]) sigaction(h.sig, &old, nullptr);
  }
}

}  // namespace

Signals::Signals() {
  static const bool exit_watched = std::atexit(on_exit_inside_library) == 0;
  (void)exit_watched;
  g_installed = 1;
  for (int sig : kIgnored) signal(sig, SIG_IGN);
}

Signals::~Signals() {
  g_installed = 0;
  g_guarded = 0;
  g_screen_up = 0;
  g_mode_changed = 0;
  if (!g_armed) return;
  g_armed = 0;
  for (const Handler& h : kHandlers)
    if (!g_ignored_at_start[h.sig]) signal(h.sig, SIG_DFL);
  for (int& fd : g_pipe) {
    if (fd >= 0) close(fd);
    fd = -1;
  }
  stack_t ss{};
  ss.ss_flags = SS_DISABLE;
  sigaltstack(&ss, nullptr);
}

void Signals::guard_terminal(int tty_fd, const std::vector<std::string>& pieces) {
  if (tty_fd >= 0) arm();
  g_guarded = 0;
  g_tty_fd = tty_fd;
  g_reset_length = 0;
  for (const std::string& piece : pieces) {
    if (piece.size() > sizeof g_reset - g_reset_length) continue;
    std::memcpy(g_reset + g_reset_length, piece.data(), piece.size());
    g_reset_length += piece.size();
  }
  g_guarded = tty_fd >= 0 ? 1 : 0;
}

std::string Signals::reset_bytes() const { return std::string(g_reset, g_reset_length); }

void Signals::set_screen_up(bool up) { g_screen_up = up ? 1 : 0; }

void Signals::set_mode_changed(bool changed, const termios& original) {
  if (changed) {
    arm();
    g_mode_changed = 0;
    g_mode = original;
  }
  g_mode_changed = changed ? 1 : 0;
}

void Signals::give_terminal_back() const { platform::give_terminal_back(); }

bool Signals::guarded_call(void (*fn)(void*), void* arg) {
  if (!g_installed) {
    fn(arg);
    return true;
  }
  arm();
  if (sigsetjmp(g_guard, 1) != 0) {
    errno = g_errno_at_crash;
    return false;
  }
  g_guarding = 1;
  fn(arg);
  g_guarding = 0;
  return true;
}

int Signals::event_fd() const {
  arm();
  return g_pipe[0];
}

SignalEvents Signals::take_events() {
  char drain[64];
  while (g_pipe[0] >= 0 && ::read(g_pipe[0], drain, sizeof drain) > 0) {
  }
  SignalEvents e;
  e.resized = g_winch != 0;
  e.continued = g_cont != 0;
  e.stop = g_tstp != 0;
  g_winch = 0;
  g_cont = 0;
  g_tstp = 0;
  return e;
}

void Signals::stop_now() {
  raise_default(SIGTSTP);
  install(SIGTSTP, on_tstp);
}

void (*Signals::child_disposition(int sig) const)(int) {
  if (!g_armed) {
    // Nothing installed: the disposition is still the one selkora was given.
    struct sigaction now {};
    return sigaction(sig, nullptr, &now) == 0 && now.sa_handler == SIG_IGN ? SIG_IGN : SIG_DFL;
  }
  return (sig > 0 && sig < 65 && g_ignored_at_start[sig]) ? SIG_IGN : SIG_DFL;
}

void Signals::reset_in_child() const {
  for (const Handler& h : kHandlers) signal(h.sig, child_disposition(h.sig));
  for (int sig : kIgnored) signal(sig, SIG_DFL);
  sigset_t none;
  sigemptyset(&none);
  sigprocmask(SIG_SETMASK, &none, nullptr);
}

}  // namespace platform
