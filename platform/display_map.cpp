// The display mapping of model cells to terminal glyphs: one width rule for
// the whole painter, taken from the codeset and the display mode, never
// from the C library's wcwidth(), whose answer need not be the terminal's.
#include "platform/display_map.hpp"

#include <algorithm>

namespace platform {

namespace {

constexpr char32_t kPlaceholder = U'?';
// The width question's character: a line, East Asian ambiguous.
constexpr char32_t kQuestionCharacter = 0x2500;

struct Range {
  char32_t first, last;
};

// East Asian Wide and Fullwidth in the Basic Multilingual Plane, which holds
// everything code page 932 maps to.
constexpr Range kWideRanges[] = {
    {0x1100, 0x115F}, {0x2329, 0x232A}, {0x2E80, 0x303E}, {0x3041, 0x33FF},
    {0x3400, 0x4DBF}, {0x4E00, 0x9FFF}, {0xA000, 0xA4CF}, {0xAC00, 0xD7A3},
    {0xF900, 0xFAFF}, {0xFE30, 0xFE4F}, {0xFF00, 0xFF60}, {0xFFE0, 0xFFE6},
};

// East Asian Ambiguous in the Basic Multilingual Plane.
constexpr Range kAmbiguousRanges[] = {
    {0x00A1, 0x00A1}, {0x00A4, 0x00A4}, {0x00A7, 0x00A8}, {0x00AA, 0x00AA}, {0x00AE, 0x00AE},
    {0x00B0, 0x00B4}, {0x00B6, 0x00BA}, {0x00BC, 0x00BF}, {0x00C6, 0x00C6}, {0x00D0, 0x00D0},
    {0x00D7, 0x00D8}, {0x00DE, 0x00E1}, {0x00E6, 0x00E6}, {0x00E8, 0x00EA}, {0x00EC, 0x00ED},
    {0x00F0, 0x00F0}, {0x00F2, 0x00F3}, {0x00F7, 0x00FA}, {0x00FC, 0x00FC}, {0x00FE, 0x00FE},
    {0x0101, 0x0101}, {0x0111, 0x0111}, {0x0113, 0x0113}, {0x011B, 0x011B}, {0x0126, 0x0127},
    {0x012B, 0x012B}, {0x0131, 0x0133}, {0x0138, 0x0138}, {0x013F, 0x0142}, {0x0144, 0x0144},
    {0x0148, 0x014B}, {0x014D, 0x014D}, {0x0152, 0x0153}, {0x0166, 0x0167}, {0x016B, 0x016B},
    {0x01CE, 0x01CE}, {0x01D0, 0x01D0}, {0x01D2, 0x01D2}, {0x01D4, 0x01D4}, {0x01D6, 0x01D6},
    {0x01D8, 0x01D8}, {0x01DA, 0x01DA}, {0x01DC, 0x01DC}, {0x0251, 0x0251}, {0x0261, 0x0261},
    {0x02C4, 0x02C4}, {0x02C7, 0x02C7}, {0x02C9, 0x02CB}, {0x02CD, 0x02CD}, {0x02D0, 0x02D0},
    {0x02D8, 0x02DB}, {0x02DD, 0x02DD}, {0x02DF, 0x02DF}, {0x0391, 0x03A1}, {0x03A3, 0x03A9},
    {0x03B1, 0x03C1}, {0x03C3, 0x03C9}, {0x0401, 0x0401}, {0x0410, 0x044F}, {0x0451, 0x0451},
    {0x2010, 0x2010}, {0x2013, 0x2016}, {0x2018, 0x2019}, {0x201C, 0x201D}, {0x2020, 0x2022},
    {0x2024, 0x2027}, {0x2030, 0x2030}, {0x2032, 0x2033}, {0x2035, 0x2035}, {0x203B, 0x203B},
    {0x203E, 0x203E}, {0x2074, 0x2074}, {0x207F, 0x207F}, {0x2081, 0x2084}, {0x20AC, 0x20AC},
    {0x2103, 0x2103}, {0x2105, 0x2105}, {0x2109, 0x2109}, {0x2113, 0x2113}, {0x2116, 0x2116},
    {0x2121, 0x2122}, {0x2126, 0x2126}, {0x212B, 0x212B}, {0x2153, 0x2154}, {0x215B, 0x215E},
    {0x2160, 0x216B}, {0x2170, 0x2179}, {0x2190, 0x2199}, {0x21B8, 0x21B9}, {0x21D2, 0x21D2},
    {0x21D4, 0x21D4}, {0x21E7, 0x21E7}, {0x2200, 0x2200}, {0x2202, 0x2203}, {0x2207, 0x2208},
    {0x220B, 0x220B}, {0x220F, 0x220F}, {0x2211, 0x2211}, {0x2215, 0x2215}, {0x221A, 0x221A},
    {0x221D, 0x2220}, {0x2223, 0x2223}, {0x2225, 0x2225}, {0x2227, 0x222C}, {0x222E, 0x222E},
    {0x2234, 0x2237}, {0x223C, 0x223D}, {0x2248, 0x2248}, {0x224C, 0x224C}, {0x2252, 0x2252},
    {0x2260, 0x2261}, {0x2264, 0x2267}, {0x226A, 0x226B}, {0x226E, 0x226F}, {0x2282, 0x2283},
    {0x2286, 0x2287}, {0x2295, 0x2295}, {0x2299, 0x2299}, {0x22A5, 0x22A5}, {0x22BF, 0x22BF},
    {0x2312, 0x2312}, {0x2460, 0x24E9}, {0x24EB, 0x254B}, {0x2550, 0x2573}, {0x2580, 0x258F},
    {0x2592, 0x2595}, {0x25A0, 0x25A1}, {0x25A3, 0x25A9}, {0x25B2, 0x25B3}, {0x25B6, 0x25B7},
    {0x25BC, 0x25BD}, {0x25C0, 0x25C1}, {0x25C6, 0x25C8}, {0x25CB, 0x25CB}, {0x25CE, 0x25D1},
    {0x25E2, 0x25E5}, {0x25EF, 0x25EF}, {0x2605, 0x2606}, {0x2609, 0x2609}, {0x260E, 0x260F},
    {0x2614, 0x2615}, {0x261C, 0x261C}, {0x261E, 0x261E}, {0x2640, 0x2640}, {0x2642, 0x2642},
    {0x2660, 0x2661}, {0x2663, 0x2665}, {0x2667, 0x266A}, {0x266C, 0x266D}, {0x266F, 0x266F},
    {0x273D, 0x273D}, {0x2776, 0x277F}, {0xE000, 0xF8FF}, {0xFFFD, 0xFFFD},
};

bool in(const Range* first, const Range* last, char32_t wc) {
  const Range* r = std::upper_bound(first, last, wc,
                                    [](char32_t c, const Range& range) { return c < range.first; });
  return r != first && wc <= (r - 1)->last;
}

// The line characters of code page 932 (row 8 of JIS X 0208 and the PC-98
// half-width codes), with the character of the VT100 line-drawing set that
// draws them, the ASCII that stands in for them, and the line that leaves
// them to the right (what continues the line in the second column of a
// two-column cell).
struct LineChar {
  char32_t wc;
  char vt100;
  char ascii;
  char32_t right;  // 0: no line to the right
};
constexpr LineChar kLineChars[] = {
    {0x2500, 'q', '-', 0x2500}, {0x2501, 'q', '-', 0x2501}, {0x2502, 'x', '|', 0},
    {0x2503, 'x', '|', 0},      {0x250C, 'l', '+', 0x2500}, {0x250F, 'l', '+', 0x2501},
    {0x2510, 'k', '+', 0},      {0x2513, 'k', '+', 0},      {0x2514, 'm', '+', 0x2500},
    {0x2517, 'm', '+', 0x2501}, {0x2518, 'j', '+', 0},      {0x251B, 'j', '+', 0},
    {0x251C, 't', '+', 0x2500}, {0x251D, 't', '+', 0x2501}, {0x2520, 't', '+', 0x2500},
    {0x2523, 't', '+', 0x2501}, {0x2524, 'u', '+', 0},      {0x2525, 'u', '+', 0},
    {0x2528, 'u', '+', 0},      {0x252B, 'u', '+', 0},      {0x252C, 'w', '+', 0x2500},
    {0x252F, 'w', '+', 0x2501}, {0x2530, 'w', '+', 0x2500}, {0x2533, 'w', '+', 0x2501},
    {0x2534, 'v', '+', 0x2500}, {0x2537, 'v', '+', 0x2501}, {0x2538, 'v', '+', 0x2500},
    {0x253B, 'v', '+', 0x2501}, {0x253C, 'n', '+', 0x2500}, {0x253F, 'n', '+', 0x2501},
    {0x2542, 'n', '+', 0x2500}, {0x254B, 'n', '+', 0x2501},
};

const LineChar* line_char(char32_t wc) {
  for (const LineChar& l : kLineChars)
    if (l.wc == wc) return &l;
  return nullptr;
}

using Glyph = DisplayMap::Glyph;

void set_text(char* text, std::uint8_t* length, const std::string& bytes) {
  *length = static_cast<std::uint8_t>(std::min<std::size_t>(bytes.size(), 6));
  std::copy_n(bytes.data(), *length, text);
}

Glyph placeholders(int columns) {
  Glyph g;
  g.wc = kPlaceholder;
  g.text[0] = '?';
  g.length = 1;
  if (columns == 2) {
    g.pad_wc = kPlaceholder;
    g.pad_text[0] = '?';
    g.pad_length = 1;
  }
  return g;
}

Glyph blanks(int columns) {
  Glyph g;
  g.wc = U' ';
  g.text[0] = ' ';
  g.length = 1;
  if (columns == 2) {
    g.pad_wc = U' ';
    g.pad_text[0] = ' ';
    g.pad_length = 1;
  }
  return g;
}

}  // namespace

int utf8_columns(char32_t wc, bool ambiguous_wide) {
  if (in(std::begin(kWideRanges), std::end(kWideRanges), wc)) return 2;
  if (ambiguous_wide && is_ambiguous(wc)) return 2;
  return 1;
}

bool is_ambiguous(char32_t wc) {
  return in(std::begin(kAmbiguousRanges), std::end(kAmbiguousRanges), wc);
}

struct DisplayMap::Impl {
  Impl(const sjis::Codeset& c, DisplayMode m) : codeset(c), mode(std::move(m)) {}

