// terminfo entries for the tests: an installed one as selkora loads it, and
// an entry of a test's own, for the entries no distribution ships,
// compiled by tic into a private directory that TERMINFO names while the
// object lives (ncurses-bin's tic).
#pragma once

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "platform/terminfo.hpp"

namespace selkora::testing {

// The entry of `term` as selkora loads it (the library's messages to
// /dev/null); nullptr when there is none.
inline std::unique_ptr<platform::Terminfo> load_entry(const char* term) {
  const int null = open("/dev/null", O_RDWR);
  std::unique_ptr<platform::Terminfo> ti = platform::Terminfo::load(term, null);
  close(null);
  return ti;
}

class CraftedEntry {
 public:
  CraftedEntry(const std::string& name, const std::string& source) : name_(name) {
    char dir[] = "/tmp/selkora-terminfo-XXXXXX";
    dir_ = mkdtemp(dir) != nullptr ? dir : "";
    std::ofstream(dir_ + "/entry.src") << name << "|selkora test entry,\n" << source;
    const std::string tic = "tic -x -o " + dir_ + " " + dir_ + "/entry.src 2>" + dir_ + "/tic.err";
    compiled_ = !dir_.empty() && std::system(tic.c_str()) == 0;
    setenv("TERMINFO", dir_.c_str(), 1);
  }
  CraftedEntry(const CraftedEntry&) = delete;
  CraftedEntry& operator=(const CraftedEntry&) = delete;
  ~CraftedEntry() {
    unsetenv("TERMINFO");
    std::error_code ignored;
    std::filesystem::remove_all(dir_, ignored);
  }
  bool compiled() const { return compiled_; }
  const char* name() const { return name_.c_str(); }

 private:
  std::string name_, dir_;
  bool compiled_ = false;
};

}  // namespace selkora::testing
