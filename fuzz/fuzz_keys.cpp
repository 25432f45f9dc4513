// Feeds the key decoder terminal bytes, with a timeout wherever a 0xFF
// stands: every key it makes is one selkora knows how to take, and it
// never reads past the bytes it was given.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "platform/keys.hpp"

namespace {

class Bytes final : public platform::ByteSource {
 public:
  Bytes(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
  int read_byte(int timeout_ms) override {
    while (at_ < size_) {
      const std::uint8_t b = data_[at_++];
      if (b != 0xFF) return b;
      if (timeout_ms >= 0) return -1;  // a pause longer than any ESC wait
    }
    if (timeout_ms >= 0) return -1;
    throw End{};
  }
  struct End {};

 private:
  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t at_ = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  // The first byte chooses the terminal's codeset and whether it has keys
  // of its own.
  static const char* const kCodesets[] = {"UTF-8", "EUC-JP", "SHIFT_JIS", "ANSI_X3.4-1968"};
  const char* codeset = kCodesets[data[0] & 3];
  std::vector<std::pair<std::string, platform::Key>> extra;
  if ((data[0] & 4) != 0) extra = {{"\x1bOA", {0x3A, 0}}, {"\x1b[11~", {0x3F, 0}}};
  platform::KeyDecoder decoder(25, codeset, extra);
  Bytes source(data + 1, size - 1);
  try {
    for (int keys = 0; keys < 100000; ++keys) {
      const platform::Key k = decoder.next(source);
      // The scan codes that end the key loop come only from their own keys:
      // ESC, Q and RETURN.
      if (k.scan == 0x00 && k.ch != 0x1B) std::abort();
      if (k.scan == 0x10 && k.ch != 'q' && k.ch != 'Q' && k.ch != 0x11) std::abort();
      if (k.scan == 0x1C && k.ch != 0x0D) std::abort();
    }
  } catch (const Bytes::End&) {
  }
  return 0;
}
