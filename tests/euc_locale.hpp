// A private EUC-JP locale for the end-to-end tests, made once per test
// binary by localedef from glibc's sources and removed at its end. A
// command runs in it through EucLocale::apply (LOCPATH=EucLocale::dir(),
// LC_ALL=EucLocale::kName).
#pragma once

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "tests/command.hpp"

namespace selkora::e2e {

class EucLocale {
 public:
  static constexpr const char* kName = "ja_JP.EUC-JP";

  // The directory that holds the locale; "" when it cannot be made here
  // (localedef or glibc's ja_JP source is missing: the locales package).
  static const std::string& dir() {
    static EucLocale locale;
    return locale.dir_;
  }
  // Why the locale cannot be had here, for a skipped test; "" when it can.
  static std::string missing() {
    return dir().empty() ? "no EUC-JP locale: localedef or glibc's ja_JP source is missing (locales)"
                         : "";
  }
  // `run` in the locale.
  static Command& apply(Command& run) {
    return run.set_env("LOCPATH", dir()).set_env("LC_ALL", kName);
  }
  ~EucLocale() {
    std::error_code ignored;
    if (!dir_.empty()) std::filesystem::remove_all(dir_, ignored);
  }

 private:
  EucLocale() {
    char name[] = "/tmp/selkora-locale-XXXXXX";
    if (mkdtemp(name) == nullptr) return;
    const std::string dir = name;
    const std::string command =
        "localedef -i ja_JP -f EUC-JP " + dir + "/" + kName + " >/dev/null 2>&1";
    const int status = std::system(command.c_str());
    struct stat st;
    if (status != -1 && ::stat((dir + "/" + kName + "/LC_CTYPE").c_str(), &st) == 0) {
      dir_ = dir;
    } else {
      std::error_code ignored;
      std::filesystem::remove_all(dir, ignored);
    }
  }
  std::string dir_;
};

}  // namespace selkora::e2e
