// The awaited replies and the parser that tells them from keys.
#include "platform/replies.hpp"

#include <cstddef>

namespace platform {
namespace {

// More digits than a row or a column ever has make no report.
constexpr int kMostDigits = 5;

}  // namespace

void Replies::await_cursor_report(int row, int first_column, int last_column) {
  cursor_ = Awaited{row, first_column, last_column};
  waited_ = false;
}

bool Replies::wait_before_leaving() {
  if (!cursor_ || waited_) return false;
  waited_ = true;
  return true;
}

Parsed Replies::parse(std::string_view input, bool expired) const {
  if (!cursor_) return Parsed::not_mine();
  // ESC [ digits ; digits R, read as far as the input goes.
  std::size_t i = 0;
  auto more = [&] { return expired ? Parsed::not_mine() : Parsed::partial(); };
  for (const char c : {'\x1b', '['}) {
    if (i == input.size()) return more();
    if (input[i++] != c) return Parsed::not_mine();
  }
  int numbers[2] = {0, 0};
  for (int n = 0; n < 2; ++n) {
    int digits = 0;
    for (;; ++i) {
      if (i == input.size()) return more();
      const char c = input[i];
      if (c < '0' || c > '9') break;
      if (++digits > kMostDigits) return Parsed::not_mine();
      numbers[n] = numbers[n] * 10 + (c - '0');
    }
    if (digits == 0 || input[i++] != (n == 0 ? ';' : 'R')) return Parsed::not_mine();
  }
  const int row = numbers[0], column = numbers[1];
  if (row != cursor_->row || column < cursor_->first_column || column > cursor_->last_column)
    return Parsed::not_mine();
  return Parsed::complete(i, Event::of(Reply{Reply::Kind::kCursorPosition, row, column}));
}

void Replies::taken(const Parsed& parsed) {
  for (std::size_t i = 0; i < parsed.count; ++i)
    if (parsed.events[i].kind == Event::Kind::kReply &&
        parsed.events[i].reply.kind == Reply::Kind::kCursorPosition)
      cursor_.reset();
}

}  // namespace platform
