// selkora in an EUC-JP locale in xterm, through luit (how xterm runs a
// locale other than UTF-8): code page 932's forms of JIS characters
// (ＭＳ－ＤＯＳ, ∥ ￠ ￡ ￢ ～) reach the screen as characters, on the list and
// on standard output; only what EUC-JP has no code for (the NEC row: ① Ⅱ)
// shows as placeholders, one per column. (Typed EUC-JP is tested in tmux,
// which sends bytes as they are: xdotool cannot type these characters
// reliably.)
//
// Widths are not looked at here (luit shows some of these characters one
// column wide): each row is read as the glyphs it shows, blanks left out.
//
// Coordinates: terminal rows from 0.
#include <memory>
#include <string>

#include "platform/sjis_literal.hpp"
#include "tests/e2e_sample.hpp"
#include "tests/euc_locale.hpp"
#include "tests/xterm.hpp"

namespace selkora::e2e {
namespace {

// What luit shows for a character: code page 932's glyph or the one EUC-JP
// reads the same code as (JIS's own minus for the full-width one, ...).
struct Shown {
  const char* cp932;
  const char* jis;
};
constexpr Shown kShown[] = {
    {"－", "−"}, {"∥", "‖"}, {"￠", "¢"}, {"￡", "£"}, {"￢", "¬"}, {"～", "〜"},
};

// The glyphs of a row from column `from` on, right halves and blanks left
// out, with luit's forms turned into code page 932's.
std::string glyphs(const Screen& s, int row, int from = 0) {
  std::string out;
  for (int c = from; c < static_cast<int>(s[row].size()); ++c) {
    const std::string& t = s[row][c].text;
    if (s[row][c].right_half() || t == " ") continue;
    std::string g = t;
    for (const Shown& shown : kShown)
      if (t == shown.jis) g = shown.cp932;
    out += g;
  }
  return out;
}

// The first row whose glyphs hold `text`, or -1.
int row_with(const Screen& s, const std::string& text) {
  for (int r = 0; r < static_cast<int>(s.size()); ++r)
    if (glyphs(s, r).find(text) != std::string::npos) return r;
  return -1;
}

// A line of the sample's kind appended as message 9: the characters that
// only code page 932's variant of EUC-JP has a code for, the NEC row, and
// ASCII after them.
std::string extra_line() { return "   9 12/19 22:30 PCV01234 ∥￠￡￢①Ⅱ～ abc"_sj; }

std::string capture() { return sample_with(extra_line()); }

class XtermEucE2E : public ::testing::Test {
 protected:
  void SetUp() override {
    if (const std::string why = Xterm::skip_reason(true); !why.empty()) GTEST_SKIP() << why;
  }

  // selkora on the capture in xterm -cjk_width under luit, in the EUC-JP
  // locale; standard output on the terminal unless `to_file`.
  std::unique_ptr<Xterm> start(bool to_file) {
    Command run = Command(kBinary, {"capture.log"}).file("capture.log", capture());
    EucLocale::apply(run);
    if (to_file) run.stdout_to_file();
    XtermOptions options;
    options.luit = "eucJP";
    return std::make_unique<Xterm>(run, options);
  }
};

std::string list_up(const Screen& s) {
  return row_with(s, "PCV07777増設メモリ") >= 0 ? "" : "no list";
}

TEST_F(XtermEucE2E, ListShowsCodePage932FormsAndPlaceholdersForTheNecRow) {
  std::unique_ptr<Xterm> t = start(true);
  EXPECT_TRUE(t->wait_for(
      [](const Screen& s) -> std::string {
        if (row_with(s, "PCV06060ＭＳ－ＤＯＳ６．２のメモリ設定") < 0) return "no ＭＳ－ＤＯＳ row";
        if (row_with(s, "PCV01234∥￠￡￢????～abc") < 0) return "no row of message 9";
        return "";
      },
      "the rows of messages 6 and 9"));
  t->send_keys({"q"});
  EXPECT_EQ(t->exit_status(), 0);
  EXPECT_EQ(t->stderr_bytes(), "");
}

// The marked line echoed to the terminal after the list: converted as the
// screen is, in the terminal's codeset.
TEST_F(XtermEucE2E, EchoOnTheTerminalShowsThem) {
  std::unique_ptr<Xterm> t = start(false);
  ASSERT_TRUE(t->wait_for(list_up, "the list"));
  t->send_keys({"b", "space", "Return"});
  ASSERT_EQ(t->exit_status(), 0);
  EXPECT_TRUE(t->wait_for(
      [](const Screen& s) -> std::string {
        return row_with(s, "912/1922:30PCV01234∥￠￡￢????～abc") >= 0 ? "" : "no echo of message 9";
      },
      "the echo of the marked line"));
  EXPECT_EQ(t->read_file("TMP.DAT"), "9\r\n");
}

}  // namespace
}  // namespace selkora::e2e
