// Loading speed: a capture of 1500 message lines and a 50 MB capture with
// one message line in 500, each in Shift-JIS and in UTF-8 made from the same
// text, with CR LF line ends and with LF alone. Loaded in this process, and
// beside a program that only counts the newlines of the same file with
// memchr over reads of 1 MB, the speed of a line scan; and the time the
// real program takes to its first frame beside the time `grep -c` takes to
// count the same lines in the same file, with the program's peak memory.
//
//   bench_load [selkora, default beside this program] [directory, default /tmp]
//
// The first frame is timed in a pseudo-terminal of 80 x 25 (TERM
// xterm-256color, LC_ALL C.UTF-8, standard output to /dev/null): from the
// start until the terminal has been quiet for a while after its first
// burst. Paired figures alternate the two runs, round by round; the figure
// is the median of the paired ratios.
#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench/pty_run.hpp"
#include "platform/console.hpp"
#include "platform/headless.hpp"
#include "platform/sjis_literal.hpp"
#include "src/loader.hpp"
#include "src/store.hpp"

namespace {

using bench::Clock;
using bench::ms_since;

// A word of a capture in both encodings.
struct Word {
  const char* utf8;
  const char* sjis;
};
#define WORD(text) \
  Word { text, text##_sj }
const Word kWords[] = {
    WORD("増設メモリ"),
    WORD("の"),
    WORD("相性"),
    WORD("について"),
    WORD("教えてください"),
    WORD("Re: "),
    WORD("ＥＭＳ"),
    WORD("ドライバ"),
    WORD("設定"),
    WORD("例"),
    WORD("ハードディスク"),
    WORD("異音"),
    WORD("が"),
    WORD("します"),
    WORD("・"),
    WORD("ｶﾀｶﾅ"),
    WORD("漢字"),
    WORD("ＲＯＭ"),
    WORD("外字"),
    WORD("登録"),
    WORD("通信ソフト"),
    WORD("文字化け"),
    WORD("対策"),
    WORD("、"),
    WORD("。"),
    WORD("MS-DOS 6.2 "),
    WORD("(続き) "),
    WORD("年末"),
    WORD("オフ会"),
    WORD("お知らせ"),
};
#undef WORD
constexpr int kWordCount = sizeof kWords / sizeof kWords[0];

// A capture's text in both encodings.
struct Text {
  std::string utf8, sjis;
  Text& operator+=(const Text& t) {
    utf8 += t.utf8;
    sjis += t.sjis;
    return *this;
  }
};
Text ascii(const std::string& s) { return {s, s}; }

// Text of `bytes` Shift-JIS bytes or a little less from the words, varied by i.
Text words(int i, std::size_t bytes) {
  Text t;
  for (int k = 0;; ++k) {
    const Word& w = kWords[(i * 7 + k * 13) % kWordCount];
    if (t.sjis.size() + std::strlen(w.sjis) > bytes) return t;
    t += Text{w.utf8, w.sjis};
  }
}

// A capture line as a host lists it: number, date, time, user, subject.
Text message_line(int number, int i, const char* eol) {
  char head[64];
  std::snprintf(head, sizeof head, "%4d 12/%02d %02d:%02d PCV%05d ", number, i % 28 + 1, i % 24,
                i % 60, i % 99999);
  Text t = ascii(head);
  t += words(i, 30 + static_cast<std::size_t>(i % 40));
  t += ascii(eol);
  return t;
}

// Text between the message lines: bodies, headers, prompts, each line no
// wider than a terminal of 80 columns (a Shift-JIS byte is a column).
Text other_line(int i, const char* eol) {
  Text t;
  if (i % 97 == 0) {
    t = ascii("*** ");
    t += words(i, 20);
    t += ascii(" ***");
    t += ascii(eol);
    return t;
  }
  if (i % 31 == 0) return ascii(eol);
  t = ascii(i % 3 == 0 ? "  " : "");
  t += words(i, 50 + static_cast<std::size_t>(i % 28));
  t += ascii(eol);
  return t;
}

struct Files {
  std::string sjis, utf8;
};

void write_both(const Files& f, const std::vector<Text>& lines) {
  std::ofstream s(f.sjis, std::ios::binary), u(f.utf8, std::ios::binary);
  for (const Text& t : lines) {
    s << t.sjis;
    u << t.utf8;
  }
}

void write_dense(const Files& dense, const char* eol) {
  std::vector<Text> lines;
  for (int i = 0; i < 1500; ++i) lines.push_back(message_line(i % 9999 + 1, i, eol));
  write_both(dense, lines);
}

// 50 MB in Shift-JIS; more in UTF-8, where a kanji takes three bytes.
void write_sparse(const Files& sparse, const char* eol) {
  std::ofstream s(sparse.sjis, std::ios::binary), u(sparse.utf8, std::ios::binary);
  const std::size_t target = 50u << 20;
  std::size_t written = 0;
  int messages = 0;
  for (int i = 0; written < target; ++i) {
    // Up to 1400 message lines, short of the capacity and its question.
    const Text t = i % 500 == 0 && messages < 1400 ? message_line(++messages % 9999 + 1, i, eol)
                                                   : other_line(i, eol);
    s << t.sjis;
    u << t.utf8;
    written += t.sjis.size();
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

// The newlines of a file counted with memchr over reads of 1 MB: the speed
// of a line scan. Milliseconds.
double memchr_count_ms(const std::string& path, long* lines) {
  const auto start = Clock::now();
  const int fd = open(path.c_str(), O_RDONLY);
  if (fd < 0) return -1;
  std::vector<char> buffer(1 << 20);
  long count = 0;
  ssize_t n;
  while ((n = read(fd, buffer.data(), buffer.size())) > 0) {
    const char* p = buffer.data();
    const char* const end = p + n;
    while ((p = static_cast<const char*>(std::memchr(p, '\n', static_cast<std::size_t>(end - p)))) !=
           nullptr) {
      ++count;
      ++p;
    }
  }
  close(fd);
  *lines = count;
  return ms_since(start);
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() / 2];
}

// The loader in this process beside the memchr count of the same file,
// alternating, round by round.
void report_scan(const char* label, const std::string& path, int rounds) {
  std::vector<double> loads, counts, ratios;
  int lines = 0;
  long newlines = 0;
  for (int r = 0; r < rounds; ++r) {
    const auto start = Clock::now();
    lines = load(path);
    loads.push_back(ms_since(start));
    counts.push_back(memchr_count_ms(path, &newlines));
    ratios.push_back(loads.back() / counts.back());
  }
  std::printf(
      "  %-24s loader %7.2f ms (%d lines)   memchr count %7.2f ms (%ld newlines)   median ratio "
      "%.2f (%d rounds)\n",
      label, median(loads), lines, median(counts), newlines, median(ratios), rounds);
}

// Loading both forms of a capture: milliseconds each and their ratio.
void report_load(const char* label, const Files& f, int runs) {
  int lines = 0, utf8_lines = 0;
  const double sjis = best_ms(runs, [&] { lines = load(f.sjis); });
  const double utf8 = best_ms(runs, [&] { utf8_lines = load(f.utf8); });
  std::printf(
      "  %-24s Shift-JIS %6.2f MB %5d lines %8.2f ms | UTF-8 %6.2f MB %5d lines %8.2f ms | "
      "UTF-8 / Shift-JIS %.2f\n",
      label, megabytes(f.sjis), lines, sjis, megabytes(f.utf8), utf8_lines, utf8, utf8 / sjis);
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

struct Frame {
  double ms = -1;    // to the first frame
  long peak_kb = 0;  // the program's peak resident memory
};

// selkora on `input` in a pseudo-terminal of 80 x 25.
Frame first_frame(const std::string& selkora, const std::string& input, const std::string& output) {
  int master;
  const auto start = Clock::now();
  const pid_t pid = bench::start_in_pty({selkora, input, output}, 25, &master);
  if (pid < 0) return {};
  Frame f;
  f.ms = first_burst(master, start, 100);
  f.peak_kb = bench::peak_kb_of(pid);
  // Ctrl-C ends it without an output file.
  if (write(master, "\x03", 1) != 1) kill(pid, SIGTERM);
  bench::drain_until_exit(master, pid);
  close(master);
  return f;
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

void report_first_frame(const std::string& selkora, const char* label, const std::string& input,
                        const std::string& dir, int rounds) {
  std::vector<double> ratios, frames, greps;
  long peak = 0;
  for (int r = 0; r < rounds; ++r) {
    const Frame frame = first_frame(selkora, input, dir + "/TMP.DAT");
    if (frame.ms < 0) {
      std::fprintf(stderr, "bench_load: %s drew no first frame on %s\n", selkora.c_str(),
                   input.c_str());
      std::exit(1);
    }
    const double grep = grep_count(input, dir + "/grep.out");
    frames.push_back(frame.ms);
    greps.push_back(grep);
    ratios.push_back(frame.ms / grep);
    peak = std::max(peak, frame.peak_kb);
  }
  std::printf(
      "  %-24s first frame %7.2f ms   grep -c %7.2f ms   median ratio %.2f (%d rounds)   peak "
      "%ld kB\n",
      label, median(frames), median(greps), median(ratios), rounds, peak);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 3 || (argc > 1 && argv[1][0] == '-')) {
    std::fprintf(stderr, "usage: bench_load [SELKORA [DIRECTORY]]\n"
                         "  SELKORA    the program to start (default: the one beside bench_load)\n"
                         "  DIRECTORY  where the captures are written (default: /tmp)\n");
    return 2;
  }
  const std::string selkora = argc > 1 ? argv[1] : bench::beside_me("selkora");
  const std::string dir = argc > 2 ? argv[2] : "/tmp";
  const Files dense{dir + "/selkora-bench-1500.log", dir + "/selkora-bench-1500-utf8.log"};
  const Files dense_lf{dir + "/selkora-bench-1500-lf.log", dir + "/selkora-bench-1500-utf8-lf.log"};
  const Files sparse{dir + "/selkora-bench-50mb.log", dir + "/selkora-bench-50mb-utf8.log"};
  const Files sparse_lf{dir + "/selkora-bench-50mb-lf.log", dir + "/selkora-bench-50mb-utf8-lf.log"};
  write_dense(dense, "\r\n");
  write_dense(dense_lf, "\n");
  write_sparse(sparse, "\r\n");
  write_sparse(sparse_lf, "\n");
  std::printf("loading in this process (best of several):\n");
  report_load("1500 lines, CR LF", dense, 50);
  report_load("1500 lines, LF", dense_lf, 50);
  report_load("50 MB, CR LF", sparse, 7);
  report_load("50 MB, LF", sparse_lf, 7);
  std::printf("the loader in this process, paired with a memchr count of the newlines:\n");
  report_scan("50 MB Shift-JIS, CR LF", sparse.sjis, 9);
  report_scan("50 MB Shift-JIS, LF", sparse_lf.sjis, 9);
  report_scan("50 MB UTF-8, CR LF", sparse.utf8, 5);
  report_scan("50 MB UTF-8, LF", sparse_lf.utf8, 5);
  std::printf("the program in a pseudo-terminal, paired with grep -c on the same file:\n");
  report_first_frame(selkora, "50 MB Shift-JIS, CR LF", sparse.sjis, dir, 9);
  report_first_frame(selkora, "50 MB Shift-JIS, LF", sparse_lf.sjis, dir, 9);
  report_first_frame(selkora, "50 MB UTF-8, CR LF", sparse.utf8, dir, 5);
  report_first_frame(selkora, "50 MB UTF-8, LF", sparse_lf.utf8, dir, 5);
  report_first_frame(selkora, "1500 lines Shift-JIS", dense.sjis, dir, 5);
  report_first_frame(selkora, "1500 lines UTF-8", dense.utf8, dir, 5);
  if (std::getenv("KEEP") != nullptr) return 0;
  for (const Files& f : {dense, dense_lf, sparse, sparse_lf}) {
    std::filesystem::remove(f.sjis);
    std::filesystem::remove(f.utf8);
  }
  std::filesystem::remove(dir + "/grep.out");
  return 0;
}
