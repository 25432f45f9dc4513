// Terminal bytes to PC-98 keys, by table: one entry per ASCII byte, one per
// known escape sequence.
#include "platform/keys.hpp"

#include <array>

#include "platform/scan_codes.hpp"

namespace platform {
namespace {

constexpr unsigned char kEsc = 0x1B;
constexpr Key kNoOp{scan::kNoOp, 0};
constexpr Key kEscKey{scan::kEsc, kEsc};

// The main keys of the PC-98 keyboard with the characters they type,
// unshifted and shifted (the same character twice where the key has no
// shifted one).
struct MainKey {
  std::uint8_t scan;
  char plain, shifted;
};
constexpr MainKey kMainKeys[] = {
    {scan::k1, '1', '!'},
    {scan::k2, '2', '"'},
    {scan::k3, '3', '#'},
    {scan::k4, '4', '$'},
    {scan::k5, '5', '%'},
    {scan::k6, '6', '&'},
    {scan::k7, '7', '\''},
    {scan::k8, '8', '('},
    {scan::k9, '9', ')'},
    {scan::k0, '0', '0'},
    {scan::kMinus, '-', '='},
    {scan::kCaret, '^', '`'},
    {scan::kYen, '\\', '|'},
    {scan::kQ, 'q', 'Q'},
    {scan::kW, 'w', 'W'},
    {scan::kE, 'e', 'E'},
    {scan::kR, 'r', 'R'},
    {scan::kT, 't', 'T'},
    {scan::kY, 'y', 'Y'},
    {scan::kU, 'u', 'U'},
    {scan::kI, 'i', 'I'},
    {scan::kO, 'o', 'O'},
    {scan::kP, 'p', 'P'},
    {scan::kAt, '@', '~'},
    {scan::kLeftBracket, '[', '{'},
    {scan::kA, 'a', 'A'},
    {scan::kS, 's', 'S'},
    {scan::kD, 'd', 'D'},
    {scan::kF, 'f', 'F'},
    {scan::kG, 'g', 'G'},
    {scan::kH, 'h', 'H'},
    {scan::kJ, 'j', 'J'},
    {scan::kK, 'k', 'K'},
    {scan::kL, 'l', 'L'},
    {scan::kSemicolon, ';', '+'},
    {scan::kColon, ':', '*'},
    {scan::kRightBracket, ']', '}'},
    {scan::kZ, 'z', 'Z'},
    {scan::kX, 'x', 'X'},
    {scan::kC, 'c', 'C'},
    {scan::kV, 'v', 'V'},
    {scan::kB, 'b', 'B'},
    {scan::kN, 'n', 'N'},
    {scan::kM, 'm', 'M'},
    {scan::kComma, ',', '<'},
    {scan::kPeriod, '.', '>'},
    {scan::kSlash, '/', '?'},
    {scan::kUnderscore, '_', '_'},
    {scan::kSpace, ' ', ' '},
};

// A terminal cannot tell the keypad from the digit row; these digits act as
// the keypad's cursor keys.
struct KeypadDigit {
  char digit;
  std::uint8_t scan;
};
constexpr KeypadDigit kKeypadDigits[] = {
    {'2', scan::kPad2}, {'4', scan::kPad4}, {'6', scan::kPad6}, {'8', scan::kPad8}};

// Control bytes that are keys of their own; they win over Ctrl-letter.
struct NamedControl {
  unsigned char byte;
  Key key;
};
constexpr NamedControl kNamedControls[] = {
    {0x08, {scan::kBackspace, 0x08}},
    {0x7F, {scan::kBackspace, 0x08}},  // as most terminals send it
    {0x09, {scan::kTab, 0x09}},
    {0x0D, {scan::kReturn, 0x0D}},
};

constexpr std::array<Key, 0x80> make_ascii_keys() {
  std::array<Key, 0x80> keys{};
  for (Key& k : keys) k = kNoOp;
  for (const MainKey& m : kMainKeys) {
    keys[static_cast<unsigned char>(m.plain)] = {m.scan, static_cast<std::uint8_t>(m.plain)};
    keys[static_cast<unsigned char>(m.shifted)] = {m.scan, static_cast<std::uint8_t>(m.shifted)};
  }
  for (const KeypadDigit& d : kKeypadDigits)
    keys[static_cast<unsigned char>(d.digit)] = {d.scan, static_cast<std::uint8_t>(d.digit)};
  for (int c = 0x01; c <= 0x1A; ++c)  // Ctrl with a letter
    keys[c] = {keys['a' + c - 1].scan, static_cast<std::uint8_t>(c)};
  for (const NamedControl& n : kNamedControls) keys[n.byte] = n.key;
  return keys;
}
constexpr std::array<Key, 0x80> kAsciiKeys = make_ascii_keys();

// The xterm, tmux, rxvt and Linux console sequences, without their ESC.
struct Sequence {
  const char* bytes;
  Key key;
};
constexpr Key named(std::uint8_t code) { return {code, 0}; }
constexpr Sequence kBuiltIn[] = {
    {"[A", named(scan::kUp)},
    {"[B", named(scan::kDown)},
    {"[C", named(scan::kRight)},
    {"[D", named(scan::kLeft)},
    {"OA", named(scan::kUp)},
    {"OB", named(scan::kDown)},
    {"OC", named(scan::kRight)},
    {"OD", named(scan::kLeft)},
    {"[H", named(scan::kHome)},
    {"[1~", named(scan::kHome)},
    {"OH", named(scan::kHome)},
    {"[7~", named(scan::kHome)},
    {"[1;2H", named(scan::kShiftHome)},
    {"[1;2~", named(scan::kShiftHome)},
    {"O2H", named(scan::kShiftHome)},
    {"[7$", named(scan::kShiftHome)},
    {"[5~", named(scan::kRollDown)},  // Page Up
    {"[6~", named(scan::kRollUp)},    // Page Down
    {"[2~", named(scan::kIns)},
    {"[3~", named(scan::kDel)},
    {"OP", named(scan::kHelp)},
    {"OQ", named(scan::kF2)},
    {"OR", named(scan::kF3)},
    {"OS", named(scan::kF4)},
    {"[11~", named(scan::kHelp)},
    {"[12~", named(scan::kF2)},
    {"[13~", named(scan::kF3)},
    {"[14~", named(scan::kF4)},
    {"[[A", named(scan::kHelp)},
    {"[[B", named(scan::kF2)},
    {"[[C", named(scan::kF3)},
    {"[[D", named(scan::kF4)},
    {"[[E", named(scan::kF5)},
    {"[15~", named(scan::kF5)},
    {"[17~", named(scan::kF6)},
    {"[18~", named(scan::kF7)},
    {"[19~", named(scan::kF8)},
    {"[20~", named(scan::kF9)},
    {"[21~", named(scan::kF10)},
    // The keypad in the application mode that the keypad mode (smkx) turns
    // on: each key with the character it types in the numeric mode.
    {"Op", {scan::kPad0, '0'}},
    {"Oq", {scan::kPad1, '1'}},
    {"Or", {scan::kPad2, '2'}},
    {"Os", {scan::kPad3, '3'}},
    {"Ot", {scan::kPad4, '4'}},
    {"Ou", {scan::kPad5, '5'}},
    {"Ov", {scan::kPad6, '6'}},
    {"Ow", {scan::kPad7, '7'}},
    {"Ox", {scan::kPad8, '8'}},
    {"Oy", {scan::kPad9, '9'}},
    {"Ok", {scan::kPadPlus, '+'}},
    {"Om", {scan::kPadMinus, '-'}},
    {"Oj", {scan::kPadStar, '*'}},
    {"Oo", {scan::kPadSlash, '/'}},
    {"On", {scan::kPadPeriod, '.'}},
    {"Ol", {scan::kPadComma, ','}},
    {"OX", {scan::kPadEquals, '='}},
    {"OM", {scan::kReturn, 0x0D}},
};

bool is_final(unsigned char c) { return c >= 0x40 && c <= 0x7E; }
bool fits_sequence(unsigned char c) { return c >= 0x20 && c <= 0x7E; }

unsigned char byte_at(std::string_view s, std::size_t i) {
  return static_cast<unsigned char>(s[i]);
}

Parsed key(std::size_t length, Key k) { return Parsed::complete(length, Event::of(k)); }

}  // namespace

KeyDecoder::KeyDecoder(std::string_view codeset, std::vector<std::pair<std::string, Key>> extra)
    : input_(codeset) {
  for (auto& e : extra)
    if (e.first.size() >= 2 && static_cast<unsigned char>(e.first[0]) == kEsc)
      sequences_.push_back(std::move(e));
  terminal_sequences_ = sequences_.size();
  for (const Sequence& s : kBuiltIn) sequences_.emplace_back(std::string(1, kEsc) + s.bytes, s.key);
}

bool KeyDecoder::has_sequence(std::string_view bytes) const {
  for (std::size_t i = 0; i < terminal_sequences_; ++i)
    if (sequences_[i].first == bytes) return true;
  return false;
}

Parsed KeyDecoder::parse(std::string_view input, bool expired) const {
  const unsigned char b = byte_at(input, 0);
  if (b != kEsc) return b < 0x80 ? key(1, kAsciiKeys[b]) : character(input, 0, expired);
  if (input.size() == 1) return expired ? key(1, kEscKey) : Parsed::partial();
  if (byte_at(input, 1) != kEsc) return sequence(input, expired);
  // ESC ESC: Alt with ESC, or Alt with a key that sends a sequence of its
  // own. One key either way, and not the keys its bytes would make; a third
  // ESC begins the next key.
  if (input.size() == 2) return expired ? key(2, kNoOp) : Parsed::partial();
  if (byte_at(input, 2) == kEsc) return key(2, kNoOp);
  const Parsed inner = sequence(input.substr(1), expired);
  if (inner.verdict == Parsed::Verdict::kPartial) return inner;
  return key(1 + inner.length, kNoOp);
}

// input begins with ESC and a byte that is not ESC. The longest key its
// bytes make wins: a key string that is the head of another (an entry's
// ESC [ 1 before Home's ESC [ 1 ~) is that key only when no more of the
// longer one comes.
Parsed KeyDecoder::sequence(std::string_view input, bool expired) const {
  std::size_t matched = 0;  // the length of the longest key found, 0 for none
  Key found = kNoOp;
  for (std::size_t length = 2; length <= input.size(); ++length) {
    const std::string_view seq = input.substr(0, length);
    bool exact = false, longer = false;
    for (const auto& [bytes, k] : sequences_) {
      if (!exact && bytes == seq) {
        exact = true;  // the first of equal strings: the terminal's own
        found = k;
      } else if (bytes.size() > length && bytes.compare(0, length, seq) == 0) {
        longer = true;
      }
    }
    if (exact) matched = length;
    if (!longer) break;
    if (length == input.size()) {
      if (!expired) return Parsed::partial();
      // Cut short: what came is the key it holds, or dropped.
      return matched != 0 ? key(matched, found) : key(length, kNoOp);
    }
  }
  // A key string that stops inside a control sequence which the bytes after
  // it carry on (ESC [ 1, then ; 5 A) is not that key: the whole sequence
  // is one that no key has, never keys of its own bytes.
  const bool carried_on = matched != 0 && matched < input.size() && byte_at(input, 1) == '[' &&
                          !is_final(byte_at(input, matched - 1)) &&
                          fits_sequence(byte_at(input, matched));
  if (matched != 0 && !carried_on) return key(matched, found);
  return skip_sequence(input, expired);
}

Parsed KeyDecoder::skip_sequence(std::string_view input, bool expired) const {
  const unsigned char intro = byte_at(input, 1);
  if (intro != '[' && intro != 'O') {
    // Alt with one character: a whole one when it is beyond ASCII.
    if (intro < 0x80) return key(2, kNoOp);
    const Parsed c = character(input, 1, expired);
    if (c.verdict == Parsed::Verdict::kPartial) return c;
    return key(1 + c.length, kNoOp);
  }
  // A control sequence runs to its final byte. ESC [ [ takes one byte more
  // (the Linux console's function keys). A byte that cannot be part of one
  // ends it and is the start of the next key.
  for (std::size_t i = 2;; ++i) {
    if (i == input.size()) return expired ? key(i, kNoOp) : Parsed::partial();
    const unsigned char b = byte_at(input, i);
    if (!fits_sequence(b)) return key(i, kNoOp);
    if (i == 2 && intro == '[' && b == '[') continue;
    if (is_final(b)) return key(i + 1, kNoOp);
  }
}

Parsed KeyDecoder::character(std::string_view input, std::size_t start, bool expired) const {
  input_.reset();
  std::string sjis;
  for (std::size_t i = start;; ++i) {
    if (i == input.size()) {
      input_.reset();
      // Cut short: the bytes are dropped.
      return expired ? Parsed::complete(i - start) : Parsed::partial();
    }
    const std::size_t fed = i - start + 1;
    switch (input_.feed(byte_at(input, i), &sjis)) {
      case sjis::InputConverter::Result::kDone:
        if (sjis.empty()) return Parsed::complete(fed);
        if (sjis.size() == 1) return key(fed, {scan::kNoOp, static_cast<std::uint8_t>(sjis[0])});
        return Parsed::complete(fed,
                                Event::of(Key{scan::kNoOp, static_cast<std::uint8_t>(sjis[0])}),
                                Event::of(Key{scan::kNoOp, static_cast<std::uint8_t>(sjis[1])}));
      case sjis::InputConverter::Result::kInvalid:
        // The byte that broke the character may begin the next key.
        return Parsed::complete(fed > 1 ? fed - 1 : 1);
      case sjis::InputConverter::Result::kMore:
        break;
    }
  }
}

}  // namespace platform
