// selkora as an installed program meets its user: --help and --version, the
// per-user configuration file, and an output file that is the input file.
// The real binary in a tmux pane, standard output to a file (raw Shift-JIS)
// or to the pane.
#include <filesystem>
#include <string>
#include <vector>

#include "platform/sjis_literal.hpp"
#include "tests/e2e_sample.hpp"
#include "tests/test_files.hpp"
#include "tests/tmux.hpp"
#include "tests/usage_text.hpp"

namespace selkora::e2e {
namespace {

const std::string kUsage = testing::kUsageText;
// --help in the locale's codeset (the harness's C.UTF-8), whatever reads it.
const std::string kHelp = testing::utf8_form(kUsage + testing::kHelpKeys);

// What /A prints on the sample after the mode lines.
std::string reading_and_ranges() {
  return with_name("\nファイル %s から読み込みます。\n"_sj, "capture.log") +
         "22行読み込みました。\n"_sj + output_notice() + "9986-9999\n1-8\n";
}

std::string no_config() {
  return with_name("\n設定ファイル %s がありません。\n"_sj,
                   std::filesystem::canonical(kBinary).string() + ".CFG");
}

TEST(CommandLineE2E, HelpAndVersionAnswerWithStatus0) {
  struct Case {
    const char* name;
    std::vector<std::string> args;
    int status;
    std::string out;
  };
  const std::string version = std::string("selkora ") + SELKORA_VERSION_TEXT + "\n";
  const std::vector<Case> cases = {
      // No banner and no configuration notice before the answer.
      {"--help", {"--help"}, 0, kHelp},
      {"--version", {"--version"}, 0, version},
      // The first of the two wins, wherever it stands, over every other word.
      {"after other words", {"in.log", "/bogus", "--version", "--help"}, 0, version},
      {"help first", {"--help", "--version"}, 0, kHelp},
      // /? is as it was: banner, notice, usage, status 1.
      {"/?", {"/?"}, 1, "Selkora 2.0\n" + no_config() + kUsage},
      // Long words are exact: any other spelling stays an invalid option.
      {"--HELP",
       {"--HELP"},
       255,
       "Selkora 2.0\n" + no_config() +
           with_name("\nERROR: コマンドラインオプション %s が不正です。\n"_sj, "--HELP")},
      {"--vers",
       {"--vers"},
       255,
       "Selkora 2.0\n" + no_config() +
           with_name("\nERROR: コマンドラインオプション %s が不正です。\n"_sj, "--vers")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Tmux t(Command(kBinary, c.args).stdout_to_file());
    ASSERT_EQ(t.exit_status(), c.status);
    EXPECT_EQ(t.stdout_bytes(), c.out);
    EXPECT_FALSE(t.exists("TMP.DAT"));
    if (c.status == 0) {
      EXPECT_EQ(t.stderr_bytes(), "");
    }
  }
}

TEST(CommandLineE2E, HelpOnATerminalIsReadable) {
  Tmux t(Command(kBinary, {"--help"}));
  ASSERT_EQ(t.exit_status(), 0);
  // The pane may show the last line a little after the program has ended.
  ASSERT_TRUE(t.wait_for("/?  使用方"));
  const std::vector<std::string> rows = t.screen();
  const std::vector<std::string> want = {"", "使用方: selkora [/ｵﾌﾟｼｮﾝ] [入力ﾌｧｲﾙ] [出力ﾌｧｲﾙ]", "",
                                         "ｵﾌﾟｼｮﾝ: /A  全読モード"};
  ASSERT_GE(rows.size(), want.size()) << t.dump();
  EXPECT_EQ(std::vector<std::string>(rows.begin(), rows.begin() + 4), want) << t.dump();
  EXPECT_FALSE(t.state().alternate);
}

// Runs a copy of selkora as bin/selkora with /A on the sample, after `setup`
// (shell commands in the working directory; XDG_CONFIG_HOME and HOME are
// exported there).
Tmux run_copy(const std::string& setup,
              const std::vector<std::pair<std::string, std::string>>& files) {
  Command c("/bin/sh",
            {"-c",
             "mkdir -p bin home/.config/selkora xdg/selkora && cp \"$0\" bin/selkora && " + setup +
                 " && exec bin/selkora /A capture.log",
             kBinary});
  c.file("capture.log", sample()).stdout_to_file();
  for (const auto& [name, bytes] : files) c.file(name, bytes);
  return Tmux(std::move(c));
}

TEST(CommandLineE2E, PerUserConfigurationFileWhenNoneBesideTheProgram) {
  const std::string read_all = reading_and_ranges();
  struct Case {
    const char* name;
    std::string setup;  // moves beside.CFG and user.CFG into place, sets the variables
    std::string used;   // the file named in the notice, under the working directory
    bool found;         // the notice says it is used (its /S shows), else missing
  };
  const std::string xdg = "export XDG_CONFIG_HOME=\"$PWD/xdg\" HOME=\"$PWD/home\"";
  // A file that must not be read: its word is invalid.
  const std::string unread = "printf '/Q\\n' >";
  const std::vector<Case> cases = {
      {"beside the program wins",
       xdg + " && mv beside.CFG bin/selkora.CFG && " + unread + "xdg/selkora/selkora.CFG && " +
           unread + "home/.config/selkora/selkora.CFG",
       "bin/selkora.CFG", true},
      {"XDG_CONFIG_HOME", xdg + " && mv user.CFG xdg/selkora/selkora.CFG",
       "xdg/selkora/selkora.CFG", true},
      {"XDG_CONFIG_HOME before HOME",
       xdg + " && mv user.CFG xdg/selkora/selkora.CFG && " + unread +
           "home/.config/selkora/selkora.CFG",
       "xdg/selkora/selkora.CFG", true},
      {"XDG_CONFIG_HOME empty",
       "export XDG_CONFIG_HOME= HOME=\"$PWD/home\" && mv user.CFG home/.config/selkora/selkora.CFG",
       "home/.config/selkora/selkora.CFG", true},
      {"XDG_CONFIG_HOME unset",
       "unset XDG_CONFIG_HOME && export HOME=\"$PWD/home\" && "
       "mv user.CFG home/.config/selkora/selkora.CFG",
       "home/.config/selkora/selkora.CFG", true},
      // XDG_CONFIG_HOME set: HOME is not looked at.
      {"XDG_CONFIG_HOME without the file", xdg + " && mv user.CFG home/.config/selkora/selkora.CFG",
       "bin/selkora.CFG", false},
      {"neither", xdg, "bin/selkora.CFG", false},
      {"neither, HOME unset", "unset XDG_CONFIG_HOME HOME", "bin/selkora.CFG", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Tmux t = run_copy(c.setup, {{"beside.CFG", "/S\n"}, {"user.CFG", "; mine\n/S\n"}});
    ASSERT_EQ(t.exit_status(), 0);
    const std::string used = std::filesystem::canonical(t.workdir()).string() + "/" + c.used;
    const std::string notice = c.found ? with_name("設定ファイル %s を参照します。\n"_sj, used)
                                       : with_name("\n設定ファイル %s がありません。\n"_sj, used);
    EXPECT_EQ(t.stdout_bytes(), "Selkora 2.0\n" + notice + (c.found ? "省メモリモード\n"_sj : "") +
                                    "全読モード\n"_sj + read_all);
  }
}

TEST(CommandLineE2E, PerUserConfigurationFileErrorsNameIt) {
  Tmux t = run_copy("export XDG_CONFIG_HOME=\"$PWD/xdg\" && mv user.CFG xdg/selkora/selkora.CFG",
                    {{"user.CFG", "/S\n/A\n"}});
  ASSERT_EQ(t.exit_status(), 255);
  const std::string used =
      std::filesystem::canonical(t.workdir()).string() + "/xdg/selkora/selkora.CFG";
  EXPECT_EQ(t.stdout_bytes(),
            "Selkora 2.0\n" + with_name("設定ファイル %s を参照します。\n"_sj, used) +
                with_name("\nERROR: オプション %s は設定ファイルでは指定できません。\n"_sj, "/A"));
}

TEST(CommandLineE2E, AnOutputFileThatIsTheInputFileIsRefused) {
  struct Case {
    const char* name;
    std::string setup;  // shell commands in the working directory
    std::vector<std::string> args;
  };
  const std::vector<Case> cases = {
      {"same name", ":", {"log", "log"}},
      {"same name, read-all", ":", {"/A", "log", "log"}},
      {"another path", "mkdir d", {"log", "d/../log"}},
      {"hard link", "ln log hard", {"log", "hard"}},
      {"symbolic link", "ln -s log soft", {"/A", "soft", "log"}},
      {"link to the output", "ln -s log soft", {"log", "soft"}},
  };
  const std::string capture = sample();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string sh = c.setup + " && exec \"$0\"";
    for (std::size_t i = 0; i < c.args.size(); ++i) sh += " \"$" + std::to_string(i + 1) + "\"";
    std::vector<std::string> argv = {"-c", sh, kBinary};
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    Tmux t(Command("/bin/sh", argv).file("log", capture).stdout_to_file());
    ASSERT_EQ(t.exit_status(), 255);
    EXPECT_EQ(t.stdout_bytes(), "Selkora 2.0\n" + no_config() +
                                    "\nERROR: 入力ファイルと出力ファイルが同じです。\n"_sj);
    EXPECT_EQ(t.read_file("log"), capture);
    EXPECT_FALSE(t.state().alternate);
  }
}

}  // namespace
}  // namespace selkora::e2e
