// What selkora tells its user, as a user meets it in a tmux pane: every
// message that ends a run with its bytes on standard output, the reason or
// the advice on standard error, and each shown once on a terminal; the
// configuration file looked for where Linux looks; Japanese shown in a
// locale that is named but not installed.
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/sjis_literal.hpp"
#include "tests/e2e_sample.hpp"
#include "tests/test_files.hpp"
#include "tests/tmux.hpp"

namespace selkora::e2e {
namespace {

// A copy of selkora as bin/selkora, run with `args` after `setup` (shell
// commands in the working directory, which holds the sample as
// capture.log), and the path its configuration file beside it has.
Command copy_run(const std::string& setup, const std::vector<std::string>& args) {
  std::string sh = "mkdir -p bin && cp \"$0\" bin/selkora && " + setup + " && exec bin/selkora";
  for (std::size_t i = 0; i < args.size(); ++i) sh += " \"$" + std::to_string(i + 1) + "\"";
  std::vector<std::string> argv = {"-c", sh, kBinary};
  argv.insert(argv.end(), args.begin(), args.end());
  // Wide enough that no message wraps on the pane.
  return Command("/bin/sh", argv).file("capture.log", sample()).size(200, 25);
}

std::string beside(Tmux& t) {
  return std::filesystem::canonical(t.workdir()).string() + "/bin/selkora.CFG";
}

// How many times `text` stands in the pane.
int count_on_pane(Tmux& t, const std::string& text) {
  const std::string screen = t.screen_text();
  int n = 0;
  for (std::size_t at = screen.find(text); at != std::string::npos; at = screen.find(text, at + 1))
    ++n;
  return n;
}

struct ErrorCase {
  const char* name;
  std::string setup;
  std::vector<std::string> args;
  bool via_list;  // the list is shown and ended with Ctrl-C
  // Standard output from the configuration notice on; %C is the file
  // beside the program.
  std::string out;
  std::string message;  // the ending message, as standard output has it
  std::string err;      // what follows it on standard error; %C as above
};

// Every message that ends a run, from the configuration notice on.
std::vector<ErrorCase> error_cases() {
  const std::string no_cfg = "\n設定ファイル %C がありません。\n"_sj;
  const std::string using_cfg = "設定ファイル %C を参照します。\n"_sj;
  const std::string read_all = "全読モード\n"_sj;
  const std::string loaded = with_name("\nファイル %s から読み込みます。\n"_sj, "capture.log") +
                             "22行読み込みました。\n"_sj;
  const std::string try_help = "Try 'selkora --help'.\n";
  return {
      {"configuration file unreadable", "mkdir bin/selkora.CFG", {"/A", "capture.log"}, false,
       using_cfg, "\nERROR: 設定ファイル %C を読み込めません。\n"_sj,
       "selkora: %C: Is a directory\n"},
      {"/A in the configuration file", "printf '/A\\n' >bin/selkora.CFG", {"capture.log"}, false,
       using_cfg, "\nERROR: オプション /A は設定ファイルでは指定できません。\n"_sj, ""},
      {"invalid configuration word", "printf '/Q\\n' >bin/selkora.CFG", {"capture.log"}, false,
       using_cfg, "\nERROR: 設定ファイルオプション /Q が不正です。\n"_sj, ""},
      {"invalid option", ":", {"-h"}, false, no_cfg,
       "\nERROR: コマンドラインオプション -h が不正です。\n"_sj, try_help},
      {"third file name", ":", {"a", "b", "c"}, false, no_cfg,
       "\nERROR: コマンドラインパラメータ c が不正です。\n"_sj, try_help},
      {"input and output the same", ":", {"capture.log", "capture.log"}, false, no_cfg,
       "\nERROR: 入力ファイルと出力ファイルが同じです。\n"_sj, ""},
      {"input missing", ":", {}, false, no_cfg,
       "\nERROR: ファイル TMPLOG.$$$ を読み込めません。\n"_sj,
       "selkora: TMPLOG.$$$: No such file or directory\n"},
      {"input a directory", "mkdir folder", {"folder"}, false,
       no_cfg + with_name("\nファイル %s から読み込みます。\n"_sj, "folder"),
       "\nERROR: ファイル folder を読み込めません。\n"_sj, "selkora: folder: Is a directory\n"},
      {"no message line", ": >empty.log", {"empty.log"}, false,
       no_cfg + with_name("\nファイル %s から読み込みます。\n"_sj, "empty.log"),
       "１行も読み込めませんでした(;_;)\n"_sj, ""},
      {"output not writable", ":", {"/A", "capture.log", "missing/TMP.DAT"}, false,
       no_cfg + read_all + loaded, "\nERROR: ファイル missing/TMP.DAT に書き込めません。\n"_sj,
       "selkora: missing/TMP.DAT: No such file or directory\n"},
      {"Ctrl-C", ":", {"capture.log"}, true, no_cfg + loaded, "強制終了\n"_sj, ""},
  };
}

TEST(MessagesE2E, EveryErrorKeepsItsBytesAndTellsItsReasonOnce) {
  for (const ErrorCase& c : error_cases()) {
    SCOPED_TRACE(c.name);
    auto named = [](std::string s, const std::string& cfg) {
      for (std::size_t at; (at = s.find("%C")) != std::string::npos;) s.replace(at, 2, cfg);
      return s;
    };
    auto end_run = [&](Tmux& t) {
      if (c.via_list) {
        EXPECT_TRUE(t.wait_state([](const PaneState& s) { return s.alternate; }, "the list"));
        t.send_keys({"C-c"});
      }
      return t.exit_status();
    };
    {
      // Standard output and error to files: the bytes as ever, the
      // message repeated on standard error before its reason.
      Tmux t(copy_run(c.setup, c.args).stdout_to_file());
      ASSERT_EQ(end_run(t), 255);
      const std::string cfg = beside(t);
      EXPECT_EQ(t.stdout_bytes(), named("Selkora 2.0\n" + c.out + c.message, cfg));
      const std::string repeated = c.message.substr(c.message.find_first_not_of('\n'));
      EXPECT_EQ(t.stderr_bytes(), named(repeated + c.err, cfg));
    }
    {
      // Both on one terminal: the message once, the reason after it.
      Tmux t(copy_run(c.setup, c.args).stderr_on_pane());
      ASSERT_EQ(end_run(t), 255);
      const std::string cfg = beside(t);
      std::string message = testing::utf8_form(named(c.message, cfg));
      message = message.substr(message.find_first_not_of('\n'));
      message.pop_back();
      ASSERT_TRUE(t.wait_for(message)) << t.dump();
      if (!c.err.empty()) {
        std::string reason = named(c.err, cfg);
        reason.pop_back();
        EXPECT_TRUE(t.wait_for(reason));
        EXPECT_EQ(count_on_pane(t, reason), 1) << t.dump();
      }
      EXPECT_EQ(count_on_pane(t, message), 1) << t.dump();
    }
  }
}

// The order: beside the program, the user's own, then each directory of
// XDG_CONFIG_DIRS (or /etc/xdg). A missing file is named where the user
// can create it.
TEST(MessagesE2E, TheConfigurationFileWhereLinuxLooks) {
  struct Case {
    const char* name;
    std::string setup;  // after XDG_CONFIG_HOME=$PWD/xdg HOME=$PWD/home are exported
    std::string used;   // the file in the notice, under the working directory
    bool found;
  };
  const std::string system = "export XDG_CONFIG_DIRS=\"$PWD/sys1:$PWD/sys2\"";
  const std::string unread = "printf '/Q\\n' >";
  const std::vector<Case> cases = {
      {"beside wins over the system's",
       system + " && printf '/S\\n' >bin/selkora.CFG && " + unread + "sys1/selkora/selkora.CFG",
       "bin/selkora.CFG", true},
      {"the user's wins over the system's",
       system + " && printf '/S\\n' >xdg/selkora/selkora.CFG && " + unread +
           "sys1/selkora/selkora.CFG",
       "xdg/selkora/selkora.CFG", true},
      {"the first system directory", system + " && printf '/S\\n' >sys1/selkora/selkora.CFG && " +
                                         unread + "sys2/selkora/selkora.CFG",
       "sys1/selkora/selkora.CFG", true},
      {"the second system directory", system + " && printf '/S\\n' >sys2/selkora/selkora.CFG",
       "sys2/selkora/selkora.CFG", true},
      {"none", system, "bin/selkora.CFG", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Tmux t(copy_run("mkdir -p xdg/selkora sys1/selkora sys2/selkora && export XDG_CONFIG_HOME=\"$PWD/xdg\""
                    " HOME=\"$PWD/home\" && " + c.setup,
                    {"/A", "capture.log"})
               .stdout_to_file());
    ASSERT_EQ(t.exit_status(), 0);
    const std::string used = std::filesystem::canonical(t.workdir()).string() + "/" + c.used;
    const std::string notice = c.found ? with_name("設定ファイル %s を参照します。\n"_sj, used)
                                       : with_name("\n設定ファイル %s がありません。\n"_sj, used);
    EXPECT_EQ(t.stdout_bytes().substr(0, 12 + notice.size()), "Selkora 2.0\n" + notice);
    EXPECT_EQ(t.stdout_bytes().find("省メモリモード\n"_sj) != std::string::npos, c.found);
  }
}

// Installed where the user cannot write (/usr/bin for most), the notice
// names the user's own file, which the user can make.
TEST(MessagesE2E, AMissingFileIsNamedWhereTheUserCanMakeIt) {
  // As root every directory is writable: the run drops to nobody, who
  // needs a way into the scratch directory and a place for the output.
  const std::string as_user =
      ::geteuid() == 0
          ? "chmod o+x .. && chmod 777 . && exec setpriv --reuid=65534 --regid=65534"
            " --clear-groups bin/selkora /A capture.log"
          : "chmod a-w bin && exec bin/selkora /A capture.log";
  if (::geteuid() == 0 && ::access("/usr/bin/setpriv", X_OK) != 0)
    GTEST_SKIP() << "running as root without setpriv (util-linux)";
  Tmux t(Command("/bin/sh", {"-c",
                             "mkdir -p bin && cp \"$0\" bin/selkora && chmod 755 bin bin/selkora &&"
                             " export XDG_CONFIG_HOME=\"$PWD/xdg\" && " + as_user,
                             kBinary})
             .file("capture.log", sample())
             .stdout_to_file());
  ASSERT_EQ(t.exit_status(), 0) << t.stderr_bytes();
  const std::string user =
      std::filesystem::canonical(t.workdir()).string() + "/xdg/selkora/selkora.CFG";
  EXPECT_EQ(t.stdout_bytes().rfind(
                "Selkora 2.0\n" + with_name("\n設定ファイル %s がありません。\n"_sj, user), 0),
            0u)
      << t.stdout_bytes();
}

// LANG names a UTF-8 locale this machine does not have: the screen is in
// Japanese all the same, and the advice says how to make the locale.
TEST(MessagesE2E, ALocaleThatIsNamedButNotInstalledStillShowsJapanese) {
  Tmux t(Command(kBinary, {"capture.log"})
             .file("capture.log", sample())
             .set_env("LANG", "xx_NONE.UTF-8")
             .unset("LC_ALL")
             .unset("LC_CTYPE")
             .stdout_to_file());
  ASSERT_TRUE(t.wait_for("┌")) << t.dump();
  ASSERT_TRUE(t.wait_for("9986 12/17 20:11 PCV01234 増設メモリ")) << t.dump();
  t.send_keys({"q"});
  ASSERT_EQ(t.exit_status(), 0);
  const std::string err = t.stderr_bytes();
  EXPECT_NE(err.find("the locale xx_NONE.UTF-8 is not installed; C.UTF-8 was used in its place"),
            std::string::npos)
      << err;
  EXPECT_NE(err.find("dpkg-reconfigure locales"), std::string::npos) << err;
  EXPECT_EQ(err.find("run selkora in a UTF-8 locale"), std::string::npos) << err;
}

}  // namespace
}  // namespace selkora::e2e
