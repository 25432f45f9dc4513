// The table of modes: how each is turned on and off. A mode is available
// only where both are known, so that nothing is turned on that cannot be
// given back.
#include "platform/modes.hpp"

#include <algorithm>

#include "platform/capabilities.hpp"
#include "platform/terminfo.hpp"

namespace platform {

namespace {

// Bytes of a mode's switch: a capability of the entry, or fixed bytes
// where terminfo names none.
struct Bytes {
  StringCap cap = StringCap::kCount;
  const char* fixed = nullptr;
};

struct ModeSwitch {
  Mode mode;
  Bytes on, off;
  // A capability the entry must have besides (none: kCount).
  StringCap needs = StringCap::kCount;
};

constexpr ModeSwitch kModes[] = {
    {Mode::kAlternateScreen, {StringCap::kSmcup}, {StringCap::kRmcup}},
    {Mode::kCursorHidden, {StringCap::kCivis}, {StringCap::kCnorm}},
    {Mode::kCursorBlock, {StringCap::kCvvis}, {StringCap::kCnorm}},
    {Mode::kKeypad, {StringCap::kSmkx}, {StringCap::kRmkx}},
    // Button presses and releases, the wheel, reported in the SGR form.
    {Mode::kMouse,
     {StringCap::kCount, "\x1b[?1000h\x1b[?1006h"},
     {StringCap::kCount, "\x1b[?1006l\x1b[?1000l"},
     StringCap::kKmous},
};

constexpr bool in_mode_order() {
  if (std::size(kModes) != static_cast<std::size_t>(Mode::kCount)) return false;
  for (std::size_t i = 0; i < std::size(kModes); ++i)
    if (static_cast<std::size_t>(kModes[i].mode) != i) return false;
  return true;
}
static_assert(in_mode_order(), "kModes: one row per Mode, in its order");

std::string bytes_of(const Terminfo& ti, const Bytes& b) {
  if (b.fixed != nullptr) return b.fixed;
  return ti.str(b.cap);
}

}  // namespace

TerminalModes::TerminalModes(const Terminfo& terminfo, bool mouse) {
  for (const ModeSwitch& m : kModes) {
    const int i = static_cast<int>(m.mode);
    on_[i] = bytes_of(terminfo, m.on);
    off_[i] = bytes_of(terminfo, m.off);
    const bool wanted = m.mode != Mode::kMouse || mouse;
    const bool present = m.needs == StringCap::kCount || !terminfo.str(m.needs).empty();
    if (wanted && present && !on_[i].empty() && !off_[i].empty())
      available_ = available_.with(m.mode);
  }
}

template <class Send>
void TerminalModes::each_off(ModeSet going, Send send) const {
  const std::string* sent[kModeCount] = {};
  int n = 0;
  for (const ModeSwitch& m : kModes) {
    const std::string& off = off_[static_cast<int>(m.mode)];
    if (!going.has(m.mode) ||
        std::any_of(sent, sent + n, [&](const std::string* s) { return *s == off; }))
      continue;
    send(off);
    sent[n++] = &off;
  }
}

void TerminalModes::change_to(ModeSet wanted, std::string* out) {
  wanted = wanted & available_;
  if (known_ && wanted == current_) return;  // every paint asks; most change nothing
  // Off first: a mode's off bytes may undo another's on bytes (cnorm
  // shows the cursor that civis hid).
  ModeSet going;
  for (const ModeSwitch& m : kModes)
    going = going.with(m.mode, available_.has(m.mode) && !wanted.has(m.mode) &&
                                   (!known_ || current_.has(m.mode)));
  each_off(going, [out](const std::string& off) { *out += off; });
  for (const ModeSwitch& m : kModes) {
    const int i = static_cast<int>(m.mode);
    if (wanted.has(m.mode) && (!known_ || !current_.has(m.mode))) *out += on_[i];
  }
  current_ = wanted;
  known_ = true;
}

std::vector<std::string> TerminalModes::every_mode_off() const {
  std::vector<std::string> pieces;
  each_off(available_, [&pieces](const std::string& off) { pieces.push_back(off); });
  return pieces;
}

}  // namespace platform
