// Shift-JIS services: the boundary-aware search, the display mapping of
// model cells to terminal glyphs, standard-output conversion and the
// conversion of typed characters. The display mapping works on one model
// row at a time and has no coordinates of its own: out[i] is column i of
// the row it is given.
#include "platform/sjis.hpp"

#include <iconv.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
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

constexpr char32_t kPlaceholder = U'?';

// The PC-98 half-width line-drawing codes, which code page 932 lacks.
struct BoxCode {
  std::uint16_t sjis;
  char32_t wc;
};
constexpr BoxCode kBoxCodes[] = {
    {0x8644, U'\u2500'}, {0x8646, U'\u2502'}, {0x8652, U'\u250C'},
    {0x8656, U'\u2510'}, {0x865A, U'\u2514'}, {0x865E, U'\u2518'},
};

char32_t box_glyph(std::uint16_t sjis) {
  for (const BoxCode& b : kBoxCodes)
    if (b.sjis == sjis) return b.wc;
  return 0;
}

std::uint16_t box_code(char32_t wc) {
  for (const BoxCode& b : kBoxCodes)
    if (b.wc == wc) return b.sjis;
  return 0;
}

// Code points a UTF-8 terminal draws two columns wide (East Asian Wide and
// Fullwidth in the Basic Multilingual Plane, which holds everything code
// page 932 maps to). Our own table, so the widths do not depend on the
// process locale.
struct Range {
  char32_t first, last;
};
constexpr Range kWideRanges[] = {
    {0x1100, 0x115F}, {0x2329, 0x232A}, {0x2E80, 0x303E}, {0x3041, 0x33FF},
    {0x3400, 0x4DBF}, {0x4E00, 0x9FFF}, {0xA000, 0xA4CF}, {0xAC00, 0xD7A3},
    {0xF900, 0xFAFF}, {0xFE30, 0xFE4F}, {0xFF00, 0xFF60}, {0xFFE0, 0xFFE6},
};

int glyph_columns(char32_t wc) {
  if (wc < 0x20 || (wc >= 0x7F && wc < 0xA0)) return -1;
  for (const Range& r : kWideRanges)
    if (wc >= r.first && wc <= r.last) return 2;
  return 1;
}

bool is_private_use(char32_t wc) { return wc >= 0xE000 && wc <= 0xF8FF; }
bool is_control_byte(unsigned char c) { return c < 0x20 || c == 0x7F; }
bool is_halfwidth_kana(unsigned char c) { return c >= 0xA1 && c <= 0xDF; }

enum class Kind { kUtf8, kAscii, kShiftJis, kOther };

// Codeset names compared upper-case with '-' and '_' left out.
struct CodesetName {
  const char* name;
  Kind kind;
};
constexpr CodesetName kCodesets[] = {
    {"UTF8", Kind::kUtf8},           {"ANSIX3.41968", Kind::kAscii},  {"ASCII", Kind::kAscii},
    {"USASCII", Kind::kAscii},       {"SHIFTJIS", Kind::kShiftJis},   {"SJIS", Kind::kShiftJis},
    {"CP932", Kind::kShiftJis},      {"WINDOWS31J", Kind::kShiftJis}, {"MSKANJI", Kind::kShiftJis},
    {"CSSHIFTJIS", Kind::kShiftJis},
};