  std::uint64_t revision = 0;

  // In a terminal that draws ambiguous-width characters two columns wide,
  // its line-drawing set is two columns wide too (xterm -cjk_width).
  bool has_line(char vt100) const {
    return !mode.ambiguous_wide && mode.line_set.find(vt100) != std::string::npos;
  }
  // Columns the terminal gives the bytes of wc in this codeset.
  int columns(char32_t wc) const {
    switch (codeset.kind()) {
      case sjis::CodesetKind::kUtf8:
        return utf8_columns(wc, mode.ambiguous_wide);
      case sjis::CodesetKind::kShiftJis:
      case sjis::CodesetKind::kEastAsian:
        // Wide, the terminal draws every character of the double-byte sets
        // two columns wide (kterm); ASCII and half-width katakana one.
        // Narrow, it draws them as their Unicode widths say (xterm under
        // luit): the ambiguous ones in one column.
        if (mode.ambiguous_wide) return (wc < 0x80 || (wc >= 0xFF61 && wc <= 0xFF9F)) ? 1 : 2;
        return utf8_columns(wc, false);
      case sjis::CodesetKind::kAscii:
      case sjis::CodesetKind::kOther:
        return utf8_columns(wc, mode.ambiguous_wide);
    }
    return 1;
  }

  // Made when first asked for: in a codeset that iconv converts, the
  // character's bytes load iconv's modules, which a run that never shows
  // the list screen has no need of.
  void make_question() {
    question_made = true;
    question = Glyph{};
    has_question = true;
    const std::string bytes = codeset.encode(kQuestionCharacter);
    if (!bytes.empty()) {
      question.wc = kQuestionCharacter;
      set_text(question.text, &question.length, bytes);
    } else if (mode.line_set.find('q') != std::string::npos) {
      question.wc = kQuestionCharacter;
      question.line = 'q';
      question.text[0] = 'q';
      question.length = 1;
    } else {
      has_question = false;
    }
  }

