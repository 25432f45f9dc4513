#include "src/options.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <optional>
#include <string>
#include <vector>

#include "platform/headless.hpp"
#include "tests/support.hpp"
#include "tests/usage_text.hpp"

namespace selkora {
namespace {

using testing::exit_status;
using testing::TempDir;
using testing::write_file;

// The flags a case expects; the file names are checked separately.
struct Flags {
  int all = 0, smem = 0, p_and_f = 0, waku = 1;
  bool operator==(const Flags&) const = default;
};

Flags flags_of(const Options& o) { return {o.mode_all, o.mode_smem, o.mode_p_and_f, o.mode_waku}; }

std::ostream& operator<<(std::ostream& os, const Flags& f) {
  return os << "{all " << f.all << ", smem " << f.smem << ", p " << f.p_and_f << ", waku " << f.waku
            << "}";
}

TEST(Options, ConfigFileNameReplacesTheExtensionOfTheFileName) {
  const std::string deep(300, 'd');
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"/usr/local/bin/selkora", "/usr/local/bin/selkora.CFG"},
      {"C:/BIN/LIST.EXE", "C:/BIN/LIST.CFG"},
      {"/opt/selkora-2.0/bin/selkora", "/opt/selkora-2.0/bin/selkora.CFG"},  // a folder's "."
      {"/x/sel.tar.gz", "/x/sel.tar.CFG"},                                   // the last "."
      {"/x/.selkora", "/x/.CFG"},
      {"selkora", "selkora.CFG"},
      {"", ".CFG"},
      {"/" + deep + "/selkora.bin", "/" + deep + "/selkora.CFG"},  // no length limit
  };
  for (const auto& [path, expected] : cases) EXPECT_EQ(config_file_name(path), expected) << path;
}

struct ConfigCase {
  const char* name;
  std::string file;
  Flags flags;                         // when the file is accepted
  std::optional<std::string> message;  // the error, status 255
};

TEST(Options, ConfigurationLines) {
  const std::string invalid = "\nERROR: 設定ファイルオプション %s が不正です。\n"_sj;
  const std::string refused = "\nERROR: オプション %s は設定ファイルでは指定できません。\n"_sj;
  auto with = [](std::string format, const std::string& word) {
    return format.replace(format.find("%s"), 2, word);
  };
  const std::string comment80 = ";" + std::string(79, 'c');
  const std::vector<ConfigCase> cases = {
      // The option words, either case, "-" for "/"; the later line wins.
      {"lower case", "/s\n", {.smem = 1}, {}},
      {"every mode", "/S\n/p\n-W-\n", {.smem = 1, .p_and_f = 1, .waku = 0}, {}},
      {"later wins", "/S\n-s-\n/W-\n/w\n", {}, {}},
      {"crlf lines", "/P\r\n/W-\r\n", {.p_and_f = 1, .waku = 0}, {}},
      // A word ends at a blank, a tab or ";"; what follows is a comment.
      {"comment after word", "/P ; advance\n", {.p_and_f = 1}, {}},
      {"semicolon after word", "/P;advance\n/w-\tno frame\n", {.p_and_f = 1, .waku = 0}, {}},
      // Empty words are skipped: empty and comment lines, blanks before a word.
      {"skipped lines", "\n; only a comment\n   /P\n\t/S\n", {}, {}},
      // The last line without a newline is a word as a whole.
      {"last line without newline", "/S\n/W-", {.smem = 1, .waku = 0}, {}},
      // A long comment is read in 80-byte pieces; the second is a line of its own.
      {"long comment, word after", comment80 + "more words\n", {}, with(invalid, "more")},
      {"long comment, blank after", comment80 + " more words\n/P\n", {.p_and_f = 1}, {}},
      {"long bare word", std::string(85, 'x') + "\n", {}, with(invalid, std::string(80, 'x'))},
      // Invalid words are reported as written.
      {"bare letter", "P\n", {}, with(invalid, "P")},
      {"minus kept", "-x\n", {}, with(invalid, "-x")},
      {"slash alone", "/\n", {}, with(invalid, "/")},
      {"minus alone", "-\n", {}, with(invalid, "-")},
      {"extra characters", "/PP\n", {}, with(invalid, "/PP")},
      // /A and /? are command-line options only.
      {"read-all refused", "/a\n", {}, with(refused, "/a")},
      {"usage refused", "-?\n", {}, with(refused, "-?")},
      // The first error ends the program.
      {"first error", "/P\n/Q\n/A\n", {}, with(invalid, "/Q")},
      {"empty file", "", {}, {}},
  };
  for (const ConfigCase& c : cases) {
    SCOPED_TRACE(c.name);
    platform::HeadlessConsole console;
    Options options;
    platform::TextReader reader;
    reader.open_memory(c.file);
    int status = exit_status([&] { parse_config(options, reader, "sel.CFG"); });
    if (c.message) {
      EXPECT_EQ(status, 255);
      EXPECT_EQ(console.out(), *c.message);
      EXPECT_EQ(console.err(), c.message->substr(1)) << "no reason, no advice: the word is named";
    } else {
      EXPECT_EQ(status, -1);
      EXPECT_EQ(console.out(), "");
      EXPECT_EQ(flags_of(options), c.flags);
    }
  }
}

