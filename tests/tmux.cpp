// The tmux harness: one private server per Tmux object.
#include "tests/tmux.hpp"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

extern char** environ;

namespace selkora::e2e {
namespace {

constexpr const char* kSession = "selkora";
constexpr int kPollMs = 25;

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

// Runs argv with env, returns its standard output (and error, appended).
std::string capture(const std::vector<std::string>& argv, const std::vector<std::string>& env,
                    int* status) {
  int out[2];
  if (pipe2(out, O_CLOEXEC) != 0) {
    if (status != nullptr) *status = -1;
    return {};
  }
  std::vector<char*> args, envp;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  for (const std::string& e : env) envp.push_back(const_cast<char*>(e.c_str()));
  envp.push_back(nullptr);
  pid_t pid = fork();
  if (pid == 0) {
    dup2(out[1], 1);
    dup2(out[1], 2);
    int null = open("/dev/null", O_RDONLY);
    if (null >= 0) dup2(null, 0);
    execvpe(args[0], args.data(), envp.data());
    _exit(127);
  }
  close(out[1]);
  std::string text;
  char buf[4096];
  ssize_t n;
  while ((n = read(out[0], buf, sizeof buf)) > 0 || (n < 0 && errno == EINTR))
    if (n > 0) text.append(buf, static_cast<std::size_t>(n));
  close(out[0]);
  int ws = 0;
  int code = -1;
  if (pid > 0 && waitpid(pid, &ws, 0) == pid && WIFEXITED(ws)) code = WEXITSTATUS(ws);
  if (status != nullptr) *status = code;
  return text;
}

// The environment tmux runs with: ours, without the variables that would tie
// it to an enclosing tmux, with its own socket directory.
std::vector<std::string> tmux_environment(const std::string& tmpdir) {
  std::vector<std::string> env;
  for (char** e = environ; *e != nullptr; ++e) {
    std::string_view v = *e;
    if (v.starts_with("TMUX=") || v.starts_with("TMUX_PANE=") || v.starts_with("TMUX_TMPDIR=") ||
        v.starts_with("LC_ALL="))
      continue;
    env.emplace_back(v);
  }
  env.push_back("TMUX_TMPDIR=" + tmpdir);
  env.push_back("LC_ALL=C.UTF-8");
  return env;
}

// ---- capture-pane -e --------------------------------------------------------

int utf8_length(unsigned char lead) {
  if (lead < 0x80) return 1;
  if ((lead & 0xE0) == 0xC0) return 2;
  if ((lead & 0xF0) == 0xE0) return 3;
  if ((lead & 0xF8) == 0xF0) return 4;
  return 1;
}

char32_t utf8_decode(std::string_view s) {
  auto b = [&](std::size_t i) { return static_cast<unsigned char>(s[i]); };
  switch (s.size()) {
    case 2:
      return (b(0) & 0x1F) << 6 | (b(1) & 0x3F);
    case 3:
      return (b(0) & 0x0F) << 12 | (b(1) & 0x3F) << 6 | (b(2) & 0x3F);
    case 4:
      return (b(0) & 0x07) << 18 | (b(1) & 0x3F) << 12 | (b(2) & 0x3F) << 6 | (b(3) & 0x3F);
    default:
      return b(0);
  }
}

// Columns a glyph takes in tmux: two for the East Asian wide and full-width
// ranges selkora shows, one otherwise.
int glyph_columns(char32_t cp) {
  struct Range {
    char32_t first, last;
  };
  static constexpr Range kWide[] = {
      {0x1100, 0x115F}, {0x2E80, 0x303E}, {0x3041, 0x33FF}, {0x3400, 0x4DBF},
      {0x4E00, 0x9FFF}, {0xA000, 0xA4CF}, {0xAC00, 0xD7A3}, {0xF900, 0xFAFF},
      {0xFE30, 0xFE4F}, {0xFF00, 0xFF60}, {0xFFE0, 0xFFE6}, {0x20000, 0x3FFFD},
  };
  for (const Range& r : kWide)
    if (cp >= r.first && cp <= r.last) return 2;
  return 1;
}

void apply_sgr(std::string_view params, PaneCell& pen) {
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
      pen = PaneCell{};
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
    } else if ((n == 38 || n == 48) && i + 4 < p.size() && p[i + 1] == 2) {
      (n == 38 ? pen.fg : pen.bg) = 256;  // a true colour: not one of ours
      i += 4;
    }
  }
}