std::string squeeze(std::string_view codeset) {
  std::string s;
  for (char c : codeset)
    if (c != '-' && c != '_') s += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

Kind classify(std::string_view codeset) {
  const std::string s = squeeze(codeset);
  if (s.empty()) return Kind::kAscii;
  for (const CodesetName& c : kCodesets)
    if (s == c.name) return c.kind;
  return Kind::kOther;
}

// An iconv descriptor that closes itself; invalid when the codeset is unknown.
class Iconv {
 public:
  Iconv(const char* to, const char* from) : cd_(iconv_open(to, from)) {}
  ~Iconv() {
    if (ok()) iconv_close(cd_);
  }
  Iconv(const Iconv&) = delete;
  Iconv& operator=(const Iconv&) = delete;
  bool ok() const { return cd_ != reinterpret_cast<iconv_t>(-1); }

  // Converts all of `in` from the initial state; on failure errno tells why
  // (EINVAL: incomplete input, EILSEQ: impossible input).
  bool convert(std::string_view in, std::string* out) const {
    out->clear();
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
  iconv_t cd_;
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

std::string utf8(char32_t wc) {
  std::string s;
  if (wc < 0x80) {
    s += static_cast<char>(wc);
  } else if (wc < 0x800) {
    s += static_cast<char>(0xC0 | wc >> 6);
    s += static_cast<char>(0x80 | (wc & 0x3F));
  } else if (wc < 0x10000) {
    s += static_cast<char>(0xE0 | wc >> 12);
    s += static_cast<char>(0x80 | (wc >> 6 & 0x3F));
    s += static_cast<char>(0x80 | (wc & 0x3F));
  } else {
    s += static_cast<char>(0xF0 | wc >> 18);
    s += static_cast<char>(0x80 | (wc >> 12 & 0x3F));
    s += static_cast<char>(0x80 | (wc >> 6 & 0x3F));
    s += static_cast<char>(0x80 | (wc & 0x3F));
  }
  return s;
}

// One code point to Shift-JIS: ASCII as is, the box characters as the PC-98
// codes, the rest through code page 932 ("" when it has no code).
std::string code_point_to_sjis(char32_t wc, const Iconv& to_cp932) {
  if (wc < 0x80) return std::string(1, static_cast<char>(wc));
  if (std::uint16_t box = box_code(wc)) {
    return {static_cast<char>(box >> 8), static_cast<char>(box & 0xFF)};
  }
  std::string out;
  if (!to_cp932.convert(utf32(wc), &out)) return {};
  // Nothing beyond ASCII may come back as a control byte.
  if (out.size() == 1 && is_control_byte(static_cast<unsigned char>(out[0]))) return {};
  return out;
}

}  // namespace

struct DisplayMap::Impl {
  // What one model character shows as: wc 0 is the placeholder.
  struct Glyph {
    char32_t wc = 0;
    std::int8_t columns = 0;
    bool known = false;
  };

  explicit Impl(std::string_view codeset)
      : kind(classify(codeset)),
        from_cp932("UTF-32LE", "CP932"),
        to_codeset(kind == Kind::kShiftJis ? "CP932" : std::string(codeset).c_str(), "UTF-32LE") {
    if (kind == Kind::kOther && !to_codeset.ok()) kind = Kind::kAscii;  // unknown to iconv
  }

  bool shows(char32_t wc) const {
    switch (kind) {
      case Kind::kUtf8:
        return true;
      case Kind::kAscii:
        return wc < 0x80;
      case Kind::kShiftJis:
      case Kind::kOther:
        break;
    }
    if (wc < 0x80) return true;
    std::string out;
    return to_codeset.convert(utf32(wc), &out) && !out.empty();
  }

  // The code point of a model character, before asking the codeset.
  char32_t decode(std::uint16_t ch) const {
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
    std::string out;
    const char in[2] = {static_cast<char>(lead), static_cast<char>(trail)};
    if (!from_cp932.convert(std::string_view(in, 2), &out)) return 0;
    const std::vector<char32_t> cps = from_utf32(out);
    if (cps.size() != 1) return 0;
    // The user-defined area maps to private-use code points no terminal has
    // a meaningful glyph for.
    if (is_private_use(cps[0])) return 0;
    return cps[0];
  }

  const Glyph& glyph(std::uint16_t ch) const {
    // A block of 256 codes per lead byte, made when one of them is first
    // seen: a list screen touches a handful of blocks, not all 65536 codes.
    auto& block = glyphs[ch >> 8];
    if (!block) block = std::make_unique<Glyph[]>(256);
    Glyph& g = block[ch & 0xFF];
    if (!g.known) {
      g.known = true;
      char32_t wc = decode(ch);
      if (wc != 0 && shows(wc)) {
        g.wc = wc;
        g.columns = static_cast<std::int8_t>(glyph_columns(wc));
      }
    }
    return g;
  }

  std::string encode(char32_t wc) const {
    if (wc > 0x10FFFF || (wc >= 0xD800 && wc <= 0xDFFF) || glyph_columns(wc) < 0) return {};
    switch (kind) {
      case Kind::kUtf8:
        return utf8(wc);
      case Kind::kAscii:
        return wc < 0x80 ? std::string(1, static_cast<char>(wc)) : std::string();
      case Kind::kShiftJis:
      case Kind::kOther:
        break;
    }
    if (wc < 0x80) return std::string(1, static_cast<char>(wc));
    std::string out;
    if (!to_codeset.convert(utf32(wc), &out)) return {};
    return out;
  }

  Kind kind;
  Iconv from_cp932;
  Iconv to_codeset;
  mutable std::unique_ptr<Glyph[]> glyphs[256];  // by cell code, filled as cells are seen
};

DisplayMap::DisplayMap(std::string_view codeset) : impl_(std::make_unique<Impl>(codeset)) {}
DisplayMap::~DisplayMap() = default;

void DisplayMap::map_row(const Cell* cells, int n, TermCell* out) const {
  for (int i = 0; i < n;) {
    const Cell& c = cells[i];
    const std::uint16_t attr = c.attr;
    // A right half without its left, or a two-column cell cut off by the
    // row's end, is shown as one placeholder column.
    const bool whole = c.width == 1 || (c.width == 2 && i + 1 < n);
    const int w = whole ? c.width : 1;
    auto fill = [&](int from, wchar_t wc) {
      for (int k = from; k < w; ++k) out[i + k] = {wc, attr};
    };
    if (!whole) {
      fill(0, kPlaceholder);
    } else if (c.ch == '\t') {
      fill(0, L' ');
    } else {
      const Impl::Glyph& g = impl_->glyph(c.ch);
      if (g.wc == 0 || g.columns < 1 || g.columns > w) {
        fill(0, kPlaceholder);
      } else {
        out[i] = {static_cast<wchar_t>(g.wc), attr};
        if (g.columns == 2) out[i + 1] = {0, attr};
        fill(g.columns, L' ');
      }
    }
    i += w;
  }
}

std::string DisplayMap::to_terminal(std::string_view sjis) const {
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
    if (impl_->kind == Kind::kShiftJis) {
      // The terminal reads Shift-JIS itself: only what forms no character
      // and the control bytes are replaced.
      const bool valid = length == 2 || (b >= 0x20 && b < 0x7F) || is_halfwidth_kana(b);
      if (valid)
        out.append(sjis.substr(i, length));
      else
        out += static_cast<char>(kPlaceholder);
    } else {
      const Impl::Glyph& g = impl_->glyph(ch);
      std::string bytes = g.wc != 0 ? impl_->encode(g.wc) : std::string();
      if (bytes.empty())
        out.append(static_cast<std::size_t>(columns), static_cast<char>(kPlaceholder));
      else
        out += bytes;
    }
    i += length;
  }
  return out;
}

std::string DisplayMap::encode(wchar_t wc) const {
  return impl_->encode(static_cast<char32_t>(wc));
}

struct InputConverter::Impl {
  explicit Impl(std::string_view codeset)
      : kind(classify(codeset)),
        to_utf32("UTF-32LE", std::string(codeset).c_str()),
        to_cp932("CP932", "UTF-32LE") {}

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
    for (char32_t wc : cps) *out += code_point_to_sjis(wc, to_cp932);
    return Result::kDone;
  }

  Kind kind;
  Iconv to_utf32;
  Iconv to_cp932;
  std::string pending;
};