TEST(Options, UserConfigFileNameFromTheEnvironment) {
  struct Case {
    const char* xdg;  // nullptr: unset
    const char* home;
    std::string expected;
  };
  const std::vector<Case> cases = {
      {"/x/config", "/home/u", "/x/config/selkora/selkora.CFG"},
      {"/x/config", nullptr, "/x/config/selkora/selkora.CFG"},
      {nullptr, "/home/u", "/home/u/.config/selkora/selkora.CFG"},
      {"", "/home/u", "/home/u/.config/selkora/selkora.CFG"},
      // A relative XDG_CONFIG_HOME does not count.
      {"config", "/home/u", "/home/u/.config/selkora/selkora.CFG"},
      {nullptr, nullptr, ""},
      {"", "", ""},
      {"config", nullptr, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "XDG_CONFIG_HOME " << (c.xdg ? c.xdg : "(unset)")
                                      << ", HOME " << (c.home ? c.home : "(unset)"));
    EXPECT_EQ(user_config_file_name(c.xdg, c.home), c.expected);
  }
}

TEST(Options, SystemConfigFileNamesFromTheEnvironment) {
  struct Case {
    const char* dirs;  // nullptr: unset
    std::vector<std::string> expected;
  };
  const std::string etc = "/etc/xdg/selkora/selkora.CFG";
  const std::vector<Case> cases = {
      {nullptr, {etc}},
      {"", {etc}},
      {"/opt/conf", {"/opt/conf/selkora/selkora.CFG"}},
      {"/a:/b/c", {"/a/selkora/selkora.CFG", "/b/c/selkora/selkora.CFG"}},
      // Relative and empty entries do not count; with none left, the default.
      {"rel:/a::", {"/a/selkora/selkora.CFG"}},
      {"rel:", {etc}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.dirs != nullptr ? c.dirs : "(unset)");
    EXPECT_EQ(system_config_file_names(c.dirs), c.expected);
  }
}

// A configuration file's place in the order, and what reading it gives.
struct OrderCase {
  const char* name;
  ConfigFiles files;
  int status;
  std::string out_format;  // %s is `used`
  std::string used;
  Flags flags;
  std::string err = "";
};

