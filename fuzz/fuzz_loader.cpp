// Feeds the loader from memory: the block scan against the piecewise reader
// on the same bytes (any difference aborts), then the wrap, the newlines,
// the edge guard and the range list on what was loaded.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "platform/console.hpp"
#include "platform/headless.hpp"
#include "src/loader.hpp"
#include "src/output.hpp"
#include "src/store.hpp"

namespace {

// What a loading left: its exit, its output, every slot and number.
struct Outcome {
  int status = -1;
  std::string out;
  int lines = 0;
  std::string slots;
  std::vector<std::int16_t> numbers;
  bool operator==(const Outcome&) const = default;
};

using Loader = void (*)(platform::TextReader&, const char*);

Outcome load(Loader loader, std::string_view bytes, std::size_t max_read, std::int16_t capacity) {
  platform::HeadlessConsole console;
  console.type("y");
  selkora::lmax = capacity;
  selkora::clear_marks();
  selkora::allocate_lines();
  selkora::readline = 0;
  Outcome o;
  try {
    platform::TextReader reader;
    reader.open_memory(bytes, max_read);
    loader(reader, "fuzz.log");
  } catch (const platform::ProgramExit& e) {
    o.status = e.status;
  } catch (const platform::HeadlessConsole::ScriptExhausted&) {
    o.status = -2;
  }
  o.out = console.out();
  o.lines = selkora::readline;
  o.slots.assign(selkora::linebuf[0],
                 (static_cast<std::size_t>(capacity) + 1) * selkora::kSlotSize);
  o.numbers.assign(selkora::linenumber, selkora::linenumber + capacity + 1);
  return o;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // The first byte chooses the capacity, the range list, the width of the
  // list window and how much one read of the input hands out.
  if (size == 0) return 0;
  const std::uint8_t choice = data[0];
  const std::string_view bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
  const std::int16_t capacity = (choice & 1) != 0 ? selkora::kSmallLines : selkora::kMaxLines;
  constexpr std::size_t kReads[] = {0, 1, 5, 80, 81, 4096, 65537, 3};
  const std::size_t max_read = kReads[(choice >> 5) & 7];

  const Outcome pieces = load(selkora::load_from_pieces, bytes, 0, capacity);
  const Outcome blocks = load(selkora::load_from, bytes, max_read, capacity);
  if (!(pieces == blocks)) std::abort();
  if (blocks.status != -1) return 0;

  platform::HeadlessConsole console;
  try {
    selkora::normalise_wrap();
    if ((choice & 2) != 0) {
      platform::TextWriter writer;
      selkora::allmode(writer, "/dev/null");
    }
    selkora::cut_newlines();
    selkora::edge_guard(static_cast<std::int16_t>(((choice >> 2) & 7) * 11 + 2));
  } catch (const platform::ProgramExit&) {
  }
  return 0;
}
