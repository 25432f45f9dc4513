// Fixtures for the tests of the loader's stages: loadings from memory, what
// they leave, and their comparison with the piecewise reference reader.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "platform/console.hpp"
#include "platform/headless.hpp"
#include "platform/sjis.hpp"
#include "src/loader.hpp"
#include "src/output.hpp"
#include "src/store.hpp"
#include "tests/lines.hpp"
#include "tests/support.hpp"

namespace selkora::testing {

inline std::string reading(const std::string& name) {
  return with_name("\nファイル %s から読み込みます。\n"_sj, name);
}

inline std::string lines_read(int n) { return std::to_string(n) + "行読み込みました。\n"_sj; }

inline std::string utf8_notice() { return "UTF-8 のファイルとして読み込みます。\n"_sj; }

// The output of a Shift-JIS loading of "in.log" with the UTF-8 notice
// after the reading notice.
inline std::string with_utf8_notice(const std::string& out) {
  std::string s = out;
  return s.insert(reading("in.log").size(), utf8_notice());
}

// n message lines numbered 1, 2, ... (wrapping past 9999), CR LF.
inline std::string message_lines(int n) {
  std::string s;
  for (int i = 0; i < n; ++i) {
    char line[32];
    std::snprintf(line, sizeof line, "%4d text %d\r\n", i % 9999 + 1, i);
    s += line;
  }
  return s;
}

// What one loading left: its exit, its output and every slot and number.
struct Outcome {
  int status;
  std::string out;
  int lines;
  std::vector<std::string> slots;  // all 81 bytes of every slot, the spare one too
  std::vector<std::int16_t> numbers;
  bool operator==(const Outcome&) const = default;
};

using Loader = std::function<void(platform::TextReader&, const char*)>;

inline void load_shift_jis(platform::TextReader& reader, const char* name) {
  load_from(reader, name, platform::Encoding::kShiftJis);
}
inline void load_detecting(platform::TextReader& reader, const char* name) {
  load_from(reader, name, platform::Encoding::kDetect);
}
inline void load_utf8(platform::TextReader& reader, const char* name) {
  load_from(reader, name, platform::Encoding::kUtf8);
}

// Loads bytes as the input "in.log" with capacity `capacity` and the keys
// typed; max_read other than 0 limits what one read hands out.
inline Outcome outcome(const Loader& loader, const std::string& bytes, std::size_t max_read,
                       std::int16_t capacity, const std::string& keys) {
  platform::HeadlessConsole console;
  console.type(keys);
  lmax = capacity;
  allocate_lines();
  readline = 0;
  std::fill(std::begin(linenumber), std::end(linenumber), 0);
  clear_marks();
  platform::TextReader reader;
  reader.open_memory(bytes, max_read);
  Outcome o;
  o.status = exit_status([&] { loader(reader, "in.log"); });
  o.out = console.out();
  o.lines = readline;
  for (int k = 0; k <= lmax; ++k) {
    o.slots.emplace_back(linebuf[k], kSlotSize);
    o.numbers.push_back(linenumber[k]);
  }
  return o;
}

// How the loader reads: its block and what one read of the input hands out.
struct Reads {
  std::size_t block;  // 0: the loader's own
  std::size_t max_read;
};
// Block edges everywhere, a pipe's small reads, and the loader as it runs.
inline const std::vector<Reads> kReads = {{1024, 0},  {1024, 1}, {1024, 7}, {4096, 0},
                                          {4096, 81}, {0, 0},    {0, 4093}};

inline std::string describe(const Reads& r) {
  return "block " + (r.block == 0 ? std::string("as it runs") : std::to_string(r.block)) +
         ", reads of " + (r.max_read == 0 ? std::string("any size") : std::to_string(r.max_read));
}

// Sets the loader's block while it lives; 0 keeps the loader's own.
class LoadBlock {
 public:
  explicit LoadBlock(std::size_t bytes) : previous_(set_load_block(bytes)) {
    if (bytes == 0) set_load_block(previous_);
  }
  ~LoadBlock() { set_load_block(previous_); }
  LoadBlock(const LoadBlock&) = delete;
  LoadBlock& operator=(const LoadBlock&) = delete;

