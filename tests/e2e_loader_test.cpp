// Loading as a user meets it, in a tmux pane: the double-byte edge guard on
// a character that fits the last shown column.
//
// Coordinates: pane rows and columns from 0, as tmux reports them. Framed,
// the list window's row 1 is pane row 1 and its column 1 is pane column 1.
#include <string>
#include <vector>

#include "platform/sjis_literal.hpp"
#include "tests/e2e_sample.hpp"
#include "tests/tmux.hpp"

namespace selkora::e2e {
namespace {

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