std::vector<std::vector<PaneCell>> parse_cells(std::string_view text, int width, int height) {
  std::vector<std::vector<PaneCell>> rows(static_cast<std::size_t>(height),
                                          std::vector<PaneCell>(static_cast<std::size_t>(width)));
  PaneCell pen;
  int row = 0, column = 0;
  std::size_t i = 0;
  while (i < text.size() && row < height) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    if (c == '\n') {
      ++row;
      column = 0;
      ++i;
      continue;
    }
    if (c == 0x1B && i + 1 < text.size() && text[i + 1] == '[') {
      std::size_t end = i + 2;
      while (end < text.size() && !(text[end] >= 0x40 && text[end] <= 0x7E)) ++end;
      if (end < text.size() && text[end] == 'm') apply_sgr(text.substr(i + 2, end - i - 2), pen);
      i = end + 1;
      continue;
    }
    if (c == 0x1B) {  // another escape (a character set switch): skip it
      i += 2;
      continue;
    }
    std::size_t n = std::min<std::size_t>(utf8_length(c), text.size() - i);
    std::string_view glyph = text.substr(i, n);
    i += n;
    int columns = glyph_columns(utf8_decode(glyph));
    if (column < width) {
      PaneCell cell = pen;
      cell.text = std::string(glyph);
      rows[row][column] = cell;
      if (columns == 2 && column + 1 < width) {
        PaneCell half = pen;
        half.text.clear();
        rows[row][column + 1] = half;
      }
    }
    column += columns;
  }
  return rows;
}

std::string read_command_output(const std::string& s) {
  std::string out = s;
  while (!out.empty() && (out.back() == '\n' || out.back() == '\r')) out.pop_back();
  return out;
}

}  // namespace