  // A line character drawn with the line-drawing set or ASCII, in one column.
  void set_line(const LineChar& l, char* line, char32_t* wc, char* text,
                std::uint8_t* length) const {
    *wc = l.wc;
    if (has_line(l.vt100)) {
      *line = l.vt100;
      text[0] = l.vt100;
    } else {
      *line = 0;
      text[0] = l.ascii;
      *wc = static_cast<unsigned char>(l.ascii);
    }
    *length = 1;
  }

  // What continues a line in the second column after a one-column glyph.
  void set_pad(Glyph& g, const LineChar* l, int cell_width) const {
    if (cell_width < 2) return;
    const LineChar* right = l != nullptr && l->right != 0 ? line_char(l->right) : nullptr;
    if (right == nullptr) {
      g.pad_wc = U' ';
      g.pad_text[0] = ' ';
      g.pad_length = 1;
    } else if (g.line != 0 || (g.wc < 0x80 && g.wc != 0)) {
      // Drawn by the line-drawing set or in ASCII: the continuation too.
      set_line(*right, &g.pad_line, &g.pad_wc, g.pad_text, &g.pad_length);
    } else {
      g.pad_wc = right->wc;
      set_text(g.pad_text, &g.pad_length, codeset.encode(right->wc));
    }
  }

  Glyph make(std::uint16_t code, int cell_width) const {
    if (code == '\t') return blanks(cell_width);
    const char32_t wc = codeset.decode(code);
    if (wc == 0) return placeholders(cell_width);
    const LineChar* l = line_char(wc);
    Glyph g;
    // A PC-98 one-column line code: the codeset's line character only where
    // the terminal draws it in one column.
    const bool pc98_line = sjis::box_glyph(code) != 0;
    // Its width is the width of what the terminal reads the bytes as.
    char32_t shown = wc;
    std::string bytes = pc98_line && mode.ambiguous_wide ? std::string() : codeset.encode(wc, &shown);
    const int cols = bytes.empty() ? 0 : columns(shown);
    if (!bytes.empty() && cols <= cell_width) {
      g.wc = wc;
      g.columns = static_cast<std::uint8_t>(cols);
      set_text(g.text, &g.length, bytes);
      if (cols < cell_width) set_pad(g, l, cell_width);
      return g;
    }
    if (l != nullptr) {
      // A line character the codeset cannot show in its cell's columns.
      set_line(*l, &g.line, &g.wc, g.text, &g.length);
      set_pad(g, l, cell_width);
      return g;
    }
    return placeholders(cell_width);
  }

