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
#include "tests/mouse_bytes.hpp"
#include "tests/tmux.hpp"

namespace selkora::e2e {
namespace {

constexpr int kLines = 60;
const std::vector<std::string> kNumbers = numbered_order(kLines);

using testing::sgr;

std::string click(int column, int row) {
  return sgr(testing::kLeft, column, row) + sgr(testing::kLeft, column, row, false);
}
const std::string kWheelUp = sgr(testing::kWheelUp, 40, 12),
                  kWheelDown = sgr(testing::kWheelDown, 40, 12);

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
  t.send_text(testing::old_report(testing::kLeft, 20, 3));
  ASSERT_TRUE(wait_view(t, view(2, 3, {"107", "111"})));
  // The frame, other buttons and releases: nothing; then a key still acts.
  t.send_text(click(1, 10) + click(80, 10) + click(20, 1) + click(20, 25) + sgr(2, 10, 10) +
              sgr(1, 10, 10) + sgr(0, 10, 10, false) + "x");
  ASSERT_TRUE(wait_view(t, view(2, 4, {"107", "111"})));
  t.send_keys({"Enter"});
  ASSERT_EQ(t.exit_status(), 0);
  EXPECT_EQ(t.read_file("TMP.DAT"), "107\r\n111\r\n");
}

// In each dialog a click and the wheel change nothing: the dialog stays,
// and its keys then act as without them.
TEST(MouseE2E, DialogsPassOverTheMouse) {
  const std::string mouse = click(10, 6) + click(10, 6) + kWheelDown + kWheelUp + sgr(2, 3, 3);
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
