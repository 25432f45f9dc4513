// The input chain as byte streams and the events they make: keys, mouse
// reports in both forms, answers to the width question, and what belongs
// to nothing.
#include "platform/input_chain.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/scan_codes.hpp"
#include "tests/input_script.hpp"

namespace platform {
namespace {

using testing::bytes_of;
using testing::describe;
using testing::events_of;
using testing::gap;
using testing::join;
using testing::kPause;
using testing::kResize;

// The old report: ESC [ M and the three bytes, each the value plus 32.
std::vector<int> old_report(int b, int x, int y) {
  return {0x1B, '[', 'M', (b + 32) & 0xFF, x, y};
}
int at(int position) { return position + 32; }

// The width question as the terminal device asks it: its character at
// column 21, so the cursor then stands at 21 to 23.
struct Awaiting {
  Replies replies;
  Awaiting() { replies.await_cursor_report(1, 21, 23); }
};

TEST(InputChain, MouseReports) {
  struct Case {
    const char* what;
    std::vector<int> script;
    const char* events;
  };
  const std::vector<Case> cases = {
      {"SGR left press", bytes_of("\x1b[<0;5;3M"), "mouse left press 5,3"},
      {"SGR left release", bytes_of("\x1b[<0;5;3m"), "mouse left release 5,3"},
      {"SGR middle", bytes_of("\x1b[<1;1;1M"), "mouse middle press 1,1"},
      {"SGR right", bytes_of("\x1b[<2;80;25M"), "mouse right press 80,25"},
      {"SGR wheel up", bytes_of("\x1b[<64;40;12M"), "mouse up press 40,12"},
      {"SGR wheel down", bytes_of("\x1b[<65;40;12M"), "mouse down press 40,12"},
      {"SGR wheel sideways", bytes_of("\x1b[<66;40;12M"), "mouse other press 40,12"},
      {"SGR eighth button", bytes_of("\x1b[<128;2;2M"), "mouse other press 2,2"},
      {"SGR Shift and Ctrl", bytes_of("\x1b[<20;3;4M"), "mouse left press shift ctrl 3,4"},
      {"SGR Meta wheel", bytes_of("\x1b[<73;3;4M"), "mouse down press alt 3,4"},
      {"SGR drag", bytes_of("\x1b[<32;6;7M"), "mouse left press motion 6,7"},
      {"SGR motion, no button", bytes_of("\x1b[<35;6;7M"), "mouse none press motion 6,7"},
      {"SGR past column 223", bytes_of("\x1b[<0;300;200M"), "mouse left press 300,200"},
      {"SGR then a key at once", bytes_of("\x1b[<0;5;3Mx"), "mouse left press 5,3 2A:78"},
      {"old left press", old_report(0, at(5), at(3)), "mouse left press 5,3"},
      {"old release", old_report(3, at(5), at(3)), "mouse none release 5,3"},
      {"old wheel up", old_report(64, at(1), at(1)), "mouse up press 1,1"},
      {"old wheel down", old_report(65, at(79), at(24)), "mouse down press 79,24"},
      {"old Shift Ctrl right", old_report(22, at(2), at(2)), "mouse right press shift ctrl 2,2"},
      {"old at column 223", old_report(0, at(223), at(1)), "mouse left press 223,1"},
      {"old past column 223", old_report(0, 0, at(1)), "mouse left press 0,1"},
      {"old past row 223", old_report(0, at(9), 0), "mouse left press 9,0"},
      {"old then a key at once", join({old_report(0, at(5), at(3)), {'q'}}),
       "mouse left press 5,3 10:71"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(describe(events_of(c.script)), c.events);
  }
}

// Reports cut short or malformed make nothing, and their bytes make no key;
// what broke them is the next key.
TEST(InputChain, BrokenReportsMakeNothing) {
  struct Case {
    const char* what;
    std::vector<int> script;
    const char* events;
  };
  const std::vector<Case> cases = {
      {"SGR cut short", join({bytes_of("\x1b[<0;5"), {kPause, 'x'}}), "2A:78"},
      {"SGR cut short after its intro", {0x1B, '[', '<', kPause, 'x'}, "2A:78"},
      // The pause has run out for all that came before it, not only for
      // what it cut short first.
      {"ESC and an SGR cut short", {0x1B, 0x1B, '[', '<', '5', kPause, ';', 'x'}, "00:1B 26:3B 2A:78"},
      {"SGR broken by RETURN", bytes_of("\x1b[<0;5\r"), "1C:0D"},
      {"SGR broken by ESC", bytes_of("\x1b[<0;5\x1b[A"), "3A:00"},
      {"SGR with two numbers", bytes_of("\x1b[<0;5Mx"), "2A:78"},
      {"SGR with four numbers", bytes_of("\x1b[<0;5;6;7Mx"), "2A:78"},
      {"SGR with empty numbers", bytes_of("\x1b[<;;Mx"), "2A:78"},
      {"SGR with a letter", bytes_of("\x1b[<0;a;1Mx"), "1D:61 26:3B 01:31 2F:4D 2A:78"},
      {"SGR with endless digits", join({bytes_of("\x1b[<"), std::vector<int>(100, '1'), {'x'}}),
       "2A:78"},
      {"old cut short", {0x1B, '[', 'M', ' ', kPause, 'x'}, "2A:78"},
      {"old cut short after its intro", {0x1B, '[', 'M', kPause, 'x'}, "2A:78"},
      {"old broken by RETURN", {0x1B, '[', 'M', ' ', '%', '\r'}, "1C:0D"},
      {"old with no button byte", {0x1B, '[', 'M', 0, at(1), at(1), 'x'}, "2A:78"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(describe(events_of(c.script)), c.events);
  }
}

// The SCO console's F1 is ESC [ M: where the terminal says so, it is a key
// and no report.
TEST(InputChain, OldReportsGiveWayToATerminalKey) {
  const std::vector<std::pair<std::string, Key>> sco = {{"\x1b[M", {scan::kHelp, 0}}};
  EXPECT_EQ(describe(events_of(bytes_of("\x1b[M!!!"), "UTF-8", sco)), "3F:00 01:21 01:21 01:21");
  EXPECT_EQ(describe(events_of(bytes_of("\x1b[<0;1;1M"), "UTF-8", sco)), "mouse left press 1,1");
}

TEST(InputChain, WidthAnswers) {
  struct Case {
    const char* what;
    std::vector<int> script;
    const char* events;
  };
  const std::vector<Case> cases = {
      {"narrow", bytes_of("\x1b[1;22R"), "reply 1;22"},
      {"wide", bytes_of("\x1b[1;23R"), "reply 1;23"},
      {"nothing drawn", bytes_of("\x1b[1;21R"), "reply 1;21"},
      // Keys that look like an answer, and keys typed around it: each in
      // its order, the answer no key.
      {"Ctrl+F3 before", bytes_of("\x1b[1;5R\x1b[1;22R"), "7F:00 reply 1;22"},
      {"Shift+F3 after", bytes_of("\x1b[1;22R\x1b[1;2R"), "reply 1;22 7F:00"},
      {"Ctrl+Meta+F3 before", bytes_of("\x1b[1;16R\x1b[1;23R"), "7F:00 reply 1;23"},
      {"a key before, in the same read", bytes_of("q\x1b[1;22R"), "10:71 reply 1;22"},
      {"a key after, in the same read", bytes_of("\x1b[1;22Rq"), "reply 1;22 10:71"},
      {"ESC typed just before", bytes_of("\x1b\x1b[1;22R"), "00:1B reply 1;22"},
      {"ESC typed just after", {0x1B, '[', '1', ';', '2', '2', 'R', 0x1B, kPause},
       "reply 1;22 00:1B"},
      {"Alt-ESC before", bytes_of("\x1b\x1b\x1b[1;22R"), "7F:00 reply 1;22"},
      {"a half-typed sequence before", bytes_of("\x1b[\x1b[1;22R"), "7F:00 reply 1;22"},
      {"a half-typed character before", join({{0xE3, 0x81}, bytes_of("\x1b[1;22R")}),
       "reply 1;22"},
      // Only the answer awaited, and only once.
      {"a second answer", bytes_of("\x1b[1;22R\x1b[1;22R"), "reply 1;22 7F:00"},
      {"another column", bytes_of("\x1b[1;24R\x1b[1;20R"), "7F:00 7F:00"},
      {"another row", bytes_of("\x1b[2;22R"), "7F:00"},
      {"too many digits", bytes_of("\x1b[000001;22R"), "7F:00"},
      {"cut short", join({bytes_of("\x1b[1;2"), {kPause, 'x'}}), "7F:00 2A:78"},
      {"cut short, then the answer", join({bytes_of("\x1b[1;2"), {kPause}, bytes_of("\x1b[1;22R")}),
       "7F:00 reply 1;22"},
      // Bytes as far apart as a key's may be.
      {"its bytes apart", {0x1B, gap(20), '[', gap(20), '1', ';', gap(20), '2', '2', 'R'},
       "reply 1;22"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Awaiting a;
    EXPECT_EQ(describe(events_of(c.script, "UTF-8", {}, &a.replies)), c.events);
  }
}

// Without a question asked nothing is an answer: the report is a key
// without an operation, as any unknown sequence.
TEST(InputChain, NoAnswerWithoutAQuestion) {
  EXPECT_EQ(describe(events_of(bytes_of("\x1b[1;22R"))), "7F:00");
  Awaiting a;
  events_of(bytes_of("\x1b[1;22R"), "UTF-8", {}, &a.replies);
  EXPECT_FALSE(a.replies.awaiting()) << "the answer taken";
}

// The bytes of a reply may be as far apart as ESCDELAY allows, not more.
TEST(InputChain, RepliesWaitAsLongAsKeysDo) {
  const std::vector<int> apart = {0x1B, '[', '1', gap(60), ';', '2', '2', 'R'};
  Awaiting slow;
  EXPECT_EQ(describe(events_of(apart, "UTF-8", {}, &slow.replies, 100)), "reply 1;22");
  Awaiting fast;
  EXPECT_EQ(describe(events_of(apart, "UTF-8", {}, &fast.replies, 25)),
            "7F:00 26:3B 4B:32 4B:32 13:52");
}

TEST(InputChain, ResizesBetweenEvents) {
  EXPECT_EQ(describe(events_of({'x', kResize, 'q'})), "2A:78 resize 10:71");
  // In the middle of a key it waits for the end of the key.
  EXPECT_EQ(describe(events_of({0x1B, '[', kResize, 'A'})), "3A:00");
}

TEST(InputChain, OverlongInputIsTakenAsItStands) {
  std::vector<int> script = {0x1B, '['};
  script.insert(script.end(), 1000, '1');
  script.push_back('x');
  const std::vector<Event> events = events_of(script);
  ASSERT_FALSE(events.empty());
  EXPECT_EQ(describe(events.back()), "2A:78");
  for (std::size_t i = 0; i + 1 < events.size(); ++i)
    EXPECT_NE(events[i].key.scan, scan::kEsc) << "event " << i;
}

// Waiting for a reply keeps what comes before it for later, in its order.
TEST(InputChain, WaitingForAReplyKeepsTheKeys) {
  Awaiting a;
  InputChain chain(testing::kDelay, "UTF-8", {}, a.replies);
  testing::Script source(bytes_of("x\x1b[<0;2;3My\x1b[1;23Rz"));
  Event e;
  ASSERT_TRUE(chain.next_reply(source, 100, &e));
  EXPECT_EQ(describe(e), "reply 1;23");
  std::vector<Event> rest;
  try {
    while (chain.next(source, -1, &e)) rest.push_back(e);
  } catch (const testing::Script::Exhausted&) {
  }
  EXPECT_EQ(describe(rest), "2A:78 mouse left press 2,3 15:79 29:7A");
  testing::Script nothing({'q'});
  EXPECT_FALSE(chain.next_reply(nothing, 0, &e)) << "no reply awaited";
  ASSERT_TRUE(chain.next(nothing, 0, &e));
  EXPECT_EQ(describe(e), "10:71");
}

}  // namespace
}  // namespace platform
