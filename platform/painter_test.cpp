// The painter against a small terminal of our own: the bytes of every
// paint are played on an 80 x 25 grid that understands what the painter
// may send (cursor addressing, erases, repeats, renditions, the
// line-drawing set), and the grid must then show the model cell for cell,
// on terminals with and without the optional capabilities.
//
// Coordinates: the grid's rows and columns count from 0, the model's from 1.
#include "platform/painter.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/display_map.hpp"
#include "platform/screen_model.hpp"
#include "platform/sjis.hpp"
#include "platform/sjis_literal.hpp"
#include "platform/terminfo.hpp"

namespace platform {
namespace {

struct GridCell {
  std::string text = " ";  // UTF-8; "" for the right half of a wide glyph; <c> a line-set char
  bool reverse = false, bold = false, underline = false;
  int fg = -1;
  bool operator==(const GridCell&) const = default;
};

// Plays terminal bytes: the ECMA-48 subset xterm, tmux and vt100 entries
// use for what the painter sends.
class Grid {
 public:
  // xenl: the cursor waits at the last column instead of wrapping at once.
  Grid(int rows, int columns, bool xenl = true)
      : rows_(rows), columns_(columns), xenl_(xenl), cells_(rows, std::vector<GridCell>(columns)) {}

  void play(const std::string& bytes) {
    for (std::size_t i = 0; i < bytes.size();) {
      const auto b = static_cast<unsigned char>(bytes[i]);
      if (b == 0x1B) {
        i = escape(bytes, i + 1);
      } else if (b == '\r') {
        column_ = 0;
        ++i;
      } else if (b == 0x07) {
        ++bells;
        ++i;
      } else if (b == 0x0E || b == 0x0F) {  // SO, SI: the vt100 line-drawing set
        line_set_ = b == 0x0E;
        ++i;
      } else if (b < 0x20 || b == 0x7F) {
        ADD_FAILURE() << "control byte " << int{b} << " sent";
        ++i;
      } else {
        const std::size_t n = b < 0x80 ? 1 : b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : 2;
        glyph(bytes.substr(i, n));
        i += n;
      }
    }
  }

  const GridCell& at(int r, int c) const { return cells_[r][c]; }
  int bells = 0;
  bool alternate = false, cursor_visible = true;
  int cursor_row() const { return row_; }
  int cursor_column() const { return column_; }

 private:
  std::size_t escape(const std::string& s, std::size_t i) {
    if (i >= s.size()) return i;
    if (s[i] == '7' || s[i] == '8') return i + 1;  // cursor saved, restored
    if (s[i] == '(') {                             // G0: B ASCII, 0 line drawing
      line_set_ = i + 1 < s.size() && s[i + 1] == '0';
      return i + 2;
    }
    if (s[i] != '[') {
      ADD_FAILURE() << "escape " << s.substr(i, 4);
      return i + 1;
    }
    ++i;
    bool private_mode = false;
    if (i < s.size() && s[i] == '?') {
      private_mode = true;
      ++i;
    }
    std::vector<int> p;
    int n = -1;
    for (; i < s.size() && ((s[i] >= '0' && s[i] <= '9') || s[i] == ';'); ++i) {
      if (s[i] == ';') {
        p.push_back(n < 0 ? 0 : n);
        n = -1;
      } else {
        n = (n < 0 ? 0 : n * 10) + (s[i] - '0');
      }
    }
    p.push_back(n);
    const char final_byte = i < s.size() ? s[i] : '\0';
    auto arg = [&](std::size_t k, int def) { return k < p.size() && p[k] >= 0 ? p[k] : def; };
    if (private_mode) {
      for (int m : p) {
        if (m == 1049 || m == 47) alternate = final_byte == 'h';
        if (m == 25) cursor_visible = final_byte == 'h';
      }
      return i + 1;
    }
    switch (final_byte) {
      case 'H':
        row_ = arg(0, 1) - 1;
        column_ = arg(1, 1) - 1;
        pending_wrap_ = false;
        break;
      case 'G':
        column_ = arg(0, 1) - 1;
        pending_wrap_ = false;
        break;
      case 'd':
        row_ = arg(0, 1) - 1;
        pending_wrap_ = false;
        break;
      case 'J':
        for (auto& r : cells_)
          for (auto& c : r) c = blank();
        break;
      case 'K':
        for (int c = column_; c < columns_; ++c) cells_[row_][c] = blank();
        break;
      case 'X':
        for (int c = column_; c < columns_ && c < column_ + arg(0, 1); ++c)
          cells_[row_][c] = blank();
        break;
      case 'b':
        for (int k = 0; k < arg(0, 1); ++k) glyph(last_);
        break;
      case '@':
        for (int k = 0; k < arg(0, 1); ++k) {
          cells_[row_].insert(cells_[row_].begin() + column_, blank());
          cells_[row_].pop_back();
        }
        break;
      case 'm':
        sgr(p);
        break;
      case 't':
      case 'n':
      case 'h':  // modes: 4 insertion; others (tmux's cnorm sets 34) change nothing here
      case 'l':
        for (int m : p)
          if (m == 4) insert_ = final_byte == 'h';
        break;
      default:
        ADD_FAILURE() << "control sequence ending in " << final_byte;
    }
    return i + 1;
  }

