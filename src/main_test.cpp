/*
 * Drives the program end to end on a scripted headless console and compares status, screen text
 * and written files with what is expected. The start-up tests go through run, which calls
 * selkora_run on files in a temporary directory and turns a ProgramExit into a plain status. The
 * list tests call run_list on a store loaded by the test, or compare the state left by typed keys
 * with the state left by calling the operation itself. Keys have to be typed into the console
 * before the run starts, since nothing can be added while it is going on. The store, its marks and
 * the window sizes are globals shared with the program, so a list test loads the store again
 * before its run.
 */
#include "src/main.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/headless.hpp"
#include "src/ops.hpp"
#include "src/output.hpp"
#include "src/screen.hpp"
#include "src/store.hpp"
#include "tests/key_loop.hpp"
#include "tests/support.hpp"
#include "tests/usage_text.hpp"

namespace selkora {
namespace {

using testing::direct;
using testing::exit_status;
using testing::KeyLoop;
using testing::kLeft;
using testing::kMiddle;
using testing::kPrefixKeys;
using testing::kRight;
using testing::kWheelDown;
using testing::kWheelUp;
using testing::ListState;
using testing::old_report;
using testing::prefix;
using testing::sgr;
using testing::read_file;
using testing::TempDir;
using testing::write_file;

using testing::with_name;

// A capture: a header, then message lines with the numbers given.
std::string capture(const std::vector<int>& numbers) {
  // The header, the blank lines and the end mark are there to be passed over: with five numbers
  // given, the program must report five lines read.
  std::string s = "*** board 3 ***\r\n\r\n";
  for (int n : numbers) {
    char line[40];
    // The number is padded to four columns, so 7 becomes "   7 12/19 subject 7".
    std::snprintf(line, sizeof line, "%4d 12/19 subject %d\r\n", n, n);
    s += line;
  }
  return s + "\r\n*** end ***\r\n";
}

// How a run ended, in the same form whether selkora_run returned or the program was ended from
// deeper down.
struct Ended {
  int status;
  std::string out;
};

// selkora_run with the arguments after the program name, the configuration
// file fn_cfg and the keys typed.
Ended run(std::vector<std::string> args, const std::string& fn_cfg, const std::string& keys = "",
          const std::string& fn_user = "") {
  // The console has to stand before selkora_run is called and until its text has been copied into
  // the result.
  platform::HeadlessConsole console;
  console.type(keys);
  args.insert(args.begin(), "selkora");
  std::vector<char*> argv;
  // The pointers lead into the strings of args, so the program name is inserted first and args
  // must not grow after this.
  for (std::string& a : args) argv.push_back(a.data());
  // argv[argc] is null, as a C program may expect; the count passed on leaves it out.
  argv.push_back(nullptr);
  int status = -1;
  try {
    status =
        selkora_run(static_cast<int>(args.size()), argv.data(), fn_cfg.c_str(), fn_user.c_str());
  } catch (const platform::ProgramExit& e) {
    // An early end through dos_exit arrives here as an exception. One of another type passes
    // through to the test, which then fails.
    status = e.status;
  }
  return {status, console.out()};
}

// Paths and expected messages shared by the start-up tests. None of the files is created here, so
// a test that writes no cfg gets the no_cfg notice after the banner. GoogleTest builds a new
// fixture for each test, hence a fresh directory as well.
class StartUp : public ::testing::Test {
 protected:
  // Stays the first member: the paths below are initialised from it, and the notices from the
  // paths.
  TempDir dir;
  const std::string cfg = dir.file("selkora.CFG");
  const std::string in = dir.file("in.log");
  const std::string out = dir.file("out.dat");
  const std::string banner = "Selkora 2.0\n";
  const std::string no_cfg = with_name("\n設定ファイル %s がありません。\n"_sj, cfg);
  const std::string using_cfg = with_name("設定ファイル %s を参照します。\n"_sj, cfg);
  std::string reading(const std::string& name) const {
    return with_name("\nファイル %s から読み込みます。\n"_sj, name);
  }
  std::string output(const std::string& name) const {
    return with_name("\nファイル %s に出力します。\n"_sj, name);
  }
};

// The number falling from 9999 to 1 starts a new range, while gaps do not: 9990, 9995, 9999 give
// 9990-9999, then 1 and 3 give 1-3. The screen gets the ranges with LF, the file with CR LF.
TEST_F(StartUp, ReadAllFromInputFileToOutputFile) {
  write_file(in, capture({9990, 9995, 9999, 1, 3}));
  Ended r = run({"/A", in, out}, cfg);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, banner + no_cfg + "全読モード\n"_sj + reading(in) + "5行読み込みました。\n"_sj +
                       output(out) + "9990-9999\n1-3\n");
  EXPECT_EQ(read_file(out), "9990-9999\r\n1-3\r\n");
}

// Names without a directory are looked up in the working directory, so the test moves into the
// temporary one and goes back before checking the results.
TEST_F(StartUp, DefaultFileNamesInTheCurrentDirectory) {
  write_file(dir.file("TMPLOG.$$$"), capture({7, 8}));
  char here[4096];
  ASSERT_NE(::getcwd(here, sizeof here), nullptr);
  ASSERT_EQ(::chdir(dir.path().c_str()), 0);
  Ended r = run({"-a"}, cfg);
  ASSERT_EQ(::chdir(here), 0);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, banner + no_cfg + "全読モード\n"_sj + reading("TMPLOG.$$$") +
                       "2行読み込みました。\n"_sj + output("TMP.DAT") + "7-8\n");
  EXPECT_EQ(read_file(dir.file("TMP.DAT")), "7-8\r\n");
}

