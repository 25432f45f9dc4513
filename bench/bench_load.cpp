// Loading speed: a capture of 1500 message lines, and a 50 MB capture in
// which message lines are sparse, each beside `grep -c` counting the same
// lines in the same file.
//
//   bench_load [directory for the test files, default /tmp]
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/console.hpp"
#include "platform/headless.hpp"
#include "src/loader.hpp"
#include "src/store.hpp"

namespace {

using Clock = std::chrono::steady_clock;

// A capture line as a host lists it: number, date, time, user, subject in
// Shift-JIS (the bytes of full-width katakana).
std::string message_line(int number, int i) {
  char head[64];
  std::snprintf(head, sizeof head, "%4d 12/%02d %02d:%02d PCV%05d ", number, i % 28 + 1, i % 24,
                i % 60, i % 99999);
  std::string line = head;
  for (int k = 0; k < 20 + i % 15; ++k) line += "\x83\x41";
  return line + "\r\n";
}

// Text between the message lines: bodies, headers, prompts.
std::string other_line(int i) {
  std::string line = i % 7 == 0 ? "*** " : "  ";
  for (int k = 0; k < 30 + i % 40; ++k) line += static_cast<char>(k % 2 ? 0x82 : 0xA0 + i % 16);
  return line + "\r\n";
}

void write_captures(const std::string& dense, const std::string& sparse) {
  std::ofstream d(dense, std::ios::binary);
  for (int i = 0; i < 1500; ++i) d << message_line(i % 9999 + 1, i);

  // 50 MB with 1200 message lines spread through it.
  std::ofstream s(sparse, std::ios::binary);
  const std::size_t target = 50u << 20;
  std::size_t written = 0;
  int messages = 0;
  for (int i = 0; written < target; ++i) {
    std::string line =
        (i % 600 == 0 && messages < 1200) ? message_line(++messages, i) : other_line(i);
    s << line;
    written += line.size();
  }
}

// Best of `runs` wall-clock times of fn, in seconds.
template <class Fn>
double best_time(int runs, Fn fn) {
  double best = 1e9;
  for (int r = 0; r < runs; ++r) {
    auto start = Clock::now();
    fn();
    best = std::min(best, std::chrono::duration<double>(Clock::now() - start).count());
  }
  return best;
}

void measure(const char* label, const std::string& path, int runs) {
  const double mb = static_cast<double>(std::filesystem::file_size(path)) / (1 << 20);
  int lines = 0;
  const double load = best_time(runs, [&] {
    platform::HeadlessConsole console;
    selkora::lmax = selkora::kMaxLines;
    selkora::allocate_lines();
    selkora::load_file(path.c_str());
    selkora::normalise_wrap();
    selkora::cut_newlines();
    lines = selkora::readline;
  });
  // Through a pipe: GNU grep stops at the first match when its output is /dev/null.
  const std::string grep = "LC_ALL=C grep -a -c -E '^[ 0-9]{4} ' '" + path + "'";
  int grep_lines = 0;
  const double yardstick = best_time(runs, [&] {
    FILE* pipe = ::popen(grep.c_str(), "r");
    if (pipe == nullptr || std::fscanf(pipe, "%d", &grep_lines) != 1)
      std::fprintf(stderr, "grep failed\n");
    if (pipe != nullptr) ::pclose(pipe);
  });
  std::printf(
      "%-28s %5.1f MB  selkora %5d lines %7.2f ms %7.1f MB/s   grep -c %5d lines %7.2f ms %7.1f "
      "MB/s\n",
      label, mb, lines, load * 1e3, mb / load, grep_lines, yardstick * 1e3, mb / yardstick);
}

}  // namespace

int main(int argc, char** argv) {
  const std::string dir = argc > 1 ? argv[1] : "/tmp";
  const std::string dense = dir + "/selkora-bench-1500.log";
  const std::string sparse = dir + "/selkora-bench-50mb.log";
  write_captures(dense, sparse);
  measure("1500 message lines", dense, 50);
  measure("50 MB, sparse message lines", sparse, 5);
  if (std::getenv("KEEP")) return 0;
  std::filesystem::remove(dense);
  std::filesystem::remove(sparse);
  return 0;
}
