// Loading speed: a capture of 1500 message lines and a 50 MB capture with
// one message line in 500, loaded in this process, and the time the real
// program takes to its first frame on the 50 MB capture beside the time
// `grep -c` takes to count the same lines in the same file.
//
//   bench_load [selkora, default beside this program] [directory, default /tmp]
//
// The first frame is timed in a pseudo-terminal of 80 x 25 (TERM
// xterm-256color, LC_ALL C.UTF-8, standard output to /dev/null): from the
// start until the terminal has been quiet for a while after its first
// burst. The runs of selkora and grep alternate; the figure is the median
// of the paired ratios.
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/console.hpp"
#include "platform/headless.hpp"
#include "platform/sjis_literal.hpp"
#include "src/loader.hpp"
#include "src/store.hpp"

namespace {

using Clock = std::chrono::steady_clock;

double ms_since(Clock::time_point t) {
  return std::chrono::duration<double, std::milli>(Clock::now() - t).count();
}

// Words of a capture, as Shift-JIS.
const char* const kWords[] = {
    "増設メモリ"_sj,     "の"_sj,       "相性"_sj,     "について"_sj, "教えてください"_sj,
    "Re: "_sj,           "ＥＭＳ"_sj,   "ドライバ"_sj, "設定"_sj,     "例"_sj,
    "ハードディスク"_sj, "異音"_sj,     "が"_sj,       "します"_sj,   "・"_sj,
    "ｶﾀｶﾅ"_sj,           "漢字"_sj,     "ＲＯＭ"_sj,   "外字"_sj,     "登録"_sj,
    "通信ソフト"_sj,     "文字化け"_sj, "対策"_sj,     "、"_sj,       "。"_sj,
    "MS-DOS 6.2 "_sj,    "(続き) "_sj,  "年末"_sj,     "オフ会"_sj,   "お知らせ"_sj,
};
constexpr int kWordCount = sizeof kWords / sizeof kWords[0];

// Text of about `bytes` bytes from the words, varied by i.
std::string words(int i, std::size_t bytes) {
  std::string s;
  for (int k = 0; s.size() < bytes; ++k) s += kWords[(i * 7 + k * 13) % kWordCount];
  return s;
}

// A capture line as a host lists it: number, date, time, user, subject.
std::string message_line(int number, int i) {
  char head[64];
  std::snprintf(head, sizeof head, "%4d 12/%02d %02d:%02d PCV%05d ", number, i % 28 + 1, i % 24,
                i % 60, i % 99999);
  return head + words(i, 30 + static_cast<std::size_t>(i % 40)) + "\r\n";
}

// Text between the message lines: bodies, headers, prompts.
std::string other_line(int i) {
  if (i % 97 == 0) return "*** " + words(i, 20) + " ***\r\n";
  if (i % 31 == 0) return "\r\n";
  return (i % 3 == 0 ? "  " : "") + words(i, 60 + static_cast<std::size_t>(i % 30)) + "\r\n";
}

void write_captures(const std::string& dense, const std::string& sparse) {
  std::ofstream d(dense, std::ios::binary);
  for (int i = 0; i < 1500; ++i) d << message_line(i % 9999 + 1, i);

  std::ofstream s(sparse, std::ios::binary);
  const std::size_t target = 50u << 20;
  std::size_t written = 0;
  int messages = 0;
  for (int i = 0; written < target; ++i) {
    std::string line = i % 500 == 0 ? message_line(++messages % 9999 + 1, i) : other_line(i);
    s << line;
    written += line.size();
  }
}

// Best of `runs` wall-clock times of fn, in milliseconds.
template <class Fn>
double best_ms(int runs, Fn fn) {
  double best = 1e12;
  for (int r = 0; r < runs; ++r) {
    auto start = Clock::now();
    fn();
    best = std::min(best, ms_since(start));
  }
  return best;
}

// Loads a capture in this process; the lines it kept.
int load(const std::string& path) {
  platform::HeadlessConsole console;
  console.type("y");
  selkora::lmax = selkora::kMaxLines;
  selkora::allocate_lines();
  try {
    selkora::load_file(path.c_str());
  } catch (const platform::ProgramExit&) {
  }
  selkora::normalise_wrap();
  selkora::cut_newlines();
  return selkora::readline;
}

double megabytes(const std::string& path) {
  return static_cast<double>(std::filesystem::file_size(path)) / (1 << 20);
}

void report_load(const char* label, const std::string& path, int runs) {
  int lines = 0;
  const double ms = best_ms(runs, [&] { lines = load(path); });
  std::printf("  %-30s %6.2f MB %5d lines %8.2f ms %8.1f MB/s\n", label, megabytes(path), lines, ms,
              megabytes(path) / ms * 1e3);
}

// Reads the terminal until it has been quiet for quiet_ms; the time of the
// last byte from `start`, or -1 when nothing came.
double first_burst(int fd, Clock::time_point start, int quiet_ms) {
  double last = -1;
  char buf[65536];
  for (;;) {
    pollfd p{fd, POLLIN, 0};
    if (poll(&p, 1, last < 0 ? 10000 : quiet_ms) <= 0) break;
    if (read(fd, buf, sizeof buf) <= 0) break;
    last = ms_since(start);
  }
  return last;
}

// selkora on `input` in a pseudo-terminal: milliseconds to its first frame.
double first_frame(const std::string& selkora, const std::string& input,
                   const std::string& output) {
  winsize ws{25, 80, 0, 0};
  int master;
  const auto start = Clock::now();
  const pid_t pid = forkpty(&master, nullptr, nullptr, &ws);
  if (pid < 0) return -1;
  if (pid == 0) {
    setenv("TERM", "xterm-256color", 1);
    setenv("LC_ALL", "C.UTF-8", 1);
    const int null = open("/dev/null", O_WRONLY);
    dup2(null, 1);
    execl(selkora.c_str(), selkora.c_str(), input.c_str(), output.c_str(), nullptr);
    _exit(127);
  }
  const double ms = first_burst(master, start, 100);
  // Ctrl-C ends it without an output file; drain the terminal meanwhile.
  if (write(master, "\x03", 1) != 1) kill(pid, SIGTERM);
  int status;
  while (waitpid(pid, &status, WNOHANG) == 0) {
    pollfd p{master, POLLIN, 0};
    char buf[4096];
    if (poll(&p, 1, 1) > 0 && read(master, buf, sizeof buf) <= 0) waitpid(pid, &status, 0);
  }
  close(master);
  return ms;
}

// grep -c counting the message lines, its output to a file (to /dev/null
// GNU grep stops at the first match): milliseconds.
double grep_count(const std::string& input, const std::string& output) {
  const auto start = Clock::now();
  const pid_t pid = fork();
  if (pid < 0) return -1;
  if (pid == 0) {
    setenv("LC_ALL", "C", 1);
    const int out = open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    dup2(out, 1);
    execlp("grep", "grep", "-a", "-c", "-E", "^[ 0-9]{4} ", input.c_str(), nullptr);
    _exit(127);
  }
  int status;
  waitpid(pid, &status, 0);
  return ms_since(start);
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() / 2];
}