TEST_F(StartUp, OrderOfTheStepsAndTheirErrors) {
  std::vector<int> numbers;
  // 400 numbers serve two cases: they are more than the 300 lines that /S leaves room for, and
  // enough to show read-all cutting a run without gaps into ranges of 100.
  for (int i = 1; i <= 400; ++i) numbers.push_back(i);
  write_file(in, capture(numbers));
  const std::string usage_head = "\n使用方: selkora [/ｵﾌﾟｼｮﾝ] [入力ﾌｧｲﾙ] [出力ﾌｧｲﾙ]\n\n"_sj;
  // One run each, placed so that the text shows which step came first. In "command line
  // overrides", -S- takes back the file's /s: no small-memory notice appears and all 400 lines
  // load.
  struct Case {
    const char* name;
    const char* cfg;  // nullptr: no configuration file
    std::vector<std::string> args;
    int status;
    std::string out;  // what follows the banner
  };
  const std::vector<Case> cases = {
      // The configuration file comes first: its error wins over /?.
      {"file error before usage",
       "/Q\n",
       {"/?"},
       255,
       using_cfg + with_name("\nERROR: 設定ファイルオプション %s が不正です。\n"_sj, "/Q")},
      {"usage", nullptr, {"/?", in}, 1, no_cfg + usage_head},
      // The command line overrides the file; capacity and modes follow.
      {"command line overrides",
       "/s\n/P\n",
       {"-S-", "/A", in, out},
       0,
       using_cfg + "全読モード\n"_sj + reading(in) + "400行読み込みました。\n"_sj + output(out) +
           "1-100\n101-200\n201-300\n301-400\n"},
      {"small memory",
       "/S\n",
       {"/A", in, out},
       255,
       using_cfg + "省メモリモード\n全読モード\n"_sj + reading(in) + "300行読み込みました。\n"_sj +
           "これ以上は読み込めません。処理を続けますか？[Y/N]\n"_sj},
      {"missing input",
       nullptr,
       {"/A", dir.file("none.log"), out},
       255,
       no_cfg + "全読モード\n"_sj +
           with_name("\nERROR: ファイル %s を読み込めません。\n"_sj, dir.file("none.log"))},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Files left by the case before would decide the configuration notice and the check for an
    // output file, so both go first.
    std::remove(cfg.c_str());
    std::remove(out.c_str());
    if (c.cfg != nullptr) write_file(cfg, c.cfg);
    // The "n" answers the question whether to go on once the store is full, which ends the
    // small-memory case with 255. The other cases end without asking it.
    Ended r = run(c.args, cfg, "n");
    EXPECT_EQ(r.status, c.status);
    // Status 1 comes with the usage text, of which just the head is compared here.
    if (c.status == 1) {
      EXPECT_EQ(r.out.substr(0, banner.size() + c.out.size()), banner + c.out);
    } else {
      EXPECT_EQ(r.out, banner + c.out);
    }
    // Only the read-all end writes the output file.
    EXPECT_EQ(::access(out.c_str(), F_OK) == 0, c.status == 0);
  }
}

