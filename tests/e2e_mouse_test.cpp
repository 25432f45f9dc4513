// The mouse in the list as a tmux pane delivers it: reports typed into the
// pane as a terminal sends them (xterm's mode 1006, and the older form of
// mode 1000). The wheel scrolls, a click moves the cursor and a second one
// marks, the marks reach the pick list; in the dialogs the mouse does
// nothing.
//
// Coordinates: pane rows and columns from 0; a report's cell from 1.
#include <string>
#include <vector>

#include "tests/e2e_numbered.hpp"
#include "tests/tmux.hpp"

namespace selkora::e2e {
namespace {

constexpr int kLines = 60;
const std::vector<std::string> kNumbers = numbered_order(kLines);

std::string report(int button, int column, int row, bool press = true) {
  return "\x1b[<" + std::to_string(button) + ";" + std::to_string(column) + ";" +
         std::to_string(row) + (press ? "M" : "m");
}
std::string click(int column, int row) {
  return report(0, column, row) + report(0, column, row, false);
}
const std::string kWheelUp = report(64, 40, 12), kWheelDown = report(65, 40, 12);

View view(int displine, int cursor, const std::set<std::string>& marked = {}) {
  return list_view(kFramed, displine, cursor, marked, kNumbers);
}

TEST(MouseE2E, WheelScrollsAndClicksMoveAndMark) {
  Tmux t(on_numbered(kLines));
  ASSERT_TRUE(wait_view(t, view(0, 0)));
  // Down three notches, as Z three times; up one, as W.
  t.send_text(kWheelDown + kWheelDown + kWheelDown);
  ASSERT_TRUE(wait_view(t, view(3, 3)));
  t.send_text(kWheelUp);
  ASSERT_TRUE(wait_view(t, view(2, 2)));
  // A click on window row 5 (pane row 5, report row 6) moves the cursor to
  // its line; a second one there marks it.
  t.send_text(click(10, 6));
  ASSERT_TRUE(wait_view(t, view(2, 6)));
  t.send_text(click(10, 6));
  ASSERT_TRUE(wait_view(t, view(2, 6, {"107"})));
  // A double click elsewhere: moved and marked.
  t.send_text(click(40, 10) + click(40, 10));
  ASSERT_TRUE(wait_view(t, view(2, 10, {"107", "111"})));
  // The older form of report.
  t.send_text(std::string("\x1b[M ") + static_cast<char>(32 + 20) + static_cast<char>(32 + 3));
  ASSERT_TRUE(wait_view(t, view(2, 3, {"107", "111"})));
  // The frame, other buttons and releases: nothing; then a key still acts.
  t.send_text(click(1, 10) + click(80, 10) + click(20, 1) + click(20, 25) + report(2, 10, 10) +
              report(1, 10, 10) + report(0, 10, 10, false) + "x");
  ASSERT_TRUE(wait_view(t, view(2, 4, {"107", "111"})));
  t.send_keys({"Enter"});
  ASSERT_EQ(t.exit_status(), 0);
  EXPECT_EQ(t.read_file("TMP.DAT"), "107\r\n111\r\n");
}

// In each dialog a click and the wheel change nothing: the dialog stays,
// and its keys then act as without them.
TEST(MouseE2E, DialogsPassOverTheMouse) {
  const std::string mouse = click(10, 6) + click(10, 6) + kWheelDown + kWheelUp + report(2, 3, 3);
  Tmux t(on_numbered(kLines));
  ASSERT_TRUE(wait_view(t, view(0, 0)));
  t.send_keys({"Down", "Down"});
  ASSERT_TRUE(wait_view(t, view(0, 2)));

  t.send_keys({"F1"});
  ASSERT_TRUE(t.wait_for("[ROLLUP][6]"));
  t.send_text(mouse);
  t.send_keys({"s"});  // a key the panel takes: the panel closes, no sort
  ASSERT_TRUE(wait_view(t, view(0, 2)));
  EXPECT_EQ(t.screen_text().find("[ROLLUP][6]"), std::string::npos);

  t.send_keys({"f"});
  ASSERT_TRUE(t.wait_for("検索文字列 :"));
  t.send_text(mouse + "message 112" + mouse);
  ASSERT_TRUE(t.wait_for("検索文字列 : message 112 "));
  t.send_keys({"Enter"});
  ASSERT_TRUE(t.wait_for("一致 :    1 行"));
  t.send_text(mouse);
  t.send_keys({"Space"});
  ASSERT_TRUE(wait_view(t, view(0, 2, {"112"})));

  t.send_keys({"s"});
  ASSERT_TRUE(t.wait_for("昇順ソート[U]／降順ソート[D]？"));
  t.send_text(mouse);
  t.send_keys({"x"});  // no answer: the list as it was
  ASSERT_TRUE(wait_view(t, view(0, 2, {"112"})));

  t.send_keys({"a"});
  ASSERT_TRUE(t.wait_for("よろしいですか？[Y/N]"));
  t.send_text(mouse);
  t.send_keys({"n"});
  ASSERT_TRUE(wait_view(t, view(0, 2, {"112"})));
  EXPECT_FALSE(t.exists("TMP.DAT"));
  t.send_keys({"Enter"});
  ASSERT_EQ(t.exit_status(), 0);
  EXPECT_EQ(t.read_file("TMP.DAT"), "112\r\n");
}

}  // namespace
}  // namespace selkora::e2e