  void sgr(const std::vector<int>& p) {
    for (int m : p) {
      if (m <= 0) pen_ = GridCell{};
      if (m == 1) pen_.bold = true;
      if (m == 4) pen_.underline = true;
      if (m == 7) pen_.reverse = true;
      if (m >= 30 && m <= 37) pen_.fg = m - 30;
      if (m == 39) pen_.fg = -1;
    }
  }

  GridCell blank() const {
    GridCell c;
    c.fg = -1;
    return c;
  }

  void glyph(const std::string& utf8) {
    last_ = utf8;
    char32_t wc = static_cast<unsigned char>(utf8[0]);
    if (utf8.size() > 1) {
      wc &= 0xFF >> (utf8.size() + 1);
      for (std::size_t k = 1; k < utf8.size(); ++k) wc = wc << 6 | (utf8[k] & 0x3F);
    }
    const int width = utf8_columns(wc, false);
    if (pending_wrap_ || column_ + width > columns_) {
      column_ = 0;
      if (++row_ >= rows_) {
        ADD_FAILURE() << "the grid scrolled";
        row_ = rows_ - 1;
      }
      pending_wrap_ = false;
    }
    if (insert_)
      for (int k = 0; k < width; ++k) {
        cells_[row_].insert(cells_[row_].begin() + column_, blank());
        cells_[row_].pop_back();
      }
    GridCell c = pen_;
    c.text = line_set_ && utf8.size() == 1 ? "<" + utf8 + ">" : utf8;
    cells_[row_][column_] = c;
    if (width == 2) {
      c.text = "";
      cells_[row_][column_ + 1] = c;
    }
    column_ += width;
    if (column_ >= columns_ && xenl_) {
      column_ = columns_ - 1;
      pending_wrap_ = true;
    } else if (column_ >= columns_) {
      column_ = 0;
      if (++row_ >= rows_) {
        ADD_FAILURE() << "the grid scrolled";
        row_ = rows_ - 1;
      }
    }
  }

