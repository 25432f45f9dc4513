// The xterm harness: one private X server and one xterm per Xterm object.
#include "tests/xterm.hpp"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

extern char** environ;

namespace selkora::e2e {
namespace {

constexpr int kPollMs = 25;
// How long one press of the dump key may take to give a file before the
// key is pressed again (the first press can come before xterm maps its
// window).
constexpr int kDumpMs = 1000;
constexpr int kStartMs = 15000;

std::string quote(std::string_view s) {
  std::string out = "'";
  for (char c : s) {
    if (c == '\'')
      out += "'\\''";
    else
      out += c;
  }
  return out + "'";
}

std::string slurp(const std::string& path, bool* found = nullptr) {
  std::ifstream in(path, std::ios::binary);
  if (found != nullptr) *found = static_cast<bool>(in);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

void spill(const std::string& path, std::string_view bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

long long now_ms() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

void pause_ms(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

std::string trimmed(std::string s) {
  while (!s.empty() && (s.back() == '\n' || s.back() == '\r' || s.back() == ' ')) s.pop_back();
  return s;
}

// Our environment without what would tie a child to another display, other
// X resources or another locale; then `extra`.
std::vector<std::string> environment(const std::vector<std::string>& extra) {
  static constexpr std::string_view kDropped[] = {
      "DISPLAY=", "LC_ALL=", "XENVIRONMENT=", "XAPPLRESDIR=", "XAUTHORITY=", "HOME=", "WINDOWID=",
  };
  std::vector<std::string> env;
  for (char** e = environ; *e != nullptr; ++e) {
    std::string_view v = *e;
    bool dropped = false;
    for (std::string_view prefix : kDropped) dropped = dropped || v.starts_with(prefix);
    if (!dropped) env.emplace_back(v);
  }
  env.insert(env.end(), extra.begin(), extra.end());
  return env;
}

// Starts argv with env; standard input from /dev/null, standard output and
// error to `log` (or /dev/null). keep_fd stays open in the child.
pid_t spawn(const std::vector<std::string>& argv, const std::vector<std::string>& env,
            const std::string& log, int keep_fd = -1) {
  std::vector<char*> args, envp;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  for (const std::string& e : env) envp.push_back(const_cast<char*>(e.c_str()));
  envp.push_back(nullptr);
  pid_t pid = fork();
  if (pid == 0) {
    int in = open("/dev/null", O_RDONLY);
    int out = open(log.empty() ? "/dev/null" : log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
    if (in >= 0) dup2(in, 0);
    if (out >= 0) {
      dup2(out, 1);
      dup2(out, 2);
    }
    for (int fd = 3; fd < 256; ++fd)
      if (fd != keep_fd) close(fd);
    execvpe(args[0], args.data(), envp.data());
    _exit(127);
  }
  return pid;
}

// Waits for a child to end, killing it when it outlives the grace period.
void reap(pid_t pid, int grace_ms) {
  long long deadline = now_ms() + grace_ms;
  int ws;
  for (;;) {
    pid_t r = waitpid(pid, &ws, WNOHANG);
    if (r == pid || (r < 0 && errno != EINTR)) return;
    if (now_ms() > deadline) break;
    pause_ms(kPollMs);
  }
  kill(pid, SIGKILL);
  while (waitpid(pid, &ws, 0) < 0 && errno == EINTR) {
  }
}

bool on_path(const std::string& name) {
  const char* path = std::getenv("PATH");
  std::string_view rest = path != nullptr ? path : "/usr/bin:/bin";
  while (!rest.empty()) {
    std::size_t colon = rest.find(':');
    std::string dir(rest.substr(0, colon));
    rest = colon == std::string_view::npos ? std::string_view{} : rest.substr(colon + 1);
    if (!dir.empty() && access((dir + "/" + name).c_str(), X_OK) == 0) return true;
  }
  return false;
}

// ---- the dump ----------------------------------------------------------------

int utf8_length(unsigned char lead) {
  if ((lead & 0xE0) == 0xC0) return 2;
  if ((lead & 0xF0) == 0xE0) return 3;
  if ((lead & 0xF8) == 0xF0) return 4;
  return 1;
}

// The SGR codes printAttributes writes before a cell: "0;7;32" and the like.
void apply_sgr(std::string_view params, ScreenCell& pen) {
  std::vector<int> p;
  int value = 0;
  bool any = false;
  for (char c : params) {
    if (c >= '0' && c <= '9') {
      value = value * 10 + (c - '0');
      any = true;
    } else if (c == ';' || c == ':') {
      p.push_back(any ? value : 0);
      value = 0;
      any = false;
    }
  }
  p.push_back(any ? value : 0);
  for (std::size_t i = 0; i < p.size(); ++i) {
    int n = p[i];
    if (n == 0) {
      pen = ScreenCell{};
    } else if (n == 1) {
      pen.bold = true;
    } else if (n == 4) {
      pen.underline = true;
    } else if (n == 5) {
      pen.blink = true;
    } else if (n == 7) {
      pen.reverse = true;
    } else if (n == 22) {
      pen.bold = false;
    } else if (n == 24) {
      pen.underline = false;
    } else if (n == 25) {
      pen.blink = false;
    } else if (n == 27) {
      pen.reverse = false;
    } else if (n >= 30 && n <= 37) {
      pen.fg = n - 30;
    } else if (n == 39) {
      pen.fg = -1;
    } else if (n >= 40 && n <= 47) {
      pen.bg = n - 40;
    } else if (n == 49) {
      pen.bg = -1;
    } else if (n >= 90 && n <= 97) {
      pen.fg = n - 90 + 8;
    } else if (n >= 100 && n <= 107) {
      pen.bg = n - 100 + 8;
    } else if ((n == 38 || n == 48) && i + 2 < p.size() && p[i + 1] == 5) {
      (n == 38 ? pen.fg : pen.bg) = p[i + 2];
      i += 2;
    }
  }
}

// One dump: a line per row ending in CR LF, each opening with ESC # 5 (a
// single-width line). xterm writes the full SGR codes before every cell that
// has a rendition or a colour, and no reset after a cell that only had a
// rendition: an SGR holds for the one cell after it.
Screen parse_dump(std::string_view text, int width, int height) {
  Screen rows(static_cast<std::size_t>(height),
              std::vector<ScreenCell>(static_cast<std::size_t>(width)));
  ScreenCell pen;
  int row = 0, column = 0;
  std::size_t i = 0;
  while (i < text.size() && row < height) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    if (c == '\n') {
      ++row;
      column = 0;
      ++i;
    } else if (c == '\r') {
      ++i;
    } else if (c == 0x1B && i + 1 < text.size() && text[i + 1] == '[') {
      std::size_t end = i + 2;
      while (end < text.size() && !(text[end] >= 0x40 && text[end] <= 0x7E)) ++end;
      if (end < text.size() && text[end] == 'm') apply_sgr(text.substr(i + 2, end - i - 2), pen);
      i = end + 1;
    } else if (c == 0x1B) {  // ESC # 5, a character set: two bytes after it
      i += 3;
    } else {
      std::size_t n = std::min<std::size_t>(utf8_length(c), text.size() - i);
      if (column < width) {
        ScreenCell cell = pen;
        cell.text = std::string(text.substr(i, n));
        rows[row][column] = cell;
      }
      pen = ScreenCell{};
      ++column;
      i += n;
    }
  }
  return rows;
}

}  // namespace

std::string Xterm::missing_tool() {
  for (const char* tool : {"xterm", "Xvfb", "xdotool"})
    if (!on_path(tool)) return tool;
  return "";
}

Xterm::Xterm(Command run, XtermOptions options) : width_(run.width), height_(run.height) {
  char templ[] = "/tmp/selkora-xterm-XXXXXX";
  if (mkdtemp(templ) == nullptr) {
    ADD_FAILURE() << "cannot make a scratch directory";
    return;
  }
  root_ = templ;
  workdir_ = root_ + "/work";
  for (const char* dir : {"/run", "/work", "/dumps", "/home"}) mkdir((root_ + dir).c_str(), 0700);
  spill(root_ + "/home/Xdefaults", "");
  for (const auto& [name, bytes] : run.files) spill(workdir_ + "/" + name, bytes);

  // The watchdog: when the test binary goes, however it goes, the end of
  // file on this pipe takes the program, xterm, the X server and the scratch
  // directory with it. The pid files are gone when the destructor has
  // reaped the processes itself; the program's is ignored once it has ended.
  int pipe_fds[2];
  if (pipe(pipe_fds) == 0) {
    const std::string dir = quote(root_ + "/run");
    std::string script =
        "read _; cd " + dir +
        " || exit 0\n"
        "live() { [ -s \"$1\" ] && kill -0 \"$(cat \"$1\")\" 2>/dev/null; }\n"
        "[ -e status ] && rm -f pid\n"
        "for f in pid xterm.pid xvfb.pid; do live $f && kill -TERM \"$(cat $f)\"; "
        "done\n"
        "n=0; while [ $n -lt 30 ] && { live xterm.pid || live xvfb.pid; }; do "
        "sleep 0.1; n=$((n+1)); done\n"
        "for f in pid xterm.pid xvfb.pid; do live $f && kill -KILL \"$(cat $f)\"; "
        "done\n" +
        (std::getenv("SELKORA_E2E_KEEP") ? std::string(":") : "cd / && rm -rf " + quote(root_));
    pid_t pid = fork();
    if (pid == 0) {
      dup2(pipe_fds[0], 0);
      for (int fd = 3; fd < 256; ++fd) close(fd);
      setsid();  // out of the test's process group: a ^C there must not stop the cleanup
      execl("/bin/sh", "sh", "-c", script.c_str(), static_cast<char*>(nullptr));
      _exit(127);
    }
    close(pipe_fds[0]);
    fcntl(pipe_fds[1], F_SETFD, FD_CLOEXEC);
    watchdog_fd_ = pipe_fds[1];
    watchdog_pid_ = pid;
  }

  if (!start_xvfb()) return;
  start_xterm(run, options);
}

bool Xterm::start_xvfb() {
  int fds[2];
  if (pipe(fds) != 0) {
    ADD_FAILURE() << "no pipe for Xvfb";
    return false;
  }
  // -displayfd: Xvfb picks a free display and writes its number when ready.
  xvfb_pid_ = spawn({"Xvfb", "-displayfd", std::to_string(fds[1]), "-screen", "0", "1280x1024x24",
                     "-nolisten", "tcp"},
                    environment({}), run_file("xvfb.log"), fds[1]);
  close(fds[1]);
  spill(run_file("xvfb.pid"), std::to_string(xvfb_pid_) + "\n");
  std::string number;
  long long deadline = now_ms() + kStartMs;
  while (number.find('\n') == std::string::npos && now_ms() < deadline) {
    pollfd p{fds[0], POLLIN, 0};
    if (poll(&p, 1, kPollMs * 4) <= 0) continue;
    char buf[32];
    ssize_t n = read(fds[0], buf, sizeof buf);
    if (n <= 0) break;
    number.append(buf, static_cast<std::size_t>(n));
  }
  close(fds[0]);
  if (number.find('\n') == std::string::npos) {
    ADD_FAILURE() << "Xvfb did not start:\n" << slurp(run_file("xvfb.log"));
    return false;
  }
  display_ = ":" + trimmed(number);
  return true;
}

bool Xterm::start_xterm(const Command& run, const XtermOptions& options) {
  // The wrapper: xterm's window id, then the program with its environment
  // and redirections; its pid and exit status land in run/; then the window
  // stays as the program left it.
  const char* home = std::getenv("HOME");
  std::string sh = "echo \"$WINDOWID\" >" + quote(run_file("window.tmp")) + " && mv " +
                   quote(run_file("window.tmp")) + " " + quote(run_file("window")) + "\n";
  sh += home != nullptr ? "export HOME=" + quote(home) + "\n" : "unset HOME\n";
  sh += "export LC_ALL=C.UTF-8\nunset XENVIRONMENT XAPPLRESDIR\n";
  for (const auto& [name, value] : run.env) sh += "export " + name + "=" + quote(value) + "\n";
  for (const std::string& name : run.unset_env) sh += "unset " + name + "\n";
  sh += "cd " + quote(workdir_) + " || exit 99\n";
  sh += "/bin/sh -c 'echo $$ >\"$0.tmp\" && mv \"$0.tmp\" \"$0\" && exec \"$@\"' " +
        quote(run_file("pid"));
  for (const std::string& a : run.argv) sh += " " + quote(a);
  if (run.stdout_file) sh += " >" + quote(run_file("stdout"));
  sh += " 2>" + quote(run_file("stderr")) + "\n";
  sh += "echo $? >" + quote(run_file("status.tmp")) + " && mv " + quote(run_file("status.tmp")) +
        " " + quote(run_file("status")) + "\n";
  sh += "exec sleep 100000\n";
  spill(run_file("run.sh"), sh);

  std::vector<std::string> argv = {"xterm", "-u8"};
  if (options.cjk_width) argv.push_back("-cjk_width");
  const std::vector<std::string> resources = {
      // print-immediate writes the visible screen (1: the current one, no
      // saved lines) with every rendition and colour as SGR codes.
      "XTerm*printFileImmediate: " + root_ + "/dumps/screen",
      "XTerm*printAttributes: 2",
      "XTerm*printModeImmediate: 2",
      "XTerm*printOptsImmediate: 1",
      // xdotool's keys are synthetic events, which xterm ignores otherwise.
      "XTerm*allowSendEvents: true",
      "XTerm*VT100.translations: #override <Key>Print: print-immediate()",
  };
  argv.insert(argv.end(), {"-geometry", std::to_string(width_) + "x" + std::to_string(height_),
                           "-fa", options.font, "-fs", std::to_string(options.font_size), "+sb",
                           "-title", "selkora-e2e"});
  for (const std::string& r : resources) argv.insert(argv.end(), {"-xrm", r});
  argv.insert(argv.end(), {"-e", "/bin/sh", run_file("run.sh")});
  xterm_pid_ = spawn(
      argv,
      environment({"DISPLAY=" + display_, "LC_ALL=C.UTF-8", "HOME=" + root_ + "/home",
                   "XENVIRONMENT=" + root_ + "/home/Xdefaults", "XAPPLRESDIR=" + root_ + "/home"}),
      run_file("xterm.log"));
  spill(run_file("xterm.pid"), std::to_string(xterm_pid_) + "\n");

  long long deadline = now_ms() + kStartMs;
  bool found = false;
  while (!((window_ = trimmed(slurp(run_file("window"), &found))), found)) {
    int ws;
    if (waitpid(xterm_pid_, &ws, WNOHANG) == xterm_pid_) {
      xterm_pid_ = -1;
      ADD_FAILURE() << "xterm ended at start-up:\n" << slurp(run_file("xterm.log"));
      return false;
    }
    if (now_ms() > deadline) {
      ADD_FAILURE() << "xterm did not start its command:\n" << slurp(run_file("xterm.log"));
      return false;
    }
    pause_ms(kPollMs);
  }
  return true;
}

Xterm::~Xterm() {
  bool found = false;
  std::string pid = slurp(run_file("pid"), &found);
  if (found && !exited() && std::atol(pid.c_str()) > 0)
    ::kill(static_cast<pid_t>(std::atol(pid.c_str())), SIGKILL);
  if (xterm_pid_ > 0) {
    ::kill(xterm_pid_, SIGTERM);
    reap(xterm_pid_, 3000);
  }
  if (xvfb_pid_ > 0) {
    ::kill(xvfb_pid_, SIGTERM);
    reap(xvfb_pid_, 3000);
  }
  // Reaped: their numbers may belong to others from now on.
  for (const char* name : {"pid", "xterm.pid", "xvfb.pid"}) unlink(run_file(name).c_str());
  if (watchdog_fd_ >= 0) {
    close(watchdog_fd_);
    int ws;
    while (waitpid(watchdog_pid_, &ws, 0) < 0 && errno == EINTR) {
    }
  }
}

std::string Xterm::run_file(const char* name) const { return root_ + "/run/" + name; }

bool Xterm::xdotool(const std::vector<std::string>& args) {
  if (window_.empty()) return false;
  std::vector<std::string> argv = {"xdotool"};
  argv.insert(argv.end(), args.begin(), args.end());
  pid_t pid = spawn(argv, environment({"DISPLAY=" + display_}), "");
  int ws = 0;
  while (waitpid(pid, &ws, 0) < 0 && errno == EINTR) {
  }
  return WIFEXITED(ws) && WEXITSTATUS(ws) == 0;
}

void Xterm::send_keys(std::initializer_list<std::string_view> keys) {
  std::vector<std::string> args = {"key", "--window", window_};
  args.insert(args.end(), keys.begin(), keys.end());
  if (!xdotool(args)) ADD_FAILURE() << "xdotool key failed";
}

void Xterm::type(std::string_view ascii) {
  if (!xdotool({"type", "--window", window_, std::string(ascii)}))
    ADD_FAILURE() << "xdotool type failed";
}

Screen Xterm::screen(int timeout_ms) {
  Screen s = read_dump(timeout_ms);
  if (s.empty()) ADD_FAILURE() << "no screen dump within " << timeout_ms << " ms\n" << dump();
  return s;
}

Screen Xterm::read_dump(int timeout_ms) {
  long long deadline = now_ms() + timeout_ms;
  const std::filesystem::path dumps = root_ + "/dumps";
  for (;;) {
    // xterm names a dump by the second it was made in: a new file per press
    // only when the old ones are gone.
    std::error_code ignored;
    for (const auto& entry : std::filesystem::directory_iterator(dumps, ignored))
      std::filesystem::remove(entry.path(), ignored);
    xdotool({"key", "--window", window_, "Print"});
    long long press_deadline = std::min(deadline, now_ms() + kDumpMs);
    do {
      pause_ms(kPollMs);
      for (const auto& entry : std::filesystem::directory_iterator(dumps, ignored)) {
        std::string text = slurp(entry.path().string());
        // Complete once every row has its line end.
        if (std::count(text.begin(), text.end(), '\n') >= height_) {
          last_ = parse_dump(text, width_, height_);
          return last_;
        }
      }
    } while (now_ms() < press_deadline);
    if (now_ms() >= deadline) return {};
  }
}

::testing::AssertionResult Xterm::wait_for(const std::function<std::string(const Screen&)>& ok,
                                           std::string_view what, int timeout_ms) {
  long long deadline = now_ms() + timeout_ms;
  std::string wrong = "no screen dump";
  for (;;) {
    Screen s = read_dump(static_cast<int>(std::max<long long>(kDumpMs, deadline - now_ms())));
    if (!s.empty()) {
      wrong = ok(s);
      if (wrong.empty()) return ::testing::AssertionSuccess();
    }
    if (now_ms() > deadline) break;
    pause_ms(kPollMs);
  }
  return ::testing::AssertionFailure()
         << "timed out after " << timeout_ms << " ms waiting for " << what << ": " << wrong << "\n"
         << dump();
}

bool Xterm::exited() { return access(run_file("status").c_str(), F_OK) == 0; }

int Xterm::exit_status(int timeout_ms) {
  long long deadline = now_ms() + timeout_ms;
  while (!exited()) {
    if (now_ms() > deadline) {
      read_dump(kDumpMs);
      ADD_FAILURE() << "the program did not end within " << timeout_ms << " ms\n" << dump();
      return -1;
    }
    pause_ms(kPollMs);
  }
  return std::atoi(slurp(run_file("status")).c_str());
}

std::string Xterm::stdout_bytes() { return slurp(run_file("stdout")); }
std::string Xterm::stderr_bytes() { return slurp(run_file("stderr")); }

std::string Xterm::read_file(std::string_view name) {
  return slurp(workdir_ + "/" + std::string(name));
}

std::string Xterm::describe(const Screen& screen) {
  std::ostringstream out;
  for (std::size_t r = 0; r < screen.size(); ++r) {
    out << (r < 10 ? " " : "") << r << "|";
    for (const ScreenCell& cell : screen[r]) out << (cell.right_half() ? "~" : cell.text);
    out << "\n";
  }
  // The renditions, as runs of equal ones on a row.
  auto plain = [](const ScreenCell& c) {
    return !c.reverse && !c.bold && !c.underline && !c.blink && c.fg < 0 && c.bg < 0;
  };
  auto same = [](const ScreenCell& a, const ScreenCell& b) {
    return a.reverse == b.reverse && a.bold == b.bold && a.underline == b.underline &&
           a.blink == b.blink && a.fg == b.fg && a.bg == b.bg;
  };
  for (std::size_t r = 0; r < screen.size(); ++r) {
    const std::vector<ScreenCell>& row = screen[r];
    for (std::size_t c = 0; c < row.size();) {
      std::size_t end = c + 1;
      while (end < row.size() && same(row[end], row[c])) ++end;
      if (!plain(row[c])) {
        out << "row " << r << " columns " << c << "-" << end - 1 << ":"
            << (row[c].reverse ? " reverse" : "") << (row[c].bold ? " bold" : "")
            << (row[c].underline ? " underline" : "") << (row[c].blink ? " blink" : "");
        if (row[c].fg >= 0) out << " fg " << row[c].fg;
        if (row[c].bg >= 0) out << " bg " << row[c].bg;
        out << "\n";
      }
      c = end;
    }
  }
  return out.str();
}

std::string Xterm::dump() {
  std::ostringstream out;
  out << "--- xterm " << width_ << "x" << height_ << " on " << display_ << ", "
      << (exited() ? "program ended: " + trimmed(slurp(run_file("status")))
                   : std::string("program running"))
      << "; '~' is the right half of a wide glyph\n"
      << (last_.empty() ? std::string("(no screen dump)\n") : describe(last_));
  std::string err = stderr_bytes();
  if (!err.empty()) out << "--- standard error\n" << err;
  std::string log = slurp(run_file("xterm.log"));
  if (!log.empty()) out << "--- xterm's messages\n" << log;
  out << "---";
  return out.str();
}

}  // namespace selkora::e2e
