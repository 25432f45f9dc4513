// Shift-JIS services: the boundary-aware search, code points of Shift-JIS
// characters, the terminal's codeset and the conversion of typed
// characters. No coordinates of its own.
//
// Code page 932 comes from tables made at build time from iconv's own
// mapping (tools/cp932_tables.cpp): a UTF-8 or Shift-JIS terminal never
// loads iconv's modules. iconv converts only to and from other codesets.
#include "platform/sjis.hpp"

#include "platform/ascii.hpp"
#include "platform/sjis_literal.hpp"

#include <iconv.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <new>
#include <vector>

namespace platform::sjis {

const char* find(const char* s, const char* t) {
  const std::size_t tn = std::strlen(t);
  if (tn == 0) return s;
  for (const char* p = s; *p != '\0';) {
    // strncmp stops at the end of s, so a pattern longer than the rest
    // simply fails to match.
    if (std::strncmp(p, t, tn) == 0) return p;
    p += (is_lead(static_cast<unsigned char>(*p)) && p[1] != '\0') ? 2 : 1;
  }
  return nullptr;
}

namespace {

constexpr char kPlaceholder = '?';

// Code page 932 as iconv converts it: the code point of each double-byte
// code (0: none), a row of trail bytes 0x40-0xFC per lead byte.
constexpr int kTrails = 0xFC - 0x40 + 1;
constexpr char16_t kCp932CodePoints[] = {
#include "cp932_decode.inc"
};
static_assert(sizeof kCp932CodePoints / sizeof kCp932CodePoints[0] == 60 * kTrails);

// A UTF-8 lead byte: the length of its sequence and the range of its second
// byte, which rules out overlong forms, surrogates and code points beyond
// U+10FFFF.
struct Utf8Lead {
  unsigned char length, low, high;
};
// Lead bytes 0xC0 to 0xFF; length 0 is no lead byte.
constexpr Utf8Lead kUtf8Leads[64] = {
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

char32_t cp932_code_point(unsigned char lead, unsigned char trail) {
  const int row = lead <= 0x9F ? lead - 0x81 : lead - 0xE0 + (0x9F - 0x81 + 1);
  return kCp932CodePoints[row * kTrails + (trail - 0x40)];
}

bool is_private_use(char32_t wc) { return wc >= 0xE000 && wc <= 0xF8FF; }
bool is_control(char32_t wc) { return wc < 0x20 || (wc >= 0x7F && wc < 0xA0); }

// Codeset names compared upper-case with '-' and '_' left out.
struct CodesetName {
  const char* name;
  CodesetKind kind;
};
constexpr CodesetName kCodesets[] = {
    {"UTF8", CodesetKind::kUtf8}, {"ANSIX3.41968", CodesetKind::kAscii},
    {"ASCII", CodesetKind::kAscii}, {"USASCII", CodesetKind::kAscii},
    {"SHIFTJIS", CodesetKind::kShiftJis}, {"SJIS", CodesetKind::kShiftJis},
    {"CP932", CodesetKind::kShiftJis}, {"WINDOWS31J", CodesetKind::kShiftJis},
    {"MSKANJI", CodesetKind::kShiftJis}, {"CSSHIFTJIS", CodesetKind::kShiftJis},
    {"EUCJP", CodesetKind::kEastAsian}, {"EUCJPMS", CodesetKind::kEastAsian},
    {"EUCJISX0213", CodesetKind::kEastAsian}, {"EUCKR", CodesetKind::kEastAsian},
    {"EUCCN", CodesetKind::kEastAsian}, {"EUCTW", CodesetKind::kEastAsian},
    {"GB2312", CodesetKind::kEastAsian}, {"GBK", CodesetKind::kEastAsian},
    {"GB18030", CodesetKind::kEastAsian}, {"BIG5", CodesetKind::kEastAsian},
    {"BIG5HKSCS", CodesetKind::kEastAsian}, {"CP949", CodesetKind::kEastAsian},
    {"UHC", CodesetKind::kEastAsian},
};

// The converter that maps code page 932's characters into a codeset the way
// code page 932 means them: iconv's plain EUC-JP has no code for ∥ ￠ ￡ ￢
// or the full-width minus that code page 932 decodes to (they are JIS
// characters it maps to other code points), its code-page-932 variant has.
struct Variant {
  const char* codeset;  // squeezed, as in kCodesets
  const char* converter;
};
constexpr Variant kVariants[] = {
    {"EUCJP", "EUC-JP-MS"},
};

CodesetKind classify(std::string_view codeset) {
  const std::string s = squeeze(codeset);
  if (s.empty()) return CodesetKind::kAscii;
  for (const CodesetName& c : kCodesets)
    if (s == c.name) return c.kind;
  return CodesetKind::kOther;
}

// The converter iconv is asked for: the codeset's variant, or the codeset.
std::string converter_for(std::string_view codeset) {
  const std::string s = squeeze(codeset);
  for (const Variant& v : kVariants)
    if (s == v.codeset) return v.converter;
  return std::string(codeset);
}

// An iconv descriptor opened on first use and closed with its owner. A
// codeset iconv does not know converts nothing.
class Iconv {
 public:
  Iconv(std::string to, std::string from) : to_(std::move(to)), from_(std::move(from)) {}
  ~Iconv() {
    if (open_ && ok()) iconv_close(cd_);
  }
  Iconv(const Iconv&) = delete;
  Iconv& operator=(const Iconv&) = delete;

  // Converts all of `in` from the initial state; on failure errno tells why
  // (EINVAL: incomplete input, EILSEQ: impossible input or no converter).
  bool convert(std::string_view in, std::string* out) const {
    out->clear();
    if (!open_) {
      errno = 0;
      cd_ = iconv_open(to_.c_str(), from_.c_str());
      // A converter iconv knows but could not make for want of memory.
      if (!ok() && errno == ENOMEM) throw std::bad_alloc();
      open_ = true;
    }
    if (!ok()) {
      errno = EILSEQ;
      return false;
    }
    iconv(cd_, nullptr, nullptr, nullptr, nullptr);
    char buffer[64];
    char* ip = const_cast<char*>(in.data());
    std::size_t il = in.size();
    while (il > 0) {
      char* op = buffer;
      std::size_t ol = sizeof buffer;
      const std::size_t r = iconv(cd_, &ip, &il, &op, &ol);
      const int error = errno;
      out->append(buffer, static_cast<std::size_t>(op - buffer));
      if (r == static_cast<std::size_t>(-1) && error != E2BIG) {
        errno = error;
        return false;
      }
    }
    char* op = buffer;
    std::size_t ol = sizeof buffer;
    iconv(cd_, nullptr, nullptr, &op, &ol);  // a stateful codeset's closing shift
    out->append(buffer, static_cast<std::size_t>(op - buffer));
    return true;
  }

 private:
  bool ok() const { return cd_ != reinterpret_cast<iconv_t>(-1); }

  std::string to_, from_;
  mutable bool open_ = false;
  mutable iconv_t cd_ = reinterpret_cast<iconv_t>(-1);
};

std::string utf32(char32_t wc) {
  std::string s(4, '\0');
  for (int i = 0; i < 4; ++i) s[i] = static_cast<char>((wc >> (8 * i)) & 0xFF);
  return s;
}

std::vector<char32_t> from_utf32(const std::string& bytes) {
  std::vector<char32_t> cps;
  for (std::size_t i = 0; i + 4 <= bytes.size(); i += 4) {
    char32_t wc = 0;
    for (int k = 3; k >= 0; --k) wc = wc << 8 | static_cast<unsigned char>(bytes[i + k]);
    cps.push_back(wc);
  }
  return cps;
}

void append_utf8(char32_t wc, std::string* s) {
  if (wc < 0x80) {
    *s += static_cast<char>(wc);
  } else if (wc < 0x800) {
    *s += static_cast<char>(0xC0 | wc >> 6);
    *s += static_cast<char>(0x80 | (wc & 0x3F));
  } else if (wc < 0x10000) {
    *s += static_cast<char>(0xE0 | wc >> 12);
    *s += static_cast<char>(0x80 | (wc >> 6 & 0x3F));
    *s += static_cast<char>(0x80 | (wc & 0x3F));
  } else {
    *s += static_cast<char>(0xF0 | wc >> 18);
    *s += static_cast<char>(0x80 | (wc >> 12 & 0x3F));
    *s += static_cast<char>(0x80 | (wc >> 6 & 0x3F));
    *s += static_cast<char>(0x80 | (wc & 0x3F));
  }
}

std::string code_bytes(std::uint16_t code) {
  if (code < 0x100) return std::string(1, static_cast<char>(code));
  return {static_cast<char>(code >> 8), static_cast<char>(code & 0xFF)};
}

// One code point to Shift-JIS: ASCII as is, the box characters as the PC-98
// codes, the rest through code page 932 ("" when it has no code).
std::string code_point_to_sjis(char32_t wc) {
  if (wc < 0x80) return std::string(1, static_cast<char>(wc));
  if (std::uint16_t box = box_code(wc)) return code_bytes(box);
  const std::uint16_t code = cp932_code(wc);
  return code == 0 ? std::string() : code_bytes(code);
}

}  // namespace

char32_t box_glyph(std::uint16_t code) {
  for (const sjis_literal::Entry& b : sjis_literal::kBoxes)
    if (b.code == code) return b.code_point;
  return 0;
}

std::uint16_t box_code(char32_t wc) { return sjis_literal::box_code(wc); }

Utf8Sequence utf8_sequence(const unsigned char* p, std::size_t n) {
  if (p[0] < 0xC0) return {Utf8Sequence::kInvalid, 1, 0};
  const Utf8Lead& lead = kUtf8Leads[p[0] - 0xC0];
  if (lead.length == 0) return {Utf8Sequence::kInvalid, 1, 0};
  char32_t cp = p[0] & (0x7F >> lead.length);
  for (int k = 1; k < lead.length; ++k) {
    if (static_cast<std::size_t>(k) == n) return {Utf8Sequence::kShort, k, 0};
    const unsigned char low = k == 1 ? lead.low : 0x80, high = k == 1 ? lead.high : 0xBF;
    if (p[k] < low || p[k] > high) return {Utf8Sequence::kInvalid, k, 0};
    cp = cp << 6 | (p[k] & 0x3F);
  }
  return {Utf8Sequence::kValid, lead.length, cp};
}

int utf8_length(unsigned char b) { return b >= 0xC0 ? kUtf8Leads[b - 0xC0].length : 0; }

std::uint16_t cp932_code(char32_t wc) {
  // ASCII is itself; never a control byte.
  if (wc < 0x80) return wc >= 0x20 && wc != 0x7F ? static_cast<std::uint16_t>(wc) : 0;
  return sjis_literal::table_code(wc);
}

struct Codeset::Impl {
  explicit Impl(std::string_view codeset)
      : name(codeset),
        kind(classify(codeset)),
        converter(converter_for(codeset)),
        to_codeset(converter, "UTF-32LE"),
        from_codeset("UTF-32LE", name) {}

