// Mouse reports, by the button word xterm puts in both forms: bits 0-1 the
// button (3: released, in the old form), 4 Shift, 8 Meta, 16 Ctrl, 32
// motion, 64 the wheel (then bits 0-1: up, down, left, right), 128 the
// buttons past the fifth.
#include "platform/mouse_reports.hpp"

#include <algorithm>
#include <array>

namespace platform {
namespace {

constexpr int kShiftBit = 4, kMetaBit = 8, kCtrlBit = 16, kMotionBit = 32, kWheelBit = 64,
              kExtraBit = 128;
constexpr int kReleased = 3;  // the old form's button for any release
// A value the reports never need more digits for; longer ones saturate.
constexpr int kLargest = 99999;
// The old form's offset of every byte.
constexpr int kOffset = 32;

constexpr std::array<MouseButton, 4> kButtons = {MouseButton::kLeft, MouseButton::kMiddle,
                                                 MouseButton::kRight, MouseButton::kNone};
constexpr std::array<MouseButton, 4> kWheel = {MouseButton::kWheelUp, MouseButton::kWheelDown,
                                               MouseButton::kOther, MouseButton::kOther};

Mouse from_word(int b, bool press) {
  Mouse m;
  if ((b & kExtraBit) != 0)
    m.button = MouseButton::kOther;
  else if ((b & kWheelBit) != 0)
    m.button = kWheel[b & 3];
  else
    m.button = kButtons[b & 3];
  m.press = press;
  m.motion = (b & kMotionBit) != 0;
  m.shift = (b & kShiftBit) != 0;
  m.alt = (b & kMetaBit) != 0;
  m.ctrl = (b & kCtrlBit) != 0;
  return m;
}

unsigned char byte_at(std::string_view s, std::size_t i) { return static_cast<unsigned char>(s[i]); }

}  // namespace

Parsed MouseReports::parse(std::string_view input, bool expired) const {
  // ESC [ < or ESC [ M, or a head of one.
  constexpr std::string_view kIntro = "\x1b[";
  const std::size_t head = std::min(input.size(), kIntro.size());
  if (input.substr(0, head) != kIntro.substr(0, head)) return Parsed::not_mine();
  if (input.size() <= kIntro.size()) return expired ? Parsed::not_mine() : Parsed::partial();
  if (input[2] == '<') return sgr(input, expired);
  if (input[2] == 'M' && old_form_) return old(input, expired);
  return Parsed::not_mine();
}

Parsed MouseReports::sgr(std::string_view input, bool expired) const {
  std::array<int, 3> values{};
  int count = 0;        // values begun
  bool digits = false;  // the value being read has a digit
  bool good = true;
  for (std::size_t i = 3;; ++i) {
    if (i == input.size()) return expired ? Parsed::complete(i) : Parsed::partial();
    const unsigned char c = byte_at(input, i);
    if (c >= '0' && c <= '9') {
      if (count == 0) count = 1;
      if (!digits) digits = true;
      int& v = values[static_cast<std::size_t>(count - 1)];
      v = std::min(v * 10 + (c - '0'), kLargest);
    } else if (c == ';') {
      good = good && digits && count >= 1 && count < 3;
      if (count < 3) ++count;
      digits = false;
    } else if (c == 'M' || c == 'm') {
      if (!good || count != 3 || !digits) return Parsed::complete(i + 1);
      Mouse m = from_word(values[0], c == 'M');
      m.column = values[1];
      m.row = values[2];
      return Parsed::complete(i + 1, Event::of(m));
    } else {
      // Not part of a report: it begins what comes next.
      return Parsed::complete(i);
    }
  }
}

Parsed MouseReports::old(std::string_view input, bool expired) const {
  constexpr std::size_t kLength = 6;
  for (std::size_t i = 3; i < kLength; ++i) {
    if (i == input.size()) return expired ? Parsed::complete(i) : Parsed::partial();
    // Every byte is 32 or more; 0 stands for a position past 223. A control
    // byte begins what comes next.
    const unsigned char c = byte_at(input, i);
    if (c != 0 && c < kOffset) return Parsed::complete(i);
  }
  const int b = byte_at(input, 3);
  if (b < kOffset) return Parsed::complete(kLength);
  const int word = b - kOffset;
  // The wheel and the extra buttons are never released.
  const bool press = (word & 3) != kReleased || (word & (kWheelBit | kExtraBit)) != 0;
  Mouse m = from_word(word, press);
  // A position byte of 0 (or 32, position 0) is no cell.
  auto position = [](int v) { return v > kOffset ? v - kOffset : 0; };
  m.column = position(byte_at(input, 4));
  m.row = position(byte_at(input, 5));
  return Parsed::complete(kLength, Event::of(m));
}

}  // namespace platform