 private:
  std::size_t previous_;
};

// Names the first difference of two loadings.
inline void expect_same(const Outcome& got, const Outcome& want, const std::string& what) {
  if (got == want) return;
  ADD_FAILURE() << what << ": status " << got.status << " (want " << want.status << "), "
                << got.lines << " lines (want " << want.lines << ")\n  out "
                << ::testing::PrintToString(got.out) << "\n want "
                << ::testing::PrintToString(want.out);
  for (std::size_t k = 0; k < want.slots.size(); ++k)
    if (got.slots[k] != want.slots[k] || got.numbers[k] != want.numbers[k])
      ADD_FAILURE() << "  slot " << k << ": " << ::testing::PrintToString(got.slots[k])
                    << " number " << got.numbers[k] << ", want "
                    << ::testing::PrintToString(want.slots[k]) << " number " << want.numbers[k];
}

// The block scan leaves exactly what reading piece by piece leaves, however
// the input's reads are cut, with Shift-JIS asked for and detected.
inline void expect_same_as_pieces(const std::string& name, const std::string& bytes,
                                  std::int16_t capacity = kSmallLines,
                                  const std::string& keys = "y") {
  const Outcome want = outcome(load_from_pieces, bytes, 0, capacity, keys);
  for (const Loader& loader : {Loader(load_shift_jis), Loader(load_detecting)})
    for (const Reads& reads : kReads) {
      const LoadBlock block(reads.block);
      const Outcome got = outcome(loader, bytes, reads.max_read, capacity, keys);
      if (got == want) continue;
      expect_same(got, want, name + ", " + describe(reads));
      return;
    }
}

// A capture from its loading to its end, as a user meets it.
struct Journey {
  int status = -1;  // of the loading; -1 when it went on
  std::string out;  // what the loading printed
  Outcome loaded;
  std::vector<platform::Cell> screen;  // the framed list, edge guard applied
  std::string ranges;                  // the read-all range file
  std::string picked;                  // the pick list file with every line marked
  std::string echo;                    // the echo of every line
  std::string unguarded_echo;          // the same before the edge guard
};

inline Journey run_capture(const std::string& bytes, const TempDir& dir, std::size_t max_read = 0,
                           platform::Encoding encoding = platform::Encoding::kDetect) {
  Journey r;
  r.loaded = outcome(
      [&](platform::TextReader& reader, const char* name) { load_from(reader, name, encoding); },
      bytes, max_read, kMaxLines, "y");
  r.status = r.loaded.status;
  r.out = r.loaded.out;
  if (r.status != -1) return r;
  normalise_wrap();
  {
    platform::HeadlessConsole console;
    platform::TextWriter writer;
    exit_status([&] { allmode(writer, dir.file("ranges.dat").c_str()); });
    r.ranges = read_file(dir.file("ranges.dat"));
  }
  cut_newlines();
  platform::HeadlessConsole console;
  const std::string notice = "\nファイル "_sj;
  for (int i = 0; i < readline; ++i) linestatus[i] = 1;
  {
    platform::TextWriter writer;
    picklist(writer, dir.file("TMP.DAT").c_str());
    r.unguarded_echo = console.out().substr(0, console.out().rfind(notice));
    console.clear_out();
    clear_marks();
  }
  edge_guard(78);
  show_list(true);
  for (int y = 1; y <= console.model().rows(); ++y)
    for (int x = 1; x <= console.model().columns(); ++x)
      r.screen.push_back(console.model().cell(x, y));
  for (int i = 0; i < readline; ++i) linestatus[i] = 1;
  console.clear_out();
  platform::TextWriter writer;
  picklist(writer, dir.file("TMP.DAT").c_str());
  r.echo = console.out().substr(0, console.out().rfind(notice));
  r.picked = read_file(dir.file("TMP.DAT"));
  return r;
}

// The sample capture in UTF-8, as iconv -f CP932 -t UTF-8 makes it.
inline std::string sample_in_utf8() {
  const std::string sample = read_file(
      (std::filesystem::path(__FILE__).parent_path().parent_path() / "examples/capture.log")
          .string());
  EXPECT_FALSE(sample.empty());
  return utf8_form(sample);
}

}  // namespace selkora::testing
