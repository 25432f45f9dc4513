// The terminal's modes as one set: what the list screen turns on and every
// way out turns off. One table (modes.cpp) says how each mode is switched;
// the painter diffs the set it wants against the set the terminal has,
// and leaving, the shell escape, a stop and the signal handlers' reset all
// turn every mode off, so a mode added to the table is given back on every
// path.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace platform {

class Terminfo;

// In the order the modes are given back: what must happen first, first.
enum class Mode : std::uint8_t {
  kAlternateScreen,  // smcup, rmcup
  kCursorHidden,     // civis, cnorm
  kCursorBlock,      // cvvis, cnorm: the cursor, where shown, as a block
  kKeypad,           // smkx, rmkx: keys as the entry describes them
  kMouse,            // xterm's mouse reports (modes 1000 and 1006)
  kCount,
};

class ModeSet {
 public:
  constexpr ModeSet() = default;
  constexpr bool has(Mode m) const { return (bits_ & bit(m)) != 0; }
  constexpr ModeSet with(Mode m, bool on = true) const {
    ModeSet s;
    s.bits_ = static_cast<std::uint8_t>(on ? bits_ | bit(m) : bits_ & ~bit(m));
    return s;
  }
  constexpr ModeSet operator&(ModeSet other) const {
    ModeSet s;
    s.bits_ = bits_ & other.bits_;
    return s;
  }
  bool operator==(const ModeSet&) const = default;

 private:
  static constexpr unsigned bit(Mode m) { return 1u << static_cast<unsigned>(m); }
  std::uint8_t bits_ = 0;
};

// The modes of one terminal: what switches each, and what it has now.
class TerminalModes {
 public:
  // mouse: whether mouse reporting is wanted at all (the entry must also
  // have kmous). The terminal is taken to have every mode off.
  TerminalModes(const Terminfo& terminfo, bool mouse);

  // The modes this terminal can both turn on and give back.
  ModeSet available() const { return available_; }
  bool available(Mode m) const { return available_.has(m); }
  // What the terminal has, as selkora last set it.
  ModeSet current() const { return current_; }
  // Appends what takes the terminal to `wanted` (what of it is available):
  // the modes that go off first, then those that come on, each in the
  // table's order.
  void change_to(ModeSet wanted, std::string* out);
  // Someone else may have changed the modes: the next change_to sends
  // every available mode as wanted, on or off.
  void forget() { known_ = false; }
  // What turns every available mode off, from any state: one piece per
  // mode in the order they must go out (a piece equal to an earlier one
  // is not repeated).
  std::vector<std::string> every_mode_off() const;

 private:
  static constexpr int kModeCount = static_cast<int>(Mode::kCount);
  // Calls send with the off bytes of each mode in `going`, in the table's
  // order, each piece once (cnorm ends both cursor modes).
  template <class Send>
  void each_off(ModeSet going, Send send) const;
  std::string on_[kModeCount], off_[kModeCount];
  ModeSet available_;
  ModeSet current_;
  bool known_ = true;
};

}  // namespace platform