TEST(Options, ConfigurationFileBesideThenTheUsersThenTheSystems) {
  TempDir dir;
  const std::string beside = dir.file("beside.CFG");
  const std::string user = dir.file("user.CFG");
  const std::string system1 = dir.file("system1.CFG");
  const std::string system2 = dir.file("system2.CFG");
  const std::string none = dir.file("none.CFG");
  const std::string fifo = dir.file("fifo.CFG");
  const std::string zero_link = dir.file("zero.CFG");
  const std::string user_link = dir.file("link.CFG");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  ASSERT_EQ(::symlink("/dev/zero", zero_link.c_str()), 0);
  ASSERT_EQ(::symlink(user.c_str(), user_link.c_str()), 0);
  write_file(beside, "/S\n");
  write_file(user, "/P\n");
  write_file(system1, "/W-\n");
  write_file(system2, "/S\n/P\n");
  const std::string missing_notice = "\n設定ファイル %s がありません。\n"_sj;
  const std::string using_notice = "設定ファイル %s を参照します。\n"_sj;
  const std::string cannot_read = "\nERROR: 設定ファイル %s を読み込めません。\n"_sj;
  const std::string not_there = none + ".2";
  const std::vector<OrderCase> cases = {
      {"beside wins", {beside, user, {system1}}, -1, using_notice, beside, {.smem = 1}},
      {"then the user's", {none, user, {system1}}, -1, using_notice, user, {.p_and_f = 1}},
      {"then the system's", {none, not_there, {system1, system2}}, -1, using_notice, system1,
       {.waku = 0}},
      {"the first system file that exists", {none, "", {not_there, system2}}, -1, using_notice,
       system2, {.smem = 1, .p_and_f = 1}},
      // A missing file is no error; the notice names the file the user can
      // create: beside the program when its directory lets them.
      {"none", {none, not_there, {not_there}}, -1, missing_notice, none, {}},
      {"none, the program's directory not writable", {none, not_there, {not_there}, false}, -1,
       missing_notice, not_there, {}},
      {"none, no user file to name", {none, "", {not_there}, false}, -1, missing_notice, none, {}},
      // A directory of that name passes the existence test and opens, but
      // cannot be read: its options must not be lost unseen.
      {"beside unreadable", {dir.path(), user, {}}, 255, using_notice + cannot_read, dir.path(),
       {}, "selkora: " + dir.path() + ": Is a directory\n"},
      {"user unreadable", {none, dir.path(), {}}, 255, using_notice + cannot_read, dir.path(), {},
       "selkora: " + dir.path() + ": Is a directory\n"},
      {"system unreadable", {none, "", {dir.path(), system1}}, 255, using_notice + cannot_read,
       dir.path(), {}, "selkora: " + dir.path() + ": Is a directory\n"},
      // Nor is a FIFO (which would hold the open until some process wrote
      // to it) or a device (/dev/zero never ends) a configuration file.
      {"a FIFO", {fifo, user, {}}, 255, using_notice + cannot_read, fifo, {},
       "selkora: " + fifo + ": Not a regular file\n"},
      {"a device", {none, "/dev/zero", {}}, 255, using_notice + cannot_read, "/dev/zero", {},
       "selkora: /dev/zero: Not a regular file\n"},
      {"a link to a device", {zero_link, user, {}}, 255, using_notice + cannot_read, zero_link,
       {}, "selkora: " + zero_link + ": Not a regular file\n"},
      {"a link to a file", {user_link, beside, {}}, -1, using_notice, user_link, {.p_and_f = 1}},
  };
  for (const OrderCase& c : cases) {
    SCOPED_TRACE(c.name);
    platform::HeadlessConsole console;
    Options options;
    EXPECT_EQ(exit_status([&] { read_config(options, c.files); }), c.status);
    std::string expected = c.out_format;
    for (std::size_t at; (at = expected.find("%s")) != std::string::npos;)
      expected.replace(at, 2, c.used);
    EXPECT_EQ(console.out(), expected);
    // Standard output is a file: the message is repeated before the reason.
    if (c.status == 255) {
      std::string message = cannot_read;
      message.replace(message.find("%s"), 2, c.used);
      EXPECT_EQ(console.err(), message.substr(1) + c.err);
    } else {
      EXPECT_EQ(console.err(), "");
      EXPECT_EQ(flags_of(options), c.flags);
    }
  }
}

const char* const kUsage = testing::kUsageText;

