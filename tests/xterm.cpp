// The xterm harness: one private X server and one xterm per Xterm object.
#include "tests/xterm.hpp"

#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <sstream>

#include "tests/euc_locale.hpp"
#include "tests/processes.hpp"

namespace selkora::e2e {
namespace {

// How long one press of the dump key may take to give a file before the
// key is pressed again (the first press can come before xterm maps its
// window).
constexpr int kDumpMs = 1000;
constexpr int kStartMs = 15000;

// One dump: a line per row ending in CR LF, each opening with ESC # 5 (a
// single-width line). xterm writes the full SGR codes before every cell that
// has a rendition or a colour, and no reset after a cell that only had a
// rendition: an SGR holds for the one cell after it. A wide glyph's right
// half is a glyph of its own (U+FFFF).
constexpr CaptureFormat kPrintImmediate = {
    .sgr_holds = false, .measure_widths = false, .other_escape_size = 3};

// What would tie a child to another display, other X resources or another
// locale.
constexpr std::string_view kDroppedVariables[] = {
    "DISPLAY", "LC_ALL", "XENVIRONMENT", "XAPPLRESDIR", "XAUTHORITY", "HOME", "WINDOWID",
};

std::vector<std::string> child_environment(const std::vector<std::string>& extra) {
  return environment(kDroppedVariables, extra);
}

}  // namespace

std::string Xterm::missing_tool() {
  for (const char* tool : {"xterm", "Xvfb", "xdotool"})
    if (!on_path(tool)) return tool;
  return "";
}

std::string Xterm::skip_reason(bool euc) {
  if (const std::string missing = missing_tool(); !missing.empty())
    return missing + " is not installed: no xterm end-to-end tests";
  return euc ? missing_for_euc() : "";
}

std::string Xterm::missing_for_euc() {
  if (!on_path("luit")) return "luit is not installed (x11-utils)";
  struct stat st;
  if (::stat("/usr/share/fonts/X11/encodings/large/jisx0208.1990-0.enc.gz", &st) != 0)
    return "luit has no JIS X 0208 encoding (xfonts-encodings)";
  return EucLocale::missing();
}

Xterm::Xterm(Command run, XtermOptions options) : width_(run.width), height_(run.height) {
  root_ = make_scratch("selkora-xterm", {"run", "work", "dumps", "home"});
  if (root_.empty()) {
    ADD_FAILURE() << "cannot make a scratch directory";
    return;
  }
  workdir_ = root_ + "/work";
  spill(root_ + "/home/Xdefaults", "");
  for (const auto& [name, bytes] : run.files) spill(workdir_ + "/" + name, bytes);

  // When the test binary goes, however it goes, the program, xterm and the
  // X server go with the scratch directory. The pid files are gone when the
  // destructor has reaped the processes itself; the program's is ignored
  // once it has ended.
  watchdog_ = std::make_unique<Watchdog>(
      "cd " + quote(root_ + "/run") +
          " || exit 0\n"
          "live() { [ -s \"$1\" ] && kill -0 \"$(cat \"$1\")\" 2>/dev/null; }\n"
          "[ -e status ] && rm -f pid\n"
          "for f in pid xterm.pid xvfb.pid; do live $f && kill -TERM \"$(cat $f)\"; done\n"
          "n=0; while [ $n -lt 30 ] && { live xterm.pid || live xvfb.pid; }; do "
          "sleep 0.1; n=$((n+1)); done\n"
          "for f in pid xterm.pid xvfb.pid; do live $f && kill -KILL \"$(cat $f)\"; done",
      root_);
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
                    child_environment({}), run_file("xvfb.log"), fds[1]);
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
  Command program = run;
  program.stderr_file = true;  // never on the screen: stderr_bytes() reads it
  sh += program_script(program, workdir_, root_ + "/run");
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
      "XTerm*VT100.translations: #override <Key>Print: print-immediate()",
  };
  argv.insert(argv.end(), {"-geometry", std::to_string(width_) + "x" + std::to_string(height_),
                           "-fa", options.font, "-fs", std::to_string(options.font_size), "+sb",
                           "-title", "selkora-e2e"});
  for (const std::string& r : resources) argv.insert(argv.end(), {"-xrm", r});
  // xdotool's keys to a window are synthetic events, which xterm ignores
  // otherwise; taking them, it also refuses the program's mouse reporting.
  real_input_ = options.real_input;
  if (!real_input_) argv.insert(argv.end(), {"-xrm", "XTerm*allowSendEvents: true"});
  argv.push_back("-e");
  if (!options.luit.empty()) argv.insert(argv.end(), {"luit", "-encoding", options.luit, "--"});
  argv.insert(argv.end(), {"/bin/sh", run_file("run.sh")});
  xterm_pid_ =
      spawn(argv,
            child_environment({"DISPLAY=" + display_, "LC_ALL=C.UTF-8", "HOME=" + root_ + "/home",
                               "XENVIRONMENT=" + root_ + "/home/Xdefaults",
                               "XAPPLRESDIR=" + root_ + "/home"}),
            run_file("xterm.log"));
  spill(run_file("xterm.pid"), std::to_string(xterm_pid_) + "\n");

  bool found = false, ended = false;
  bool started = poll_until(
      [&] {
        window_ = trimmed(slurp(run_file("window"), &found));
        int ws;
        ended = !found && waitpid(xterm_pid_, &ws, WNOHANG) == xterm_pid_;
        return found || ended;
      },
      kStartMs);
  if (ended) {
    xterm_pid_ = -1;
    ADD_FAILURE() << "xterm ended at start-up:\n" << slurp(run_file("xterm.log"));
    return false;
  }
  if (!started) {
    ADD_FAILURE() << "xterm did not start its command:\n" << slurp(run_file("xterm.log"));
    return false;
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
}

