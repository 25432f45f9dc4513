// Feeds the loader from memory, in both encodings and with blocks of every
// size from one byte on: the block scan against the piecewise reader on the
// same bytes, and a UTF-8 capture, detected or asked for, against the
// piecewise reader on its Shift-JIS form (any difference aborts); then the
// wrap, the newlines, the edge guard, the range list and the echo of what
// was loaded.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "platform/capture.hpp"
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

template <class Loader>
Outcome load(Loader loader, std::string_view bytes, std::size_t max_read, std::int16_t capacity) {
  platform::HeadlessConsole console;
  console.type("y");
  selkora::lmax = capacity;
  selkora::clear_marks();
  selkora::allocate_lines();
  selkora::readline = 0;
  std::memset(selkora::linenumber, 0, sizeof selkora::linenumber);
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

auto loading(platform::Encoding encoding) {
  return [encoding](platform::TextReader& r, const char* name) {
    selkora::load_from(r, name, encoding);
  };
}

// Valid UTF-8 made of the bytes: ASCII stays, a byte of 0x80 or above and
// the byte after it make a character of two, three or four bytes.
std::string utf8_from(std::string_view bytes) {
  std::string out;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    const auto b = static_cast<unsigned char>(bytes[i]);
    if (b < 0x80 || i + 1 == bytes.size()) {
      out += static_cast<char>(b & 0x7F);
      continue;
    }
    const auto next = static_cast<unsigned char>(bytes[++i]);
    char32_t cp = static_cast<char32_t>((b & 0x3F) << 8 | next);
    cp = b >= 0xF0 ? 0x1F000 + cp : b >= 0xC0 ? 0x3000 + cp * 2 : 0x80 + cp % 0x780;
    if (cp >= 0xD800 && cp <= 0xDFFF) cp = 0x3042;
    if (cp < 0x800) {
      out += static_cast<char>(0xC0 | cp >> 6);
    } else if (cp < 0x10000) {
      out += static_cast<char>(0xE0 | cp >> 12);
      out += static_cast<char>(0x80 | (cp >> 6 & 0x3F));
    } else {
      out += static_cast<char>(0xF0 | cp >> 18);
      out += static_cast<char>(0x80 | (cp >> 12 & 0x3F));
      out += static_cast<char>(0x80 | (cp >> 6 & 0x3F));
    }
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
  return out;
}

[[noreturn]] void differs(const char* what) {
  std::fprintf(stderr, "differ: %s\n", what);
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // The first byte chooses the capacity, the range list, the width of the
  // list window and how much one read of the input hands out; bit 0 of the
  // second makes the rest UTF-8, bits 1 to 3 choose the loader's block.
  if (size < 2) return 0;
  const std::uint8_t choice = data[0];
  const bool make_utf8 = (data[1] & 1) != 0;
  constexpr std::size_t kBlocks[] = {1024, 4096, 1, 1 << 18, 5, 81, 163, 1 << 16};
  selkora::set_load_block(kBlocks[(data[1] >> 1) & 7]);
  const std::string_view raw(reinterpret_cast<const char*>(data) + 2, size - 2);
  const std::string bytes = make_utf8 ? utf8_from(raw) : std::string(raw);
  const std::int16_t capacity = (choice & 1) != 0 ? selkora::kSmallLines : selkora::kMaxLines;
  constexpr std::size_t kReads[] = {0, 1, 5, 80, 81, 4096, 65537, 3};
  const std::size_t max_read = kReads[(choice >> 5) & 7];

  // Shift-JIS asked for: the block scan is the piecewise reader.
  const Outcome pieces = load(selkora::load_from_pieces, bytes, 0, capacity);
  if (!(load(loading(platform::Encoding::kShiftJis), bytes, max_read, capacity) == pieces))
    differs("the block scan of Shift-JIS and the piecewise reader");

  // Detected: a UTF-8 text (up to the 0x1A that ends it) reads as its
  // Shift-JIS form, with the notice; any other as Shift-JIS.
  const std::string_view text = std::string_view(bytes).substr(0, bytes.find('\x1a'));
  Outcome want = pieces;
  if (platform::is_utf8(text)) {
    const std::string_view bom = "\xEF\xBB\xBF";
    const std::string sjis =
        platform::to_shift_jis(text.starts_with(bom) ? text.substr(bom.size()) : text);
    want = load(selkora::load_from_pieces, sjis, 0, capacity);
    const std::string notice = "UTF-8 のファイルとして読み込みます。\n"_sj;
    want.out.insert(want.out.find('\n', 1) + 1, notice);  // after the reading notice
    // Standard output is UTF-8 then, the messages too.
    want.out = platform::sjis::Codeset("UTF-8").to_terminal(want.out);
  }
  const Outcome detected = load(loading(platform::Encoding::kDetect), bytes, max_read, capacity);
  if (!(detected == want)) differs("the detected reading and the piecewise reader of its form");

  // UTF-8 asked for, whatever the bytes: what is no UTF-8 is 〓, in the
  // text as gets() leaves it (without its CR bytes and byte-order mark).
  std::string plain(text);
  std::erase(plain, '\r');
  if (plain.starts_with("\xEF\xBB\xBF")) plain.erase(0, 3);
  Outcome as_utf8 = load(selkora::load_from_pieces, platform::to_shift_jis(plain), 0, capacity);
  as_utf8.out.insert(as_utf8.out.find('\n', 1) + 1, "UTF-8 のファイルとして読み込みます。\n"_sj);
  as_utf8.out = platform::sjis::Codeset("UTF-8").to_terminal(as_utf8.out);
  const Outcome forced = load(loading(platform::Encoding::kUtf8), bytes, max_read, capacity);
  if (!(forced == as_utf8)) differs("UTF-8 asked for and the piecewise reader of its form");
  if (forced.status != -1) return 0;

  platform::HeadlessConsole console;
  try {
    selkora::normalise_wrap();
    selkora::cut_newlines();
    selkora::edge_guard(static_cast<std::int16_t>(((choice >> 2) & 7) * 11 + 2));
    for (int i = 0; i < selkora::readline; ++i) selkora::linestatus[i] = 1;
    platform::TextWriter writer;
    selkora::picklist(writer, "/dev/null");
    if ((choice & 2) != 0) selkora::allmode(writer, "/dev/null");
  } catch (const platform::ProgramExit&) {
  }
  return 0;
}
