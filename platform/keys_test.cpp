#include "platform/keys.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace platform {
namespace {

constexpr int kDelay = 25;
constexpr int kPause = -1;  // in a script: no byte within any bounded wait
constexpr Key kNoOp{kNoOpScan, 0};

// Terminal bytes as the decoder would read them, one per read.
class Script : public ByteSource {
 public:
  struct Exhausted {};
  explicit Script(std::vector<int> bytes) : bytes_(std::move(bytes)) {}

  int read_byte(int timeout_ms) override {
    if (timeout_ms >= 0 && timeout_ms > longest_bounded_wait) longest_bounded_wait = timeout_ms;
    while (next_ < bytes_.size()) {
      const int b = bytes_[next_++];
      if (b != kPause) return b;
      if (timeout_ms >= 0) return -1;  // a pause while waiting forever is nothing
    }
    if (timeout_ms < 0) throw Exhausted{};
    return -1;
  }

  int longest_bounded_wait = 0;

 private:
  std::vector<int> bytes_;
  std::size_t next_ = 0;
};

std::vector<int> bytes_of(std::string_view s) {
  std::vector<int> v;
  for (char c : s) v.push_back(static_cast<unsigned char>(c));
  return v;
}

std::string format(const std::vector<Key>& keys) {
  std::string s;
  for (const Key& k : keys) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%s%02X:%02X", s.empty() ? "" : " ", k.scan, k.ch);
    s += buf;
  }
  return s;
}

// Every key the script makes, until the decoder waits past its end.
std::vector<Key> keys_of(std::vector<int> script, std::string_view codeset = "UTF-8",
                         std::vector<std::pair<std::string, Key>> extra = {}) {
  KeyDecoder decoder(kDelay, codeset, std::move(extra));
  Script source(std::move(script));
  std::vector<Key> keys;
  try {
    for (;;) keys.push_back(decoder.next(source));
  } catch (const Script::Exhausted&) {
  }
  EXPECT_LE(source.longest_bounded_wait, kDelay);
  return keys;
}

TEST(KeyDecoder, SingleBytes) {
  struct Case {
    int byte;
    Key key;
  };
  const std::vector<Case> cases = {
      // Letters either case, by the key they are on.
      {'a', {0x1D, 'a'}},
      {'A', {0x1D, 'A'}},
      {'q', {0x10, 'q'}},
      {'Q', {0x10, 'Q'}},
      {'m', {0x2F, 'm'}},
      // Digits: 2, 4, 6, 8 act as the keypad.
      {'1', {0x01, '1'}},
      {'2', {0x4B, '2'}},
      {'4', {0x46, '4'}},
      {'6', {0x48, '6'}},
      {'8', {0x43, '8'}},
      {'0', {0x0A, '0'}},
      // Symbols, unshifted and shifted, by their key.
      {'"', {0x02, '"'}},
      {'(', {0x08, '('}},
      {'=', {0x0B, '='}},
      {'`', {0x0C, '`'}},
      {'|', {0x0D, '|'}},
      {'~', {0x1A, '~'}},
      {'{', {0x1B, '{'}},
      {'+', {0x26, '+'}},
      {'*', {0x27, '*'}},
      {'}', {0x28, '}'}},
      {'<', {0x30, '<'}},
      {'?', {0x32, '?'}},
      {'_', {0x33, '_'}},
      {' ', {0x34, ' '}},
      // Named control keys win over Ctrl with a letter.
      {0x0D, {0x1C, 0x0D}},
      {0x7F, {0x0E, 0x08}},
      {0x08, {0x0E, 0x08}},
      {0x09, {0x0F, 0x09}},
      // Ctrl with a letter.
      {0x01, {0x1D, 0x01}},
      {0x03, {0x2B, 0x03}},
      {0x0A, {0x23, 0x0A}},
      {0x11, {0x10, 0x11}},
      {0x1A, {0x29, 0x1A}},
      // Other control bytes: no operation, and never ESC, Q or RETURN.
      {0x00, kNoOp},
      {0x1C, kNoOp},
      {0x1D, kNoOp},
      {0x1F, kNoOp},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("byte " + std::to_string(c.byte));
    EXPECT_EQ(format(keys_of({c.byte})), format({c.key}));
  }
}

TEST(KeyDecoder, EveryPrintableCharacterIsItselfOnAMainKey) {
  for (int c = 0x20; c < 0x7F; ++c) {
    const std::vector<Key> keys = keys_of({c});
    ASSERT_EQ(keys.size(), 1u) << static_cast<char>(c);
    EXPECT_EQ(keys[0].ch, c) << static_cast<char>(c);
    EXPECT_NE(keys[0].scan, kNoOpScan) << static_cast<char>(c);
    if (c >= 'a' && c <= 'z') {
      EXPECT_EQ(keys_of({c - 0x20})[0].scan, keys[0].scan) << static_cast<char>(c);
    }
  }
}

