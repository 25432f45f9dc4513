#include "platform/keys.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/scan_codes.hpp"
#include "tests/input_script.hpp"

namespace platform {
namespace {

using testing::bytes_of;
using testing::describe_keys;
using testing::kPause;

constexpr Key kNoOp{scan::kNoOp, 0};

// Every key the script makes, through the whole input chain.
std::vector<Key> keys_of(std::vector<int> script, std::string_view codeset = "UTF-8",
                         std::vector<std::pair<std::string, Key>> extra = {}) {
  std::vector<Key> keys;
  for (const Event& e : testing::events_of(std::move(script), codeset, std::move(extra))) {
    EXPECT_EQ(e.kind, Event::Kind::kKey) << testing::describe(e);
    keys.push_back(e.key);
  }
  return keys;
}

TEST(KeyDecoder, SingleBytes) {
  struct Case {
    int byte;
    Key key;
  };
  const std::vector<Case> cases = {
      // Letters either case, by the key they are on.
      {'a', {scan::kA, 'a'}},
      {'A', {scan::kA, 'A'}},
      {'q', {scan::kQ, 'q'}},
      {'Q', {scan::kQ, 'Q'}},
      {'m', {scan::kM, 'm'}},
      // Digits: 2, 4, 6, 8 act as the keypad.
      {'1', {scan::k1, '1'}},
      {'2', {scan::kPad2, '2'}},
      {'4', {scan::kPad4, '4'}},
      {'6', {scan::kPad6, '6'}},
      {'8', {scan::kPad8, '8'}},
      {'0', {scan::k0, '0'}},
      // Symbols, unshifted and shifted, by their key.
      {'"', {scan::k2, '"'}},
      {'(', {scan::k8, '('}},
      {'=', {scan::kMinus, '='}},
      {'`', {scan::kCaret, '`'}},
      {'|', {scan::kYen, '|'}},
      {'~', {scan::kAt, '~'}},
      {'{', {scan::kLeftBracket, '{'}},
      {'+', {scan::kSemicolon, '+'}},
      {'*', {scan::kColon, '*'}},
      {'}', {scan::kRightBracket, '}'}},
      {'<', {scan::kComma, '<'}},
      {'?', {scan::kSlash, '?'}},
      {'_', {scan::kUnderscore, '_'}},
      {' ', {scan::kSpace, ' '}},
      // Named control keys win over Ctrl with a letter.
      {0x0D, {scan::kReturn, 0x0D}},
      {0x7F, {scan::kBackspace, 0x08}},
      {0x08, {scan::kBackspace, 0x08}},
      {0x09, {scan::kTab, 0x09}},
      // Ctrl with a letter.
      {0x01, {scan::kA, 0x01}},
      {0x03, {scan::kC, 0x03}},
      {0x0A, {scan::kJ, 0x0A}},
      {0x11, {scan::kQ, 0x11}},
      {0x1A, {scan::kZ, 0x1A}},
      // Other control bytes: no operation, and never ESC, Q or RETURN.
      {0x00, kNoOp},
      {0x1C, kNoOp},
      {0x1D, kNoOp},
      {0x1F, kNoOp},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("byte " + std::to_string(c.byte));
    EXPECT_EQ(describe_keys(keys_of({c.byte})), describe_keys({c.key}));
  }
}

TEST(KeyDecoder, EveryPrintableCharacterIsItselfOnAMainKey) {
  for (int c = 0x20; c < 0x7F; ++c) {
    const std::vector<Key> keys = keys_of({c});
    ASSERT_EQ(keys.size(), 1u) << static_cast<char>(c);
    EXPECT_EQ(keys[0].ch, c) << static_cast<char>(c);
    EXPECT_NE(keys[0].scan, scan::kNoOp) << static_cast<char>(c);
    if (c >= 'a' && c <= 'z') {
      EXPECT_EQ(keys_of({c - 0x20})[0].scan, keys[0].scan) << static_cast<char>(c);
    }
  }
}

TEST(KeyDecoder, NamedKeySequences) {
  struct Case {
    std::string bytes;
    std::uint8_t scan;
  };
  const std::vector<Case> cases = {
      {"\x1b[A", scan::kUp},           {"\x1b[B", scan::kDown},
      {"\x1b[C", scan::kRight},        {"\x1b[D", scan::kLeft},
      {"\x1bOA", scan::kUp},           {"\x1bOB", scan::kDown},
      {"\x1bOC", scan::kRight},        {"\x1bOD", scan::kLeft},
      {"\x1b[H", scan::kHome},         {"\x1b[1~", scan::kHome},
      {"\x1bOH", scan::kHome},         {"\x1b[7~", scan::kHome},
      {"\x1b[1;2H", scan::kShiftHome}, {"\x1b[1;2~", scan::kShiftHome},
      {"\x1bO2H", scan::kShiftHome},   {"\x1b[5~", scan::kRollDown},
      {"\x1b[6~", scan::kRollUp},      {"\x1b[2~", scan::kIns},
      {"\x1b[3~", scan::kDel},         {"\x1bOP", scan::kHelp},
      {"\x1b[11~", scan::kHelp},       {"\x1b[[A", scan::kHelp},
      {"\x1bOQ", scan::kF2},           {"\x1b[12~", scan::kF2},
      {"\x1bOS", scan::kF4},           {"\x1b[14~", scan::kF4},
      {"\x1b[15~", scan::kF5},         {"\x1b[17~", scan::kF6},
      {"\x1b[18~", scan::kF7},         {"\x1b[19~", scan::kF8},
      {"\x1b[20~", scan::kF9},         {"\x1b[21~", scan::kF10},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.bytes));
    EXPECT_EQ(describe_keys(keys_of(bytes_of(c.bytes))), describe_keys({{c.scan, 0}}));
  }
}

