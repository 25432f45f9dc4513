#include "src/output.hpp"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/headless.hpp"
#include "src/screen.hpp"
#include "src/store.hpp"
#include "tests/support.hpp"

namespace selkora {
namespace {

using testing::exit_status;
using testing::read_file;
using testing::TempDir;

using testing::with_name;

std::string output_notice(const std::string& name) {
  return with_name("\nファイル %s に出力します。\n"_sj, name);
}

std::string write_error(const std::string& name) {
  return with_name("\nERROR: ファイル %s に書き込めません。\n"_sj, name);
}

// The records joined with a line end each.
std::string joined(const std::vector<std::string>& records, const char* end) {
  std::string s;
  for (const std::string& r : records) s += r + end;
  return s;
}

// A store of one line per number (as normalised), the given lines marked.
void store_numbers(const std::vector<std::int16_t>& numbers, const std::vector<int>& marked = {}) {
  std::vector<testing::Line> lines;
  for (std::int16_t n : numbers) {
    char text[32];
    std::snprintf(text, sizeof text, "%4d text of %d", n % 10000, n);
    lines.push_back({n, text});
  }
  testing::load_store(lines);
  for (int i : marked) linestatus[i] = 1;
}

TEST(Output, SortFunctionOrdersAscending) {
  std::int16_t a = 10001, b = 9999, c = 9999;
  EXPECT_GT(sort_function(&a, &b), 0);
  EXPECT_LT(sort_function(&b, &a), 0);
  EXPECT_EQ(sort_function(&b, &c), 0);
}

TEST(Output, AllmodeWritesRangesToStandardOutputAndTheFile) {
  struct Case {
    std::vector<std::int16_t> numbers;  // normalised, in list order
    std::vector<std::string> records;
  };
  const std::vector<Case> cases = {
      {{150, 3, 1, 50, 151, 2}, {"1-50", "150-151"}},
      // A range is counted from its first number, not from the one before.
      {{1, 50, 149}, {"1-50", "149"}},
      {{5, 5, 6}, {"5", "5-6"}},
      {{5, 6, 6, 7}, {"5-7"}},
      {{10, 110}, {"10", "110"}},
      {{10, 109}, {"10-109"}},
      {{42}, {"42"}},
      // After a wrap: 9990, 9995, 1, 3 as loaded.
      {{9990, 9995, 10001, 10003}, {"9990-9995", "1-3"}},
      // The drop past the wrap ends a range even within 100.
      {{9950, 9999, 10001}, {"9950-9999", "1"}},
  };
  TempDir dir;
  const std::string fn_w = dir.file("TMP.DAT");
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.numbers));
    // Marks play no part.
    store_numbers(c.numbers, {0});
    platform::HeadlessConsole console;
    platform::TextWriter fp_w;
    EXPECT_EQ(exit_status([&] { allmode(fp_w, fn_w.c_str()); }), 0);
    EXPECT_EQ(console.out(), output_notice(fn_w) + joined(c.records, "\n"));
    EXPECT_EQ(read_file(fn_w), joined(c.records, "\r\n"));
  }
}

TEST(Output, PicklistEchoesInListOrderAndWritesSortedNumbers) {
  struct Case {
    const char* name;
    std::vector<std::int16_t> numbers;  // normalised, in list order
    std::vector<int> marked;
    std::vector<std::string> records;
  };
  const std::vector<Case> cases = {
      {"nothing marked", {1, 2, 3}, {}, {}},
      {"some marked", {1, 2, 3, 4}, {3, 1}, {"2", "4"}},
      // Numbers after the wrap come last, without their 10000.
      {"wrap", {9998, 9999, 10001, 10002}, {0, 1, 2, 3}, {"9998", "9999", "1", "2"}},
      // A descending list echoes descending; the file is ascending.
      {"descending", {10002, 10001, 9999, 30, 7}, {0, 1, 2, 3, 4}, {"7", "30", "9999", "1", "2"}},
      {"duplicates", {5, 7, 5}, {0, 1, 2}, {"5", "5", "7"}},
  };
  TempDir dir;
  const std::string fn_w = dir.file("TMP.DAT");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    store_numbers(c.numbers, c.marked);
    std::string echo;
    for (int i = 0; i < readline; ++i)
      if (linestatus[i] == 1) echo += std::string(linebuf[i]) + "\n";
    testing::write_file(fn_w, "old contents\r\n");
    platform::HeadlessConsole console;
    platform::TextWriter fp_w;
    EXPECT_EQ(picklist(fp_w, fn_w.c_str()), 0);
    EXPECT_EQ(console.out(), echo + output_notice(fn_w));
    EXPECT_EQ(read_file(fn_w), joined(c.records, "\r\n"));
  }
}