  // The bytes of wc in a codeset iconv converts to; through a variant, only
  // what the locale's own codeset reads back as a character, for that is
  // what the terminal reads.
  std::string encode_by_iconv(char32_t wc, char32_t* shown) const {
    std::string out;
    if (!to_codeset.convert(utf32(wc), &out)) return {};
    if (converter == name || out.empty()) return out;
    std::string read_back;
    if (!from_codeset.convert(out, &read_back)) return {};
    const std::vector<char32_t> cps = from_utf32(read_back);
    if (cps.size() == 1) *shown = cps[0];
    return out;
  }

  std::string name;
  CodesetKind kind;
  std::string converter;
  Iconv to_codeset;
  // The locale's codeset read: for what encode sends through a variant,
  // and for printable_length in a multi-byte codeset.
  Iconv from_codeset;
};

Codeset::Codeset(std::string_view name) : impl_(std::make_unique<Impl>(name)) {}
Codeset::~Codeset() = default;

CodesetKind Codeset::kind() const { return impl_->kind; }
const std::string& Codeset::name() const { return impl_->name; }

char32_t Codeset::decode(std::uint16_t ch) const {
  if (ch < 0x100) {
    const auto b = static_cast<unsigned char>(ch);
    if (b >= 0x20 && b < 0x7F) return b;
    if (is_halfwidth_kana(b)) return 0xFF61 + (b - 0xA1);
    return 0;  // a control byte, a stray trail byte, a lone lead byte
  }
  const auto lead = static_cast<unsigned char>(ch >> 8);
  const auto trail = static_cast<unsigned char>(ch & 0xFF);
  if (!is_lead(lead) || !is_trail(trail)) return 0;
  if (char32_t box = box_glyph(ch)) return box;
  const char32_t wc = cp932_code_point(lead, trail);
  // The user-defined area maps to private-use code points no terminal has
  // a meaningful glyph for.
  return is_private_use(wc) ? 0 : wc;
}

std::string Codeset::encode(char32_t wc, char32_t* shown) const {
  char32_t ignored;
  if (shown == nullptr) shown = &ignored;
  *shown = wc;
  if (wc > 0x10FFFF || (wc >= 0xD800 && wc <= 0xDFFF) || is_control(wc)) return {};
  if (wc < 0x80) return std::string(1, static_cast<char>(wc));
  switch (impl_->kind) {
    case CodesetKind::kUtf8: {
      std::string s;
      append_utf8(wc, &s);
      return s;
    }
    case CodesetKind::kAscii:
      return {};
    case CodesetKind::kShiftJis: {
      const std::uint16_t code = cp932_code(wc);
      return code == 0 ? std::string() : code_bytes(code);
    }
    case CodesetKind::kEastAsian:
    case CodesetKind::kOther:
      break;
  }
  return impl_->encode_by_iconv(wc, shown);
}

std::string Codeset::to_terminal(std::string_view sjis) const {
  std::string out;
  out.reserve(sjis.size() * 3 / 2);
  for (std::size_t i = 0; i < sjis.size();) {
    const auto b = static_cast<unsigned char>(sjis[i]);
    if (b == '\n' || b == '\t') {
      out += static_cast<char>(b);
      ++i;
      continue;
    }
    std::uint16_t ch = b;
    int columns = 1;
    std::size_t length = 1;
    if (is_lead(b) && i + 1 < sjis.size() && is_trail(static_cast<unsigned char>(sjis[i + 1]))) {
      const auto trail = static_cast<unsigned char>(sjis[i + 1]);
      ch = static_cast<std::uint16_t>(b << 8 | trail);
      columns = width(b, trail);
      length = 2;
    }
    if (impl_->kind == CodesetKind::kShiftJis) {
      // The terminal reads Shift-JIS itself: only what forms no character
      // and the control bytes are replaced.
      const bool valid = length == 2 || (b >= 0x20 && b < 0x7F) || is_halfwidth_kana(b);
      if (valid)
        out.append(sjis.substr(i, length));
      else
        out += kPlaceholder;
    } else {
      const char32_t wc = decode(ch);
      const std::string bytes = wc != 0 ? encode(wc) : std::string();
      if (bytes.empty())
        out.append(static_cast<std::size_t>(columns), kPlaceholder);
      else
        out += bytes;
    }
    i += length;
  }
  return out;
}

namespace {

bool is_printable_ascii(unsigned char b) { return b >= 0x20 && b < 0x7F; }

// A whole UTF-8 sequence of a character that is no control character.
std::size_t utf8_printable_length(std::string_view s) {
  const auto* p = reinterpret_cast<const unsigned char*>(s.data());
  if (p[0] < 0x80) return is_printable_ascii(p[0]) ? 1 : 0;
  const Utf8Sequence q = utf8_sequence(p, s.size());
  if (q.kind != Utf8Sequence::kValid || is_control(q.code_point)) return 0;
  return static_cast<std::size_t>(q.length);
}

}  // namespace

std::size_t Codeset::printable_length(std::string_view bytes) const {
  if (bytes.empty()) return 0;
  const auto b = static_cast<unsigned char>(bytes[0]);
  switch (impl_->kind) {
    case CodesetKind::kUtf8:
      return utf8_printable_length(bytes);
    case CodesetKind::kAscii:
      return is_printable_ascii(b) ? 1 : 0;
    case CodesetKind::kOther:
      return is_printable_ascii(b) || b >= 0xA0 ? 1 : 0;
    case CodesetKind::kShiftJis:
      if (is_printable_ascii(b) || is_halfwidth_kana(b)) return 1;
      return bytes.size() >= 2 && is_lead(b) && is_trail(static_cast<unsigned char>(bytes[1])) ? 2
                                                                                             : 0;
    case CodesetKind::kEastAsian:
      break;
  }
  if (b < 0x80) return is_printable_ascii(b) ? 1 : 0;
  // The shortest start that the codeset's decoder takes as one character.
  constexpr std::size_t kLongest = 4;
  std::string decoded;
  for (std::size_t n = 1; n <= std::min(kLongest, bytes.size()); ++n) {
    if (impl_->from_codeset.convert(bytes.substr(0, n), &decoded)) {
      const std::vector<char32_t> cps = from_utf32(decoded);
      return cps.size() == 1 && !is_control(cps[0]) ? n : 0;
    }
    if (errno != EINVAL) return 0;
  }
  return 0;
}

struct InputConverter::Impl {
  explicit Impl(std::string_view codeset)
      : kind(classify(codeset)), to_utf32("UTF-32LE", converter_for(codeset)) {}

