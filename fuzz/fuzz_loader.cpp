// Feeds the loader from memory: the message-line rule, the pieces of long
// lines, the over-capacity question (answered y), the wrap, the newlines,
// the edge guard and the range list.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/console.hpp"
#include "platform/headless.hpp"
#include "src/loader.hpp"
#include "src/output.hpp"
#include "src/store.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // The first byte chooses the capacity and the width of the list window.
  if (size == 0) return 0;
  const std::uint8_t choice = data[0];
  const std::string_view bytes(reinterpret_cast<const char*>(data) + 1, size - 1);

  platform::HeadlessConsole console;
  console.type("y");
  selkora::lmax = (choice & 1) != 0 ? selkora::kSmallLines : selkora::kMaxLines;
  selkora::clear_marks();
  selkora::allocate_lines();
  selkora::readline = 0;
  try {
    platform::TextReader reader;
    reader.open_memory(bytes);
    selkora::load_from(reader, "fuzz.log");
    selkora::normalise_wrap();
    if ((choice & 2) != 0) {
      platform::TextWriter writer;
      selkora::allmode(writer, "/dev/null");
    }
    selkora::cut_newlines();
    selkora::edge_guard(static_cast<std::int16_t>((choice >> 2) * 2));
  } catch (const platform::ProgramExit&) {
  } catch (const platform::HeadlessConsole::ScriptExhausted&) {
  }
  return 0;
}
