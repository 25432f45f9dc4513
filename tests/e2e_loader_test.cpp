// Loading as a user meets it, in a tmux pane: the sample capture in UTF-8
// beside its Shift-JIS form (the screen, a search, the pick list, the echo),
// the echo of a UTF-8 line on the terminal, and the double-byte edge guard
// on a character that fits the last shown column.
//
// Coordinates: pane rows and columns from 0, as tmux reports them. Framed,
// the list window's row 1 is pane row 1 and its column 1 is pane column 1.
#include <string>
#include <vector>

#include "platform/capture.hpp"
#include "platform/sjis.hpp"
#include "platform/sjis_literal.hpp"
#include "tests/e2e_sample.hpp"
#include "tests/lines.hpp"
#include "tests/test_files.hpp"
#include "tests/tmux.hpp"

namespace selkora::e2e {
namespace {

// The sample as iconv -f CP932 -t UTF-8 makes it, line by line.
std::string sample_in_utf8() { return testing::utf8_form(sample()); }

// What one run of the sample in one encoding showed and left.
struct Seen {
  std::vector<std::string> screen;  // the list as it starts
  View start;
  std::vector<std::string> searched;  // after F with メモリ and SPACE
  View marked;
  std::string out, picked;
};

Seen run_sample(const std::string& capture) {
  Seen seen;
  Tmux t(Command(kBinary, {"capture.log"}).file("capture.log", capture).stdout_to_file());
  const View start = list_view(kFramed, 0, 0);
  EXPECT_TRUE(wait_view(t, start));
  seen.screen = t.screen();
  seen.start = read_view(t.cells());
  t.send_keys({"F"});
  EXPECT_TRUE(t.wait_state([](const PaneState& s) { return s.cursor_visible; }, "the search box"));
  t.send_text("メモリ");
  EXPECT_TRUE(t.wait_for("検索文字列 : メモリ"));
  t.send_keys({"Enter"});
  EXPECT_TRUE(t.wait_for("一致 :    5 行"));
  t.send_keys({"Space"});
  // 増設メモリ in 9986, 9987 and 8; メモリ設定 in 6 and 7.
  EXPECT_TRUE(wait_view(t, list_view(kFramed, 0, 0, {"9986", "9987", "6", "7", "8"})));
  seen.searched = t.screen();
  seen.marked = read_view(t.cells());
  t.send_keys({"Enter"});
  EXPECT_EQ(t.exit_status(), 0);
  seen.out = t.stdout_bytes();
  seen.picked = t.read_file("TMP.DAT");
  return seen;
}

TEST(LoaderE2E, TheSampleInUtf8AsItsShiftJisForm) {
  const std::string utf8 = sample_in_utf8();
  const Seen sjis = run_sample(sample());
  const Seen u = run_sample(utf8);
  EXPECT_EQ(u.screen, sjis.screen);
  EXPECT_EQ(u.start, sjis.start);
  EXPECT_EQ(u.searched, sjis.searched);
  EXPECT_EQ(u.marked, sjis.marked);
  EXPECT_EQ(u.picked, "9986\r\n9987\r\n6\r\n7\r\n8\r\n");
  EXPECT_EQ(u.picked, sjis.picked);
  // Standard output is one file in one encoding: UTF-8 throughout, the
  // messages too, and in code page 932 it is what the Shift-JIS form
  // writes, but for the notice said once after the reading notice.
  EXPECT_TRUE(platform::is_utf8(u.out)) << u.out;
  const std::string notice = "\nファイル capture.log から読み込みます。\n";
  const std::string utf8_notice = "UTF-8 のファイルとして読み込みます。\n";
  const std::size_t at = u.out.find(notice + utf8_notice + "22行読み込みました。\n");
  ASSERT_NE(at, std::string::npos) << u.out;
  const std::string without = std::string(u.out).erase(at + notice.size(), utf8_notice.size());
  EXPECT_EQ(platform::to_shift_jis(without), sjis.out);
  EXPECT_EQ(sjis.out.find("UTF-8"), std::string::npos);
  // The echo: the capture's own UTF-8 lines, in list order.
  const std::string echo = u.out.substr(u.out.find("22行読み込みました。\n") +
                                        std::string("22行読み込みました。\n").size());
  // The echo's lines end at the blank line before the output notice.
  const std::vector<std::string> lines = testing::split_lines(echo.substr(0, echo.find("\n\n") + 1));
  ASSERT_EQ(lines.size(), 5u) << echo;
  for (const std::string& line : lines)
    EXPECT_NE(utf8.find("\r\n" + line + "\r\n"), std::string::npos) << line;
  EXPECT_TRUE(lines[0].starts_with("9986 12/17 20:11 PCV01234 増設メモリ")) << lines[0];
}

TEST(LoaderE2E, AUtf8LineIsEchoedToTheTerminalWithWhatShiftJisCannotHold) {
  // Standard output on the pane: the emoji shows in the echo, 〓 in the list.
  const std::string line = "   1 絵文字😀です";
  Tmux t(Command(kBinary, {"in.log"}).file("in.log", line + "\r\n"));
  ASSERT_TRUE(t.wait_for("│   1 絵文字〓です"));
  t.send_keys({"Space", "Enter"});
  ASSERT_EQ(t.exit_status(), 0);
  EXPECT_TRUE(t.wait_for(
      [&](const std::vector<std::string>& rows) {
        for (const std::string& row : rows)
          if (row == line) return true;
        return false;
      },
      "the echoed line"));
}

TEST(LoaderE2E, ACharacterThatFitsTheLastShownColumnIsShownAndEchoedWhole) {
  // Framed, a row shows bytes 0 to 76; 日 (0x93 0xFA) stands at 75 and 76,
  // and its second byte lies in the lead-byte range.
  const std::string line = "   1 " + std::string(70, 'a') + "日"_sj + "end";
  Tmux t(Command(kBinary, {"in.log"}).file("in.log", line + "\r\n").stdout_to_file());
  const std::string row = "│   1 " + std::string(70, 'a') + "日 │";
  ASSERT_TRUE(t.wait_for(row));
  t.send_keys({"Space"});
  ASSERT_TRUE(
      t.wait_for([&](const std::vector<std::string>&) { return style_of(t.cells()[1][1]) == 'M'; },
                 "the line marked"));
  t.send_keys({"Enter"});
  ASSERT_EQ(t.exit_status(), 0);
  EXPECT_NE(t.stdout_bytes().find("\n" + line + "\n" + output_notice()), std::string::npos)
      << t.stdout_bytes();
}

}  // namespace
}  // namespace selkora::e2e
