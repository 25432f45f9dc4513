#include "src/main.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "platform/headless.hpp"
#include "src/store.hpp"
#include "tests/support.hpp"

namespace selkora {
namespace {

using testing::exit_status;
using testing::read_file;
using testing::TempDir;
using testing::write_file;

std::string with_name(std::string format, const std::string& name) {
  return format.replace(format.find("%s"), 2, name);
}

// A capture: a header, then message lines with the numbers given.
std::string capture(const std::vector<int>& numbers) {
  std::string s = "*** board 3 ***\r\n\r\n";
  for (int n : numbers) {
    char line[40];
    std::snprintf(line, sizeof line, "%4d 12/19 subject %d\r\n", n, n);
    s += line;
  }
  return s + "\r\n*** end ***\r\n";
}

struct Ended {
  int status;
  std::string out;
};

// selkora_run with the arguments after the program name, the configuration
// file fn_cfg and the keys typed.
Ended run(std::vector<std::string> args, const std::string& fn_cfg, const std::string& keys = "") {
  platform::HeadlessConsole console;
  console.type(keys);
  args.insert(args.begin(), "selkora");
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  int status = -1;
  try {
    status = selkora_run(static_cast<int>(args.size()), argv.data(), fn_cfg.c_str());
  } catch (const platform::ProgramExit& e) {
    status = e.status;
  }
  return {status, console.out()};
}

class StartUp : public ::testing::Test {
 protected:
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

TEST_F(StartUp, ReadAllFromInputFileToOutputFile) {
  write_file(in, capture({9990, 9995, 9999, 1, 3}));
  Ended r = run({"/A", in, out}, cfg);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, banner + no_cfg + "全読モード\n"_sj + reading(in) + "5行読み込みました。\n"_sj +
                       output(out) + "9990-9999\n1-3\n");
  EXPECT_EQ(read_file(out), "9990-9999\r\n1-3\r\n");
}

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
  for (int i = 1; i <= 400; ++i) numbers.push_back(i);
  write_file(in, capture(numbers));
  const std::string usage_head = "\n使用方: selkora [/ｵﾌﾟｼｮﾝ] [入力ﾌｧｲﾙ] [出力ﾌｧｲﾙ]\n\n"_sj;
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
           "これ以上は読み込めません。処理を続けますか？[Y/N]"_sj},
      {"missing input",
       nullptr,
       {"/A", dir.file("none.log"), out},
       255,
       no_cfg + "全読モード\n"_sj +
           with_name("\nERROR: ファイル %s を読み込めません。\n"_sj, dir.file("none.log"))},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::remove(cfg.c_str());
    std::remove(out.c_str());
    if (c.cfg != nullptr) write_file(cfg, c.cfg);
    Ended r = run(c.args, cfg, "n");
    EXPECT_EQ(r.status, c.status);
    if (c.status == 1) {
      EXPECT_EQ(r.out.substr(0, banner.size() + c.out.size()), banner + c.out);
    } else {
      EXPECT_EQ(r.out, banner + c.out);
    }
    // Only the read-all end writes the output file.
    EXPECT_EQ(::access(out.c_str(), F_OK) == 0, c.status == 0);
  }
}

}  // namespace
}  // namespace selkora
