// The device of a real run: the controlling terminal through ncursesw.
//
// Coordinates: the model's cells are screen-absolute and count from 1;
// curses rows and columns count from 0. The model is shown at the
// terminal's top-left corner and clipped to its size.
//
// Signals: the terminal is given back from the handlers of SIGTERM, SIGHUP,
// SIGQUIT and SIGINT, which then end the program by the same signal. SIGWINCH,
// SIGCONT and SIGTSTP only post an event on a pipe; the key read handles it
// (repaint, set the mode again, stop politely), so curses is only ever
// called from the main line of the program.
#include <fcntl.h>
#include <langinfo.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/console.hpp"
#include "platform/device.hpp"
#include "platform/keys.hpp"
#include "platform/screen_model.hpp"
#include "platform/sjis.hpp"

// Last: its macros collide with names used above (getch, clear, move).
#define NCURSES_NOMACROS
#include <ncursesw/curses.h>

// From <term.h>, whose capability macros (lines, columns, bell, ...) would
// collide with ordinary names; only this declaration is needed.
extern "C" int setupterm(const char* term, int fd, int* errret);

namespace platform {
namespace {

// ---- state shared with the signal handlers ---------------------------------

volatile sig_atomic_t g_mode_saved = 0;  // g_saved_mode holds the terminal's own mode
volatile sig_atomic_t g_screen_up = 0;   // the alternate screen is in use
volatile sig_atomic_t g_winch = 0, g_cont = 0, g_tstp = 0;
int g_tty_fd = -1;
termios g_saved_mode;
// Exit the alternate screen, show the cursor, reset the renditions.
char g_reset_bytes[512];
std::size_t g_reset_length = 0;
int g_event_pipe[2] = {-1, -1};

void write_all(int fd, const char* data, std::size_t n) {
  while (n > 0) {
    ssize_t w = ::write(fd, data, n);
    if (w < 0) {
      if (errno == EINTR) continue;
      return;
    }
    data += w;
    n -= static_cast<std::size_t>(w);
  }
}

void restore_terminal_from_handler() {
  if (!g_mode_saved || g_tty_fd < 0) return;
  if (g_screen_up) write_all(g_tty_fd, g_reset_bytes, g_reset_length);
  tcsetattr(g_tty_fd, TCSANOW, &g_saved_mode);
}

void raise_default(int sig) {
  signal(sig, SIG_DFL);
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, sig);
  sigprocmask(SIG_UNBLOCK, &set, nullptr);
  raise(sig);
}

void install(int sig, void (*handler)(int)) {
  struct sigaction sa {};
  sa.sa_handler = handler;
  // One handler at a time: the fatal ones must not be cut short.
  sigfillset(&sa.sa_mask);
  sa.sa_flags = SA_RESTART;
  sigaction(sig, &sa, nullptr);
}

void on_fatal_signal(int sig) {
  restore_terminal_from_handler();
  // The status must be the signal's own, but no core file may be left.
  if (sig == SIGQUIT) {
    rlimit none{0, 0};
    setrlimit(RLIMIT_CORE, &none);
  }
  raise_default(sig);
  _exit(128 + sig);
}

void post_event(volatile sig_atomic_t& flag) {
  int saved_errno = errno;
  flag = 1;
  if (g_event_pipe[1] >= 0) {
    char c = 1;
    [[maybe_unused]] ssize_t w = ::write(g_event_pipe[1], &c, 1);
  }
  errno = saved_errno;
}

void on_winch(int) { post_event(g_winch); }
void on_cont(int) { post_event(g_cont); }

void on_tstp(int) {
  if (!g_mode_saved) {
    // The terminal is as the shell left it: stop at once.
    int saved_errno = errno;
    raise_default(SIGTSTP);
    install(SIGTSTP, on_tstp);
    errno = saved_errno;
    return;
  }
  post_event(g_tstp);
}

struct Handler {
  int sig;
  void (*handler)(int);
};

constexpr Handler kHandlers[] = {
    {SIGTERM, on_fatal_signal}, {SIGHUP, on_fatal_signal}, {SIGQUIT, on_fatal_signal},
    {SIGINT, on_fatal_signal},  {SIGWINCH, on_winch},      {SIGCONT, on_cont},
    {SIGTSTP, on_tstp},
};

// ---- terminal strings and keys --------------------------------------------

// Keys read from the terminfo entry, with their PC-98 codes.
struct KeyCapability {
  const char* name;
  std::uint8_t scan;
};
constexpr KeyCapability kKeyCapabilities[] = {
    {"kcuu1", 0x3A}, {"kcud1", 0x3D}, {"kcub1", 0x3B}, {"kcuf1", 0x3C}, {"knp", 0x36},
    {"kpp", 0x37},   {"khome", 0x3E}, {"kHOM", 0xAE},  {"kf1", 0x3F},   {"kf2", 0x63},
    {"kf3", 0x64},   {"kf4", 0x65},   {"kf5", 0x66},   {"kf6", 0x67},   {"kf7", 0x68},
    {"kf8", 0x69},   {"kf9", 0x6A},   {"kf10", 0x6B},  {"kich1", 0x38}, {"kdch1", 0x39},
};

// A terminfo string without its padding ("$<5>"), or "" when absent.
std::string capability(const char* name) {
  char* s = tigetstr(name);
  if (s == nullptr || s == reinterpret_cast<char*>(-1)) return {};
  std::string out;
  for (const char* p = s; *p != '\0'; ++p) {
    if (p[0] == '$' && p[1] == '<') {
      const char* end = std::strchr(p, '>');
      if (end != nullptr) {
        p = end;
        continue;
      }
    }
    out += *p;
  }
  return out;
}

// The ANSI colours in the order of the attribute word's colour number.
constexpr short kAnsiColours[8] = {COLOR_BLACK, COLOR_BLUE,    COLOR_GREEN,  COLOR_CYAN,
                                   COLOR_RED,   COLOR_MAGENTA, COLOR_YELLOW, COLOR_WHITE};
constexpr int kWhite = 7;

struct Rendition {
  std::uint16_t flag;
  attr_t attr;
};
constexpr Rendition kRenditions[] = {
    {0x100, A_BLINK},
    {0x200, A_REVERSE},
    {0x400, A_UNDERLINE},
};

long long monotonic_ms() {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<long long>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

// Keeps only what is safe in a one-line ASCII message.
std::string printable(const char* s) {
  std::string out;
  for (; *s != '\0' && out.size() < 64; ++s) out += (*s > 0x20 && *s < 0x7F) ? *s : '?';
  return out;
}

class TerminalDevice final : public Device {
 public:
  explicit TerminalDevice(const char* tty_path) : tty_path_(tty_path) {
    signal(SIGPIPE, SIG_IGN);
    if (pipe2(g_event_pipe, O_CLOEXEC | O_NONBLOCK) != 0) g_event_pipe[0] = g_event_pipe[1] = -1;
    for (const Handler& h : kHandlers) {
      struct sigaction old {};
      sigaction(h.sig, nullptr, &old);
      // A signal ignored by whoever started us (a background job) stays so.
      if (old.sa_handler == SIG_IGN) continue;
      install(h.sig, h.handler);
      installed_.push_back(h.sig);
    }
  }

  ~TerminalDevice() override {
    if (screen_ != nullptr) {
      if (screen_up_) endwin();
      delscreen(screen_);
    }
    if (key_read_active_) end_key_read();
    g_screen_up = 0;
    g_mode_saved = 0;
    for (int sig : installed_) signal(sig, SIG_DFL);
    for (int& fd : g_event_pipe) {
      if (fd >= 0) close(fd);
      fd = -1;
    }
    if (out_ != nullptr) std::fclose(out_);
    if (in_ != nullptr) std::fclose(in_);
    if (tty_fd_ >= 0) close(tty_fd_);
    g_tty_fd = -1;
  }

  std::string codeset() override {
    const char* cs = nl_langinfo(CODESET);
    return cs != nullptr ? cs : "";
  }

  std::vector<std::pair<std::string, Key>> key_sequences() override {
    std::vector<std::pair<std::string, Key>> keys;
    if (!usable()) return keys;
    for (const KeyCapability& k : kKeyCapabilities) {
      std::string seq = capability(k.name);
      // A key that sends one control byte cannot be told from that byte's own
      // key (a BACKSPACE that is also "left"); those bytes keep their meaning.
      if (seq.size() < 2 || seq[0] != '\x1b') continue;
      keys.push_back({seq, Key{k.scan, 0}});
    }
    return keys;
  }

  int screen_rows() override {
    require_terminal();
    if (rows_ == 0) {
      winsize ws{};
      int rows = (ioctl(tty_fd_, TIOCGWINSZ, &ws) == 0) ? ws.ws_row : 0;
      if (rows == 0) rows = 25;
      rows_ = std::clamp(rows, 1, 255);
    }
    return rows_;
  }

  void enter_screen() override {
    if (screen_up_) return;
    require_terminal();
    if (key_read_active_) end_key_read();
    save_mode();
    g_screen_up = 1;
    if (screen_ == nullptr) {
      start_curses();
    } else {
      // Back after endwin: the next update restores the mode and the
      // alternate screen; the whole screen is sent again.
      clearok(curscr, TRUE);
    }
    screen_up_ = true;
    cursor_shown_ = -1;
    cursor_at_ = -2;
    sync_size();
    force_ = true;
    wnoutrefresh(stdscr);
    doupdate();
  }

  void paint(ScreenModel& model) override {
    last_model_ = &model;
    if (!screen_up_) return;
    bool cells = force_ || model.generation() != painted_generation_ || shown_.empty();
    if (cells) draw_cells(model);
    int want_cursor = -1;  // hidden, else row * 256 + column (curses)
    int row = model.cursor_row() - 1, column = model.cursor_column() - 1;
    if (model.cursor_visible() && row >= 0 && row < LINES && column >= 0 && column < COLS &&
        column < model.columns())
      want_cursor = row * 256 + column;
    int bells = model.take_bells();
    if (!cells && want_cursor == cursor_at_ && bells == 0) return;
    if (want_cursor >= 0) {
      show_cursor();
      wmove(stdscr, row, column);
    } else {
      hide_cursor();
    }
    cursor_at_ = want_cursor;
    // Curses keeps its own cursor where the last cell went otherwise.
    leaveok(stdscr, want_cursor < 0 ? TRUE : FALSE);
    wnoutrefresh(stdscr);
    doupdate();
    for (int i = 0; i < bells; ++i) beep();
  }

  void leave_screen() override {
    if (!screen_up_) return;
    endwin();
    screen_up_ = false;
    g_screen_up = 0;
  }

  bool screen_up() const override { return screen_up_; }

  int read_byte(int timeout_ms) override {
    require_terminal();
    long long deadline = timeout_ms >= 0 ? monotonic_ms() + timeout_ms : 0;
    for (;;) {
      handle_events();
      int wait = -1;
      if (timeout_ms >= 0) wait = static_cast<int>(std::max(0LL, deadline - monotonic_ms()));
      pollfd fds[2] = {{tty_fd_, POLLIN, 0}, {g_event_pipe[0], POLLIN, 0}};
      int n = poll(fds, g_event_pipe[0] >= 0 ? 2 : 1, wait);
      if (n < 0) {
        if (errno == EINTR) continue;
        fail("selkora: cannot wait for the terminal");
      }
      if (n == 0) return -1;
      if (fds[0].revents == 0) continue;  // an event: handled above
      unsigned char byte;
      ssize_t r = ::read(tty_fd_, &byte, 1);
      if (r == 1) return byte;
      if (r < 0 && (errno == EINTR || errno == EAGAIN)) continue;
      // End of file or an error: the terminal has gone; never spin on it.
      fail("selkora: cannot read the terminal");
    }
  }

  void begin_key_read(std::string_view question) override {
    require_terminal();
    if (screen_up_ || key_read_active_) return;
    save_mode();
    tcgetattr(tty_fd_, &key_read_saved_);
    key_read_raw_ = key_read_saved_;
    // Raw input; output processing stays on, so "\n" still starts a line.
    key_read_raw_.c_iflag &= ~(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON);
    key_read_raw_.c_lflag &= ~(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
    key_read_raw_.c_cc[VMIN] = 1;
    key_read_raw_.c_cc[VTIME] = 0;
    tcsetattr(tty_fd_, TCSADRAIN, &key_read_raw_);
    key_read_active_ = true;
    newline_after_key_ = false;
    if (!isatty(STDOUT_FILENO) && !question.empty()) {
      std::string shown = display_map().to_terminal(question);
      write_all(tty_fd_, shown.data(), shown.size());
      newline_after_key_ = true;
    }
  }

  void end_key_read() override {
    if (!key_read_active_) return;
    if (newline_after_key_) write_all(tty_fd_, "\r\n", 2);
    tcsetattr(tty_fd_, TCSADRAIN, &key_read_saved_);
    key_read_active_ = false;
  }

  int run_shell(const char* cmd) override {
    std::fflush(stdout);
    bool interactive = cmd == nullptr || *cmd == '\0';
    const char* shell = std::getenv("SHELL");
    if (shell == nullptr || *shell == '\0') shell = "/bin/sh";
    struct sigaction ignore {
    }, old_int{}, old_quit{};
    ignore.sa_handler = SIG_IGN;
    sigaction(SIGINT, &ignore, &old_int);
    sigaction(SIGQUIT, &ignore, &old_quit);
    pid_t pid = fork();
    if (pid == 0) {
      for (const Handler& h : kHandlers) signal(h.sig, restored_in_child(h.sig));
      signal(SIGPIPE, SIG_DFL);
      sigset_t none;
      sigemptyset(&none);
      sigprocmask(SIG_SETMASK, &none, nullptr);
      if (interactive) {
        // The shell talks to the terminal even when selkora's standard
        // output goes to a file, which must hold only the echo of the marks.
        int tty = tty_fd_ >= 0 ? tty_fd_ : open(tty_path_.c_str(), O_RDWR);
        for (int fd = 0; tty >= 0 && fd <= 2; ++fd)
          if (!isatty(fd)) dup2(tty, fd);
        execl(shell, shell, static_cast<char*>(nullptr));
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
    take_foreground();
    return status;
  }

  bool stdout_is_terminal() override { return isatty(STDOUT_FILENO) == 1; }

  void write_stdout(std::string_view bytes) override {
    if (bytes.empty()) return;
    if (std::fwrite(bytes.data(), 1, bytes.size(), stdout) != bytes.size()) stdout_failed_ = true;
  }

  bool flush_stdout() override {
    if (std::fflush(stdout) != 0 || std::ferror(stdout)) stdout_failed_ = true;
    return !stdout_failed_;
  }

  void write_stderr(std::string_view line) override {
    write_all(STDERR_FILENO, line.data(), line.size());
  }

 private:
  // True when the terminal can carry the list screen; else failure_ says why.
  bool usable() {
    if (probed_) return failure_.empty();
    probed_ = true;
    tty_fd_ = open(tty_path_.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
    const char* term = std::getenv("TERM");
    int err = 0;
    if (tty_fd_ < 0 || !isatty(tty_fd_)) {
      failure_ = "selkora: no usable terminal: cannot open " + printable(tty_path_.c_str());
    } else if (term == nullptr || *term == '\0') {
      failure_ = "selkora: no usable terminal: TERM is not set";
    } else if (std::strcmp(term, "dumb") == 0) {
      failure_ = "selkora: no usable terminal: TERM is dumb";
    } else if (setupterm(term, tty_fd_, &err) != OK || err != 1) {
      failure_ = "selkora: no usable terminal: TERM " + printable(term) + " is unknown";
    } else if (capability("cup").empty()) {
      failure_ = "selkora: no usable terminal: TERM " + printable(term) + " cannot move the cursor";
    }
    if (!failure_.empty()) {
      if (tty_fd_ >= 0) close(tty_fd_);
      tty_fd_ = -1;
      return false;
    }
    term_ = term;
    g_tty_fd = tty_fd_;
    std::string reset = capability("rmcup") + capability("cnorm") + capability("sgr0");
    g_reset_length = std::min(reset.size(), sizeof g_reset_bytes);
    std::memcpy(g_reset_bytes, reset.data(), g_reset_length);
    return true;
  }

  void require_terminal() {
    if (usable()) return;
    fail(failure_);
  }

  [[noreturn]] void fail(const std::string& message) {
    write_stderr(message + "\n");
    dos_exit(255);
  }

  // Remembers the terminal's own mode before selkora first changes it.
  void save_mode() {
    if (g_mode_saved) return;
    if (tcgetattr(tty_fd_, &g_saved_mode) == 0) g_mode_saved = 1;
  }

  void start_curses() {
    int in = fcntl(tty_fd_, F_DUPFD_CLOEXEC, 0);
    int out = fcntl(tty_fd_, F_DUPFD_CLOEXEC, 0);
    in_ = in >= 0 ? fdopen(in, "r") : nullptr;
    out_ = out >= 0 ? fdopen(out, "w") : nullptr;
    if (in_ == nullptr || out_ == nullptr) fail("selkora: cannot open the terminal");
    use_tioctl(TRUE);
    screen_ = newterm(term_.c_str(), out_, in_);
    if (screen_ == nullptr) fail("selkora: cannot start the terminal");
    set_term(screen_);
    raw();
    noecho();
    nonl();
    // Bytes are read from the descriptor, not by curses; curses must not
    // look at the input to cut its updates short.
    typeahead(-1);
    if (has_colors()) {
      start_color();
      short background = use_default_colors() == OK ? -1 : COLOR_BLACK;
      for (int n = 0; n < kWhite; ++n)
        init_pair(static_cast<short>(n + 1), kAnsiColours[n], background);
      colours_ = true;
    }
  }

  // Follows the terminal's size; a changed size repaints everything.
  void sync_size() {
    winsize ws{};
    if (ioctl(tty_fd_, TIOCGWINSZ, &ws) != 0 || ws.ws_row == 0 || ws.ws_col == 0) return;
    if (ws.ws_row == LINES && ws.ws_col == COLS) return;
    resizeterm(ws.ws_row, ws.ws_col);
    werase(stdscr);
    clearok(curscr, TRUE);
    force_ = true;
  }

  void repaint_all() {
    force_ = true;
    clearok(curscr, TRUE);
    if (last_model_ != nullptr) paint(*last_model_);
  }

  void handle_events() {
    char drain[64];
    while (g_event_pipe[0] >= 0 && ::read(g_event_pipe[0], drain, sizeof drain) > 0) {
    }
    if (g_tstp) {
      g_tstp = 0;
      stop();
    }
    if (g_cont) {
      g_cont = 0;
      // Whoever had the terminal meanwhile may have changed its mode.
      if (screen_up_) {
        reset_prog_mode();
        sync_size();
        repaint_all();
      } else if (key_read_active_) {
        tcsetattr(tty_fd_, TCSADRAIN, &key_read_raw_);
      }
    }
    if (g_winch) {
      g_winch = 0;
      if (screen_up_) {
        sync_size();
        repaint_all();
      }
    }
  }

  // SIGTSTP from another process: give the terminal back, stop, and take
  // it again when continued.
  void stop() {
    bool was_up = screen_up_, reading = key_read_active_;
    if (was_up) leave_screen();
    if (reading) tcsetattr(tty_fd_, TCSADRAIN, &key_read_saved_);
    raise_default(SIGTSTP);
    install(SIGTSTP, on_tstp);
    if (reading) tcsetattr(tty_fd_, TCSADRAIN, &key_read_raw_);
    if (was_up) {
      enter_screen();
      if (last_model_ != nullptr) paint(*last_model_);
    }
  }

  void draw_cells(ScreenModel& model) {
    const int columns = model.columns();
    const int rows = model.rows();
    if (shown_.size() != static_cast<std::size_t>(rows * columns)) {
      shown_.assign(static_cast<std::size_t>(rows * columns), sjis::TermCell{0, 0});
      force_ = true;
    }
    std::vector<Cell> source(static_cast<std::size_t>(columns));
    std::vector<sjis::TermCell> mapped(static_cast<std::size_t>(columns));
    const int visible_rows = std::min(rows, LINES);
    const int visible_columns = std::min(columns, COLS);
    for (int r = 0; r < visible_rows; ++r) {
      for (int c = 0; c < columns; ++c) source[c] = model.cell(c + 1, r + 1);
      display_map().map_row(source.data(), columns, mapped.data());
      sjis::TermCell* shown = &shown_[static_cast<std::size_t>(r * columns)];
      if (!force_ && std::equal(mapped.begin(), mapped.end(), shown)) continue;
      for (int c = 0; c < visible_columns; ++c) {
        const sjis::TermCell& tc = mapped[c];
        if (tc.wc == 0 && c > 0) continue;  // the right half of the glyph before
        bool wide = c + 1 < columns && mapped[c + 1].wc == 0;
        wchar_t wc = tc.wc;
        int w = wcwidth(wc);
        // Unshowable, or a two-column glyph without its two columns (clipped
        // at the edge): a blank keeps every later column in its place.
        if (w < 1 || (w == 2 && (!wide || c + 1 >= visible_columns))) {
          wc = L' ';
          w = 1;
        }
        put(r, c, wc, tc.attr);
        if (wide && w == 1 && c + 1 < visible_columns) put(r, c + 1, L' ', tc.attr);
      }
      std::copy(mapped.begin(), mapped.end(), shown);
    }
    painted_generation_ = model.generation();
    force_ = false;
  }

  void put(int row, int column, wchar_t wc, std::uint16_t word) {
    attr_t attrs = A_NORMAL;
    for (const Rendition& r : kRenditions)
      if (word & r.flag) attrs |= r.attr;
    int colour = word & 7;
    short pair = (colours_ && colour != kWhite) ? static_cast<short>(colour + 1) : 0;
    wchar_t text[2] = {wc, L'\0'};
    cchar_t cc;
    setcchar(&cc, text, attrs, pair, nullptr);
    mvwadd_wch(stdscr, row, column, &cc);
  }

  void show_cursor() {
    if (cursor_shown_ == 1) return;
    // A block where the terminal has one; some terminals only make the
    // cursor visible with the normal form, so that comes first.
    curs_set(1);
    curs_set(2);
    cursor_shown_ = 1;
  }

  void hide_cursor() {
    if (cursor_shown_ == 0) return;
    curs_set(0);
    cursor_shown_ = 0;
  }

  // An interactive shell may have kept the terminal for its own jobs.
  void take_foreground() {
    if (tty_fd_ < 0 || tcgetpgrp(tty_fd_) == getpgrp()) return;
    sigset_t block, old;
    sigemptyset(&block);
    sigaddset(&block, SIGTTOU);
    sigprocmask(SIG_BLOCK, &block, &old);
    tcsetpgrp(tty_fd_, getpgrp());
    sigprocmask(SIG_SETMASK, &old, nullptr);
  }

  // What a child gets for a signal this device handles: what selkora was
  // started with (ignored stays ignored), else the default.
  void (*restored_in_child(int sig) const)(int) {
    bool ours = std::find(installed_.begin(), installed_.end(), sig) != installed_.end();
    return ours ? SIG_DFL : SIG_IGN;
  }

  std::string tty_path_;
  std::string term_;
  bool probed_ = false;
  std::string failure_;
  int tty_fd_ = -1;
  std::vector<int> installed_;
  std::FILE* in_ = nullptr;
  std::FILE* out_ = nullptr;
  SCREEN* screen_ = nullptr;
  bool screen_up_ = false;
  bool colours_ = false;
  int rows_ = 0;

  ScreenModel* last_model_ = nullptr;
  std::uint64_t painted_generation_ = 0;
  bool force_ = true;
  std::vector<sjis::TermCell> shown_;  // the mapped cells curses was last given
  int cursor_at_ = -2;                 // as want_cursor in paint(); -2 unknown
  int cursor_shown_ = -1;              // 0 hidden, 1 shown, -1 unknown

  bool key_read_active_ = false;
  bool newline_after_key_ = false;
  termios key_read_saved_{};
  termios key_read_raw_{};

  bool stdout_failed_ = false;
};

}  // namespace

std::unique_ptr<Device> make_terminal_device(const char* tty_path) {
  return std::make_unique<TerminalDevice>(tty_path);
}

std::unique_ptr<Device> make_terminal_device() { return make_terminal_device("/dev/tty"); }

}  // namespace platform
