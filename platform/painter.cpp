// The painter's diff of model rows against what the terminal shows.
//
// Coordinates: model rows and columns are turned into terminal rows and
// columns (from 0) as soon as they enter; shown_ is indexed like the model
// (row * 80 + column, from 0).
//
// Cursor moves are always absolute (cup, hpa, vpa, CR), so a glyph whose
// width the terminal sees otherwise than selkora can misplace at most the
// rest of one run, never the rows after it.
#include "platform/painter.hpp"

#include <algorithm>

#include "platform/terminfo.hpp"

namespace platform {

namespace {

constexpr int kColumns = ScreenModel::kColumns;
constexpr std::uint16_t kNormal = ScreenModel::kNormalAttribute;
constexpr int kWhite = 7;
// Blanks in a run that an erase (ech, then a move past them) replaces.
constexpr int kEraseRun = 8;
// Equal one-byte glyphs in a run that rep replaces.
constexpr int kRepeatRun = 8;
// Unchanged columns between two changed runs that are sent again rather
// than moved over.
constexpr int kGapColumns = 3;

// ANSI colour numbers in the order of the attribute word's colour number.
constexpr int kAnsi[8] = {0, 4, 2, 6, 1, 5, 3, 7};

// Without colours, what a colour other than white becomes, so that the
// list's four row styles (plain, cursor: reverse white, marked: reverse
// green, marked cursor: reverse yellow) stay four different looks.
struct Monochrome {
  bool bold, underline, keep_reverse;
};
constexpr Monochrome kMonochrome[8] = {
    {true, false, true},   // black
    {true, false, true},   // blue
    {true, true, false},   // green: a marked row, bold underlined
    {true, false, true},   // cyan
    {true, false, true},   // red
    {true, false, true},   // magenta
    {true, true, true},    // yellow: marked under the cursor, reverse bold underlined
    {false, false, true},  // white
};

bool is_blank(const Cell& c) { return c.ch == ' ' && c.width == 1 && c.attr == kNormal; }

}  // namespace

Painter::Painter(const Terminfo& terminfo, const DisplayMap& map, RenditionOptions options,
                 bool mouse)
    : ti_(terminfo), map_(map), options_(options), modes_(terminfo, mouse) {
  clear_ = ti_.str(StringCap::kClear);
  sgr0_ = ti_.str(StringCap::kSgr0);
  bel_ = ti_.str(StringCap::kBel);
  cr_ = ti_.str(StringCap::kCr);
  el_ = ti_.str(StringCap::kEl);
  smacs_ = ti_.str(StringCap::kSmacs);
  rmacs_ = ti_.str(StringCap::kRmacs);
  enacs_ = ti_.str(StringCap::kEnacs);
  // Insert mode only where it can be left again.
  if (!ti_.str(StringCap::kRmir).empty()) {
    smir_ = ti_.str(StringCap::kSmir);
    rmir_ = ti_.str(StringCap::kRmir);
  }
  ich1_ = ti_.str(StringCap::kIch1);
  has_cup_ = !ti_.str(StringCap::kCup).empty();
  has_hpa_ = !ti_.str(StringCap::kHpa).empty();
  has_vpa_ = !ti_.str(StringCap::kVpa).empty();
  has_ech_ = !ti_.str(StringCap::kEch).empty();
  has_rep_ = !ti_.str(StringCap::kRep).empty();
  has_sgr_ = !ti_.str(StringCap::kSgr).empty();
  has_ich_ = !ti_.str(StringCap::kIch).empty();
  am_ = ti_.flag(FlagCap::kAm);
  xenl_ = ti_.flag(FlagCap::kXenl);
  take_renditions();
  // A colour is put back to the default by what resets every rendition.
  colours_ = ti_.num(NumberCap::kColors) >= 8 && (!sgr0_.empty() || has_sgr_) &&
             (!ti_.str(StringCap::kSetaf).empty() || !ti_.str(StringCap::kSetf).empty());
  screen_modes_ = ModeSet{}.with(Mode::kAlternateScreen).with(Mode::kKeypad).with(Mode::kMouse);
}

void Painter::take_renditions() {
  const bool resets_all = !sgr0_.empty() || has_sgr_;
  if (resets_all) {
    normal_ = !sgr0_.empty() ? sgr0_ : ti_.sgr(false, false, false, false, false);
    reverse_ = ti_.str(StringCap::kRev);
    underline_ = ti_.str(StringCap::kSmul);
    blink_ = ti_.str(StringCap::kBlink);
    bold_ = ti_.str(StringCap::kBold);
    return;
  }
  // Without either, a rendition turned on stays on over every row after it
  // unless its own end is known.
  const std::string& rmso = ti_.str(StringCap::kRmso);
  const std::string& rmul = ti_.str(StringCap::kRmul);
  normal_ = rmso + rmul;
  if (!rmso.empty()) reverse_ = ti_.str(StringCap::kSmso);
  if (!rmul.empty()) underline_ = ti_.str(StringCap::kSmul);
}

void Painter::set_size(int rows, int columns) {
  if (rows <= 0) rows = ti_.num(NumberCap::kLines) > 0 ? ti_.num(NumberCap::kLines) : 24;
  if (columns <= 0) columns = ti_.num(NumberCap::kCols) > 0 ? ti_.num(NumberCap::kCols) : kColumns;
  if (rows != term_rows_ || columns != term_columns_) garbage_ = true;
  term_rows_ = rows;
  term_columns_ = columns;
}

void Painter::enter() {
  if (entered_) return;
  entered_ = true;
  pending_enter_ = true;
  garbage_ = true;
  line_set_chosen_ = false;  // a program in the shell may have changed it
}

void Painter::invalidate() { garbage_ = true; }

std::vector<std::string> Painter::reset_pieces() const {
  std::vector<std::string> pieces = modes_.every_mode_off();
  for (const std::string* s : {&normal_, &rmacs_})
    if (!s->empty()) pieces.push_back(*s);
  return pieces;
}

void Painter::leave(std::string* out) {
  if (!entered_) return;
  entered_ = false;
  if (pending_enter_) {  // nothing was ever shown
    pending_enter_ = false;
    return;
  }
  out_ = out;
  set_rendition(kNormal, false);
  move_to(term_rows_ - 1, 0);
  modes_.change_to(ModeSet{}, out_);
  out_ = nullptr;
  rendition_ = -1;
  at_ = Position{};
  garbage_ = true;
}

void Painter::paint(const ScreenModel& model, int bells, std::string* out) {
  if (!entered_) return;
  out_ = out;
  const std::size_t cells = static_cast<std::size_t>(model.rows()) * kColumns;
  bool all = false;
  if (pending_enter_) {
    pending_enter_ = false;
    garbage_ = true;
    rendition_ = -1;
    at_ = Position{};
  }
  // The screen's modes before anything is drawn (after entering, or when
  // they may have been changed behind the painter's back); the cursor's
  // as they are until it is placed.
  const ModeSet now = modes_.current();
  modes_.change_to(screen_modes_.with(Mode::kCursorHidden, now.has(Mode::kCursorHidden))
                       .with(Mode::kCursorBlock, now.has(Mode::kCursorBlock)),
                   out_);
  if (garbage_ || shown_.size() != cells) {
    clear_screen(model.rows());
    all = true;
  }
  if (all || resend_ || model.generation() != painted_generation_) {
    resend_ = false;
    const int rows = std::min(model.rows(), term_rows_);
    for (int r = 0; r < rows; ++r)
      paint_row(model.row_cells(r + 1), &shown_[static_cast<std::size_t>(r) * kColumns], r);
    painted_generation_ = model.generation();
  }
  place_cursor(model);
  for (int i = 0; i < bells; ++i) *out_ += bel_.empty() ? std::string("\a") : bel_;
  out_ = nullptr;
}

void Painter::probe_ambiguous(const std::string& request, int column, std::string* out) {
  const DisplayMap::Glyph* g = map_.question_glyph();
  if (!entered_ || g == nullptr || request.empty() || column < 0 || column + 1 >= kColumns ||
      shown_.size() < static_cast<std::size_t>(kColumns))
    return;
  out_ = out;
  move_to(0, column);
  put_text(g->text, g->length, kNormal, g->line != 0, g->columns);
  *out_ += request;
  at_ = Position{};
  // A cell no model cell equals: both columns it may cover go out again.
  shown_[static_cast<std::size_t>(column)] = shown_[static_cast<std::size_t>(column) + 1] =
      Cell{0, 0xFFFF, 3};
  resend_ = true;
  out_ = nullptr;
}

void Painter::clear_screen(int model_rows) {
  set_rendition(kNormal, false);
  if (!clear_.empty()) {
    *out_ += clear_;
    at_ = Position{0, 0};
  } else {
    // No clear: blank every row the model covers by writing it; the cursor
    // is then wherever the last blank left it.
    for (int r = 0; r < std::min(model_rows, term_rows_); ++r) {
      move_to(r, 0);
      const int n = std::min(kColumns, term_columns_) - (r == term_rows_ - 1 ? 1 : 0);
      out_->append(static_cast<std::size_t>(std::max(n, 0)), ' ');
      at_ = Position{};
    }
  }
  shown_.assign(static_cast<std::size_t>(model_rows) * kColumns, Cell{' ', kNormal, 1});
  garbage_ = false;
}

void Painter::move_to(int row, int column) {
  if (at_.row == row && at_.column == column) return;
  // The shortest absolute move; the first of equals in the order cup, cr,
  // hpa, vpa.
  std::string& best = move_;
  best.clear();
  if (has_cup_) ti_.append_param(StringCap::kCup, row, column, &best);
  auto consider = [&](StringCap cap, int p) {
    other_move_.clear();
    ti_.append_param(cap, p, 0, &other_move_);
    if (!other_move_.empty() && (best.empty() || other_move_.size() < best.size()))
      best.swap(other_move_);
  };
  if (at_.row == row && at_.column >= 0) {
    if (column == 0 && !cr_.empty() && (best.empty() || cr_.size() < best.size())) best = cr_;
    if (has_hpa_) consider(StringCap::kHpa, column);
  }
  if (at_.column == column && at_.row >= 0 && has_vpa_) consider(StringCap::kVpa, row);
  *out_ += best;
  at_ = Position{row, column};
}

std::string Painter::make_rendition(std::uint16_t attr, bool line) const {
  const int colour = attr & 7;
  bool reverse = (attr & 0x200) != 0;
  bool underline = (attr & 0x400) != 0;
  const bool blink = (attr & 0x100) != 0;
  bool bold = false;
  const bool use_colour = colours_ && options_.colour;
  if (!use_colour && colour != kWhite) {
    const Monochrome& m = kMonochrome[colour];
    bold = m.bold;
    underline = underline || m.underline;
    reverse = reverse && m.keep_reverse;
  }
  std::string s;
  if (!reverse && !underline && !blink && !bold && !line) {
    s = normal_;
  } else if (has_sgr_) {
    s = ti_.sgr(reverse, underline, blink, bold, line);
  } else {
    s = normal_;
    if (reverse) s += reverse_;
    if (underline) s += underline_;
    if (blink) s += blink_;
    if (bold) s += bold_;
    if (line) s += smacs_;
  }
  if (use_colour && colour != kWhite) {
    const std::string setaf = ti_.param(StringCap::kSetaf, kAnsi[colour]);
    s += setaf.empty() ? ti_.param(StringCap::kSetf, colour) : setaf;
  }
  return s;
}

void Painter::set_rendition(std::uint16_t attr, bool line) {
  const int key = attr << 1 | (line ? 1 : 0);
  // A terminal that reaches its line-drawing set by SO has it as G1 only
  // once enacs has said so (xterm, tmux and screen start with ASCII
  // there); sent before the set's first use, so that a screen without
  // line characters sends nothing for it.
  if (line && !line_set_chosen_) {
    *out_ += enacs_;
    line_set_chosen_ = true;
  }
  if (rendition_ == key) return;
  auto it = std::find_if(renditions_.begin(), renditions_.end(),
                         [key](const auto& r) { return r.first == key; });
  if (it == renditions_.end()) {
    renditions_.emplace_back(key, make_rendition(attr, line));
    it = renditions_.end() - 1;
  }
  // Leaving the line-drawing set when the new rendition does not say so
  // itself (sgr0 need not end it).
  if ((rendition_ < 0 || (rendition_ & 1)) && !line && !rmacs_.empty() &&
      it->second.find(rmacs_) == std::string::npos)
    *out_ += rmacs_;
  *out_ += it->second;
  rendition_ = key;
}

void Painter::put_text(const char* text, int length, std::uint16_t attr, bool line, int columns) {
  set_rendition(attr, line);
  out_->append(text, static_cast<std::size_t>(length));
  at_.column += columns;
  // At the last column the terminal's cursor waits to wrap; where it
  // stands then is not worth guessing.
  if (at_.column >= term_columns_) at_ = Position{};
}

// The glyph of the cell at terminal column `column`, written where the
// cursor stands.
void Painter::put_glyph(const Cell& cell, int cell_width, int column) {
  const bool clipped = cell_width == 2 && column + 1 >= term_columns_;
  if (clipped) {
    // Half a two-column glyph would not fit: a blank keeps the row's end.
    put_text(" ", 1, cell.attr, false, 1);
    return;
  }
  const DisplayMap::Glyph& g =
      cell_width == 0 ? DisplayMap::broken() : map_.glyph(cell.ch, cell_width);
  put_text(g.text, g.length, cell.attr, g.line != 0, g.columns);
  if (cell_width == 2 && g.columns == 1)
    put_text(g.pad_text, g.pad_length, cell.attr, g.pad_line != 0, 1);
}

bool Painter::plain_ascii(const Cell& cell) {
  if (cell.width != 1 || cell.ch >= 0x80) return false;
  if (map_revision_ != map_.revision()) {
    std::fill(std::begin(ascii_plain_), std::end(ascii_plain_), std::int8_t{-1});
    map_revision_ = map_.revision();
  }
  std::int8_t& known = ascii_plain_[cell.ch];
  if (known < 0) {
    const DisplayMap::Glyph& g = map_.glyph(cell.ch, 1);
    known = g.length == 1 && g.text[0] == static_cast<char>(cell.ch) && g.columns == 1 &&
                    g.line == 0
                ? 1
                : 0;
  }
  return known == 1;
}

void Painter::put_cell(const Cell* model, int row, int column) {
  const Cell& c = model[column];
  const int w = c.width == 2 && column + 1 < kColumns ? 2 : c.width == 0 ? 0 : 1;
  // The last terminal column it covers: one cut by the edge covers the
  // edge's column alone.
  const int last = std::min(column + std::max(w, 1) - 1, term_columns_ - 1);
  if (row == term_rows_ - 1 && last == term_columns_ - 1 && am_ && !xenl_) {
    put_last_cell(model, row, column);
    return;
  }
  put_glyph(c, w, column);
}

// The glyph in the screen's last cell on a terminal that scrolls when it
// is written (am without xenl): it goes in one column early and is pushed
// into place by inserting the one-column cell before it, in insert mode,
// by ich1 or by ich with a count of 1. Without any of them, or without a
// one-column cell before it, it stays unsent.
void Painter::put_last_cell(const Cell* model, int row, int column) {
  const Cell& c = model[column];
  const bool insertion = !smir_.empty() || !ich1_.empty() || has_ich_;
  if (column == 0 || c.width == 0 || model[column - 1].width != 1 || !insertion) return;
  move_to(row, column - 1);
  put_glyph(c, c.width, column);
  move_to(row, column - 1);
  if (!smir_.empty())
    *out_ += smir_;
  else if (!ich1_.empty())
    *out_ += ich1_;
  else
    ti_.append_param(StringCap::kIch, 1, 0, out_);
  put_glyph(model[column - 1], 1, column - 1);
  if (!smir_.empty()) *out_ += rmir_;
  at_ = Position{};
}

// From column x to at most `last`: equal one-byte glyphs as one and a
// repeat count, or cells that show as their own ASCII bytes as those bytes
// (but in the screen's last cell). Returns the columns sent, 0 for none.
int Painter::put_repeat_or_ascii(const Cell* model, int row, int x, int last) {
  const Cell& cell = model[x];
  const bool ascii = plain_ascii(cell);
  if (has_rep_ && cell.width == 1) {
    const DisplayMap::Glyph& g = ascii ? DisplayMap::broken() : map_.glyph(cell.ch, 1);
    if (ascii || (g.length == 1 && g.columns == 1)) {
      int n = 1;
      while (x + n <= last && x + n < term_columns_ - 1 && model[x + n] == cell) ++n;
      if (n >= kRepeatRun) {
        set_rendition(cell.attr, !ascii && g.line != 0);
        const int byte = ascii ? cell.ch : static_cast<unsigned char>(g.text[0]);
        ti_.append_param(StringCap::kRep, byte, n, out_);
        at_.column += n;
        return n;
      }
    }
  }
  if (!ascii || (row == term_rows_ - 1 && x == term_columns_ - 1 && am_ && !xenl_)) return 0;
  set_rendition(cell.attr, false);
  // The cells after it that would each come here again in the same
  // rendition go with it: not a blank the row's end or an erase may take,
  // not the head of a run to repeat, not the screen's last cell.
  int n = 0;
  for (;;) {
    out_->push_back(static_cast<char>(model[x + n].ch));
    if (++at_.column >= term_columns_) at_ = Position{};
    const int y = x + ++n;
    if (y > last || model[y].attr != cell.attr || !plain_ascii(model[y])) break;
    if (!el_.empty() && is_blank(model[y])) break;
    if (has_rep_ && y + 1 <= last && y + 1 < term_columns_ - 1 && model[y + 1] == model[y]) break;
    if (row == term_rows_ - 1 && y == term_columns_ - 1 && am_ && !xenl_) break;
  }
  return n;
}

void Painter::paint_row(const Cell* model, Cell* shown, int row) {
  const int end = std::min(kColumns, term_columns_);
  int c = 0;
  while (c < end) {
    if (model[c] == shown[c]) {
      ++c;
      continue;
    }
    // A run of changed columns, from the start of the first character, over
    // short unchanged gaps, to the end of the last changed character.
    const int start = (model[c].width == 0 && c > 0 && model[c - 1].width == 2) ? c - 1 : c;
    int last = start;
    for (int j = start; j < end;) {
      if (model[j] != shown[j]) {
        last = model[j].width == 2 && j + 1 < end ? j + 1 : j;
        j = last + 1;
        continue;
      }
      int k = j;
      while (k < end && model[k] == shown[k]) ++k;
      if (k == end || k - j > kGapColumns) break;
      bool cheap = true;  // one-byte glyphs in the rendition the run already has
      for (int g = j; g < k; ++g)
        cheap =
            cheap && model[g].width == 1 && model[g].ch < 0x80 && model[g].attr == model[last].attr;
      if (!cheap) break;
      j = k;
    }
    move_to(row, start);
    int x = start;
    while (x <= last) {
      // The rest of the row blank: clear to its end.
      if (!el_.empty() && is_blank(model[x])) {
        int b = x;
        while (b < kColumns && is_blank(model[b])) ++b;
        if (b == kColumns) {
          set_rendition(kNormal, false);
          *out_ += el_;
          std::copy(model + x, model + kColumns, shown + x);
          x = end;
          break;
        }
        // A run of blanks inside the row: erase it and move past it.
        const int n = std::min(b, last + 1) - x;
        if (has_ech_ && n >= kEraseRun) {
          set_rendition(kNormal, false);
          ti_.append_param(StringCap::kEch, n, 0, out_);
          x += n;
          if (x <= last) move_to(row, x);
          continue;
        }
      }
      const Cell& cell = model[x];
      if (const int n = put_repeat_or_ascii(model, row, x, last); n > 0) {
        x += n;
        continue;
      }
      put_cell(model, row, x);
      x += cell.width == 2 && x + 1 < kColumns ? 2 : 1;
    }
    std::copy(model + start, model + std::min(last + 1, kColumns), shown + start);
    c = std::max(x, last + 1);
  }
}

// The cursor where the model has it, as a block where the terminal has
// one; hidden where the model hides it, or else out of the way, at the
// start of its row: never where the last write happened to end.
void Painter::place_cursor(const ScreenModel& model) {
  const int row = model.cursor_row() - 1, column = model.cursor_column() - 1;
  const int rows = std::min(model.rows(), term_rows_);
  const bool visible = model.cursor_visible() && row >= 0 && row < term_rows_ && column >= 0 &&
                       column < std::min(kColumns, term_columns_);
  // Where no rendition can mark the cursor's row, the terminal's cursor
  // does, as where it cannot be hidden.
  const bool hides = modes_.available(Mode::kCursorHidden) && (has_sgr_ || !reverse_.empty());
  if (visible)
    move_to(row, column);
  else if (!hides && rows > 0)
    move_to(std::clamp(row, 0, rows - 1), 0);
  modes_.change_to(
      screen_modes_.with(Mode::kCursorHidden, !visible && hides).with(Mode::kCursorBlock, visible),
      out_);
}

}  // namespace platform
