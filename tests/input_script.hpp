// Terminal bytes as the input chain reads them, for the tests of the
// chain and its parsers: a script of bytes, pauses and resizes, and the
// events it makes, written out so that a failure shows them.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/events.hpp"
#include "platform/input_chain.hpp"
#include "platform/replies.hpp"

namespace platform::testing {

constexpr int kDelay = 25;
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

inline std::string describe(const Event& e) {
  char buf[96];
  switch (e.kind) {
    case Event::Kind::kKey:
      std::snprintf(buf, sizeof buf, "%02X:%02X", e.key.scan, e.key.ch);
      return buf;
    case Event::Kind::kMouse: {
      static const char* const kButtons[] = {"none", "left", "middle", "right",
                                             "up",   "down", "other"};
      std::snprintf(buf, sizeof buf, "mouse %s %s%s%s%s%s %d,%d",
                    kButtons[static_cast<int>(e.mouse.button)], e.mouse.press ? "press" : "release",
                    e.mouse.motion ? " motion" : "", e.mouse.shift ? " shift" : "",
                    e.mouse.alt ? " alt" : "", e.mouse.ctrl ? " ctrl" : "", e.mouse.column,
                    e.mouse.row);
      return buf;
    }
    case Event::Kind::kReply:
      std::snprintf(buf, sizeof buf, "reply %d;%d", e.reply.row, e.reply.column);
      return buf;
    case Event::Kind::kResize:
      return "resize";
  }
  return "?";
}

inline std::string describe(const std::vector<Event>& events) {
  std::string s;
  for (const Event& e : events) s += (s.empty() ? "" : " ") + describe(e);
  return s;
}

inline std::string describe_keys(const std::vector<Key>& keys) {
  std::vector<Event> events;
  for (const Key& k : keys) events.push_back(Event::of(k));
  return describe(events);
}

// Every event the script makes, until the chain waits past its end; no
// wait inside an event is longer than the delay.
inline std::vector<Event> events_of(std::vector<int> script, std::string_view codeset = "UTF-8",
                                    std::vector<std::pair<std::string, Key>> extra = {},
                                    Replies* replies = nullptr, int delay = kDelay) {
  Replies none;
  InputChain chain(delay, codeset, std::move(extra), replies != nullptr ? *replies : none);
  Script source(std::move(script));
  std::vector<Event> events;
  try {
    Event e;
    while (chain.next(source, -1, &e)) events.push_back(e);
  } catch (const Script::Exhausted&) {
  }
  EXPECT_LE(source.longest_bounded_wait, delay);
  return events;
}

}  // namespace platform::testing
