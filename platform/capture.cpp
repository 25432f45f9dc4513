// Captures in UTF-8: the encoding asked for, the check that a text is
// UTF-8, its conversion to Shift-JIS through code page 932, and the echo of
// UTF-8 lines on a terminal.
#include "platform/capture.hpp"

#include <iconv.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace platform {

namespace {

constexpr std::uint16_t kGeta = 0x81AC;  // 〓, for what Shift-JIS cannot hold
constexpr char kPlaceholder = '?';

// ---- UTF-8 sequences -------------------------------------------------------

// A lead byte: the length of its sequence and the range of its second byte
// (RFC 3629: no overlong forms, no surrogates, nothing above U+10FFFF).
struct Lead {
  unsigned char length, low, high;
};
// Lead bytes 0xC0 to 0xFF; length 0 is no lead byte.
constexpr Lead kLeads[64] = {
    {0, 0, 0},       {0, 0, 0},       {2, 0x80, 0xBF}, {2, 0x80, 0xBF}, {2, 0x80, 0xBF},
    {2, 0x80, 0xBF}, {2, 0x80, 0xBF}, {2, 0x80, 0xBF}, {2, 0x80, 0xBF}, {2, 0x80, 0xBF},
    {2, 0x80, 0xBF}, {2, 0x80, 0xBF}, {2, 0x80, 0xBF}, {2, 0x80, 0xBF}, {2, 0x80, 0xBF},
    {2, 0x80, 0xBF}, {2, 0x80, 0xBF}, {2, 0x80, 0xBF}, {2, 0x80, 0xBF}, {2, 0x80, 0xBF},
    {2, 0x80, 0xBF}, {2, 0x80, 0xBF}, {2, 0x80, 0xBF}, {2, 0x80, 0xBF}, {2, 0x80, 0xBF},
    {2, 0x80, 0xBF}, {2, 0x80, 0xBF}, {2, 0x80, 0xBF}, {2, 0x80, 0xBF}, {2, 0x80, 0xBF},
    {2, 0x80, 0xBF}, {2, 0x80, 0xBF}, {3, 0xA0, 0xBF}, {3, 0x80, 0xBF}, {3, 0x80, 0xBF},
    {3, 0x80, 0xBF}, {3, 0x80, 0xBF}, {3, 0x80, 0xBF}, {3, 0x80, 0xBF}, {3, 0x80, 0xBF},
    {3, 0x80, 0xBF}, {3, 0x80, 0xBF}, {3, 0x80, 0xBF}, {3, 0x80, 0xBF}, {3, 0x80, 0xBF},
    {3, 0x80, 0x9F}, {3, 0x80, 0xBF}, {3, 0x80, 0xBF}, {4, 0x90, 0xBF}, {4, 0x80, 0xBF},
    {4, 0x80, 0xBF}, {4, 0x80, 0xBF}, {4, 0x80, 0x8F}, {0, 0, 0},       {0, 0, 0},
    {0, 0, 0},       {0, 0, 0},       {0, 0, 0},       {0, 0, 0},       {0, 0, 0},
    {0, 0, 0},       {0, 0, 0},       {0, 0, 0},       {0, 0, 0},
};

struct Sequence {
  enum Kind { kValid, kInvalid, kShort } kind;
  int length;  // valid: the sequence; invalid: its longest valid start (at least 1)
  char32_t code_point;
};

// The sequence that begins at p[0] (a byte of 0x80 or above), n > 0 bytes
// there. kShort: a valid start that the end of the bytes cuts off.
Sequence sequence(const unsigned char* p, std::size_t n) {
  if (p[0] < 0xC0) return {Sequence::kInvalid, 1, 0};
  const Lead& lead = kLeads[p[0] - 0xC0];
  if (lead.length == 0) return {Sequence::kInvalid, 1, 0};
  char32_t cp = p[0] & (0x7F >> lead.length);
  for (int k = 1; k < lead.length; ++k) {
    if (static_cast<std::size_t>(k) == n) return {Sequence::kShort, k, 0};
    const unsigned char low = k == 1 ? lead.low : 0x80, high = k == 1 ? lead.high : 0xBF;
    if (p[k] < low || p[k] > high) return {Sequence::kInvalid, k, 0};
    cp = cp << 6 | (p[k] & 0x3F);
  }
  return {Sequence::kValid, lead.length, cp};
}

// The offset of the first byte of 0x80 or above in p[0 .. n), or n.
std::size_t ascii_run(const unsigned char* p, std::size_t n) {
  std::size_t i = 0;
  for (; i + 8 <= n; i += 8) {
    std::uint64_t word;
    std::memcpy(&word, p + i, 8);
    if ((word & 0x8080808080808080u) != 0) break;
  }
  while (i < n && p[i] < 0x80) ++i;
  return i;
}

// ---- code page 932 -----------------------------------------------------------

// An iconv descriptor that closes itself; invalid when iconv lacks one side.
class Iconv {
 public:
  Iconv(const char* to, const char* from) : cd_(iconv_open(to, from)) {}
  ~Iconv() {
    if (ok()) iconv_close(cd_);
  }
  Iconv(const Iconv&) = delete;
  Iconv& operator=(const Iconv&) = delete;
  bool ok() const { return cd_ != reinterpret_cast<iconv_t>(-1); }
  // The code page 932 code of one code point (UTF-32LE in): a byte, two
  // bytes, or 0 when there is none.
  std::uint16_t code_of(char32_t cp) const {
    if (!ok()) return 0;
    char in[4];
    for (int i = 0; i < 4; ++i) in[i] = static_cast<char>((cp >> (8 * i)) & 0xFF);
    char out[8];
    char* ip = in;
    char* op = out;
    std::size_t il = sizeof in, ol = sizeof out;
    iconv(cd_, nullptr, nullptr, nullptr, nullptr);
    if (iconv(cd_, &ip, &il, &op, &ol) == static_cast<std::size_t>(-1)) return 0;
    const auto* b = reinterpret_cast<const unsigned char*>(out);
    switch (op - out) {
      case 1:
        // Nothing beyond ASCII may come back as a control byte or a newline.
        return b[0] >= 0x20 && b[0] != 0x7F ? b[0] : 0;
      case 2:
        return static_cast<std::uint16_t>(b[0] << 8 | b[1]);
      default:
        return 0;
    }
  }

