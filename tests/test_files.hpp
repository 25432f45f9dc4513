// Fixtures for tests of either layer: temporary files and the exit status
// of a run. Nothing of the app layer.
#pragma once

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "platform/console.hpp"
#include "platform/sjis.hpp"
#include "tests/lines.hpp"
#include "tests/utf8.hpp"

namespace selkora::testing {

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

// A Shift-JIS text with CR LF line ends as iconv -f CP932 -t UTF-8 makes
// it, line by line (a capture and its UTF-8 form).
inline std::string utf8_form(const std::string& sjis) {
  const platform::sjis::Codeset utf8("UTF-8");
  std::string out;
  for (const std::string& line : split_lines(sjis, "\r\n")) out += utf8.to_terminal(line) + "\r\n";
  if (!sjis.ends_with("\r\n") && !out.empty()) out.resize(out.size() - 2);
  return out;
}

}  // namespace selkora::testing
