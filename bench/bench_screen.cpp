// The whole program in a pseudo-terminal of 80 x 25, on 1500 lines, beside
// the floor program: time and bytes to the first full frame, per cursor step
// and per page move, time from ESC to exit, and peak memory.
//
//   bench_screen [selkora] [floor]   (default: beside this program)
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench/pty_run.hpp"
#include "platform/sjis_literal.hpp"

namespace {

using bench::Clock;
using bench::ms_since;

struct Burst {
  std::size_t bytes = 0;
  double ms = 0;  // from the start to the last byte of the burst
};

// Reads until the terminal has been quiet for quiet_ms.
Burst read_burst(int fd, Clock::time_point start, int quiet_ms = 150) {
  Burst b;
  char buf[65536];
  for (;;) {
    pollfd p{fd, POLLIN, 0};
    if (poll(&p, 1, quiet_ms) <= 0) break;
    ssize_t n = read(fd, buf, sizeof buf);
    if (n <= 0) break;
    b.bytes += static_cast<std::size_t>(n);
    b.ms = ms_since(start);
  }
  return b;
}

struct Run {
  Burst first;
  std::vector<Burst> steps, pages;
  double esc_ms = 0;
  long max_rss_kb = 0;
};

Run run(const std::vector<std::string>& argv, const char* step_key, const char* page_key,
        unsigned short rows = 25) {
  int master;
  auto start = Clock::now();
  const pid_t pid = bench::start_in_pty(argv, rows, &master);
  Run r;
  if (pid < 0) return r;
  r.first = read_burst(master, start);
  for (int i = 0; i < 20; ++i) {
    auto t = Clock::now();
    if (write(master, step_key, 1) != 1) break;
    r.steps.push_back(read_burst(master, t, 100));
  }
  for (int i = 0; i < 10; ++i) {
    auto t = Clock::now();
    if (write(master, page_key, 1) != 1) break;
    r.pages.push_back(read_burst(master, t, 100));
  }
  r.max_rss_kb = bench::peak_kb_of(pid);
  auto t = Clock::now();
  if (write(master, "\x1b", 1) != 1) return r;
  bench::drain_until_exit(master, pid);
  r.esc_ms = ms_since(t);
  close(master);
  return r;
}

Burst median(std::vector<Burst> v) {
  if (v.empty()) return {};
  std::sort(v.begin(), v.end(), [](const Burst& a, const Burst& b) { return a.ms < b.ms; });
  Burst m = v[v.size() / 2];
  std::size_t bytes = 0;
  for (auto& b : v) bytes = std::max(bytes, b.bytes);
  m.bytes = bytes;  // the largest, not the median: a target is an upper bound
  return m;
}

void report(const char* name, const Run& r) {
  Burst s = median(r.steps), p = median(r.pages);
  std::printf(
      "%-8s first frame %7.2f ms %6zu B | step %6.2f ms %5zu B | page %6.2f ms %5zu B |"
      " ESC to exit %6.2f ms | peak %5ld kB\n",
      name, r.first.ms, r.first.bytes, s.ms, s.bytes, p.ms, p.bytes, r.esc_ms, r.max_rss_kb);
}

}  // namespace

int main(int argc, char** argv) {
  std::string selkora = argc > 1 ? argv[1] : bench::beside_me("selkora");
  std::string floor = argc > 2 ? argv[2] : bench::beside_me("bench_floor");
  char dir[] = "/tmp/selkora-bench-XXXXXX";
  if (!mkdtemp(dir)) return 1;
  std::string input = std::string(dir) + "/capture.log";
  FILE* f = std::fopen(input.c_str(), "wb");
  if (!f) return 1;
  // The rows the floor paints, so that both send the same text.
  for (int i = 0; i < 1500; ++i)
    std::fprintf(f, "%4d 12/19 15:00 PCV%05d subject of message %d\r\n", i + 1, i, i);
  std::fclose(f);
  std::string japanese = std::string(dir) + "/japanese.log";
  f = std::fopen(japanese.c_str(), "wb");
  if (!f) return 1;
  for (int i = 0; i < 1500; ++i)
    std::fprintf(f, "%4d 12/19 15:00 PCV%05d %s %d\r\n", i + 1, i,
                 "増設メモリの相性について教えてください"_sj, i);
  std::fclose(f);
  const int rounds = 9;
  std::vector<double> ratios;
  std::size_t floor_frame_bytes = 0, page_bytes = 0, step_bytes = 0;
  long peak_kb = 0;
  for (int i = 0; i < rounds; ++i) {
    Run f = run({floor}, "X", "C");
    Run s = run({selkora, input, std::string(dir) + "/TMP.DAT"}, "X", "C");
    report("floor", f);
    report("selkora", s);
    ratios.push_back(s.first.ms / f.first.ms);
    floor_frame_bytes = f.first.bytes;
    page_bytes = std::max(page_bytes, median(s.pages).bytes);
    step_bytes = std::max(step_bytes, median(s.steps).bytes);
    peak_kb = std::max(peak_kb, s.max_rss_kb);
  }
  std::sort(ratios.begin(), ratios.end());
  std::printf(
      "first frame: median of paired ratios %.2f x the floor (%.2f to %.2f); step at most %zu B;"
      " page at most %zu B (%.2f x the floor's frame); peak %ld kB\n",
      ratios[rounds / 2], ratios.front(), ratios.back(), step_bytes, page_bytes,
      static_cast<double>(page_bytes) / static_cast<double>(floor_frame_bytes), peak_kb);
  // The tallest screen the model takes: what the rows cost in memory.
  report("255 rows", run({selkora, input, std::string(dir) + "/TMP.DAT"}, "X", "C", 255));
  // Japanese rows: three bytes a character on the wire where the floor's have one.
  report("japanese", run({selkora, japanese, std::string(dir) + "/TMP.DAT"}, "X", "C"));
  std::string cleanup = std::string("rm -rf ") + dir;
  return std::system(cleanup.c_str()) == 0 ? 0 : 1;
}