  Result feed_sjis(unsigned char byte, std::string* out) {
    if (pending.empty()) {
      if (is_lead(byte)) {
        pending += static_cast<char>(byte);
        return Result::kMore;
      }
      if (is_halfwidth_kana(byte)) {
        *out = std::string(1, static_cast<char>(byte));
        return Result::kDone;
      }
      return Result::kInvalid;
    }
    if (!is_trail(byte)) {
      pending.clear();
      return Result::kInvalid;
    }
    *out = pending + static_cast<char>(byte);
    pending.clear();
    return Result::kDone;
  }

  Result feed_utf8(unsigned char byte, std::string* out) {
    if (pending.empty() && byte < 0x80) {
      *out = std::string(1, static_cast<char>(byte));
      return Result::kDone;
    }
    pending += static_cast<char>(byte);
    const Utf8Sequence s = utf8_sequence(reinterpret_cast<const unsigned char*>(pending.data()),
                                         pending.size());
    if (s.kind == Utf8Sequence::kShort) return Result::kMore;
    pending.clear();
    if (s.kind == Utf8Sequence::kInvalid) return Result::kInvalid;
    *out = code_point_to_sjis(s.code_point);
    return Result::kDone;
  }

  Result feed_iconv(unsigned char byte, std::string* out) {
    // A character in any codeset iconv knows is shorter than this.
    constexpr std::size_t kLongest = 8;
    pending += static_cast<char>(byte);
    std::string decoded;
    if (!to_utf32.convert(pending, &decoded)) {
      if (errno == EINVAL && pending.size() < kLongest) return Result::kMore;
      pending.clear();
      return Result::kInvalid;
    }
    const std::vector<char32_t> cps = from_utf32(decoded);
    if (cps.empty()) {
      // Only a shift sequence so far.
      if (pending.size() < kLongest) return Result::kMore;
      pending.clear();
      return Result::kInvalid;
    }
    pending.clear();
    out->clear();
    for (char32_t wc : cps) *out += code_point_to_sjis(wc);
    return Result::kDone;
  }

  CodesetKind kind;
  Iconv to_utf32;
  std::string pending;  // the bytes of an unfinished character
};

InputConverter::InputConverter(std::string_view codeset) : impl_(std::make_unique<Impl>(codeset)) {}
InputConverter::~InputConverter() = default;

InputConverter::Result InputConverter::feed(unsigned char byte, std::string* out) {
  out->clear();
  switch (impl_->kind) {
    case CodesetKind::kShiftJis:
      return impl_->feed_sjis(byte, out);
    case CodesetKind::kUtf8:
      return impl_->feed_utf8(byte, out);
    case CodesetKind::kAscii:
      // Nothing beyond ASCII is a character here.
      if (byte >= 0x80) return Result::kInvalid;
      *out = std::string(1, static_cast<char>(byte));
      return Result::kDone;
    case CodesetKind::kEastAsian:
    case CodesetKind::kOther:
      break;
  }
  return impl_->feed_iconv(byte, out);
}

void InputConverter::reset() {
  impl_->pending.clear();
}

}  // namespace platform::sjis
