// Terminal bytes as the input chain reads them, for the tests of the
// chain and its parsers: a script of bytes, pauses and resizes
// (tests/byte_script.hpp), and the events it makes, written out so that a
// failure shows them.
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
#include "tests/byte_script.hpp"

namespace platform::testing {

constexpr int kDelay = 25;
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
  const std::vector<Event> events = collect_events(chain, source);
  EXPECT_LE(source.longest_bounded_wait, delay);
  return events;
}

}  // namespace platform::testing