  const sjis::Codeset& codeset;
  std::unique_ptr<sjis::Codeset> owned;
  DisplayMode mode;
  Glyph question;
  bool has_question = false;
  bool question_made = false;
  // A block of 256 codes per lead byte (and one for the single bytes), made
  // when one of them is first seen: a list screen touches a handful of
  // blocks, not all 65536 codes.
  struct Entry {
    Glyph glyph;
    bool known = false;
  };
  mutable std::unique_ptr<Entry[]> blocks[256];
};

DisplayMap::DisplayMap(const sjis::Codeset& codeset, DisplayMode mode)
    : impl_(std::make_unique<Impl>(codeset, std::move(mode))) {}

DisplayMap::DisplayMap(std::string_view codeset, DisplayMode mode) {
  auto owned = std::make_unique<sjis::Codeset>(codeset);
  impl_ = std::make_unique<Impl>(*owned, std::move(mode));
  impl_->owned = std::move(owned);
}

DisplayMap::~DisplayMap() = default;

const DisplayMode& DisplayMap::mode() const { return impl_->mode; }

void DisplayMap::set_mode(DisplayMode mode) {
  ++impl_->revision;
  impl_->mode = std::move(mode);
  impl_->question_made = false;
  for (auto& block : impl_->blocks) block.reset();
}

std::uint64_t DisplayMap::revision() const { return impl_->revision; }

const DisplayMap::Glyph* DisplayMap::question_glyph() const {
  if (!impl_->question_made) impl_->make_question();
  return impl_->has_question ? &impl_->question : nullptr;
}

const sjis::Codeset& DisplayMap::codeset() const { return impl_->codeset; }

const DisplayMap::Glyph& DisplayMap::glyph(std::uint16_t code, int cell_width) const {
  auto& block = impl_->blocks[code >> 8];
  if (!block) block = std::make_unique<Impl::Entry[]>(256);
  Impl::Entry& e = block[code & 0xFF];
  // A code always comes in the same width from the model; a cell of
  // another width (a test, a broken row) is worked out without the cache.
  const int natural = code < 0x100 ? 1 : sjis::width(code >> 8, code & 0xFF);
  if (cell_width != natural) {
    static thread_local Glyph odd;
    odd = impl_->make(code, cell_width);
    return odd;
  }
  if (!e.known) {
    e.glyph = impl_->make(code, cell_width);
    e.known = true;
  }
  return e.glyph;
}

const DisplayMap::Glyph& DisplayMap::broken() {
  static const Glyph g = placeholders(1);
  return g;
}

void DisplayMap::map_row(const Cell* cells, int n, TermCell* out) const {
  for (int i = 0; i < n;) {
    const Cell& c = cells[i];
    // A right half without its left, or a two-column cell cut off by the
    // row's end, is shown as one placeholder column.
    const bool whole = c.width == 1 || (c.width == 2 && i + 1 < n);
    const int w = whole ? c.width : 1;
    const Glyph& g = whole ? glyph(c.ch, w) : broken();
    out[i] = {static_cast<wchar_t>(g.wc), c.attr, g.line};
    if (w == 2) {
      if (g.columns == 2)
        out[i + 1] = {0, c.attr, 0};
      else
        out[i + 1] = {static_cast<wchar_t>(g.pad_wc), c.attr, g.pad_line};
    }
    i += w;
  }
}

bool DisplayMap::shows_japanese() const {
  // Hiragana A, katakana A and the kanji for "day".
  for (char32_t wc : {U'\u3042', U'\u30A2', U'\u65E5'})
    if (impl_->codeset.encode(wc).empty()) return false;
  return true;
}

}  // namespace platform
