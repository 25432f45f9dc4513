// Processes, files and scratch directories for the end-to-end harnesses.
#include "tests/processes.hpp"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

// Starts child processes with fork and exec, collects their exit statuses, and builds the sh text
// that runs a program and records its pid and status. spawn and capture share start_child: spawn
// gives the child a log descriptor, capture the write end of a pipe it drains itself. A pid from
// spawn stays a zombie until the caller passes it to wait_exit or reap. Watchdog forks its own
// shell and keeps the write end of a pipe, whose closing is the signal to clean up.
extern char** environ;

namespace selkora::e2e {
namespace {

// Bound of the loops that close descriptors in a child: they cover 3 to 255.
constexpr int kMaxFd = 256;

// The child's side of spawn: never returns.
[[noreturn]] void exec_child(std::vector<char*>& args, std::vector<char*>& envp, int out_fd,
                             int keep_fd) {
  int in = open("/dev/null", O_RDONLY);
  if (in >= 0) dup2(in, 0);
  int out = out_fd >= 0 ? out_fd : open("/dev/null", O_WRONLY);
  if (out >= 0) {
    dup2(out, 1);
    dup2(out, 2);
  }
  // 0 to 2 hold copies by now, so the originals behind in and out can go as well. keep_fd is
  // spared here, but a close-on-exec flag on it would still close it at the exec.
  for (int fd = 3; fd < kMaxFd; ++fd)
    if (fd != keep_fd) close(fd);
  execvpe(args[0], args.data(), envp.data());
  // _exit skips the atexit handlers and the stdio buffers copied from the parent, which exit would
  // run and flush a second time. 127 is the status sh gives for a command not found.
  _exit(127);
}

pid_t start_child(const std::vector<std::string>& argv, const std::vector<std::string>& env,
                  int out_fd, int keep_fd) {
  // Both arrays are built before the fork so that the child need not allocate: another thread of
  // the parent might hold the heap's lock at that moment. The pointers borrow from argv and env.
  std::vector<char*> args, envp;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  for (const std::string& e : env) envp.push_back(const_cast<char*>(e.c_str()));
  envp.push_back(nullptr);
  pid_t pid = fork();
  if (pid == 0) exec_child(args, envp, out_fd, keep_fd);
  return pid;
}

}  // namespace

std::string quote(std::string_view s) {
  std::string out = "'";
  for (char c : s) {
    // Nothing can be escaped inside single quotes, so the word is closed, an escaped quote added
    // and the word reopened: it's becomes 'it'\''s'.
    if (c == '\'')
      out += "'\\''";
    else
      out += c;
  }
  return out + "'";
}

std::string slurp(const std::string& path, bool* found) {
  std::ifstream in(path, std::ios::binary);
  if (found != nullptr) *found = static_cast<bool>(in);
  std::ostringstream s;
  // An empty file sets failbit on s and still yields "", so found, taken from the open, is what
  // tells it from a missing one.
  s << in.rdbuf();
  return s.str();
}

void spill(const std::string& path, std::string_view bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string trimmed(std::string s) {
  while (!s.empty() && (s.back() == '\n' || s.back() == '\r' || s.back() == ' ')) s.pop_back();
  return s;
}

long long now_ms() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

void pause_ms(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

bool poll_until(const std::function<bool()>& done, int timeout_ms) {
  const long long deadline = now_ms() + timeout_ms;
  for (;;) {
    if (done()) return true;
    // Tested after done, so a timeout of 0 still asks once. The wait can overrun by a pause and
    // the time done takes.
    if (now_ms() > deadline) return false;
    pause_ms(kPollMs);
  }
}

bool on_path(const std::string& name) {
  const char* path = std::getenv("PATH");
  std::string_view rest = path != nullptr ? path : "/usr/bin:/bin";
  while (!rest.empty()) {
    // "/bin::/opt" gives "/bin", "" and "/opt"; for the last, colon is npos and substr takes all
    // that remains.
    std::size_t colon = rest.find(':');
    std::string dir(rest.substr(0, colon));
    rest = colon == std::string_view::npos ? std::string_view{} : rest.substr(colon + 1);
    if (!dir.empty() && access((dir + "/" + name).c_str(), X_OK) == 0) return true;
  }
  return false;
}

std::vector<std::string> environment(std::span<const std::string_view> dropped,
                                     const std::vector<std::string>& extra) {
  std::vector<std::string> env;
  for (char** e = environ; *e != nullptr; ++e) {
    std::string_view v = *e;
    const std::string_view name = v.substr(0, v.find('='));
    bool drop = false;
    // Whole names are compared: dropping TERM leaves TERMINFO in place.
    for (std::string_view d : dropped) drop = drop || name == d;
    if (!drop) env.emplace_back(v);
  }
  // extra replaces nothing: a variable to be overridden must be in dropped too, or the child gets
  // two entries of that name.
  env.insert(env.end(), extra.begin(), extra.end());
  return env;
}

pid_t spawn(const std::vector<std::string>& argv, const std::vector<std::string>& env,
            const std::string& log, int keep_fd) {
  // O_APPEND lets several children share a log without overwriting each other. The copies dup2
  // makes on 1 and 2 do not inherit O_CLOEXEC, so they survive the exec.
  int out = log.empty() ? -1 : open(log.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
  pid_t pid = start_child(argv, env, out, keep_fd);
  if (out >= 0) close(out);
  return pid;
}

std::string capture(const std::vector<std::string>& argv, const std::vector<std::string>& env,
                    int* status) {
  int out[2];
  if (pipe2(out, O_CLOEXEC) != 0) {
    if (status != nullptr) *status = -1;
    return {};
  }
  pid_t pid = start_child(argv, env, out[1], -1);
  // While we hold a write end ourselves, the read below would never reach the end of file.
  close(out[1]);
  std::string text;
  char buf[4096];
  ssize_t n;
  while ((n = read(out[0], buf, sizeof buf)) > 0 || (n < 0 && errno == EINTR))
    if (n > 0) text.append(buf, static_cast<std::size_t>(n));
  close(out[0]);
  // Waiting comes after reading: a child that fills the pipe blocks until someone drains it. After
  // a failed fork pid is -1, the read ends at once and code is -1.
  int code = wait_exit(pid);
  if (status != nullptr) *status = code;
  return text;
}

int wait_exit(pid_t pid) {
  // waitpid takes 0 and negative numbers as groups of children, so a failed fork's -1 would
  // collect some other child.
  if (pid <= 0) return -1;
  int ws = 0;
  pid_t r;
  while ((r = waitpid(pid, &ws, 0)) < 0 && errno == EINTR) {
  }
  return r == pid && WIFEXITED(ws) ? WEXITSTATUS(ws) : -1;
}

void reap(pid_t pid, int grace_ms) {
  if (pid <= 0) return;
  bool gone = poll_until(
      [&] {
        int ws;
        pid_t r = waitpid(pid, &ws, WNOHANG);
        // An error such as ECHILD means there is nothing left to wait for; EINTR is asked again at
        // the next poll.
        return r == pid || (r < 0 && errno != EINTR);
      },
      grace_ms);
  if (gone) return;
  kill(pid, SIGKILL);
  wait_exit(pid);
}

std::string make_scratch(std::string_view name, std::initializer_list<const char*> subdirs) {
  std::string templ = "/tmp/" + std::string(name) + "-XXXXXX";
  if (mkdtemp(templ.data()) == nullptr) return "";
  // Made in the order given, so a nested directory must follow its parent.
  for (const char* dir : subdirs) mkdir((templ + "/" + dir).c_str(), 0700);
  return templ;
}

std::string program_script(const Command& run, const std::string& workdir,
                           const std::string& run_dir) {
  const std::string pid = quote(run_dir + "/pid"), status = quote(run_dir + "/status");
  std::string sh;
  for (const auto& [name, value] : run.env) sh += "export " + name + "=" + quote(value) + "\n";
  for (const std::string& name : run.unset_env) sh += "unset " + name + "\n";
  sh += "cd " + quote(workdir) + " || exit 99\n";
  // The inner sh gets the pid file's path as $0 and the program with its arguments as "$@". It
  // writes its own pid, which exec then passes on to the program. The mv makes the file appear
  // complete.
  sh += "/bin/sh -c 'echo $$ >\"$0.tmp\" && mv \"$0.tmp\" \"$0\" && exec \"$@\"' " + pid;
  for (const std::string& a : run.argv) sh += " " + quote(a);
  if (run.stdout_file) sh += " >" + quote(run_dir + "/stdout");
  if (run.stderr_file) sh += " 2>" + quote(run_dir + "/stderr");
  sh += "\n";
  // Must directly follow the program's line, as any command between them would replace $?.
  sh += "echo $? >" + quote(run_dir + "/status.tmp") + " && mv " + quote(run_dir + "/status.tmp") +
        " " + status + "\n";
  sh += "exec sleep 100000\n";
  return sh;
}

Watchdog::Watchdog(const std::string& cleanup, const std::string& scratch) {
  int pipe_fds[2];
  if (pipe2(pipe_fds, O_CLOEXEC) != 0) return;
  // read blocks until the last write end of the pipe is closed, by the destructor or by the kernel
  // when the test binary dies.
  std::string script =
      "read _\n" + cleanup + "\n" +
      (std::getenv("SELKORA_E2E_KEEP") ? std::string(":") : "cd / && rm -rf " + quote(scratch));
  pid_t pid = fork();
  if (pid == 0) {
    dup2(pipe_fds[0], 0);
    // This closes the child's own copy of the write end too; holding it, the shell would wait for
    // itself.
    for (int fd = 3; fd < kMaxFd; ++fd) close(fd);
    setsid();  // out of the test's process group: a ^C there must not stop the cleanup
    execl("/bin/sh", "sh", "-c", script.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  close(pipe_fds[0]);
  if (pid < 0) {
    close(pipe_fds[1]);
    return;
  }
  fd_ = pipe_fds[1];
  pid_ = pid;
}

Watchdog::~Watchdog() {
  if (fd_ < 0) return;
  // Closing must precede the wait, since the shell does not end before its read does.
  close(fd_);
  wait_exit(pid_);
}

}  // namespace selkora::e2e
