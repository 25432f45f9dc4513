// Shared fixtures for selkora's unit tests.
#pragma once

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "platform/console.hpp"
#include "src/sjis_literal.hpp"
#include "src/store.hpp"

namespace selkora::testing {

// One list line: its message number and its stored text (Shift-JIS).
struct Line {
  std::int16_t number;
  std::string text;
};

// Fills the store as loading would leave it: capacity `capacity`, the texts
// in their slots, the numbers as given, every mark cleared.
inline void load_store(const std::vector<Line>& lines, std::int16_t capacity = kMaxLines) {
  lmax = capacity;
  clear_marks();
  allocate_lines();
  readline = static_cast<std::int16_t>(lines.size());
  for (std::size_t i = 0; i < lines.size(); ++i) {
    std::strncpy(linebuf[i], lines[i].text.c_str(), kSlotSize - 1);
    linenumber[i] = lines[i].number;
  }
}

// n lines numbered first, first + 1, ...; text "NNNN line i".
inline std::vector<Line> numbered_lines(int n, int first = 1) {
  std::vector<Line> lines;
  for (int i = 0; i < n; ++i) {
    char text[kSlotSize];
    std::snprintf(text, sizeof text, "%4d line %d", first + i, i);
    lines.push_back({static_cast<std::int16_t>(first + i), text});
  }
  return lines;
}

// Runs body and returns the status the program ended with, or -1 when body
// returned without ending it.
template <class Body>
int exit_status(Body&& body) {
  try {
    body();
  } catch (const platform::ProgramExit& e) {
    return e.status;
  }
  return -1;
}

// A fresh directory under /tmp, removed with its contents at the end.
class TempDir {
 public:
  TempDir() {
    char name[] = "/tmp/selkora-test-XXXXXX";
    if (::mkdtemp(name) != nullptr) path_ = name;
  }
  ~TempDir() {
    std::error_code ignored;
    if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::string& path() const { return path_; }
  // The path of a file in the directory.
  std::string file(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

// Writes bytes to a file as they stand.
inline void write_file(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// A file's bytes, or "" when it cannot be read.
inline std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace selkora::testing