// The input file is never written, so "/A in out --version" also shows that the answer comes
// before any loading. One dash is not enough: "-help" goes on to the configuration file and ends
// on its error.
TEST_F(StartUp, HelpAndVersionAnswerBeforeTheBanner) {
  // A configuration file with an error: neither answer reads it.
  write_file(cfg, "/Q\n");
  // --help in the locale's codeset (UTF-8 here), /? as ever.
  const std::string usage = platform::sjis::Codeset("UTF-8").to_terminal(
      std::string(testing::kUsageText) + testing::kHelpKeys);
  struct Case {
    std::vector<std::string> args;
    int status;
    std::string out;
  };
  const std::vector<Case> cases = {
      {{"--help"}, 0, usage},
      {{"--version"}, 0, "selkora 2.0\n"},
      {{"/A", in, out, "--version"}, 0, "selkora 2.0\n"},
      {{"a", "b", "c", "--help"}, 0, usage},
      // Not asked: the banner and the configuration file's error, as before.
      {{"-help"},
       255,
       banner + using_cfg +
           with_name("\nERROR: 設定ファイルオプション %s が不正です。\n"_sj, "/Q")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.args));
    Ended r = run(c.args, cfg);
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(r.out, c.out);
    EXPECT_FALSE(std::filesystem::exists(out));
  }
}

// The two files hold different options to tell them apart. /S in the per-user file brings the
// small-memory notice.
TEST_F(StartUp, PerUserConfigurationFileWhenNoneBesideTheProgram) {
  write_file(in, capture({5, 6}));
  const std::string user = dir.file("user.CFG");
  write_file(user, "/S\n");
  Ended r = run({"/A", in, out}, cfg, "", user);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, banner + with_name("設定ファイル %s を参照します。\n"_sj, user) +
                       "省メモリモード\n全読モード\n"_sj + reading(in) +
                       "2行読み込みました。\n"_sj + output(out) + "5-6\n");
  // Beside the program wins.
  write_file(cfg, "/W-\n");
  // The small-memory notice is gone now, so the per-user file is left out altogether and not
  // merged with the one beside the program.
  r = run({"/A", in, out}, cfg, "", user);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, banner + using_cfg + "全読モード\n"_sj + reading(in) +
                       "2行読み込みました。\n"_sj + output(out) + "5-6\n");
}

TEST_F(StartUp, AnOutputFileThatIsTheInputFileIsRefusedBeforeLoading) {
  const std::string bytes = capture({1, 2, 3});
  write_file(in, bytes);
  // A hard link gives one file two names, so comparing the paths would not find the clash; the
  // case {in, in} covers equal names.
  ASSERT_EQ(::link(in.c_str(), out.c_str()), 0);
  const std::string refused = "\nERROR: 入力ファイルと出力ファイルが同じです。\n"_sj;
  // After the command line and its errors, before the modes and the loading.
  struct Case {
    std::vector<std::string> args;
    int status;
    std::string after_cfg;  // the start of what follows the configuration notice
    bool whole;             // and nothing after it
  };
  // With /A and /S the refusal must still follow the configuration notice directly, with no mode
  // notice between them.
  const std::vector<Case> cases = {
      {{in, out}, 255, refused, true},
      {{"/A", "/S", in, out}, 255, refused, true},
      {{in, in}, 255, refused, true},
      // The command line's own errors and /? come first.
      {{in, out, "/x"},
       255,
       with_name("\nERROR: コマンドラインオプション %s が不正です。\n"_sj, "/x"),
       true},
      {{in, out, "/?"}, 1, "\n使用方: selkora [/ｵﾌﾟｼｮﾝ] [入力ﾌｧｲﾙ] [出力ﾌｧｲﾙ]\n\n"_sj, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.args));
    // RETURN would end the list screen and write the pick list, so a run that got past the check
    // would show in the status, the text and the input's bytes.
    Ended r = run(c.args, cfg, "\r");
    EXPECT_EQ(r.status, c.status);
    const std::string want = banner + no_cfg + c.after_cfg;
    EXPECT_EQ(c.whole ? r.out : r.out.substr(0, want.size()), want);
    EXPECT_EQ(read_file(in), bytes);
  }
}

// ---- the list screen and its key loop ---------------------------------------

enum Effect { kChanges, kNothing, kRedraws };  // against the state before the key
// A key beside the operation it stands for. The effect is checked apart from that comparison:
// without it, a kChanges case would pass even if neither the key nor the operation did anything.
// dialog_keys go to both sides, as the operation called directly asks the same question.
struct KeyCase {
  const char* name;
  std::string key;
  std::function<void()> operation;
  Effect effect = kChanges;
  std::string dialog_keys = "";
};