TEST(KeyDecoder, NamedKeySequences) {
  struct Case {
    std::string bytes;
    Key key;
  };
  const std::vector<Case> cases = {
      {"\x1b[A", {0x3A, 0}},    {"\x1b[B", {0x3D, 0}},    {"\x1b[C", {0x3C, 0}},
      {"\x1b[D", {0x3B, 0}},    {"\x1bOA", {0x3A, 0}},    {"\x1bOB", {0x3D, 0}},
      {"\x1bOC", {0x3C, 0}},    {"\x1bOD", {0x3B, 0}},    {"\x1b[H", {0x3E, 0}},
      {"\x1b[1~", {0x3E, 0}},   {"\x1bOH", {0x3E, 0}},    {"\x1b[7~", {0x3E, 0}},
      {"\x1b[1;2H", {0xAE, 0}}, {"\x1b[1;2~", {0xAE, 0}}, {"\x1bO2H", {0xAE, 0}},
      {"\x1b[5~", {0x37, 0}},   {"\x1b[6~", {0x36, 0}},   {"\x1b[2~", {0x38, 0}},
      {"\x1b[3~", {0x39, 0}},   {"\x1bOP", {0x3F, 0}},    {"\x1b[11~", {0x3F, 0}},
      {"\x1b[[A", {0x3F, 0}},   {"\x1bOQ", {0x63, 0}},    {"\x1b[12~", {0x63, 0}},
      {"\x1bOS", {0x65, 0}},    {"\x1b[14~", {0x65, 0}},  {"\x1b[15~", {0x66, 0}},
      {"\x1b[17~", {0x67, 0}},  {"\x1b[18~", {0x68, 0}},  {"\x1b[19~", {0x69, 0}},
      {"\x1b[20~", {0x6A, 0}},  {"\x1b[21~", {0x6B, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.bytes));
    EXPECT_EQ(format(keys_of(bytes_of(c.bytes))), format({c.key}));
  }
}

TEST(KeyDecoder, EscapeAloneAndSequencesThatAreNoKey) {
  const Key esc{0x00, 0x1B}, x{0x2A, 'x'}, up{0x3A, 0}, ret{0x1C, 0x0D};
  struct Case {
    const char* what;
    std::vector<int> script;
    std::vector<Key> keys;
  };
  const std::vector<Case> cases = {
      {"lone ESC", {0x1B, kPause, 'x'}, {esc, x}},
      {"lone ESC at the end", {0x1B}, {esc}},
      {"ESC, then a sequence", {0x1B, kPause, 0x1B, '[', 'A'}, {esc, up}},
      {"Alt-x", {0x1B, 'x', 'x'}, {kNoOp, x}},
      {"Alt-O", {0x1B, 'O', kPause, 'x'}, {kNoOp, x}},
      {"Alt with a UTF-8 character", {0x1B, 0xE3, 0x81, 0x82, 'x'}, {kNoOp, x}},
      {"Alt-ESC", {0x1B, 0x1B, kPause, 'x'}, {kNoOp, x}},
      {"Alt-up as ESC ESC [ A", {0x1B, 0x1B, '[', 'A', 'x'}, {kNoOp, x}},
      {"three ESCs", {0x1B, 0x1B, 0x1B, kPause}, {kNoOp, esc}},
      {"Ctrl-up", {0x1B, '[', '1', ';', '5', 'A', 'x'}, {kNoOp, x}},
      {"back-tab", {0x1B, '[', 'Z', 'x'}, {kNoOp, x}},
      {"End", {0x1B, 'O', 'F', 'x'}, {kNoOp, x}},
      {"Shift-F2", {0x1B, 'O', '2', 'Q', 'x'}, {kNoOp, x}},
      {"Linux console F6", {0x1B, '[', '[', 'F', 'x'}, {kNoOp, x}},
      {"CSI cut short by a pause", {0x1B, '[', kPause, 'x'}, {kNoOp, x}},
      {"CSI parameters cut short", {0x1B, '[', '1', ';', '5', kPause, 'x'}, {kNoOp, x}},
      {"CSI broken by a control byte", {0x1B, '[', '1', 0x0D}, {kNoOp, ret}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(format(keys_of(c.script)), format(c.keys));
  }
}

TEST(KeyDecoder, TerminalSequencesComeFirst) {
  const Key f1{0x62, 0}, custom{0x99, 0};
  const std::vector<std::pair<std::string, Key>> extra = {
      {"\x1b[A", f1}, {"\x1b[25~", custom}, {"x", custom}};
  EXPECT_EQ(format(keys_of(bytes_of("\x1b[A\x1b[25~\x1b[B"
                                    "x"),
                           "UTF-8", extra)),
            format({f1, custom, {0x3D, 0}, {0x2A, 'x'}}));
}

TEST(KeyDecoder, CharactersBeyondAscii) {
  const Key x{0x2A, 'x'};
  struct Case {
    const char* codeset;
    std::vector<int> script;
    std::vector<Key> keys;
  };
  const std::vector<Case> cases = {
      // A Shift-JIS character comes as its lead byte, then its trail byte.
      {"UTF-8", bytes_of("あx"), {{kNoOpScan, 0x82}, {kNoOpScan, 0xA0}, x}},
      {"UTF-8", bytes_of("ｱ"), {{kNoOpScan, 0xB1}}},
      {"UTF-8", bytes_of("😀x"), {x}},  // Shift-JIS lacks it
      {"UTF-8", {0xFF, 'x'}, {x}},     // not UTF-8
      {"UTF-8", {0xE3, 'x'}, {x}},     // broken by an ASCII key
      {"UTF-8", {0xE3, 0xE3, 0x81, 0x82}, {{kNoOpScan, 0x82}, {kNoOpScan, 0xA0}}},
      {"UTF-8", {0xE3, 0x81, kPause, 'x'}, {x}},  // cut short
      {"EUC-JP", {0xA4, 0xA2}, {{kNoOpScan, 0x82}, {kNoOpScan, 0xA0}}},
      {"SHIFT_JIS", {0x83, 0x41}, {{kNoOpScan, 0x83}, {kNoOpScan, 0x41}}},
      {"ANSI_X3.4-1968", {0xE3, 0x81, 0x82, 'x'}, {x}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.codeset) + " " + testing::PrintToString(c.script));
    EXPECT_EQ(format(keys_of(c.script, c.codeset)), format(c.keys));
  }
}

}  // namespace
}  // namespace platform