  int rows_, columns_;
  bool xenl_;
  std::vector<std::vector<GridCell>> cells_;
  int row_ = 0, column_ = 0;
  bool pending_wrap_ = false;
  bool line_set_ = false;
  bool insert_ = false;
  GridCell pen_;
  std::string last_ = " ";
};

// The grid cell a model cell must become: its glyph as the display map
// gives it, in its row style.
GridCell expected(const TermCell& t, bool colours) {
  GridCell c;
  static const sjis::Codeset utf8("UTF-8");
  c.text = t.line != 0 ? std::string("<") + t.line + ">"
           : t.wc == 0 ? std::string()
                       : utf8.encode(static_cast<char32_t>(t.wc));
  const int colour = t.attr & 7;
  c.reverse = (t.attr & 0x200) != 0;
  c.underline = (t.attr & 0x400) != 0;
  if (colour != 7) {
    if (colours) {
      static constexpr int kAnsi[8] = {0, 4, 2, 6, 1, 5, 3, 7};
      c.fg = kAnsi[colour];
    } else {
      c.bold = true;
      c.underline = c.underline || colour == 2 || colour == 6;
      c.reverse = c.reverse && colour != 2;
    }
  }
  return c;
}

// last_cell: whether the screen's last cell can be sent at all (not on a
// terminal that scrolls when it is written and cannot insert).
::testing::AssertionResult shows(const Grid& grid, const ScreenModel& m, const DisplayMap& map,
                                 bool colours, bool last_cell = true) {
  for (int r = 1; r <= m.rows(); ++r) {
    std::vector<TermCell> row(80);
    map.map_row(m.row_cells(r), 80, row.data());
    for (int c = 0; c < 80; ++c) {
      if (!last_cell && r == m.rows() && c == 79) continue;
      const GridCell want = expected(row[c], colours);
      if (grid.at(r - 1, c) != want)
        return ::testing::AssertionFailure()
               << "row " << r << " column " << c + 1 << " shows '" << grid.at(r - 1, c).text
               << "' reverse " << grid.at(r - 1, c).reverse << " fg " << grid.at(r - 1, c).fg
               << " bold " << grid.at(r - 1, c).bold << ", want '" << want.text << "' reverse "
               << want.reverse << " fg " << want.fg << " bold " << want.bold;
    }
  }
  return ::testing::AssertionSuccess();
}

void frame(ScreenModel& m) {
  m.normvideo();
  m.clrscr();
  m.gotoxy(1, 1);
  std::string top = "┌"_sj;
  for (int i = 0; i < 78; ++i) top += "─"_sj;
  m.write(top + "┐"_sj, false);
  for (int r = 2; r <= 24; ++r) {
    m.gotoxy(1, r);
    m.write("│"_sj, false);
    m.gotoxy(80, r);
    m.write("│"_sj, false);
  }
  m.gotoxy(1, 25);
  std::string bottom = "└"_sj;
  for (int i = 0; i < 78; ++i) bottom += "─"_sj;
  m.write(bottom + "┘"_sj, false);  // wraps and scrolls the model's screen...
  m.gotoxy(1, 1);
  m.insline();  // ...which the frame's own trick undoes
  m.write(top + "┐"_sj, false);
}

void row(ScreenModel& m, int r, int line, int attr) {
  m.gotoxy(2, r);
  m.textattr(attr);
  char text[100];
  std::snprintf(text, sizeof text, "%4d 12/19 15:%02d PCV%05d ", line, line % 60, line);
  std::string s = text + std::string("件名 増設メモリ ○※→ "_sj) + std::to_string(line);
  s.resize(78, ' ');
  m.write(s, true);
  m.normvideo();
}

struct Terminal {
  const char* term;
  bool colours;
};

TEST(Painter, EveryPaintLeavesTheTerminalShowingTheModel) {
  const int null = open("/dev/null", O_RDWR);
  for (const Terminal& t : {Terminal{"xterm-256color", true}, Terminal{"tmux-256color", true},
                            Terminal{"vt100", false}, Terminal{"linux", true},
                            // Writing the last column scrolls: the corner goes in by
                            // insertion, or stays unsent where the terminal cannot insert.
                            Terminal{"cygwin", true}, Terminal{"ansi", true}}) {
    SCOPED_TRACE(t.term);
    std::unique_ptr<Terminfo> ti = Terminfo::load(t.term, null);
    ASSERT_NE(ti, nullptr) << "terminfo entry " << t.term;
    const sjis::Codeset codeset("UTF-8");
    const DisplayMap map(codeset, {});
    Painter painter(*ti, map, {});
    painter.set_size(25, 80);
    const bool scrolls = ti->flag(FlagCap::kAm) && !ti->flag(FlagCap::kXenl);
    const bool last_cell = !scrolls || !ti->str(StringCap::kIch1).empty() || !ti->str(StringCap::kSmir).empty();
    Grid grid(25, 80, !scrolls);
    ScreenModel m(25);
    std::string out;
    auto paint = [&](const char* what) {
      out.clear();
      painter.paint(m, m.take_bells(), &out);
      grid.play(out);
      return ::testing::AssertionResult(shows(grid, m, map, t.colours, last_cell))
             << " after " << what;
    };
    painter.enter();
    frame(m);
    for (int r = 2; r <= 24; ++r) row(m, r, r - 1, r == 2 ? 0x20F : 0x0F);
    m.set_cursor_type(0);
    EXPECT_TRUE(paint("the first frame"));
    const bool has_alternate = !ti->str(StringCap::kSmcup).empty(), hides = !ti->str(StringCap::kCivis).empty();
    EXPECT_EQ(grid.alternate, has_alternate);
    EXPECT_EQ(grid.cursor_visible, !hides);

    out.clear();
    painter.paint(m, 0, &out);
    EXPECT_EQ(out, "") << "nothing changed, nothing sent";

    for (int step = 2; step < 12; ++step) {  // the cursor steps down
      row(m, step, step - 1, 0x0F);
      row(m, step + 1, step, step % 3 == 0 ? 0x20E : 0x20F);
      ASSERT_TRUE(paint("a cursor step"));
    }
    for (int page = 1; page <= 3; ++page) {  // page moves: every row differs
      for (int r = 2; r <= 24; ++r)
        row(m, r, page * 23 + r - 1, r % 5 == 0 ? 0x202 : r == 7 ? 0x20F : 0x0F);
      ASSERT_TRUE(paint("a page move"));
    }
    for (int r = 12; r <= 24; ++r) {  // a short list: blank rows at the end
      m.gotoxy(2, r);
      m.write(std::string(78, ' '), true);
    }
    ASSERT_TRUE(paint("rows blanked"));
    m.gotoxy(12, 12);  // a dialog box over the list
    m.write("┌──────┐"_sj, false);
    m.gotoxy(12, 13);
    m.write("│検索 : │"_sj, false);
    m.set_cursor_type(1);
    m.gotoxy(19, 13);
    m.write("\a", false);
    ASSERT_TRUE(paint("a dialog"));
    EXPECT_EQ(grid.bells, 1);
    EXPECT_TRUE(grid.cursor_visible);
    EXPECT_EQ(grid.cursor_row(), 12);
    EXPECT_EQ(grid.cursor_column(), 18);

    painter.invalidate();  // a resize: everything again, from a clear screen
    ASSERT_TRUE(paint("a repaint"));
    out.clear();
    painter.leave(&out);
    grid.play(out);
    EXPECT_FALSE(grid.alternate);
    EXPECT_TRUE(grid.cursor_visible);
  }
  close(null);
}

// A terminal narrower and shorter than the model shows its top-left part;
// a two-column glyph cut by the right edge becomes a blank.
TEST(Painter, SmallTerminalShowsTheTopLeftPart) {
  const int null = open("/dev/null", O_RDWR);
  std::unique_ptr<Terminfo> ti = Terminfo::load("xterm-256color", null);
  ASSERT_NE(ti, nullptr);
  const sjis::Codeset codeset("UTF-8");
  const DisplayMap map(codeset, {});
  Painter painter(*ti, map, {});
  painter.set_size(10, 41);
  Grid grid(10, 41);
  ScreenModel m(25);
  m.gotoxy(1, 1);
  m.write(std::string(40, 'a') + "漢字"_sj, false);
  m.gotoxy(1, 10);
  m.write("last row", false);
  m.gotoxy(1, 11);
  m.write("never shown", false);
  painter.enter();
  std::string out;
  painter.paint(m, 0, &out);
  grid.play(out);
  EXPECT_EQ(grid.at(0, 39).text, "a");
  EXPECT_EQ(grid.at(0, 40).text, " ") << "half a glyph is a blank";
  EXPECT_EQ(grid.at(9, 0).text, "l");
  close(null);
}

}  // namespace
}  // namespace platform
