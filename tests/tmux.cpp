// The tmux harness: one private server per Tmux object.
#include "tests/tmux.hpp"

#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <sstream>

#include "tests/lines.hpp"
#include "tests/processes.hpp"

namespace selkora::e2e {
namespace {

// Runs a program inside a detached tmux session and lets a test type into it, look at its pane and
// learn how it ended. The constructor lays out a scratch directory, arms the watchdog and only
// then starts the server, whose session runs a shell wrapper. From there two channels carry the
// data: key presses and pane queries are tmux client runs through tmux(), while pid, exit status
// and redirected output are files read back from run/. The waiting methods poll one of these
// channels until a condition holds or time runs out, and put dump() into the failure text.
constexpr const char* kSession = "selkora";

// capture-pane -e writes an SGR code only where the rendition changes and
// leaves the right half of a wide glyph out.
constexpr CaptureFormat kCapturePane = {
    .sgr_holds = true, .measure_widths = true, .other_escape_size = 2};

// What would tie tmux to an enclosing tmux, or give it another locale.
constexpr std::string_view kDroppedVariables[] = {"TMUX", "TMUX_PANE", "TMUX_TMPDIR", "LC_ALL"};

}  // namespace

Tmux::Tmux(Command run) : width_(run.width), height_(run.height) {
  // Counts objects across the whole test binary, so two alive at once get different sockets; the
  // process id separates binaries running in parallel. In process 4242 the first two sockets are
  // selkora-4242-0 and selkora-4242-1.
  static std::atomic<int> serial{0};
  root_ = make_scratch("selkora-e2e", {"tmux", "run", "work"});
  // ADD_FAILURE records the failure but does not leave the function, so the return is needed.
  // started_ stays false and the destructor then has no server to stop.
  if (root_.empty()) {
    ADD_FAILURE() << "cannot make a scratch directory";
    return;
  }
  workdir_ = root_ + "/work";
  socket_ = "selkora-" + std::to_string(getpid()) + "-" + std::to_string(serial++);

  // The input files must be in place before new-session below, which launches the program at once.
  for (const auto& [name, bytes] : run.files) spill(workdir_ + "/" + name, bytes);

  // When the test binary goes, however it goes, the server goes with the
  // scratch directory.
  watchdog_ = std::make_unique<Watchdog>("TMUX_TMPDIR=" + quote(root_ + "/tmux") + " tmux -L " +
                                             quote(socket_) + " kill-server >/dev/null 2>&1",
                                         root_);

  // The wrapper: the program's environment and redirections; its pid and
  // exit status land in run/; then the pane stays as the program left it.
  spill(run_file("run.sh"), "export LC_ALL=C.UTF-8 TERM=tmux-256color\n" +
                                program_script(run, workdir_, root_ + "/run"));

  int status = 0;
  // One client run carries the whole sequence, with each ";" argument separating two tmux
  // commands. The options come before new-session so that they already hold when the pane is made:
  // without a status line the pane gets all height_ rows, and with exit-empty off the server
  // survives having no session.
  std::string out = tmux({"start-server",
                          ";",
                          "set-option",
                          "-g",
                          "status",
                          "off",
                          ";",
                          "set-option",
                          "-g",
                          "exit-empty",
                          "off",
                          ";",
                          "new-session",
                          "-d",
                          "-s",
                          kSession,
                          "-x",
                          std::to_string(width_),
                          "-y",
                          std::to_string(height_),
                          "/bin/sh " + quote(run_file("run.sh"))},
                         &status);
  if (status != 0) {
    ADD_FAILURE() << "tmux did not start: " << out;
    return;
  }
  started_ = true;
}

Tmux::~Tmux() {
  // Skipped when the constructor gave up early.
  if (started_) tmux({"kill-server"});
}

std::string Tmux::run_file(const char* name) const { return root_ + "/run/" + name; }

std::string Tmux::tmux(const std::vector<std::string>& args, int* status) {
  // These arguments and the TMUX_TMPDIR below must be the same on each call, since together they
  // select the server; a different value would address another one. Reading /dev/null as the
  // configuration keeps the user's own key bindings and options out of the tests.
  std::vector<std::string> argv = {"tmux", "-u", "-L", socket_, "-f", "/dev/null"};
  argv.insert(argv.end(), args.begin(), args.end());
  return capture(
      argv, environment(kDroppedVariables, {"TMUX_TMPDIR=" + root_ + "/tmux", "LC_ALL=C.UTF-8"}),
      status);
}

void Tmux::send_keys(std::initializer_list<std::string_view> keys) {
  send_keys(std::vector<std::string>(keys.begin(), keys.end()));
}

void Tmux::send_keys(const std::vector<std::string>& keys) {
  std::vector<std::string> args = {"send-keys", "-t", kSession};
  args.insert(args.end(), keys.begin(), keys.end());
  tmux(args);
}

void Tmux::send_text(std::string_view utf8) {
  // With -l tmux types the words instead of looking them up as key names, so "Enter" arrives as
  // five letters. The "--" lets a text begin with a dash without being read as an option.
  tmux({"send-keys", "-t", kSession, "-l", "--", std::string(utf8)});
}

std::vector<std::string> Tmux::screen() {
  std::vector<std::string> rows =
      testing::split_lines(tmux({"capture-pane", "-p", "-t", kSession}));
  // Callers can index any row below height_: rows missing from the output become empty strings,
  // and surplus ones are cut.
  rows.resize(static_cast<std::size_t>(height_));
  return rows;
}

std::string Tmux::screen_text() {
  std::string out;
  for (const std::string& row : screen()) out += row + "\n";
  return out;
}

std::vector<std::vector<PaneCell>> Tmux::cells() {
  // -e keeps the SGR codes, and -N keeps trailing spaces, which may carry a rendition such as
  // reverse video.
  return parse_capture(tmux({"capture-pane", "-p", "-e", "-N", "-t", kSession}), width_, height_,
                       kCapturePane);
}

PaneState Tmux::state() {
  std::string s = tmux({"display-message", "-p", "-t", kSession,
                        "#{cursor_flag} #{cursor_x} #{cursor_y} #{alternate_on}"
                        " #{keypad_cursor_flag} #{keypad_flag} #{mouse_any_flag}"});
  PaneState st;
  int flag = 0, alt = 0, keypad_cursor = 0, keypad = 0, mouse = 0;
  // The flags are taken over only when all seven numbers were read. "1 5 3 1 0 1 0" gives a
  // visible cursor at column 5, row 3, on the alternate screen, with keypad mode on through the
  // second keypad flag and no mouse.
  if (std::sscanf(s.c_str(), "%d %d %d %d %d %d %d", &flag, &st.cursor_x, &st.cursor_y, &alt,
                  &keypad_cursor, &keypad, &mouse) == 7) {
    st.cursor_visible = flag != 0;
    st.alternate = alt != 0;
    st.keypad = keypad_cursor != 0 || keypad != 0;
    st.mouse = mouse != 0;
  }
  return st;
}

::testing::AssertionResult Tmux::wait_for(std::string_view text, int timeout_ms) {
  std::string want(text);
  return wait_for(
      [&](const std::vector<std::string>& rows) {
        // Rows are searched one at a time, so a text that wraps onto the next row is not found.
        for (const std::string& row : rows)
          if (row.find(want) != std::string::npos) return true;
        return false;
      },
      "\"" + want + "\" on the pane", timeout_ms);
}

::testing::AssertionResult Tmux::wait_for(
    const std::function<bool(const std::vector<std::string>&)>& ok, std::string_view what,
    int timeout_ms) {
  // dump() queries the pane afresh after the last poll, so the failure can show a later screen
  // than the one the predicate rejected.
  if (poll_until([&] { return ok(screen()); }, timeout_ms)) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure()
         << "timed out after " << timeout_ms << " ms waiting for " << what << "\n"
         << dump();
}

::testing::AssertionResult Tmux::wait_state(const std::function<bool(const PaneState&)>& ok,
                                            std::string_view what, int timeout_ms) {
  if (poll_until([&] { return ok(state()); }, timeout_ms)) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure()
         << "timed out after " << timeout_ms << " ms waiting for " << what << "\n"
         << dump();
}

// The status file's existence is the signal, not the state of the pane, which outlives the
// program.
bool Tmux::exited() { return access(run_file("status").c_str(), F_OK) == 0; }

int Tmux::exit_status(int timeout_ms) {
  if (!poll_until([&] { return exited(); }, timeout_ms)) {
    ADD_FAILURE() << "the program did not end within " << timeout_ms << " ms\n" << dump();
    return -1;
  }
  return std::atoi(slurp(run_file("status")).c_str());
}

pid_t Tmux::pid(int timeout_ms) {
  std::string text;
  bool found = false;
  // The comma expression stores the text first and then yields found, so the wait ends as soon as
  // the pid file can be read.
  if (!poll_until([&] { return (text = slurp(run_file("pid"), &found)), found; }, timeout_ms)) {
    ADD_FAILURE() << "the program did not start within " << timeout_ms << " ms\n" << dump();
    return -1;
  }
  return static_cast<pid_t>(std::atol(text.c_str()));
}

void Tmux::kill(int sig) {
  pid_t p = pid();
  // The check matters because ::kill treats other values as groups: the -1 that pid() returns on a
  // timeout would signal every process the user may signal, and 0 the test's own process group.
  if (p > 0) ::kill(p, sig);
}

void Tmux::resize(int width, int height) {
  // screen(), cells() and dump() take their dimensions from these fields, so they have to follow
  // the window.
  width_ = width;
  height_ = height;
  tmux(
      {"resize-window", "-t", kSession, "-x", std::to_string(width), "-y", std::to_string(height)});
}

std::string Tmux::pane_tty() {
  return trimmed(tmux({"display-message", "-p", "-t", kSession, "#{pane_tty}"}));
}

std::string Tmux::stdout_bytes() { return slurp(run_file("stdout")); }
std::string Tmux::stderr_bytes() { return slurp(run_file("stderr")); }

std::string Tmux::read_file(std::string_view name) {
  return slurp(workdir_ + "/" + std::string(name));
}

bool Tmux::exists(std::string_view name) {
  return access((workdir_ + "/" + std::string(name)).c_str(), F_OK) == 0;
}

std::string Tmux::dump() {
  std::ostringstream out;
  PaneState st = state();
  out << "--- pane " << width_ << "x" << height_ << ", cursor "
      << (st.cursor_visible ? "shown" : "hidden") << " at (" << st.cursor_x << ", " << st.cursor_y
      << "), " << (st.alternate ? "alternate" : "normal") << " screen, "
      << (st.keypad ? "keypad mode, " : "") << (st.mouse ? "mouse reporting, " : "")
      << (exited() ? "program ended: " + trimmed(slurp(run_file("status")))
                   : std::string("program running"))
      << "\n";
  int n = 0;
  for (const std::string& row : screen()) {
    // Pads row numbers to two places so the rows line up: 7 is printed as " 7|" and 12 as "12|".
    std::string label = std::to_string(n++);
    out << std::string(label.size() < 2 ? 1 : 0, ' ') << label << "|" << row << "\n";
  }
  std::string err = stderr_bytes();
  if (!err.empty()) out << "--- standard error\n" << err;
  out << "---";
  return out.str();
}

}  // namespace selkora::e2e