// Both ends give the file up at its first failure, say so and give the
// system's reason on standard error.
TEST(Output, WriteFailuresOfBothEnds) {
  TempDir dir;
  const std::string records = "1-2\n300\n";  // the read-all end's
  const std::string echo = "   2 text of 2\n";  // the normal end's
  struct Case {
    const char* end;
    std::string fn_w;
    std::string out;
    const char* reason;
  };
  const std::vector<Case> cases = {
      // Cannot be opened: nothing else is printed (the normal end has
      // echoed its lines before).
      {"read-all", dir.file("missing/TMP.DAT"), write_error(dir.file("missing/TMP.DAT")),
       "No such file or directory"},
      {"read-all", dir.path(), write_error(dir.path()), "Is a directory"},
      {"normal", dir.file("missing/TMP.DAT"), echo + write_error(dir.file("missing/TMP.DAT")),
       "No such file or directory"},
      {"normal", dir.path(), echo + write_error(dir.path()), "Is a directory"},
      // Opened, but the records do not reach the disk: no success is claimed.
      {"read-all", "/dev/full", output_notice("/dev/full") + records + write_error("/dev/full"),
       "No space left on device"},
      {"normal", "/dev/full", echo + output_notice("/dev/full") + write_error("/dev/full"),
       "No space left on device"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.end) + " end, " + c.fn_w);
    store_numbers({1, 2, 300}, {1});
    platform::HeadlessConsole console;
    platform::TextWriter fp_w;
    const bool read_all = std::string(c.end) == "read-all";
    EXPECT_EQ(exit_status([&] {
                if (read_all)
                  allmode(fp_w, c.fn_w.c_str());
                else
                  picklist(fp_w, c.fn_w.c_str());
              }),
              255);
    EXPECT_EQ(console.out(), c.out);
    EXPECT_EQ(console.err(),
              write_error(c.fn_w).substr(1) + "selkora: " + c.fn_w + ": " + c.reason + "\n");
  }
}

// The output name made a link to the capture during the run (from the
// shell): refused at the output step, before the echo, both files as they
// were.
TEST(Output, AnOutputFileThatHasBecomeTheCaptureIsRefused) {
  TempDir dir;
  const std::string capture = dir.file("cap.log");
  const std::string kept = "   1 text of 1\r\n   2 text of 2\r\n";
  const std::string refused = "\nERROR: 入力ファイルと出力ファイルが同じです。\n"_sj;
  struct Case {
    const char* name;
    const char* out;                                  // the output name in dir
    std::function<void(const std::string&)> make;  // what is there under it
    bool same;
  };
  auto nothing = [](const std::string&) {};
  const std::vector<Case> cases = {
      {"symbolic link", "out.dat",
       [&](const std::string& out) { ASSERT_EQ(::symlink(capture.c_str(), out.c_str()), 0); },
       true},
      {"hard link", "out.dat",
       [&](const std::string& out) { ASSERT_EQ(::link(capture.c_str(), out.c_str()), 0); }, true},
      {"the capture's own name", "cap.log", nothing, true},
      {"another file", "out.dat", [](const std::string& out) { testing::write_file(out, "old\r\n"); },
       false},
      {"a new name", "out.dat", nothing, false},
  };
  for (const Case& c : cases) {
    for (bool read_all : {false, true}) {
      SCOPED_TRACE(std::string(c.name) + (read_all ? ", read-all end" : ", normal end"));
      testing::write_file(capture, kept);
      const std::string out = dir.file(c.out);
      std::filesystem::remove(dir.file("out.dat"));
      c.make(out);
      store_numbers({1, 2}, {1});
      platform::TextReader reader;
      ASSERT_TRUE(reader.open(capture.c_str()));
      loaded_capture = reader.identity();  // as loading keeps it
      platform::HeadlessConsole console;
      platform::TextWriter fp_w;
      const int status = exit_status([&] {
        if (read_all)
          allmode(fp_w, out.c_str());
        else
          picklist(fp_w, out.c_str());
      });
      EXPECT_EQ(read_file(capture), kept);
      if (c.same) {
        EXPECT_EQ(status, 255);
        EXPECT_EQ(console.out(), refused) << "nothing before it, not even the echo";
      } else {
        EXPECT_EQ(status, read_all ? 0 : -1);
        EXPECT_EQ(read_file(out), read_all ? "1-2\r\n" : "2\r\n");
      }
    }
  }
}