struct CommandCase {
  const char* name;
  std::vector<std::string> args;
  int status;       // -1: accepted
  std::string out;  // everything printed
  Flags flags = {};
  std::string fn_r = "TMPLOG.$$$";
  std::string fn_w = "TMP.DAT";
};

TEST(Options, CommandLine) {
  auto with = [](std::string format, const std::string& word) {
    return format.replace(format.find("%s"), 2, word);
  };
  const std::string bad_option = "\nERROR: コマンドラインオプション %s が不正です。\n"_sj;
  const std::string bad_name = "\nERROR: コマンドラインパラメータ %s が不正です。\n"_sj;
  const std::string long_option = "/" + std::string(255, 'S');
  const std::string name255(255, 'n');
  const std::string long_path = "/" + std::string(254, 'p') + "/x";
  const std::vector<CommandCase> cases = {
      {"none", {}, -1, ""},
      // Names and options mixed: the names in order, every option where it stands.
      {"names around an option",
       {"in.log", "/P", "out.dat"},
       -1,
       "",
       {.p_and_f = 1},
       "in.log",
       "out.dat"},
      {"case and minus", {"-s-", "/s", "-w-", "/p", "-P-"}, -1, "", {.smem = 1, .waku = 0}},
      {"read-all", {"/a", "/W-"}, -1, "", {.all = 1, .waku = 0}},
      // A word with a further "/" is a path, not an option.
      {"absolute path",
       {"/home/user/log.txt", "/tmp/out"},
       -1,
       "",
       {},
       "/home/user/log.txt",
       "/tmp/out"},
      {"empty name", {""}, -1, "", {}, ""},
      {"255-byte name", {name255}, -1, "", {}, name255},
      {"third name", {"a", "b", "c"}, 255, with(bad_name, "c")},
      // Invalid options are reported as typed.
      {"unknown", {"/x"}, 255, with(bad_option, "/x")},
      {"extra characters", {"-Sx"}, 255, with(bad_option, "-Sx")},
      {"slash alone", {"/"}, 255, with(bad_option, "/")},
      {"minus alone", {"-"}, 255, with(bad_option, "-")},
      {"read-all has no negative", {"/A-"}, 255, with(bad_option, "/A-")},
      // The first of an error and /? decides.
      {"error before usage", {"/x", "/?"}, 255, with(bad_option, "/x")},
      {"usage before error", {"-?", "/x"}, 1, kUsage},
      {"third name before usage", {"a", "b", "c", "/?"}, 255, with(bad_name, "c")},
      // Arguments over 255 bytes are refused by their kind.
      {"long option", {long_option}, 255, with(bad_option, long_option)},
      {"long name", {name255 + "n"}, 255, with(bad_name, name255 + "n")},
      {"long path", {long_path}, 255, with(bad_name, long_path)},
  };
  for (const CommandCase& c : cases) {
    SCOPED_TRACE(c.name);
    platform::HeadlessConsole console;
    std::vector<std::string> storage = {"selkora"};
    storage.insert(storage.end(), c.args.begin(), c.args.end());
    std::vector<char*> argv;
    for (std::string& s : storage) argv.push_back(s.data());
    argv.push_back(nullptr);
    Options options;
    EXPECT_EQ(exit_status([&] {
                read_command_line(options, static_cast<int>(storage.size()), argv.data());
              }),
              c.status);
    EXPECT_EQ(console.out(), c.out);
    // A wrong command line says where to look (standard output is a file
    // here: the message comes first).
    if (c.status == 255) {
      EXPECT_EQ(console.err(), c.out.substr(1) + "Try 'selkora --help'.\n");
    }
    if (c.status == -1) {
      EXPECT_EQ(flags_of(options), c.flags);
      EXPECT_EQ(options.fn_r, c.fn_r);
      EXPECT_EQ(options.fn_w, c.fn_w);
      EXPECT_EQ(options.inputfile, c.fn_r == "TMPLOG.$$$" ? 0 : 1);
      EXPECT_EQ(options.outputfile, c.fn_w == "TMP.DAT" ? 0 : 1);
    }
  }
}