// Every key of the list and what it must do; `decline_allmode` is what A
// then N does.
std::vector<KeyCase> key_cases(const std::function<void()>& decline_allmode) {
  // The mouse helpers take button, column and row, counted from 1 on the 80 by 25 screen. The
  // frame takes one row at the top, so screen row 6 is window row 5 and the window's last row, 23,
  // is screen row 24. The cursor stands on window row 11 after the prefix, which is why a click on
  // screen row 12 marks instead of moving. Adding 16 to the button means Ctrl is held, 32 means
  // motion. The old-form report with a zero byte gives its length, as the string would otherwise
  // end at that byte.
  return {
      {"Page Down", "\x1b[6~", rollup},
      {"C", "c", rollup},
      {"shifted C", "C", rollup},
      {"right", "\x1b[C", rollup},
      {"keypad 6", "6", rollup},
      {"Page Up", "\x1b[5~", rolldown},
      {"R", "r", rolldown},
      {"left", "\x1b[D", rolldown},
      {"keypad 4", "4", rolldown},
      {"down", "\x1b[B", forward},
      {"X", "x", forward},
      {"keypad 2", "2", forward},
      {"up", "\x1b[A", backward},
      {"E", "e", backward},
      {"keypad 8", "8", backward},
      {"Z", "z", lineup},
      {"W", "w", linedown},
      {"T", "t", go_top},
      {"B", "b", go_bottom},
      {"SPACE", " ", [] { pick(0); }},
      {"HOME/CLR clears", "\x1b[H", clear},
      {"SHIFT HOME/CLR inverts", "\x1b[1;2H", reverse},
      {"F", "f", find, kChanges, "line 2\rk"},
      {"S", "s", sort, kChanges, "d"},
      {"HELP", "\x1bOP", help, kRedraws, "k"},
      {"? for HELP", "?", help, kRedraws, "k"},
      {"A declined", "a", decline_allmode, kRedraws, "n"},
      // Keys without an entry change nothing.
      {"D", "d", [] {}, kNothing},
      {"f.2", "\x1bOQ", [] {}, kNothing},
      {"INS", "\x1b[2~", [] {}, kNothing},
      {"DEL", "\x1b[3~", [] {}, kNothing},
      {"digit 1", "1", [] {}, kNothing},
      {"TAB", "\t", [] {}, kNothing},
      {"BACKSPACE", "\x7f", [] {}, kNothing},
      {"/", "/", [] {}, kNothing},
      {"an unknown key", "\x1b[25~", [] {}, kNothing},
      // The mouse: the wheel as W and Z, a click as a step or SPACE.
      {"wheel up", sgr(kWheelUp, 40, 12), linedown},
      {"wheel down", sgr(kWheelDown, 40, 12), lineup},
      {"wheel up, old form", old_report(kWheelUp, 40, 12), linedown},
      {"click on row 5", sgr(kLeft, 10, 6), [] { go_row(5); }},
      {"click on the first row", sgr(kLeft, 2, 2), [] { go_row(1); }},
      {"click on the last row", sgr(kLeft, 79, 24), [] { go_row(23); }},
      {"Ctrl-click on row 5", sgr(kLeft + 16, 10, 6), [] { go_row(5); }},
      {"click on row 5, old form", old_report(kLeft, 10, 6), [] { go_row(5); }},
      {"click on the cursor row", sgr(kLeft, 10, 12), [] { pick(0); }},
      {"click at the cursor row's end", sgr(kLeft, 79, 12), [] { pick(0); }},
      {"double click on row 5", sgr(kLeft, 10, 6) + sgr(kLeft, 10, 6, false) + sgr(kLeft, 10, 6),
       [] {
         // The first press brings the cursor to the row, so the second one finds it there and
         // marks.
         go_row(5);
         pick(0);
       }},
      // Clicks on the frame, other buttons, releases and drags do nothing.
      {"click on the left edge", sgr(kLeft, 1, 12), [] {}, kNothing},
      {"click on the right edge", sgr(kLeft, 80, 12), [] {}, kNothing},
      {"click on the top edge", sgr(kLeft, 10, 1), [] {}, kNothing},
      {"click on the bottom edge", sgr(kLeft, 10, 25), [] {}, kNothing},
      {"click past the screen", sgr(kLeft, 120, 40), [] {}, kNothing},
      {"click past column 223, old form", std::string("\x1b[M \0&", 6), [] {}, kNothing},
      {"middle click", sgr(kMiddle, 10, 6), [] {}, kNothing},
      {"right click", sgr(kRight, 10, 6), [] {}, kNothing},
      {"release", sgr(kLeft, 10, 6, false), [] {}, kNothing},
      {"release, old form", old_report(3, 10, 6), [] {}, kNothing},
      {"drag", sgr(kLeft + 32, 10, 6), [] {}, kNothing},
      {"wheel sideways", sgr(66, 10, 6), [] {}, kNothing},
      {"a report cut short by a key", "\x1b[<0;10" + std::string("d"), [] {}, kNothing},
  };
}