TEST(Output, CallAllmodeAsksInABoxOverTheList) {
  TempDir dir;
  const std::string fn_w = dir.file("TMP.DAT");
  const std::vector<std::string> box = {
      "┌───────────────────────────────────────────────────┐"_sj,
      "│全部読むことにして終了します。よろしいですか？[Y/N]│"_sj,
      "└───────────────────────────────────────────────────┘"_sj,
  };
  {
    // While the key is awaited: the box at column 13, row 11 of the 78 x 23 window.
    testing::ListScreen screen(testing::numbered_lines(30));
    platform::TextWriter fp_w;
    EXPECT_THROW(call_allmode(fp_w, fn_w.c_str()), platform::HeadlessConsole::ScriptExhausted);
    for (int row = 0; row < 3; ++row) EXPECT_EQ(screen.text_at(13, 11 + row, 53), box[row]);
    EXPECT_EQ(screen.text_at(1, 11, 12), "  11 line 10");  // the list left of the box stays
    EXPECT_EQ(screen.text_at(1, 10, 14), "  10 line 9   ");
  }
  for (const char* key : {"n", "\x1b", "q"}) {
    // Declined: the list as before, nothing written.
    SCOPED_TRACE(::testing::PrintToString(key));
    testing::ListScreen screen(testing::numbered_lines(30));
    forward();
    linestatus[4] = 1;
    disp();
    const auto before = screen.snapshot();
    screen.console.type(key);
    screen.console.pause();
    platform::TextWriter fp_w;
    call_allmode(fp_w, fn_w.c_str());
    EXPECT_EQ(screen.changed_rows(before), std::vector<int>{});
    EXPECT_TRUE(screen.shows_view());
    EXPECT_EQ(cursor_line, 1);
    EXPECT_FALSE(screen.model().cursor_visible());
    EXPECT_FALSE(std::filesystem::exists(fn_w));
  }
  for (const char* key : {"y", "Y"}) {
    // Confirmed: the screen given back, then the range list of every line.
    SCOPED_TRACE(key);
    testing::ListScreen screen(testing::numbered_lines(30));
    linestatus[4] = 1;
    screen.console.type(key);
    platform::TextWriter fp_w;
    EXPECT_EQ(exit_status([&] { call_allmode(fp_w, fn_w.c_str()); }), 0);
    EXPECT_EQ(screen.console.out(), output_notice(fn_w) + "1-30\n");
    EXPECT_EQ(read_file(fn_w), "1-30\r\n");
    EXPECT_TRUE(screen.model().cursor_visible());
    EXPECT_EQ(screen.model().window_top(), 1);
    EXPECT_EQ(screen.model().window_right(), 80);
    EXPECT_EQ(screen.model().row_text(12), std::string(80, ' '));
  }
}

}  // namespace
}  // namespace selkora
