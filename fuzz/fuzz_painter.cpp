// Random changes of the screen model, painted and played on the emulated
// terminal of the painter's tests, for several terminfo entries and
// terminal sizes: after every paint the terminal shows the model's display
// cell for cell, its cursor stands where the model says (or, where it
// cannot be hidden, at the start of the model cursor's row), nothing the
// terminal does not know is sent and nothing scrolls; after leaving, every
// mode is off.
//
// Input: a byte choosing the entry, the display mode and the terminal's
// size, then operations, each a byte and its operands.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/display_map.hpp"
#include "platform/painter.hpp"
#include "platform/screen_model.hpp"
#include "platform/sjis.hpp"
#include "platform/terminfo.hpp"
#include "tests/crafted_entry.hpp"
#include "tests/emulated_terminal.hpp"

namespace {

constexpr const char* kTerms[] = {"xterm-256color", "tmux-256color", "vt100",  "linux",
                                  "cygwin",         "ansi",          "ansi-m", "screen-256color"};
struct Size {
  int rows, columns;
};
constexpr Size kSizes[] = {{25, 80}, {25, 80}, {24, 80}, {30, 100}, {10, 41}, {25, 79}};
// Attribute words of the list's row styles and a few others.
constexpr int kAttributes[] = {0x0F, 0x20F, 0x20E, 0x202, 0x40F, 0x10F, 0x07, 0x01, 0x2F, 0x60C};

class Input {
 public:
  Input(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
  bool more() const { return at_ < size_; }
  std::uint8_t byte() { return at_ < size_ ? data_[at_++] : 0; }
  std::string_view bytes(std::size_t n) {
    n = std::min(n, size_ - at_);
    std::string_view s(reinterpret_cast<const char*>(data_ + at_), n);
    at_ += n;
    return s;
  }

 private:
  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t at_ = 0;
};

const platform::Terminfo& entry(std::size_t i) {
  static std::vector<std::unique_ptr<platform::Terminfo>> loaded = [] {
    std::vector<std::unique_ptr<platform::Terminfo>> v;
    for (const char* term : kTerms) {
      v.push_back(selkora::testing::load_entry(term));
      if (!v.back()) {
        std::fprintf(stderr, "fuzz_painter: no terminfo entry %s\n", term);
        std::abort();
      }
    }
    return v;
  }();
  return *loaded[i];
}

[[noreturn]] void fail(const std::string& what) {
  std::fprintf(stderr, "fuzz_painter: %s\n", what.c_str());
  std::abort();
}

// The cells at the end of the terminal's last row left unsent: where a
// write there scrolls, the glyph covering the last cell goes in only by
// inserting a one-column cell before it.
int unsent(const platform::Terminfo& ti, const platform::ScreenModel& m, Size size) {
  using platform::FlagCap;
  if (!ti.flag(FlagCap::kAm) || ti.flag(FlagCap::kXenl)) return 0;
  if (size.rows > m.rows() || size.columns > platform::ScreenModel::kColumns) return 0;
  const platform::Cell* row = m.row_cells(size.rows);
  const int last = size.columns - 1;
  const int start = row[last].width == 0 ? last - 1 : last;
  return start > 0 && row[start - 1].width == 1 ? 0 : last - start + 1;
}

// The model's rows as last checked: a row that neither the model nor the
// terminal changed since is as it was then.
using Rows = std::vector<platform::Cell>;

void check(const platform::Terminfo& ti, const platform::Painter& painter,
           selkora::testing::EmulatedTerminal& t, const platform::ScreenModel& m,
           const platform::DisplayMap& map, Size size, Rows* checked) {
  if (!t.faults().empty()) fail(t.faults().front());
  const bool colours = ti.num(platform::NumberCap::kColors) >= 8;
  constexpr int kColumns = platform::ScreenModel::kColumns;
  checked->resize(static_cast<std::size_t>(m.rows()) * kColumns);
  for (int r = 1; r <= std::min(m.rows(), size.rows); ++r) {
    platform::Cell* was = checked->data() + static_cast<std::size_t>(r - 1) * kColumns;
    const bool same = std::equal(was, was + kColumns, m.row_cells(r));
    if (same && !t.touched(r - 1)) continue;
    const std::string d =
        selkora::testing::row_differences(t, m, map, colours, r, unsent(ti, m, size));
    if (!d.empty()) fail(d);
    std::copy(m.row_cells(r), m.row_cells(r) + kColumns, was);
  }
  t.clear_touched();
  const int row = m.cursor_row() - 1, column = m.cursor_column() - 1;
  const int rows = std::min(m.rows(), size.rows);
  const bool visible = m.cursor_visible() && row < size.rows &&
                       column < std::min(platform::ScreenModel::kColumns, size.columns);
  if (visible && (t.cursor_row() != row || t.cursor_column() != column))
    fail("the cursor is not where the model has it");
  const bool hides = painter.modes().has(platform::Mode::kCursorHidden);
  if (!visible && !hides && (t.cursor_row() != std::min(row, rows - 1) || t.cursor_column() != 0))
    fail("a cursor that cannot be hidden is not at the start of its row");
  if (t.modes().cursor_hidden != hides) fail("the cursor's visibility is not as sent");
}

// One terminal's session: the model, the painter and the terminal it
// paints on.
class Session {
 public:
  Session(const platform::Terminfo& ti, const platform::DisplayMap& map, Size screen, bool wide)
      : ti_(ti),
        map_(map),
        screen_(screen),
        painter_(ti, map, {}, true),
        terminal_(selkora::testing::terminal_for(ti, screen.rows, screen.columns)) {
    painter_.set_size(screen.rows, screen.columns);
    terminal_.set_ambiguous_wide(wide);
    painter_.enter();
  }

