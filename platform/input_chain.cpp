// The parser chain: bytes in, events out.
#include "platform/input_chain.hpp"

#include "platform/descriptors.hpp"

namespace platform {
namespace {

constexpr char kEsc = 0x1B;
// Input that is still not complete at this length is taken as it stands:
// no key, report or reply is this long.
constexpr std::size_t kLongestInput = 256;

}  // namespace

InputChain::InputChain(int esc_delay_ms, std::string_view codeset,
                       std::vector<std::pair<std::string, Key>> terminal_keys, Replies& replies)
    : esc_delay_ms_(esc_delay_ms < 0 ? 0 : esc_delay_ms),
      replies_(replies),
      keys_(codeset, std::move(terminal_keys)),
      mouse_(!keys_.has_sequence("\x1b[M")),
      parsers_{&replies_, &mouse_, &keys_} {}

bool InputChain::next(ByteSource& source, int timeout_ms, Event* event) {
  const long long deadline = timeout_ms < 0 ? -1 : monotonic_ms() + timeout_ms;
  while (held_.empty())
    if (!read_more(source, deadline)) return false;
  *event = held_.front();
  held_.pop_front();
  return true;
}

bool InputChain::next_reply(ByteSource& source, int timeout_ms, Event* reply) {
  const long long deadline = monotonic_ms() + (timeout_ms < 0 ? 0 : timeout_ms);
  std::size_t looked = 0;
  for (;;) {
    for (; looked < held_.size(); ++looked) {
      if (held_[looked].kind != Event::Kind::kReply) continue;
      *reply = held_[looked];
      held_.erase(held_.begin() + static_cast<std::ptrdiff_t>(looked));
      return true;
    }
    if (!read_more(source, deadline)) return false;
  }
}

bool InputChain::read_more(ByteSource& source, long long deadline) {
  for (;;) {
    if (buffer_.empty()) {
      const int b = source.read_byte(ms_until(deadline));
      if (b == ByteSource::kResized) {
        held_.push_back(Event::resize());
        return true;
      }
      if (b < 0) {
        if (deadline >= 0) return false;
        continue;  // a pause is nothing while waiting for as long as it takes
      }
      buffer_ += static_cast<char>(b);
    }
    // What was read before a wait ran out has all run out: the rest of it
    // is parsed as it stands, not waited for again.
    bool expired = stale_;
    for (;;) {
      const Verdict v = parse(buffer_, expired);
      if (v.parsed.verdict != Parsed::Verdict::kPartial) {
        take(v);
        break;
      }
      if (expired) {  // a parser that cannot decide by now never will
        take({Parsed::complete(buffer_.size()), v.owner});
        break;
      }
      if (buffer_.size() >= kLongestInput) {
        expired = true;
        continue;
      }
      const int b = source.read_byte(esc_delay_ms_);
      if (b >= 0)
        buffer_ += static_cast<char>(b);
      else if (b == ByteSource::kTimeout)
        expired = true;
      // A resize in the middle of a key is seen at the next wait.
    }
    stale_ = expired && !buffer_.empty();
    if (!held_.empty()) return true;
  }
}

InputChain::Verdict InputChain::parse(std::string_view input, bool expired) {
  // An ESC typed just before a reply or a report is the ESC key, not Alt
  // with what follows: the bytes after it are parsed as they would be
  // without it.
  if (input.size() >= 2 && input[0] == kEsc && input[1] == kEsc) {
    for (InputParser* p : parsers_) {
      if (p == &keys_) break;
      const Parsed after = p->parse(input.substr(1), expired);
      if (after.verdict == Parsed::Verdict::kPartial) return {after, p};
      if (after.verdict == Parsed::Verdict::kComplete)
        return {keys_.parse(input.substr(0, 1), true), &keys_};
    }
  }
  for (InputParser* p : parsers_) {
    const Parsed parsed = p->parse(input, expired);
    if (parsed.verdict != Parsed::Verdict::kNotMine) return {parsed, p};
  }
  // The key decoder takes everything; should it not, one byte goes.
  return {Parsed::complete(1), &keys_};
}

void InputChain::take(const Verdict& v) {
  // Whatever a parser says, at least one byte and at most all of them go.
  std::size_t length = v.parsed.verdict == Parsed::Verdict::kComplete ? v.parsed.length : 0;
  if (length == 0) length = 1;
  if (length > buffer_.size()) length = buffer_.size();
  buffer_.erase(0, length);
  for (std::size_t i = 0; i < v.parsed.count; ++i) held_.push_back(v.parsed.events[i]);
  v.owner->taken(v.parsed);
}

}  // namespace platform
