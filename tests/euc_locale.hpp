// A private EUC-JP locale for the end-to-end tests, made once by localedef
// from glibc's sources (Debian's locales package) and removed at the end.
#pragma once

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace selkora::e2e {

// A private EUC-JP locale made by localedef from glibc's sources; "" when it
// cannot be made here.
class EucLocale {
 public:
  static const std::string& dir() {
    static EucLocale locale;
    return locale.dir_;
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
        "localedef -i ja_JP -f EUC-JP " + dir + "/ja_JP.EUC-JP >/dev/null 2>&1";
    const int status = std::system(command.c_str());
    struct stat st;
    if (status != -1 && ::stat((dir + "/ja_JP.EUC-JP/LC_CTYPE").c_str(), &st) == 0) {
      dir_ = dir;
    } else {
      std::error_code ignored;
      std::filesystem::remove_all(dir, ignored);
    }
  }
  std::string dir_;
};

}  // namespace selkora::e2e