TEST(Options, HelpAndVersionWordsAreFoundAnywhereFirstWins) {
  struct Case {
    std::vector<std::string> args;
    Query query;
  };
  const std::vector<Case> cases = {
      {{}, Query::kNone},
      {{"--help"}, Query::kHelp},
      {{"--version"}, Query::kVersion},
      {{"in.log", "/x", "--version"}, Query::kVersion},
      {{"--version", "--help"}, Query::kVersion},
      {{"/?", "--help", "--version"}, Query::kHelp},
      // Exact words only: the rest stay options (valid or not) or names.
      {{"--HELP", "--Version", "-help", "--help-me", "--vers", "/help", "help", "-?"},
       Query::kNone},
  };
  for (const Case& c : cases) {
    std::vector<std::string> storage = {"selkora"};
    storage.insert(storage.end(), c.args.begin(), c.args.end());
    std::vector<char*> argv;
    for (std::string& s : storage) argv.push_back(s.data());
    argv.push_back(nullptr);
    EXPECT_EQ(find_query(static_cast<int>(storage.size()), argv.data()), c.query)
        << ::testing::PrintToString(c.args);
  }
}

TEST(Options, AnOutputFileThatIsTheInputFileIsRefused) {
  TempDir dir;
  const std::string log = dir.file("log");
  const std::string other = dir.file("other");
  write_file(log, "   1 a\r\n");
  write_file(other, "   1 a\r\n");  // the same bytes, another file
  ASSERT_EQ(::link(log.c_str(), dir.file("hard").c_str()), 0);
  ASSERT_EQ(::symlink(log.c_str(), dir.file("soft").c_str()), 0);
  ASSERT_EQ(::symlink(dir.file("none").c_str(), dir.file("dangling").c_str()), 0);
  const std::string refused = "\nERROR: 入力ファイルと出力ファイルが同じです。\n"_sj;
  struct Case {
    std::string fn_r, fn_w;
    bool same;
  };
  const std::vector<Case> cases = {
      {log, log, true},
      {log, dir.path() + "/./log", true},
      {log, dir.file("hard"), true},
      {dir.file("soft"), log, true},
      {log, dir.file("soft"), true},
      {log, other, false},
      // Same file only once both exist.
      {log, dir.file("new.dat"), false},
      {dir.file("none"), dir.file("none"), false},
      {dir.file("dangling"), dir.file("none"), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fn_r + " -> " + c.fn_w);
    platform::HeadlessConsole console;
    Options options;
    options.fn_r = c.fn_r;
    options.fn_w = c.fn_w;
    EXPECT_EQ(exit_status([&] { refuse_same_file(options); }), c.same ? 255 : -1);
    EXPECT_EQ(console.out(), c.same ? refused : "");
  }
}

TEST(Options, ModeLinesAndCapacity) {
  struct Case {
    Flags flags;
    std::string out;
    int capacity;
  };
  const std::vector<Case> cases = {
      {{}, "", 1500},
      {{.smem = 1}, "省メモリモード\n"_sj, 300},
      {{.p_and_f = 1, .waku = 0}, "マーク時カーソル進行モード\n枠無しモード\n"_sj, 1500},
      // Read-all reports nothing after its own line.
      {{.all = 1, .p_and_f = 1, .waku = 0}, "全読モード\n"_sj, 1500},
      {{.all = 1, .smem = 1}, "省メモリモード\n全読モード\n"_sj, 300},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.flags);
    platform::HeadlessConsole console;
    Options options;
    options.mode_all = static_cast<std::int16_t>(c.flags.all);
    options.mode_smem = static_cast<std::int16_t>(c.flags.smem);
    options.mode_p_and_f = static_cast<std::int16_t>(c.flags.p_and_f);
    options.mode_waku = static_cast<std::int16_t>(c.flags.waku);
    report_modes(options);
    EXPECT_EQ(console.out(), c.out);
    EXPECT_EQ(capacity(options), c.capacity);
  }
}

}  // namespace
}  // namespace selkora
