// A whole session through the headless console: start-up options, a
// capture, and a script of keys that goes where it goes (the list, the
// search editor, the sort question, the help panel, the read-all question,
// the shell), on screens of 1 to 5 rows and of 25 that change their height
// as it goes.
//
// Input: byte 0 picks the screen and the options, bytes 1-2 the length of
// the key script, then the keys (0xFE and the byte after it: the screen's
// height becomes that byte), then the capture.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/console.hpp"
#include "platform/headless.hpp"
#include "src/main.hpp"

namespace {

std::string scratch(const char* name) {
  static const std::string dir = [] {
    char d[] = "/tmp/selkora-fuzz-XXXXXX";
    return std::string(mkdtemp(d) != nullptr ? d : "/tmp");
  }();
  return dir + "/" + name;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 3) return 0;
  const std::uint8_t choice = data[0];
  const std::size_t keys = std::min<std::size_t>(size - 3, data[1] | data[2] << 8);
  const std::string script(reinterpret_cast<const char*>(data) + 3, keys);
  const std::string capture(reinterpret_cast<const char*>(data) + 3 + keys, size - 3 - keys);

  static const std::string input = scratch("capture.log"), output = scratch("TMP.DAT");
  if (std::FILE* f = std::fopen(input.c_str(), "wb")) {
    std::fwrite(capture.data(), 1, capture.size(), f);
    std::fclose(f);
  }
  const int rows = (choice & 7) < 5 ? (choice & 7) + 1 : 25;
  std::vector<std::string> args = {"selkora"};
  if ((choice & 0x08) != 0) args.push_back("/P");
  if ((choice & 0x10) != 0) args.push_back("/W-");
  if ((choice & 0x20) != 0) args.push_back("/S");
  if ((choice & 0xC0) == 0xC0) args.push_back("/A");
  args.push_back(input);
  args.push_back(output);
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);

  platform::HeadlessConsole::Options options;
  options.rows = rows;
  options.stdout_is_terminal = (choice & 0x40) != 0;
  platform::HeadlessConsole console(options);
  for (std::size_t i = 0; i < script.size(); ++i) {
    if (static_cast<unsigned char>(script[i]) == 0xFE && i + 1 < script.size()) {
      console.resize(static_cast<unsigned char>(script[++i]));
      continue;
    }
    console.type(std::string_view(&script[i], 1));
  }
  try {
    selkora::selkora_run(static_cast<int>(args.size()), argv.data(), scratch("none.CFG").c_str());
  } catch (const platform::ProgramExit&) {
  } catch (const platform::HeadlessConsole::ScriptExhausted&) {
  }
  return 0;
}
