// A script of terminal bytes, pauses and resizes, read by the input chain
// as it would read a terminal: for the chain's tests and the fuzz targets
// of its input. Nothing of GoogleTest.
#pragma once

#include <cstddef>
#include <initializer_list>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/input_chain.hpp"

namespace platform::testing {

// In a script: no byte within any bounded wait; the terminal resized; the
// next byte comes `ms` milliseconds later (a wait shorter than that times
// out, and the byte comes at the next read).
constexpr int kPause = -1000;
constexpr int kResize = -2000;
constexpr int gap(int ms) { return -3000 - ms; }

// Terminal bytes as the chain would read them, one per read.
class Script : public ByteSource {
 public:
  struct Exhausted {};
  explicit Script(std::vector<int> bytes) : bytes_(std::move(bytes)) {}

  int read_byte(int timeout_ms) override {
    if (timeout_ms >= 0 && timeout_ms > longest_bounded_wait) longest_bounded_wait = timeout_ms;
    while (next_ < bytes_.size()) {
      const int b = bytes_[next_++];
      if (b == kResize) return kResized;
      if (b <= gap(0)) {
        if (timeout_ms >= 0 && timeout_ms < gap(0) - b) return kTimeout;
        continue;
      }
      if (b != kPause) return b;
      if (timeout_ms >= 0) return kTimeout;  // a pause while waiting forever is nothing
    }
    if (timeout_ms < 0) throw Exhausted{};
    return kTimeout;
  }
  // Bytes and resizes not yet read.
  std::size_t left() const {
    std::size_t n = 0;
    for (std::size_t i = next_; i < bytes_.size(); ++i) n += bytes_[i] >= 0 || bytes_[i] == kResize;
    return n;
  }

  int longest_bounded_wait = 0;

 private:
  std::vector<int> bytes_;
  std::size_t next_ = 0;
};

inline std::vector<int> bytes_of(std::string_view s) {
  std::vector<int> v;
  for (char c : s) v.push_back(static_cast<unsigned char>(c));
  return v;
}

// Scripts one after the other.
inline std::vector<int> join(std::initializer_list<std::vector<int>> parts) {
  std::vector<int> all;
  for (const std::vector<int>& p : parts) all.insert(all.end(), p.begin(), p.end());
  return all;
}

// Every event the chain makes of the script, until it waits past the
// script's end (or `limit` events have come).
inline std::vector<Event> collect_events(InputChain& chain, Script& source,
                                         std::size_t limit = static_cast<std::size_t>(-1)) {
  std::vector<Event> events;
  try {
    Event e;
    while (events.size() < limit && chain.next(source, -1, &e)) events.push_back(e);
  } catch (const Script::Exhausted&) {
  }
  return events;
}

// The terminal codesets the fuzz targets of the input try, one for each
// value of two bits.
inline constexpr const char* kFuzzCodesets[4] = {"UTF-8", "EUC-JP", "SHIFT_JIS", "ANSI_X3.4-1968"};

// A fuzz target's bytes as a script: each 0xFF a pause.
inline std::vector<int> with_pauses(std::string_view bytes) {
  std::vector<int> v;
  for (char c : bytes) {
    const auto b = static_cast<unsigned char>(c);
    v.push_back(b == 0xFF ? kPause : b);
  }
  return v;
}

}  // namespace platform::testing
