// Terminal bytes to PC-98 keys, by table: one entry per ASCII byte, one per
// known escape sequence.
#include "platform/keys.hpp"

#include <array>

namespace platform {
namespace {

constexpr unsigned char kEsc = 0x1B;
constexpr Key kNoOp{kNoOpScan, 0};
constexpr Key kEscKey{0x00, kEsc};

// The main keys of the PC-98 keyboard with the characters they type,
// unshifted and shifted (the same character twice where the key has no
// shifted one).
struct MainKey {
  std::uint8_t scan;
  char plain, shifted;
};
constexpr MainKey kMainKeys[] = {
    {0x01, '1', '!'}, {0x02, '2', '"'},  {0x03, '3', '#'},  {0x04, '4', '$'}, {0x05, '5', '%'},
    {0x06, '6', '&'}, {0x07, '7', '\''}, {0x08, '8', '('},  {0x09, '9', ')'}, {0x0A, '0', '0'},
    {0x0B, '-', '='}, {0x0C, '^', '`'},  {0x0D, '\\', '|'}, {0x10, 'q', 'Q'}, {0x11, 'w', 'W'},
    {0x12, 'e', 'E'}, {0x13, 'r', 'R'},  {0x14, 't', 'T'},  {0x15, 'y', 'Y'}, {0x16, 'u', 'U'},
    {0x17, 'i', 'I'}, {0x18, 'o', 'O'},  {0x19, 'p', 'P'},  {0x1A, '@', '~'}, {0x1B, '[', '{'},
    {0x1D, 'a', 'A'}, {0x1E, 's', 'S'},  {0x1F, 'd', 'D'},  {0x20, 'f', 'F'}, {0x21, 'g', 'G'},
    {0x22, 'h', 'H'}, {0x23, 'j', 'J'},  {0x24, 'k', 'K'},  {0x25, 'l', 'L'}, {0x26, ';', '+'},
    {0x27, ':', '*'}, {0x28, ']', '}'},  {0x29, 'z', 'Z'},  {0x2A, 'x', 'X'}, {0x2B, 'c', 'C'},
    {0x2C, 'v', 'V'}, {0x2D, 'b', 'B'},  {0x2E, 'n', 'N'},  {0x2F, 'm', 'M'}, {0x30, ',', '<'},
    {0x31, '.', '>'}, {0x32, '/', '?'},  {0x33, '_', '_'},  {0x34, ' ', ' '},
};

// A terminal cannot tell the keypad from the digit row; these digits act as
// the keypad's cursor keys.
struct KeypadDigit {
  char digit;
  std::uint8_t scan;
};
constexpr KeypadDigit kKeypadDigits[] = {{'2', 0x4B}, {'4', 0x46}, {'6', 0x48}, {'8', 0x43}};

// Control bytes that are keys of their own; they win over Ctrl-letter.
struct NamedControl {
  unsigned char byte;
  Key key;
};
constexpr NamedControl kNamedControls[] = {
    {0x08, {0x0E, 0x08}},  // BACKSPACE
    {0x7F, {0x0E, 0x08}},  // BACKSPACE as most terminals send it
    {0x09, {0x0F, 0x09}},  // TAB
    {0x0D, {0x1C, 0x0D}},  // RETURN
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
constexpr Key kUp{0x3A, 0}, kDown{0x3D, 0}, kLeft{0x3B, 0}, kRight{0x3C, 0};
constexpr Key kHome{0x3E, 0}, kShiftHome{0xAE, 0}, kHelp{0x3F, 0};
constexpr Sequence kBuiltIn[] = {
    {"[A", kUp},           {"[B", kDown},         {"[C", kRight},      {"[D", kLeft},
    {"OA", kUp},           {"OB", kDown},         {"OC", kRight},      {"OD", kLeft},
    {"[H", kHome},         {"[1~", kHome},        {"OH", kHome},       {"[7~", kHome},
    {"[1;2H", kShiftHome}, {"[1;2~", kShiftHome}, {"O2H", kShiftHome}, {"[7$", kShiftHome},
    {"[5~", {0x37, 0}},                         // Page Up: ROLL DOWN
    {"[6~", {0x36, 0}},                         // Page Down: ROLL UP
    {"[2~", {0x38, 0}},    {"[3~", {0x39, 0}},  // Insert, Delete
    {"OP", kHelp},         {"OQ", {0x63, 0}},     {"OR", {0x64, 0}},   {"OS", {0x65, 0}},
    {"[11~", kHelp},       {"[12~", {0x63, 0}},   {"[13~", {0x64, 0}}, {"[14~", {0x65, 0}},
    {"[[A", kHelp},        {"[[B", {0x63, 0}},    {"[[C", {0x64, 0}},  {"[[D", {0x65, 0}},
    {"[[E", {0x66, 0}},    {"[15~", {0x66, 0}},   {"[17~", {0x67, 0}}, {"[18~", {0x68, 0}},
    {"[19~", {0x69, 0}},   {"[20~", {0x6A, 0}},   {"[21~", {0x6B, 0}},
};

bool is_final(unsigned char c) { return c >= 0x40 && c <= 0x7E; }
bool fits_sequence(unsigned char c) { return c >= 0x20 && c <= 0x7E; }

}  // namespace

KeyDecoder::KeyDecoder(int esc_delay_ms, std::string_view codeset,
                       std::vector<std::pair<std::string, Key>> extra)
    : esc_delay_ms_(esc_delay_ms < 0 ? 0 : esc_delay_ms), input_(codeset) {
  for (auto& e : extra)
    if (e.first.size() >= 2 && static_cast<unsigned char>(e.first[0]) == kEsc)
      sequences_.push_back(std::move(e));
  for (const Sequence& s : kBuiltIn) sequences_.emplace_back(std::string(1, kEsc) + s.bytes, s.key);
}

Key KeyDecoder::next(ByteSource& source) {
  if (!pending_.empty()) {
    const Key k = pending_.front();
    pending_.pop_front();
    return k;
  }
  return decode(source);
}

int KeyDecoder::read(ByteSource& source, int timeout_ms) {
  if (!unread_.empty()) {
    const auto b = static_cast<unsigned char>(unread_.front());
    unread_.erase(0, 1);
    return b;
  }
  return source.read_byte(timeout_ms);
}

Key KeyDecoder::decode(ByteSource& source) {
  for (;;) {
    const int b = read(source, -1);
    if (b < 0) continue;  // a pause is nothing while waiting for a key
    if (b == kEsc) return escape(source);
    if (b < 0x80) return kAsciiKeys[b];
    std::string sjis;
    if (read_character(source, static_cast<unsigned char>(b), &sjis) && !sjis.empty()) {
      for (std::size_t i = 1; i < sjis.size(); ++i)
        pending_.push_back({kNoOpScan, static_cast<std::uint8_t>(sjis[i])});
      return {kNoOpScan, static_cast<std::uint8_t>(sjis[0])};
    }
  }
}

Key KeyDecoder::escape(ByteSource& source) {
  const int b = read(source, esc_delay_ms_);
  if (b < 0) return kEscKey;
  if (b != kEsc) return sequence(source, static_cast<unsigned char>(b));
  // ESC ESC: Alt with ESC, or Alt with a key that sends a sequence of its
  // own. One key either way, and not the keys its bytes would make.
  const int c = read(source, esc_delay_ms_);
  if (c == kEsc)
    unread_.insert(unread_.begin(), static_cast<char>(c));
  else if (c >= 0)
    sequence(source, static_cast<unsigned char>(c));
  return kNoOp;
}

Key KeyDecoder::sequence(ByteSource& source, unsigned char first) {
  std::string seq{static_cast<char>(kEsc), static_cast<char>(first)};
  for (;;) {
    bool longer = false;
    for (const auto& [bytes, key] : sequences_) {
      if (bytes == seq) return key;
      if (bytes.size() > seq.size() && bytes.compare(0, seq.size(), seq) == 0) longer = true;
    }
    if (!longer) break;
    const int b = read(source, esc_delay_ms_);
    if (b < 0) return kNoOp;  // cut short: what came is dropped
    seq += static_cast<char>(b);
  }
  return skip_sequence(source, seq);
}

Key KeyDecoder::skip_sequence(ByteSource& source, const std::string& seq) {
  const auto intro = static_cast<unsigned char>(seq[1]);
  if (intro != '[' && intro != 'O') {
    // Alt with one character: a whole one when it is beyond ASCII.
    unread_.insert(0, seq.substr(2));
    if (intro >= 0x80) {
      std::string ignored;
      read_character(source, intro, &ignored);
    }
    return kNoOp;
  }
  // A control sequence runs to its final byte. ESC [ [ takes one byte more
  // (the Linux console's function keys). A byte that cannot be part of one
  // ends it and is the start of the next key.
  for (std::size_t i = 2;; ++i) {
    int b;
    if (i < seq.size()) {
      b = static_cast<unsigned char>(seq[i]);
    } else {
      b = read(source, esc_delay_ms_);
      if (b < 0) return kNoOp;
    }
    if (!fits_sequence(static_cast<unsigned char>(b))) {
      unread_.insert(0, i < seq.size() ? seq.substr(i) : std::string(1, static_cast<char>(b)));
      return kNoOp;
    }
    if (i == 2 && intro == '[' && b == '[') continue;
    if (is_final(static_cast<unsigned char>(b))) {
      if (i + 1 < seq.size()) unread_.insert(0, seq.substr(i + 1));
      return kNoOp;
    }
  }
}

bool KeyDecoder::read_character(ByteSource& source, unsigned char first, std::string* sjis) {
  input_.reset();
  int b = first;
  for (int fed = 1;; ++fed) {
    switch (input_.feed(static_cast<unsigned char>(b), sjis)) {
      case sjis::InputConverter::Result::kDone:
        return true;
      case sjis::InputConverter::Result::kInvalid:
        // The byte that broke the character may begin the next key.
        if (fed > 1) unread_.insert(unread_.begin(), static_cast<char>(b));
        return false;
      case sjis::InputConverter::Result::kMore:
        break;
    }
    b = read(source, esc_delay_ms_);
    if (b < 0) {
      input_.reset();
      return false;
    }
  }
}

}  // namespace platform