TEST_F(KeyLoop, EveryKeyOfTheTableCallsItsOperation) {
  platform::TextWriter unused;
  const std::vector<KeyCase> cases = key_cases([&] { call_allmode(unused, fn_w.c_str()); });
  // The state after the prefix alone, against which a key's effect is judged.
  const ListState start = direct(
      lines, true, prefix, [] {}, "");
  for (const KeyCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Two separate runs must meet: the operation called on a list set up by hand, and the key
    // going through the real loop.
    const ListState want = direct(lines, true, prefix, c.operation, c.dialog_keys);
    EXPECT_EQ(run_until_keys_end(kPrefixKeys + c.key + c.dialog_keys), want);
    if (c.effect == kChanges) {
      EXPECT_NE(want, start);
    } else {
      // Holds for kRedraws too: a dialog that has closed must give back the cells it covered.
      EXPECT_EQ(want, start);
    }
  }
  EXPECT_FALSE(std::filesystem::exists(fn_w));
}

TEST_F(KeyLoop, SpaceAdvancesWithModePAndF) {
  options.mode_p_and_f = 1;
  // The shared prefix does not fit here, because the SPACE at the end of kPrefixKeys now marks and
  // steps on, as pick(1) does.
  auto advancing_prefix = [] {
    rollup();
    for (int i = 0; i < 10; ++i) forward();
    pick(1);
  };
  EXPECT_EQ(run_until_keys_end(kPrefixKeys + std::string(" ")),
            direct(
                lines, true, advancing_prefix, [] { pick(1); }, ""));
  // A click on the cursor's row marks as SPACE does: the prefix's SPACE
  // went on to window row 12.
  EXPECT_EQ(run_until_keys_end(kPrefixKeys + sgr(kLeft, 10, 13)),
            direct(
                lines, true, advancing_prefix, [] { pick(1); }, ""));
}