 private:
  iconv_t cd_;
};

// ---- names of the encodings ------------------------------------------------

struct EncodingName {
  const char* name;
  Encoding encoding;
};
constexpr EncodingName kEncodingNames[] = {
    {"sjis", Encoding::kShiftJis},  {"shift_jis", Encoding::kShiftJis},
    {"cp932", Encoding::kShiftJis}, {"utf-8", Encoding::kUtf8},
    {"utf8", Encoding::kUtf8},
};

bool same_name(const char* a, const char* b) {
  for (;; ++a, ++b) {
    auto fold = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    if (fold(*a) != fold(*b)) return false;
    if (*a == '\0') return true;
  }
}

}  // namespace

Encoding requested_encoding() {
  const char* value = std::getenv("SELKORA_ENCODING");
  if (value == nullptr) return Encoding::kDetect;
  for (const EncodingName& e : kEncodingNames)
    if (same_name(value, e.name)) return e.encoding;
  return Encoding::kDetect;
}

// ---- Utf8Check ---------------------------------------------------------------

void Utf8Check::feed(const char* text, std::size_t n) {
  const auto* p = reinterpret_cast<const unsigned char*>(text);
  std::size_t i = 0;
  // First finish the sequence the last block left unfinished.
  while (valid_ && held_ > 0 && i < n) {
    unfinished_[held_++] = p[i++];
    const Sequence s = sequence(unfinished_, static_cast<std::size_t>(held_));
    if (s.kind == Sequence::kInvalid) valid_ = false;
    if (s.kind == Sequence::kValid) held_ = 0;
  }
  while (valid_ && held_ == 0 && i < n) {
    i += ascii_run(p + i, n - i);
    if (i == n) break;
    multibyte_ = true;
    const Sequence s = sequence(p + i, n - i);
    if (s.kind == Sequence::kInvalid) valid_ = false;
    if (s.kind == Sequence::kShort) {
      held_ = static_cast<int>(n - i);
      std::memcpy(unfinished_, p + i, n - i);
    }
    i += static_cast<std::size_t>(s.length);
  }
}

// ---- Utf8ToShiftJis -----------------------------------------------------------

struct Utf8ToShiftJis::Impl {
  Iconv to_cp932{"CP932", "UTF-32LE"};
  // Codes by code point, a block of 256 made when one of them is first met;
  // 0 is not looked up yet.
  std::unique_ptr<std::uint16_t[]> codes[256];

