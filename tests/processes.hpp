// Processes and files for the end-to-end harnesses: quoting for sh,
// whole-file reads and writes, children started with a clean environment,
// a scratch directory per test and the watchdog that removes it (and what
// runs in it) even when the test binary dies.
#pragma once

#include <sys/types.h>

#include <functional>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "tests/command.hpp"

namespace selkora::e2e {

// How often the harnesses look again while they wait.
inline constexpr int kPollMs = 25;

// s as one sh word, in single quotes.
std::string quote(std::string_view s);
// The bytes of a file; "" (and *found false) when it cannot be read.
std::string slurp(const std::string& path, bool* found = nullptr);
// Writes bytes as the whole file; a file that cannot be written stays as it was.
void spill(const std::string& path, std::string_view bytes);
// s without its trailing CRs, LFs and blanks.
std::string trimmed(std::string s);

// Milliseconds on a steady clock.
long long now_ms();
// Sleeps for ms milliseconds.
void pause_ms(int ms);
// Asks done every kPollMs until it holds (true) or timeout_ms have passed
// (false); it is asked at least once, and once more after the deadline.
bool poll_until(const std::function<bool()>& done, int timeout_ms);

// True when an executable `name` is in a directory of PATH.
bool on_path(const std::string& name);

// Our environment without the variables named in `dropped`, then `extra`
// ("NAME=value" each).
std::vector<std::string> environment(std::span<const std::string_view> dropped,
                                     const std::vector<std::string>& extra);

// Starts argv (its program looked up on PATH) with exactly env: standard
// input from /dev/null, standard output and error appended to `log` (to
// /dev/null when log is "" or cannot be opened), every other descriptor
// closed but keep_fd. The child's pid; -1 when fork fails.
pid_t spawn(const std::vector<std::string>& argv, const std::vector<std::string>& env,
            const std::string& log, int keep_fd = -1);
// Runs argv as spawn does and returns its standard output and error; its
// exit status goes to *status, -1 when it could not run or did not exit.
std::string capture(const std::vector<std::string>& argv, const std::vector<std::string>& env,
                    int* status = nullptr);
// Waits for a child and returns its exit status; -1 when it did not exit
// (a signal) or pid is no child of ours.
int wait_exit(pid_t pid);
// Waits for a child to end, killing it when it outlives grace_ms.
void reap(pid_t pid, int grace_ms);

// Makes /tmp/<name>-XXXXXX with the given subdirectories; "" when it cannot.
std::string make_scratch(std::string_view name, std::initializer_list<const char*> subdirs);

// The sh lines that run `run` in workdir with its environment and
// redirections (standard output to run_dir/stdout and error to
// run_dir/stderr, when it asks for files), write its pid to run_dir/pid as
// it starts and its exit status to run_dir/status as it ends (each file
// complete once it exists), then sleep so that the terminal keeps what the
// program left on it.
std::string program_script(const Command& run, const std::string& workdir,
                           const std::string& run_dir);

// A sh process that runs a cleanup script once this object goes, or once
// the test binary dies (the end of file on a pipe wakes it), in its own
// session so that a ^C at the test does not stop it.
class Watchdog {
 public:
  // Starts the watchdog: it runs `cleanup` (sh), then removes `scratch`
  // unless SELKORA_E2E_KEEP is set. Without a pipe or a process nothing
  // will clean up, and nothing says so.
  Watchdog(const std::string& cleanup, const std::string& scratch);
  ~Watchdog();  // wakes the watchdog and waits for the cleanup to finish
  Watchdog(const Watchdog&) = delete;
  Watchdog& operator=(const Watchdog&) = delete;

 private:
  int fd_ = -1;
  pid_t pid_ = -1;
};

}  // namespace selkora::e2e