void report_first_frame(const std::string& selkora, const char* label, const std::string& input,
                        const std::string& dir, int rounds) {
  std::vector<double> ratios, frames, greps;
  for (int r = 0; r < rounds; ++r) {
    const double frame = first_frame(selkora, input, dir + "/TMP.DAT");
    const double grep = grep_count(input, dir + "/grep.out");
    frames.push_back(frame);
    greps.push_back(grep);
    ratios.push_back(frame / grep);
  }
  std::printf("  %-30s first frame %7.2f ms   grep -c %7.2f ms   median ratio %.2f (%d rounds)\n",
              label, median(frames), median(greps), median(ratios), rounds);
}

std::string beside_me(const char* name) {
  char self[4096];
  const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
  const std::string path = n > 0 ? std::string(self, static_cast<std::size_t>(n)) : "./x";
  return path.substr(0, path.rfind('/') + 1) + name;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string selkora = argc > 1 ? argv[1] : beside_me("selkora");
  const std::string dir = argc > 2 ? argv[2] : "/tmp";
  const std::string dense = dir + "/selkora-bench-1500.log";
  const std::string sparse = dir + "/selkora-bench-50mb.log";
  write_captures(dense, sparse);
  std::printf("loading in this process (best of several):\n");
  report_load("1500 message lines", dense, 50);
  report_load("50 MB, one line in 500", sparse, 7);
  std::printf("the program in a pseudo-terminal beside grep:\n");
  report_first_frame(selkora, "50 MB, one line in 500", sparse, dir, 9);
  if (std::getenv("KEEP") != nullptr) return 0;
  std::filesystem::remove(dense);
  std::filesystem::remove(sparse);
  std::filesystem::remove(dir + "/grep.out");
  return 0;
}
