// Time per call of up_sort and down_sort on a full list of 1500 lines in
// random, ascending and descending order, and of find over 1500 lines on a
// headless console (a typed string, RETURN, the key that closes the box).
//
//   bench_ops [repetitions]   (default 20)
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "platform/console.hpp"
#include "platform/headless.hpp"
#include "src/main.hpp"
#include "src/ops.hpp"
#include "src/options.hpp"
#include "src/screen.hpp"
#include "src/store.hpp"

namespace {

using Clock = std::chrono::steady_clock;
using selkora::kMaxLines;

// A full list with the given numbers; texts as a capture would hold them.
void fill(const std::vector<int>& numbers) {
  selkora::lmax = kMaxLines;
  selkora::clear_marks();
  selkora::allocate_lines();
  selkora::readline = static_cast<std::int16_t>(numbers.size());
  for (std::size_t i = 0; i < numbers.size(); ++i) {
    std::snprintf(selkora::linebuf[i], selkora::kSlotSize,
                  "%4d 12:%02zu:%02zu RECV node%03zu status report %zu ok", numbers[i], i % 24,
                  i % 60, i % 500, i);
    selkora::linenumber[i] = static_cast<std::int16_t>(numbers[i]);
  }
}

template <class Body>
double ms_per_call(int repetitions, Body&& body) {
  double total = 0;
  for (int r = 0; r < repetitions; ++r) total += body();
  return total / repetitions;
}

double time_ms(void (*op)()) {
  const auto start = Clock::now();
  op();
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

}  // namespace

int main(int argc, char** argv) {
  const int repetitions = argc > 1 ? std::max(1, std::atoi(argv[1])) : 20;

  std::vector<int> ascending(kMaxLines);
  for (int i = 0; i < kMaxLines; ++i) ascending[i] = i + 1;
  std::vector<int> descending(ascending.rbegin(), ascending.rend());
  std::vector<int> random_order = ascending;
  std::mt19937 random(1);
  std::shuffle(random_order.begin(), random_order.end(), random);

  struct Order {
    const char* name;
    const std::vector<int>* numbers;
  };
  const Order orders[] = {
      {"random", &random_order}, {"ascending", &ascending}, {"descending", &descending}};
  std::printf("%d lines, %d repetitions, ms per call\n", kMaxLines, repetitions);
  struct Sorter {
    const char* name;
    void (*op)();
  };
  for (auto [name, op] :
       {Sorter{"up_sort", selkora::up_sort}, Sorter{"down_sort", selkora::down_sort}}) {
    for (const Order& order : orders) {
      const double ms = ms_per_call(repetitions, [&] {
        fill(*order.numbers);
        return time_ms(op);
      });
      std::printf("  %-9s on %-10s %8.3f\n", name, order.name, ms);
    }
  }

  // find on the framed 80 x 25 list screen, the whole dialog included.
  platform::HeadlessConsole console({.rows = 25});
  fill(random_order);
  selkora::set_up_screen(selkora::Options{});
  struct Search {
    const char* name;
    const char* typed;
  };
  for (Search s : {Search{"find, no match", "no such text"}, Search{"find, every line", "ok"},
                   Search{"find, 1 in 500", "node123 "}}) {
    const double ms = ms_per_call(repetitions, [&] {
      selkora::clear_marks();
      console.type(std::string(s.typed) + "\r ");
      return time_ms(selkora::find);
    });
    std::printf("  %-23s %8.3f\n", s.name, ms);
  }
  return 0;
}
