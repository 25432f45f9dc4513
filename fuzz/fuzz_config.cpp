// Feeds the configuration-file parser from memory.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/console.hpp"
#include "platform/headless.hpp"
#include "src/options.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  platform::HeadlessConsole console;
  // Made anew for each input, so options set by one run cannot reach the next.
  selkora::Options options;
  // A ProgramExit from the parser is an accepted end; any other exception escapes and stops the
  // fuzzer.
  try {
    platform::TextReader reader;
    reader.open_memory(std::string_view(reinterpret_cast<const char*>(data), size));
    selkora::parse_config(options, reader, "fuzz.CFG");
  } catch (const platform::ProgramExit&) {
  }
  return 0;
}
