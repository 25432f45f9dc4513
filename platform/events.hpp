// What the terminal's input becomes: events. A key as the PC-98 keyboard
// gives it, a mouse report with its cell, a reply to a question selkora
// asked the terminal, or a change of the screen's height.
//
// Coordinates: a mouse event's cell is screen-absolute and counts from 1.
#pragma once

#include <cstdint>

namespace platform {

struct Key {
  std::uint8_t scan = 0;  // a code of scan_codes.hpp
  std::uint8_t ch = 0;    // the character code, 0 for a key without one
  // The pc98key() value: scan code high, character code low.
  unsigned value() const { return static_cast<unsigned>(scan) << 8 | ch; }
  bool operator==(const Key&) const = default;
};

enum class MouseButton : std::uint8_t {
  kNone,  // a release that does not say of which button, or motion with none held
  kLeft,
  kMiddle,
  kRight,
  kWheelUp,    // one notch away from the user
  kWheelDown,  // one notch towards the user
  kOther,      // the wheel sideways, the buttons past the fifth
};

struct Mouse {
  MouseButton button = MouseButton::kNone;
  bool press = false;   // false: a release
  bool motion = false;  // the pointer moved with a button held
  bool shift = false, alt = false, ctrl = false;
  // The cell; 0 where the report cannot carry the position (past column or
  // row 223 in the oldest form).
  int column = 0, row = 0;
  bool operator==(const Mouse&) const = default;
};

// A reply of the terminal to a question selkora asked.
struct Reply {
  enum class Kind : std::uint8_t {
    kCursorPosition,  // where the cursor stands: the answer to the width question
  };
  Kind kind = Kind::kCursorPosition;
  int row = 0, column = 0;  // from 1
  bool operator==(const Reply&) const = default;
};

struct Event {
  enum class Kind : std::uint8_t {
    kKey,
    kMouse,
    kReply,
    kResize,  // the terminal's size changed
  };
  Kind kind = Kind::kKey;
  Key key;      // kKey
  Mouse mouse;  // kMouse
  Reply reply;  // kReply

  static Event of(Key k) { return {Kind::kKey, k, {}, {}}; }
  static Event of(Mouse m) { return {Kind::kMouse, {}, m, {}}; }
  static Event of(Reply r) { return {Kind::kReply, {}, {}, r}; }
  static Event resize() { return {Kind::kResize, {}, {}, {}}; }
  bool operator==(const Event&) const = default;
};

}  // namespace platform