// With the keypad mode on (smkx), xterm's keypad sends its application
// sequences: the keys must stay the keypad's, with the characters they type,
// so that 2, 4, 6 and 8 still move and a search field still takes digits.
TEST(KeyDecoder, ApplicationKeypad) {
  struct Case {
    std::string bytes;
    Key key;
  };
  const std::vector<Case> cases = {
      {"\x1bOr", {scan::kPad2, '2'}},    {"\x1bOt", {scan::kPad4, '4'}},
      {"\x1bOv", {scan::kPad6, '6'}},    {"\x1bOx", {scan::kPad8, '8'}},
      {"\x1bOp", {scan::kPad0, '0'}},    {"\x1bOy", {scan::kPad9, '9'}},
      {"\x1bOk", {scan::kPadPlus, '+'}}, {"\x1bOn", {scan::kPadPeriod, '.'}},
      {"\x1bOM", {scan::kReturn, 0x0D}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.bytes));
    EXPECT_EQ(describe_keys(keys_of(bytes_of(c.bytes))), describe_keys({c.key}));
  }
}

TEST(KeyDecoder, EscapeAloneAndSequencesThatAreNoKey) {
  const Key esc{scan::kEsc, 0x1B}, x{scan::kX, 'x'}, up{scan::kUp, 0}, ret{scan::kReturn, 0x0D};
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
      // An unknown key and the next one in the same write: both act.
      {"F13 then x", bytes_of("\x1b[25~x"), {kNoOp, x}},
      {"Ctrl-F3 then up", bytes_of("\x1b[1;5R\x1b[A"), {kNoOp, up}},
      {"CSI cut short by a pause", {0x1B, '[', kPause, 'x'}, {kNoOp, x}},
      {"CSI parameters cut short", {0x1B, '[', '1', ';', '5', kPause, 'x'}, {kNoOp, x}},
      {"CSI broken by a control byte", {0x1B, '[', '1', 0x0D}, {kNoOp, ret}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(describe_keys(keys_of(c.script)), describe_keys(c.keys));
  }
}