InputConverter::InputConverter(std::string_view codeset) : impl_(std::make_unique<Impl>(codeset)) {}
InputConverter::~InputConverter() = default;

InputConverter::Result InputConverter::feed(unsigned char byte, std::string* out) {
  out->clear();
  return impl_->kind == Kind::kShiftJis ? impl_->feed_sjis(byte, out)
                                        : impl_->feed_iconv(byte, out);
}

void InputConverter::reset() { impl_->pending.clear(); }

std::string from_utf8(std::string_view utf8_text) {
  static const Iconv decoder("UTF-32LE", "UTF-8");
  static const Iconv to_cp932("CP932", "UTF-32LE");
  std::string out;
  // Decoded piecewise so that one bad sequence costs only itself.
  std::size_t i = 0;
  while (i < utf8_text.size()) {
    const auto b = static_cast<unsigned char>(utf8_text[i]);
    std::size_t length = b < 0x80 ? 1 : b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : b >= 0xC0 ? 2 : 1;
    length = std::min(length, utf8_text.size() - i);
    std::string decoded;
    if (decoder.convert(utf8_text.substr(i, length), &decoded)) {
      for (char32_t wc : from_utf32(decoded)) out += code_point_to_sjis(wc, to_cp932);
      i += length;
    } else {
      ++i;  // not UTF-8: dropped
    }
  }
  return out;
}

}  // namespace platform::sjis