  std::uint16_t code_of(char32_t cp) {
    // Code page 932 holds nothing beyond the Basic Multilingual Plane.
    if (cp > 0xFFFF) return kGeta;
    auto& block = codes[cp >> 8];
    if (!block) block = std::make_unique<std::uint16_t[]>(256);
    std::uint16_t& code = block[cp & 0xFF];
    if (code == 0) {
      code = to_cp932.code_of(cp);
      if (code == 0) code = kGeta;
    }
    return code;
  }
};

Utf8ToShiftJis::Utf8ToShiftJis() : impl_(std::make_unique<Impl>()) {}
Utf8ToShiftJis::~Utf8ToShiftJis() = default;

Utf8ToShiftJis::Step Utf8ToShiftJis::take(const char* text, std::size_t n, char* out, int room) {
  const auto* p = reinterpret_cast<const unsigned char*>(text);
  std::size_t i = 0;
  int made = 0;
  while (made < room && i < n) {
    if (p[i] < 0x80) {
      const std::size_t run =
          ascii_run(p + i, std::min(n - i, static_cast<std::size_t>(room - made)));
      if (out != nullptr) std::memcpy(out + made, p + i, run);
      made += static_cast<int>(run);
      i += run;
      continue;
    }
    const Sequence s = sequence(p + i, n - i);
    const std::uint16_t code = s.kind == Sequence::kValid ? impl_->code_of(s.code_point) : kGeta;
    i += static_cast<std::size_t>(s.length);
    if (code < 0x100) {
      if (out != nullptr) out[made] = static_cast<char>(code);
      ++made;
      continue;
    }
    if (out != nullptr) out[made] = static_cast<char>(code >> 8);
    if (made + 1 == room) return {i, made + 1, code & 0xFF};
    if (out != nullptr) out[made + 1] = static_cast<char>(code & 0xFF);
    made += 2;
  }
  return {i, made, -1};
}

std::size_t Utf8ToShiftJis::most(const char* text, std::size_t n) {
  // A character of two or more bytes makes at most two; ASCII one.
  const auto* p = reinterpret_cast<const unsigned char*>(text);
  std::size_t bytes = 0;
  for (std::size_t i = 0; i < n; ++i) bytes += p[i] < 0x80 ? 1 : p[i] >= 0xC0 ? 2 : 0;
  return bytes;
}

// ---- whole texts ---------------------------------------------------------------

std::string to_shift_jis(std::string_view utf8) {
  Utf8ToShiftJis converter;
  std::string out;
  char buffer[256];
  std::size_t i = 0;
  while (i < utf8.size()) {
    const Utf8ToShiftJis::Step step =
        converter.take(utf8.data() + i, utf8.size() - i, buffer, sizeof buffer - 1);
    out.append(buffer, static_cast<std::size_t>(step.produced));
    if (step.cut >= 0) out += static_cast<char>(step.cut);
    i += step.consumed;
  }
  return out;
}

bool is_utf8(std::string_view text) {
  Utf8Check check;
  check.feed(text.data(), text.size());
  return check.is_utf8();
}

std::string utf8_for_terminal(std::string_view utf8, const sjis::DisplayMap& display) {
  static Utf8ToShiftJis converter;
  const auto* p = reinterpret_cast<const unsigned char*>(utf8.data());
  const std::size_t n = utf8.size();
  std::string out;
  out.reserve(n);
  for (std::size_t i = 0; i < n;) {
    if (p[i] < 0x80) {
      const bool shown = p[i] >= 0x20 ? p[i] != 0x7F : p[i] == '\t' || p[i] == '\n';
      out += shown ? static_cast<char>(p[i]) : kPlaceholder;
      ++i;
      continue;
    }
    const Sequence s = sequence(p + i, n - i);
    std::string shown;
    if (s.kind == Sequence::kValid) shown = display.encode(static_cast<wchar_t>(s.code_point));
    if (shown.empty()) {
      // As many placeholders as the character's columns in the list.
      char sjis[2];
      const Utf8ToShiftJis::Step step =
          converter.take(utf8.data() + i, static_cast<std::size_t>(s.length), sjis, 2);
      shown.assign(static_cast<std::size_t>(step.produced), kPlaceholder);
    }
    out += shown;
    i += static_cast<std::size_t>(s.length);
  }
  return out;
}

}  // namespace platform