TEST_F(KeyLoop, OrderlyEndsWriteThePickList) {
  struct Case {
    const char* name;
    std::string keys;
    bool pause;  // ESC must stand alone
    std::string file;
  };
  const std::vector<Case> cases = {
      {"ESC first", "\x1b", true, ""},
      {"q first", "q", false, ""},
      {"Q first", "Q", false, ""},
      {"RETURN first", "\r", false, ""},
      {"marks, then RETURN", " xx bb \r", false, "1\r\n3\r\n100\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    End e = run_to_end(c.keys, c.pause);
    EXPECT_EQ(e.status, 0);
    EXPECT_EQ(testing::read_file(fn_w), c.file);
    // The marked lines are shown in full before the output notice, while the file gets their
    // numbers alone. Line n of the test list sits at linebuf[n - 1].
    std::string echo;
    for (const std::string& number : testing::split_lines(c.file, "\r\n"))
      echo += std::string(linebuf[std::atoi(number.c_str()) - 1]) + "\n";
    EXPECT_EQ(e.out, echo + with_name("\nファイル %s に出力します。\n"_sj, fn_w));
    // The whole screen is back, cleared, with the cursor shown.
    EXPECT_TRUE(e.state.cursor_visible);
    EXPECT_TRUE(std::all_of(e.state.cells.begin(), e.state.cells.end(),
                            [](const platform::Cell& cell) { return cell.ch == ' '; }));
  }
}

// Keys typed while the width question's answer is on its way keep their
// order and act: an ESC just before it still ends the run, a key after it
// still moves, and the answer is taken.
TEST_F(KeyLoop, KeysAroundTheWidthAnswerAct) {
  for (const std::string& keys :
       {std::string("\x1b\x1b[1;22R"), std::string("x\x1b[1;23Rx \x1b"), std::string("\x1b[1;5R\x1b")}) {
    SCOPED_TRACE(::testing::PrintToString(keys));
    platform::HeadlessConsole console;
    testing::load_store(lines);
    console.await_cursor_report(1, 21, 23);
    console.type(keys);
    // Lets an ESC at the end of the keys stand alone instead of waiting for the rest of a
    // sequence.
    console.pause();
    platform::TextWriter fp_w;
    EXPECT_EQ(run_list(options, fp_w), 0);
    EXPECT_EQ(console.unread(), 0u);
    // One reply for the reports in columns 22 and 23, none for column 5.
    EXPECT_EQ(console.replies().size(), keys.find("5R") == std::string::npos ? 1u : 0u);
    EXPECT_EQ(testing::read_file(fn_w), keys.find(' ') == std::string::npos ? "" : "3\r\n");
  }
}

TEST_F(KeyLoop, CtrlCEndsAtOnceAndLeavesTheOutputFileAlone) {
  for (const std::string& keys : {std::string("\x03"), std::string(" x \x03 q")}) {
    SCOPED_TRACE(::testing::PrintToString(keys));
    testing::write_file(fn_w, "old\r\n");
    End e = run_to_end(keys);
    EXPECT_EQ(e.status, 255);
    EXPECT_EQ(e.out, "強制終了\n"_sj);
    EXPECT_EQ(testing::read_file(fn_w), "old\r\n");
    // Cleared, and the cursor left hidden as it was.
    EXPECT_FALSE(e.state.cursor_visible);
    EXPECT_TRUE(std::all_of(e.state.cells.begin(), e.state.cells.end(),
                            [](const platform::Cell& cell) { return cell.ch == ' '; }));
  }
}

TEST_F(KeyLoop, ShellComesBackToTheSameView) {
  // Scrolls, moves, marks two lines and then inverts the marks, so that view, cursor and marks all
  // differ from a fresh list and a plain new set-up would not pass.
  const std::string keys = "cxxx xx \x1b[1;2H";
  for (int waku : {1, 0}) {
    SCOPED_TRACE(waku == 1 ? "framed" : "no frame");
    options.mode_waku = static_cast<std::int16_t>(waku);
    // The same keys without the "h" give the state to come back to.
    const ListState before = run_until_keys_end(keys);
    platform::HeadlessConsole console;
    testing::load_store(lines);
    console.type(keys + "h");
    platform::TextWriter fp_w;
    EXPECT_THROW(run_list(options, fp_w), platform::HeadlessConsole::ScriptExhausted);
    EXPECT_EQ(console.shells(), 1);
    EXPECT_EQ(ListState::take(console.model()), before);
    // The window must be taken again after the shell: 25 by 80 less one cell on each side for the
    // frame, or the whole screen without it.
    EXPECT_EQ(win_height, waku == 1 ? 23 : 25);
    EXPECT_EQ(win_width, waku == 1 ? 78 : 80);
  }
}

TEST_F(KeyLoop, ReadAllFromTheAKey) {
  // Past 9999 the store counts on, 10001 for the line shown as 1, so its numbers keep rising. The
  // ranges are written with the 10000 taken off again: 10001 and 10003 become 1-3.
  const std::vector<testing::Line> wrapped = {
      {9990, "9990 a"}, {9995, "9995 b"}, {10001, "   1 c"}, {10003, "   3 d"}};
  platform::HeadlessConsole console;
  testing::load_store(wrapped);
  linestatus[1] = 1;  // marks play no part
  console.type("xay");
  platform::TextWriter fp_w;
  // A confirmed read-all ends the program from inside run_list, so the status comes from the exit
  // and not from a return value.
  EXPECT_EQ(exit_status([&] { run_list(options, fp_w); }), 0);
  EXPECT_EQ(console.out(),
            with_name("\nファイル %s に出力します。\n"_sj, fn_w) + "9990-9995\n1-3\n");
  EXPECT_EQ(testing::read_file(fn_w), "9990-9995\r\n1-3\r\n");
  EXPECT_TRUE(console.model().cursor_visible());
}

// The whole way from the command line through loading and the list to the file. The marks are set
// from the bottom up, yet the picks come out in list order: 9998, 9999, 1.
TEST_F(StartUp, TheListFromInputFileToPickList) {
  write_file(in, capture({9998, 9999, 1, 2}));
  // Mark 1, 9999 and 9998 from the bottom up, then RETURN.
  Ended r = run({in, out}, cfg, "be e e \r");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, banner + no_cfg + reading(in) + "4行読み込みました。\n"_sj +
                       "9998 12/19 subject 9998\n9999 12/19 subject 9999\n   1 12/19 subject 1\n" +
                       output(out));
  EXPECT_EQ(read_file(out), "9998\r\n9999\r\n1\r\n");
}

}  // namespace
}  // namespace selkora