  void paint() {
    out_.clear();
    painter_.paint(m_, m_.take_bells(), &out_);
    terminal_.play(out_);
    check(ti_, painter_, terminal_, m_, map_, screen_, &checked_);
  }
  void leave() {
    out_.clear();
    painter_.leave(&out_);
    terminal_.play(out_);
    if (!terminal_.modes().on().empty()) fail("left with " + terminal_.modes().on() + " on");
  }

  // One operation and its operands from the input.
  void step(Input& in) {
    const std::uint8_t op = in.byte() % 16;
    if (op < 11) {
      change(op, in);
      return;
    }
    switch (op) {
      case 11:  // a resize or a change of the display mode
        painter_.invalidate();
        break;
      case 12:  // a continue: the modes may have changed meanwhile
        painter_.forget_modes();
        break;
      case 13:  // the width question, as the terminal device asks it
        out_.clear();
        painter_.probe_ambiguous("\x1b[6n", 20, &out_);
        terminal_.play(out_);
        break;
      case 14:  // the shell escape: leave, and come back
        leave();
        painter_.enter();
        break;
      default:
        break;
    }
    paint();
  }

 private:
  // A change of the model alone: nothing is painted.
  void change(std::uint8_t op, Input& in) {
    switch (op) {
      case 0: {
        const int x = in.byte() % 82, y = in.byte() % 27;
        m_.gotoxy(x, y);
        return;
      }
      case 1:
        m_.textattr(kAttributes[in.byte() % std::size(kAttributes)]);
        return;
      case 2:
      case 3:
        m_.write(in.bytes(in.byte() % 100), true);
        return;
      case 4:
        m_.write(in.bytes(in.byte() % 20), false);
        return;
      case 5:
        m_.clreol();
        return;
      case 6:
        m_.clrscr();
        return;
      case 7:
        m_.insline();
        return;
      case 8:
        m_.delline();
        return;
      case 9:
        m_.set_cursor_type(in.byte() & 1);
        return;
      default: {
        const int left = 1 + in.byte() % 80, top = 1 + in.byte() % 25;
        m_.window(left, top, left + in.byte() % 80, top + in.byte() % 25);
        return;
      }
    }
  }

  const platform::Terminfo& ti_;
  const platform::DisplayMap& map_;
  Size screen_;
  platform::Painter painter_;
  selkora::testing::EmulatedTerminal terminal_;
  platform::ScreenModel m_{25};
  std::string out_;
  Rows checked_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Input in(data, size);
  const std::uint8_t setup = in.byte();
  const platform::Terminfo& ti = entry(setup % std::size(kTerms));
  const bool wide = (setup & 0x08) != 0;
  const bool line_set = (setup & 0x10) != 0;
  const Size screen = kSizes[(setup >> 5) % std::size(kSizes)];
  const platform::sjis::Codeset codeset("UTF-8");
  platform::DisplayMode mode;
  mode.ambiguous_wide = wide;
  if (line_set && !ti.str(platform::StringCap::kSmacs).empty()) mode.line_set = "qxlkmjtuvwn";
  const platform::DisplayMap map(codeset, mode);
  Session session(ti, map, screen, wide);
  for (int ops = 0; in.more() && ops < 500; ++ops) session.step(in);
  session.paint();
  session.leave();
  return 0;
}
