// selkora's start-up, loading and read-all end as a user runs it: the real
// binary in a tmux pane, standard output to a file (raw Shift-JIS) or to the
// pane.
#include <filesystem>
#include <string>
#include <vector>

#include "platform/sjis_literal.hpp"
#include "tests/e2e_sample.hpp"
#include "tests/tmux.hpp"

namespace selkora::e2e {
namespace {

// What selkora prints before loading when started as `program` with /A and
// no configuration file beside it.
std::string read_all_start(const std::string& program = kBinary) {
  return "Selkora 2.0\n" +
         with_name("\n設定ファイル %s がありません。\n"_sj,
                   std::filesystem::canonical(program).string() + ".CFG") +
         "全読モード\n"_sj;
}

std::string reading(const std::string& name) {
  return with_name("\nファイル %s から読み込みます。\n"_sj, name);
}
std::string lines_read(int n) { return std::to_string(n) + "行読み込みました。\n"_sj; }
std::string output(const std::string& name) {
  return with_name("\nファイル %s に出力します。\n"_sj, name);
}
std::string write_error(const std::string& name) {
  return with_name("\nERROR: ファイル %s に書き込めません。\n"_sj, name);
}
std::string read_error(const std::string& name) {
  return with_name("\nERROR: ファイル %s を読み込めません。\n"_sj, name);
}
const std::string kNoLine = "１行も読み込めませんでした(;_;)\n"_sj;

TEST(StartupE2E, ReadAllWritesTheRangeListAndTheSameRecordsOnStandardOutput) {
  Tmux t(Command(kBinary, {"/A", "capture.log"}).file("capture.log", sample()).stdout_to_file());
  ASSERT_EQ(t.exit_status(), 0);
  // The sample runs 9986 to 9999, then wraps to 1 to 8.
  EXPECT_EQ(t.stdout_bytes(), read_all_start() + reading("capture.log") + lines_read(22) +
                                  output("TMP.DAT") + "9986-9999\n1-8\n");
  EXPECT_EQ(t.read_file("TMP.DAT"), "9986-9999\r\n1-8\r\n");
  EXPECT_EQ(t.stderr_bytes(), "");
}

TEST(StartupE2E, ReadAllOnATerminalIsReadable) {
  Tmux t(Command(kBinary, {"/A", "capture.log", "out.dat"}).file("capture.log", sample()));
  ASSERT_EQ(t.exit_status(), 0);
  const std::string screen = t.screen_text();
  for (const char* text : {"Selkora 2.0", "全読モード", "ファイル capture.log から読み込みます。",
                           "22行読み込みました。", "ファイル out.dat に出力します。", "9986-9999"})
    EXPECT_NE(screen.find(text), std::string::npos) << text << "\n" << t.dump();
  EXPECT_FALSE(t.state().alternate);
  EXPECT_EQ(t.read_file("out.dat"), "9986-9999\r\n1-8\r\n");
}

TEST(StartupE2E, AnUnwritableOutputFileIsReportedWith255) {
  const std::string records = "9986-9999\n1-8\n";
  struct Case {
    std::string fn_w;
    bool opens;  // the file opens, and the records fail at the disk
  };
  const std::vector<Case> cases = {
      {"missing/TMP.DAT", false},
      {"taken.dat", false},  // a directory of that name
      {"/dev/full", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fn_w);
    Tmux t(Command("/bin/sh",
                   {"-c", "mkdir taken.dat && exec \"$0\" /A capture.log \"$1\"", kBinary, c.fn_w})
               .file("capture.log", sample())
               .stdout_to_file());
    ASSERT_EQ(t.exit_status(), 255);
    EXPECT_EQ(t.stdout_bytes(), read_all_start() + reading("capture.log") + lines_read(22) +
                                    (c.opens ? output(c.fn_w) + records : "") +
                                    write_error(c.fn_w));
  }
}

// Bytes from a fixed generator, with no blank (so no message line) and no 0x1A.
std::string binary_bytes(std::size_t n) {
  std::string s;
  unsigned x = 12345;
  for (std::size_t i = 0; i < n; ++i) {
    x = x * 1103515245 + 12345;
    char c = static_cast<char>(x >> 16);
    if (c == ' ' || c == 0x1A) c = 0;
    s += c;
  }
  return s;
}

TEST(StartupE2E, BadInputsEndAsTheyShould) {
  using namespace std::string_literals;
  const std::string old = "old records\r\n";
  const std::string kb10(10000, 'x');
  struct Case {
    const char* name;
    std::string input;
    int status;
    std::string after_reading;  // standard output after the reading notice
    std::string file;           // TMP.DAT afterwards
  };
  const std::vector<Case> cases = {
      {"binary file", binary_bytes(20000), 255, kNoLine, old},
      {"empty file", "", 255, kNoLine, old},
      // NUL bytes: the text ends there, the line still counts.
      {"NUL inside lines", "   1 ab\0cd\r\n\0\0\0\r\n   2 x\0\r\n"s, 0,
       lines_read(2) + output("TMP.DAT") + "1-2\n", "1-2\r\n"},
      {"invalid Shift-JIS", "   1 \x81\r\n   2 \xff\xfe\x80\x81\x7f\r\n  30 \x1b[2J\x07\r\n", 0,
       lines_read(3) + output("TMP.DAT") + "1-30\n", "1-30\r\n"},
      // 10 kB lines come in 80-byte pieces, each judged on its own.
      {"10 kB lines",
       "   5 " + std::string(75, 'x') + " 200 " + kb10 + "\r\n" + kb10 + "\r\n 299 z\r\n", 0,
       lines_read(3) + output("TMP.DAT") + "5\n200-299\n", "5\r\n200-299\r\n"},
      // 0x1A ends the file.
      {"0x1A in the middle", "   1 a\r\n   2 b\x1a\r\n   3 c\r\n", 0,
       lines_read(2) + output("TMP.DAT") + "1-2\n", "1-2\r\n"},
      // CR alone is dropped: the lines run together into one.
      {"lines ended by CR alone", "   7 a\r   8 b\r   9 c\r", 0,
       lines_read(1) + output("TMP.DAT") + "7\n", "7\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Tmux t(Command(kBinary, {"/A", "in.log"})
               .file("in.log", c.input)
               .file("TMP.DAT", old)
               .stdout_to_file());
    ASSERT_EQ(t.exit_status(), c.status);
    EXPECT_EQ(t.stdout_bytes(), read_all_start() + reading("in.log") + c.after_reading);
    EXPECT_EQ(t.read_file("TMP.DAT"), c.file);
  }
}

TEST(StartupE2E, AnInputThatCannotBeReadLeavesTheOutputFileAlone) {
  struct Case {
    std::string fn_r;
    std::string out;
  };
  const std::vector<Case> cases = {
      {"missing.log", read_error("missing.log")},
      // A directory opens, but its read error must not pass for an empty file.
      {"folder", reading("folder") + read_error("folder")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fn_r);
    Tmux t(Command("/bin/sh", {"-c", "mkdir folder && exec \"$0\" /A \"$1\"", kBinary, c.fn_r})
               .file("TMP.DAT", "old\r\n")
               .stdout_to_file());
    ASSERT_EQ(t.exit_status(), 255);
    EXPECT_EQ(t.stdout_bytes(), read_all_start() + c.out);
    EXPECT_EQ(t.read_file("TMP.DAT"), "old\r\n");
  }
}

TEST(StartupE2E, ConfigurationFileBesideTheProgram) {
  struct Case {
    const char* name;
    std::string cfg;
    int status;
    std::string after_cfg;  // standard output after the configuration notice
  };
  const std::vector<Case> cases = {
      {"modes", "; selkora settings\r\n/s\r\n-W-   ; no frame\r\n", 0,
       "省メモリモード\n全読モード\n"_sj + reading("capture.log") + lines_read(22) +
           output("TMP.DAT") + "9986-9999\n1-8\n"},
      {"read-all refused", "/P\n/A\n", 255,
       with_name("\nERROR: オプション %s は設定ファイルでは指定できません。\n"_sj, "/A")},
      {"last line without newline", "/S", 0,
       "省メモリモード\n全読モード\n"_sj + reading("capture.log") + lines_read(22) +
           output("TMP.DAT") + "9986-9999\n1-8\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A copy of the program, so that its configuration file can lie beside it.
    Tmux t(
        Command("/bin/sh", {"-c", "cp \"$0\" ./selkora && exec ./selkora /A capture.log", kBinary})
            .file("capture.log", sample())
            .file("selkora.CFG", c.cfg)
            .stdout_to_file());
    ASSERT_EQ(t.exit_status(), c.status);
    const std::string cfg = std::filesystem::canonical(t.workdir()).string() + "/selkora.CFG";
    EXPECT_EQ(
        t.stdout_bytes(),
        "Selkora 2.0\n" + with_name("設定ファイル %s を参照します。\n"_sj, cfg) + c.after_cfg);
  }
}

TEST(StartupE2E, OverCapacityQuestionWaitsForOneKey) {
  std::string input;
  for (int i = 0; i < 301; ++i) input += std::to_string(1000 + i) + " line\r\n";
  struct Case {
    const char* key;
    int status;
    std::string after_question;
  };
  const std::vector<Case> cases = {
      {"y", 0, output("TMP.DAT") + "1000-1099\n1100-1199\n1200-1299\n"},
      {"N", 255, ""},
      {"Escape", 255, ""},
  };
  const std::string question = "これ以上は読み込めません。処理を続けますか？[Y/N]"_sj;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    // Standard output goes to a file; the question is shown on the terminal too.
    Tmux t(Command(kBinary, {"/A", "/S", "in.log"}).file("in.log", input).stdout_to_file());
    ASSERT_TRUE(t.wait_for("処理を続けますか？[Y/N]"));
    EXPECT_FALSE(t.exited());
    t.send_keys({c.key});
    ASSERT_EQ(t.exit_status(), c.status);
    EXPECT_EQ(t.stdout_bytes(),
              "Selkora 2.0\n" +
                  with_name("\n設定ファイル %s がありません。\n"_sj,
                            std::filesystem::canonical(kBinary).string() + ".CFG") +
                  "省メモリモード\n全読モード\n"_sj + reading("in.log") + lines_read(300) +
                  question + "\n" + c.after_question);
  }
}

TEST(StartupE2E, UsageText) {
  Tmux t(Command(kBinary, {"in.log", "-?", "/bogus"}).stdout_to_file());
  ASSERT_EQ(t.exit_status(), 1);
  const std::string out = t.stdout_bytes();
  EXPECT_NE(out.find("\n使用方: selkora [/ｵﾌﾟｼｮﾝ] [入力ﾌｧｲﾙ] [出力ﾌｧｲﾙ]\n\n"_sj),
            std::string::npos);
  EXPECT_TRUE(out.ends_with("        /?  使用方\n"_sj));
  EXPECT_FALSE(t.exists("TMP.DAT"));
}

}  // namespace
}  // namespace selkora::e2e