TEST(KeyDecoder, TerminalSequencesComeFirst) {
  const Key f1{scan::kF1, 0}, custom{0x99, 0};
  const std::vector<std::pair<std::string, Key>> extra = {
      {"\x1b[A", f1}, {"\x1b[25~", custom}, {"x", custom}};
  EXPECT_EQ(describe_keys(keys_of(bytes_of("\x1b[A\x1b[25~\x1b[B"
                                           "x"),
                                  "UTF-8", extra)),
            describe_keys({f1, custom, {scan::kDown, 0}, {scan::kX, 'x'}}));
  KeyDecoder decoder("UTF-8", extra);
  EXPECT_TRUE(decoder.has_sequence("\x1b[25~"));
  EXPECT_FALSE(decoder.has_sequence("\x1b[B")) << "a built-in sequence is not the terminal's";
}

// A key string that is the head of another (an entry's F1 as ESC [ 1,
// the head of Home's ESC [ 1 ~): the longer key when its bytes come, the
// shorter when the rest does not come in time or what comes ends it; a
// control sequence that carries on past it is one unknown key, never the
// keys of its bytes (Ctrl-up's ; 5 A would be ';', '5' and read-all).
TEST(KeyDecoder, TheLongestKeyWinsOverItsHead) {
  const Key f1{scan::kHelp, 0}, f2{scan::kF2, 0}, home{scan::kHome, 0}, x{scan::kX, 'x'},
      tilde{scan::kAt, '~'}, ret{scan::kReturn, 0x0D}, esc{scan::kEsc, 0x1B};
  const std::vector<std::pair<std::string, Key>> extra = {{"\x1b[1", f1}, {"\x1b[1;", f2}};
  struct Case {
    const char* what;
    std::vector<int> script;
    std::vector<Key> keys;
  };
  const std::vector<Case> cases = {
      {"the longer key", bytes_of("\x1b[1~x"), {home, x}},
      {"the shorter key alone", {0x1B, '[', '1', kPause, 'x'}, {f1, x}},
      {"the shorter key, then RETURN", bytes_of("\x1b[1\r"), {f1, ret}},
      {"the middle key, then a pause", {0x1B, '[', '1', ';', kPause, '~'}, {f2, tilde}},
      {"the middle key, then ESC", {0x1B, '[', '1', ';', 0x1B, kPause}, {f2, esc}},
      {"a key past both", bytes_of("\x1b[1;2Hx"), {{scan::kShiftHome, 0}, x}},
      {"a sequence past both that no key has", bytes_of("\x1b[1;5Ax"), {kNoOp, x}},
      {"a sequence past the shorter", bytes_of("\x1b[1Hx"), {kNoOp, x}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(describe_keys(keys_of(c.script, "UTF-8", extra)), describe_keys(c.keys));
  }
}

TEST(KeyDecoder, CharactersBeyondAscii) {
  const Key x{scan::kX, 'x'};
  auto byte = [](int b) { return Key{scan::kNoOp, static_cast<std::uint8_t>(b)}; };
  struct Case {
    const char* codeset;
    std::vector<int> script;
    std::vector<Key> keys;
  };
  const std::vector<Case> cases = {
      // A Shift-JIS character comes as its lead byte, then its trail byte.
      {"UTF-8", bytes_of("あx"), {byte(0x82), byte(0xA0), x}},
      {"UTF-8", bytes_of("ｱ"), {byte(0xB1)}},
      {"UTF-8", bytes_of("😀x"), {x}},  // Shift-JIS lacks it
      {"UTF-8", {0xFF, 'x'}, {x}},     // not UTF-8
      {"UTF-8", {0xE3, 'x'}, {x}},     // broken by an ASCII key
      {"UTF-8", {0xE3, 0xE3, 0x81, 0x82}, {byte(0x82), byte(0xA0)}},
      {"UTF-8", {0xE3, 0x81, kPause, 'x'}, {x}},  // cut short
      {"EUC-JP", {0xA4, 0xA2}, {byte(0x82), byte(0xA0)}},
      {"SHIFT_JIS", {0x83, 0x41}, {byte(0x83), byte(0x41)}},
      {"ANSI_X3.4-1968", {0xE3, 0x81, 0x82, 'x'}, {x}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.codeset) + " " + ::testing::PrintToString(c.script));
    EXPECT_EQ(describe_keys(keys_of(c.script, c.codeset)), describe_keys(c.keys));
  }
}

}  // namespace
}  // namespace platform
