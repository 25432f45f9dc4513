// What an end-to-end test runs: the program, its environment, the files it
// finds in its working directory and where its output goes. Both harnesses
// (tests/tmux.hpp, tests/xterm.hpp) take one.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace selkora::e2e {

// What to run and how. Build it with the setters:
//   Command(SELKORA_BINARY, {"in.log"}).file("in.log", bytes).stdout_to_file()
struct Command {
  std::vector<std::string> argv;  // the program and its arguments
  // Set in the program's environment, after LC_ALL=C.UTF-8 and the
  // harness's TERM (so they can be overridden).
  std::vector<std::pair<std::string, std::string>> env;
  std::vector<std::string> unset_env;  // removed from its environment
  // Files written into the working directory before the program starts.
  std::vector<std::pair<std::string, std::string>> files;
  bool stdout_file = false;  // standard output to a file, else the terminal
  // Standard error to a file, else the terminal; the xterm harness always
  // sends it to a file.
  bool stderr_file = true;
  int width = 80, height = 25;

  Command() = default;
  Command(std::string program, std::vector<std::string> args = {}) : argv{std::move(program)} {
    argv.insert(argv.end(), args.begin(), args.end());
  }
  Command& set_env(std::string name, std::string value) {
    env.emplace_back(std::move(name), std::move(value));
    return *this;
  }
  Command& unset(std::string name) {
    unset_env.push_back(std::move(name));
    return *this;
  }
  Command& file(std::string name, std::string bytes) {
    files.emplace_back(std::move(name), std::move(bytes));
    return *this;
  }
  Command& stdout_to_file() {
    stdout_file = true;
    return *this;
  }
  Command& stderr_on_pane() {
    stderr_file = false;
    return *this;
  }
  Command& size(int w, int h) {
    width = w;
    height = h;
    return *this;
  }
};

}  // namespace selkora::e2e
