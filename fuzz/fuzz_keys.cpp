// Feeds the whole input chain terminal bytes (keys, mouse reports, replies)
// with a timeout wherever a 0xFF stands: every event it makes is one
// selkora knows how to take, a reply comes only once and only when one was
// awaited, and the chain never reads past the bytes it was given.
//
// Input: byte 0 picks the codeset, whether the terminal has keys of its
// own (among them the SCO console's ESC [ M), whether some are heads of
// others (ESC [ 1, ESC [ 1 ;) and whether the width question's answer is
// awaited; then the bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/input_chain.hpp"
#include "platform/replies.hpp"
#include "platform/scan_codes.hpp"
#include "tests/byte_script.hpp"

namespace {

void check_key(const platform::Key& k) {
  namespace scan = platform::scan;
  // The scan codes that end the key loop come only from their own keys:
  // ESC, Q and RETURN.
  if (k.scan == scan::kEsc && k.ch != 0x1B) std::abort();
  if (k.scan == scan::kQ && k.ch != 'q' && k.ch != 'Q' && k.ch != 0x11) std::abort();
  if (k.scan == scan::kReturn && k.ch != 0x0D) std::abort();
}

void check_mouse(const platform::Mouse& m) {
  if (m.column < 0 || m.row < 0 || m.column > 99999 || m.row > 99999) std::abort();
  if (static_cast<int>(m.button) > static_cast<int>(platform::MouseButton::kOther)) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  namespace scan = platform::scan;
  const char* codeset = platform::testing::kFuzzCodesets[data[0] & 3];
  std::vector<std::pair<std::string, platform::Key>> extra;
  if ((data[0] & 4) != 0)
    extra = {
        {"\x1bOA", {scan::kUp, 0}}, {"\x1b[11~", {scan::kHelp, 0}}, {"\x1b[M", {scan::kF2, 0}}};
  // Key strings that are heads of others and of the cursor answer.
  if ((data[0] & 16) != 0)
    extra.insert(extra.end(), {{"\x1b[1", {scan::kF3, 0}}, {"\x1b[1;", {scan::kF4, 0}}});
  platform::Replies replies;
  const bool awaited = (data[0] & 8) != 0;
  if (awaited) replies.await_cursor_report(1, 21, 23);
  platform::InputChain chain(25, codeset, extra, replies);
  platform::testing::Script source(platform::testing::with_pauses(
      std::string_view(reinterpret_cast<const char*>(data) + 1, size - 1)));
  int answers = 0;
  try {
    platform::Event e;
    for (int events = 0; events < 100000 && chain.next(source, -1, &e); ++events) {
      switch (e.kind) {
        case platform::Event::Kind::kKey:
          check_key(e.key);
          break;
        case platform::Event::Kind::kMouse:
          check_mouse(e.mouse);
          break;
        case platform::Event::Kind::kReply:
          if (!awaited || ++answers > 1 || e.reply.row != 1 || e.reply.column < 21 ||
              e.reply.column > 23)
            std::abort();
          break;
        case platform::Event::Kind::kResize:
          std::abort();  // the bytes report none
      }
    }
  } catch (const platform::testing::Script::Exhausted&) {
  }
  return 0;
}