Tmux::Tmux(Command run) : width_(run.width), height_(run.height) {
  static std::atomic<int> serial{0};
  char templ[] = "/tmp/selkora-e2e-XXXXXX";
  if (mkdtemp(templ) == nullptr) {
    ADD_FAILURE() << "cannot make a scratch directory";
    return;
  }
  root_ = templ;
  workdir_ = root_ + "/work";
  mkdir((root_ + "/tmux").c_str(), 0700);
  mkdir((root_ + "/run").c_str(), 0700);
  mkdir(workdir_.c_str(), 0700);
  socket_ = "selkora-" + std::to_string(getpid()) + "-" + std::to_string(serial++);

  for (const auto& [name, bytes] : run.files) spill(workdir_ + "/" + name, bytes);

  // The watchdog: when the test binary goes, however it goes, the end of
  // file on this pipe takes the server and the scratch directory with it.
  int pipe_fds[2];
  if (pipe(pipe_fds) == 0) {
    std::string script =
        "read _; TMUX_TMPDIR=" + quote(root_ + "/tmux") + " tmux -L " + quote(socket_) +
        " kill-server >/dev/null 2>&1; " +
        (std::getenv("SELKORA_E2E_KEEP") ? std::string(":") : "rm -rf " + quote(root_));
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

  // The wrapper: the program's environment and redirections; its pid and
  // exit status land in run/; then the pane stays as the program left it.
  std::string sh = "export LC_ALL=C.UTF-8 TERM=tmux-256color\n";
  for (const auto& [name, value] : run.env) sh += "export " + name + "=" + quote(value) + "\n";
  for (const std::string& name : run.unset_env) sh += "unset " + name + "\n";
  sh += "cd " + quote(workdir_) + " || exit 99\n";
  sh += "/bin/sh -c 'echo $$ >\"$0.tmp\" && mv \"$0.tmp\" \"$0\" && exec \"$@\"' " +
        quote(run_file("pid"));
  for (const std::string& a : run.argv) sh += " " + quote(a);
  if (run.stdout_file) sh += " >" + quote(run_file("stdout"));
  if (run.stderr_file) sh += " 2>" + quote(run_file("stderr"));
  sh += "\n";
  sh += "echo $? >" + quote(run_file("status.tmp")) + " && mv " + quote(run_file("status.tmp")) +
        " " + quote(run_file("status")) + "\n";
  sh += "exec sleep 100000\n";
  spill(run_file("run.sh"), sh);

  int status = 0;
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
  if (started_) tmux({"kill-server"});
  if (watchdog_fd_ >= 0) {
    close(watchdog_fd_);
    int ws;
    while (waitpid(watchdog_pid_, &ws, 0) < 0 && errno == EINTR) {
    }
  }
}

std::string Tmux::run_file(const char* name) const { return root_ + "/run/" + name; }

std::string Tmux::tmux(const std::vector<std::string>& args, int* status) {
  std::vector<std::string> argv = {"tmux", "-u", "-L", socket_, "-f", "/dev/null"};
  argv.insert(argv.end(), args.begin(), args.end());
  return capture(argv, tmux_environment(root_ + "/tmux"), status);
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
  tmux({"send-keys", "-t", kSession, "-l", "--", std::string(utf8)});
}

std::vector<std::string> Tmux::screen() {
  std::string text = tmux({"capture-pane", "-p", "-t", kSession});
  std::vector<std::string> rows;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    rows.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  rows.resize(static_cast<std::size_t>(height_));
  return rows;
}

std::string Tmux::screen_text() {
  std::string out;
  for (const std::string& row : screen()) out += row + "\n";
  return out;
}

std::vector<std::vector<PaneCell>> Tmux::cells() {
  std::string text = tmux({"capture-pane", "-p", "-e", "-N", "-t", kSession});
  return parse_cells(text, width_, height_);
}

PaneState Tmux::state() {
  std::string s = tmux({"display-message", "-p", "-t", kSession,
                        "#{cursor_flag} #{cursor_x} #{cursor_y} #{alternate_on}"});
  PaneState st;
  int flag = 0, alt = 0;
  if (std::sscanf(s.c_str(), "%d %d %d %d", &flag, &st.cursor_x, &st.cursor_y, &alt) == 4) {
    st.cursor_visible = flag != 0;
    st.alternate = alt != 0;
  }
  return st;
}

::testing::AssertionResult Tmux::wait_for(std::string_view text, int timeout_ms) {
  std::string want(text);
  return wait_for(
      [&](const std::vector<std::string>& rows) {
        for (const std::string& row : rows)
          if (row.find(want) != std::string::npos) return true;
        return false;
      },
      "\"" + want + "\" on the pane", timeout_ms);
}

::testing::AssertionResult Tmux::wait_for(
    const std::function<bool(const std::vector<std::string>&)>& ok, std::string_view what,
    int timeout_ms) {
  long long deadline = now_ms() + timeout_ms;
  for (;;) {
    if (ok(screen())) return ::testing::AssertionSuccess();
    if (now_ms() > deadline) break;
    pause_ms(kPollMs);
  }
  return ::testing::AssertionFailure()
         << "timed out after " << timeout_ms << " ms waiting for " << what << "\n"
         << dump();
}

::testing::AssertionResult Tmux::wait_state(const std::function<bool(const PaneState&)>& ok,
                                            std::string_view what, int timeout_ms) {
  long long deadline = now_ms() + timeout_ms;
  for (;;) {
    if (ok(state())) return ::testing::AssertionSuccess();
    if (now_ms() > deadline) break;
    pause_ms(kPollMs);
  }
  return ::testing::AssertionFailure()
         << "timed out after " << timeout_ms << " ms waiting for " << what << "\n"
         << dump();
}

bool Tmux::exited() { return access(run_file("status").c_str(), F_OK) == 0; }

int Tmux::exit_status(int timeout_ms) {
  long long deadline = now_ms() + timeout_ms;
  while (!exited()) {
    if (now_ms() > deadline) {
      ADD_FAILURE() << "the program did not end within " << timeout_ms << " ms\n" << dump();
      return -1;
    }
    pause_ms(kPollMs);
  }
  return std::atoi(slurp(run_file("status")).c_str());
}

pid_t Tmux::pid(int timeout_ms) {
  long long deadline = now_ms() + timeout_ms;
  bool found = false;
  std::string text;
  while (!((text = slurp(run_file("pid"), &found)), found)) {
    if (now_ms() > deadline) {
      ADD_FAILURE() << "the program did not start within " << timeout_ms << " ms\n" << dump();
      return -1;
    }
    pause_ms(kPollMs);
  }
  return static_cast<pid_t>(std::atol(text.c_str()));
}

void Tmux::kill(int sig) {
  pid_t p = pid();
  if (p > 0) ::kill(p, sig);
}

void Tmux::resize(int width, int height) {
  width_ = width;
  height_ = height;
  tmux(
      {"resize-window", "-t", kSession, "-x", std::to_string(width), "-y", std::to_string(height)});
}

std::string Tmux::pane_tty() {
  return read_command_output(tmux({"display-message", "-p", "-t", kSession, "#{pane_tty}"}));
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
      << (exited() ? "program ended: " + read_command_output(slurp(run_file("status")))
                   : std::string("program running"))
      << "\n";
  int n = 0;
  for (const std::string& row : screen()) {
    std::string label = std::to_string(n++);
    out << std::string(label.size() < 2 ? 1 : 0, ' ') << label << "|" << row << "\n";
  }
  std::string err = stderr_bytes();
  if (!err.empty()) out << "--- standard error\n" << err;
  out << "---";
  return out.str();
}

}  // namespace selkora::e2e