std::string Xterm::run_file(const char* name) const { return root_ + "/run/" + name; }

bool Xterm::xdotool(const std::vector<std::string>& args) {
  if (window_.empty()) return false;
  std::vector<std::string> argv = {"xdotool"};
  argv.insert(argv.end(), args.begin(), args.end());
  return wait_exit(spawn(argv, child_environment({"DISPLAY=" + display_}), "")) == 0;
}

bool Xterm::press(const std::vector<std::string>& command) {
  if (!real_input_) {
    std::vector<std::string> args = {command[0], "--window", window_};
    args.insert(args.end(), command.begin() + 1, command.end());
    return xdotool(args);
  }
  // Without a window manager the keyboard goes where the pointer is.
  if (!xdotool({"mousemove", "--window", window_, "1", "1"})) return false;
  return xdotool(command);
}

void Xterm::send_keys(std::initializer_list<std::string_view> keys) {
  std::vector<std::string> args = {"key"};
  args.insert(args.end(), keys.begin(), keys.end());
  if (!press(args)) ADD_FAILURE() << "xdotool key failed";
}

void Xterm::type(std::string_view ascii) {
  if (!press({"type", std::string(ascii)})) ADD_FAILURE() << "xdotool type failed";
}

bool Xterm::cell_pixel(int column, int row, int* x, int* y) {
  // xterm's text area: the window less its inner border (2 pixels) on each
  // side, width_ x height_ cells.
  constexpr int kBorder = 2;
  int status = -1;
  const std::string geometry = capture({"xdotool", "getwindowgeometry", "--shell", window_},
                                       child_environment({"DISPLAY=" + display_}), &status);
  int width = 0, height = 0;
  for (std::size_t at = 0; at < geometry.size();) {
    std::size_t nl = geometry.find('\n', at);
    if (nl == std::string::npos) nl = geometry.size();
    const std::string line = geometry.substr(at, nl - at);
    if (line.starts_with("WIDTH=")) width = std::atoi(line.c_str() + 6);
    if (line.starts_with("HEIGHT=")) height = std::atoi(line.c_str() + 7);
    at = nl + 1;
  }
  if (status != 0 || width <= 2 * kBorder || height <= 2 * kBorder) return false;
  const double cell_w = static_cast<double>(width - 2 * kBorder) / width_;
  const double cell_h = static_cast<double>(height - 2 * kBorder) / height_;
  *x = kBorder + static_cast<int>((column + 0.5) * cell_w);
  *y = kBorder + static_cast<int>((row + 0.5) * cell_h);
  return true;
}

void Xterm::click(int column, int row, Button button) {
  if (!real_input_) {
    ADD_FAILURE() << "the mouse needs XtermOptions::real_input";
    return;
  }
  int x = 0, y = 0;
  if (!cell_pixel(column, row, &x, &y)) {
    ADD_FAILURE() << "the window's geometry cannot be read";
    return;
  }
  // Two runs of xdotool: in one, the click would go to the window of the
  // move as a synthetic event.
  if (!xdotool({"mousemove", "--window", window_, std::to_string(x), std::to_string(y)}) ||
      !xdotool({"click", std::to_string(static_cast<int>(button))}))
    ADD_FAILURE() << "xdotool mousemove and click failed";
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
    press({"key", "Print"});
    long long press_deadline = std::min(deadline, now_ms() + kDumpMs);
    do {
      pause_ms(kPollMs);
      for (const auto& entry : std::filesystem::directory_iterator(dumps, ignored)) {
        std::string text = slurp(entry.path().string());
        // Complete once every row has its line end.
        if (std::count(text.begin(), text.end(), '\n') >= height_) {
          last_ = parse_capture(text, width_, height_, kPrintImmediate);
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
  if (!poll_until([&] { return exited(); }, timeout_ms)) {
    read_dump(kDumpMs);
    ADD_FAILURE() << "the program did not end within " << timeout_ms << " ms\n" << dump();
    return -1;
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
  for (std::size_t r = 0; r < screen.size(); ++r) {
    const std::vector<ScreenCell>& row = screen[r];
    for (std::size_t c = 0; c < row.size();) {
      const std::string look = rendition(row[c]);
      std::size_t end = c + 1;
      while (end < row.size() && rendition(row[end]) == look) ++end;
      if (!look.empty())
        out << "row " << r << " columns " << c << "-" << end - 1 << ":" << look << "\n";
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
