// The start-up options: configuration file, command line, usage text and the
// mode report.
#include "src/options.hpp"

#include <cstdlib>
#include <cstring>

#include "src/output.hpp"
#include "src/store.hpp"

namespace selkora {

namespace {

// fgets size of a configuration line: pieces of at most 80 bytes.
constexpr int kConfigPiece = 81;

struct OptionWord {
  const char* word;
  std::int16_t Options::*flag;
  std::int16_t value;
};

// The words both the configuration file and the command line take.
constexpr OptionWord kModeWords[] = {
    {"/S", &Options::mode_smem, 1},    {"/S-", &Options::mode_smem, 0},
    {"/P", &Options::mode_p_and_f, 1}, {"/P-", &Options::mode_p_and_f, 0},
    {"/W", &Options::mode_waku, 1},    {"/W-", &Options::mode_waku, 0},
};
constexpr OptionWord kReadAll = {"/A", &Options::mode_all, 1};

// Lines 1 to 8 of the usage text, after its heading.
constexpr const char* kUsageLines[] = {
    "ｵﾌﾟｼｮﾝ: /A  全読モード"_sj,
    "        /S  省メモリモード(300行まで)"_sj,
    "        /S- 通常メモリモード(1500行まで)(ﾃﾞﾌｫﾙﾄ)"_sj,
    "        /P  マーク時カーソル進行する"_sj,
    "        /P- マーク時カーソル進行しない(ﾃﾞﾌｫﾙﾄ)"_sj,
    "        /W  画面枠あり(ﾃﾞﾌｫﾙﾄ)"_sj,
    "        /W- 画面枠無し"_sj,
    "        /?  使用方"_sj,
};

using platform::equal_folded;

// The last line of --help.
constexpr const char* kHelpKeys = "\nキー操作については man selkora を参照してください。"_sj;

struct QueryWord {
  const char* word;
  Query query;
};

constexpr QueryWord kQueryWords[] = {
    {"--help", Query::kHelp},
    {"--version", Query::kVersion},
};

// Sets the flag of a mode word; false when the word is none of them.
bool apply_mode_word(Options& options, const char* word) {
  for (const OptionWord& w : kModeWords) {
    if (equal_folded(word, w.word)) {
      options.*w.flag = w.value;
      return true;
    }
  }
  return false;
}

// Ends the run with an ERROR message naming `text`; the reason the system
// gave for `error` follows on standard error.
[[noreturn]] void fail(const char* format, const char* text, int error = 0) {
  end_with_reason(format, text, error);
}

// The command line is wrong: the message, then where to look.
[[noreturn]] void usage_error(const char* format, const char* arg) {
  platform::out_error(format, arg);
  platform::out_advice("Try 'selkora --help'.");
  platform::dos_exit(255);
}

// Options begin with "-", or with "/" unless a further "/" makes the word a
// path such as /home/user/log.txt.
bool is_option(const char* arg) {
  return arg[0] == '-' || (arg[0] == '/' && std::strchr(arg + 1, '/') == nullptr);
}

}  // namespace

std::string config_file_name(std::string_view program_path) {
  std::size_t name_start = program_path.rfind('/');
  name_start = name_start == std::string_view::npos ? 0 : name_start + 1;
  std::size_t dot = program_path.rfind('.');
  std::string name(program_path);
  if (dot != std::string_view::npos && dot >= name_start) name.resize(dot);
  return name + ".CFG";
}

std::string user_config_file_name(const char* xdg_config_home, const char* home) {
  // Relative paths in XDG_CONFIG_HOME are to be ignored (XDG Base Directory).
  if (xdg_config_home != nullptr && xdg_config_home[0] == '/')
    return std::string(xdg_config_home) + "/selkora/selkora.CFG";
  if (home != nullptr && home[0] != '\0') return std::string(home) + "/.config/selkora/selkora.CFG";
  return "";
}

std::vector<std::string> system_config_file_names(const char* xdg_config_dirs) {
  std::vector<std::string> names;
  const std::string_view dirs = xdg_config_dirs != nullptr ? xdg_config_dirs : "";
  for (std::size_t start = 0; start <= dirs.size();) {
    std::size_t end = dirs.find(':', start);
    if (end == std::string_view::npos) end = dirs.size();
    const std::string_view dir = dirs.substr(start, end - start);
    // Relative paths are to be ignored, as in XDG_CONFIG_HOME.
    if (!dir.empty() && dir[0] == '/') names.push_back(std::string(dir) + "/selkora/selkora.CFG");
    start = end + 1;
  }
  if (names.empty()) names.emplace_back("/etc/xdg/selkora/selkora.CFG");
  return names;
}

ConfigFiles config_files(std::string_view program_path) {
  ConfigFiles files;
  files.beside = config_file_name(program_path);
  files.user = user_config_file_name(std::getenv("XDG_CONFIG_HOME"), std::getenv("HOME"));
  files.system = system_config_file_names(std::getenv("XDG_CONFIG_DIRS"));
  files.beside_writable = platform::directory_writable(files.beside.c_str());
  return files;
}

void read_config(Options& options, const ConfigFiles& files) {
  std::vector<const std::string*> order = {&files.beside, &files.user};
  for (const std::string& name : files.system) order.push_back(&name);
  const char* fn_cfg = nullptr;
  for (const std::string* name : order) {
    if (!name->empty() && platform::findfirst(name->c_str()) == 0) {
      fn_cfg = name->c_str();
      break;
    }
  }
  if (fn_cfg == nullptr) {
    const std::string& named =
        files.beside_writable || files.user.empty() ? files.beside : files.user;
    platform::out_printf("\n設定ファイル %s がありません。\n"_sj, named.c_str());
    return;
  }
  platform::TextReader fp_cfg;
  if (!fp_cfg.open_regular(fn_cfg))
    fail("\nERROR: 設定ファイル %s を読み込めません。\n"_sj, fn_cfg, fp_cfg.error());
  platform::out_printf("設定ファイル %s を参照します。\n"_sj, fn_cfg);
  parse_config(options, fp_cfg, fn_cfg);
  fp_cfg.close();
}

void parse_config(Options& options, platform::TextReader& fp_cfg, const char* fn_cfg) {
  char tmpline1[256];
  char tmpline2[256];
  while (fp_cfg.gets(tmpline1, kConfigPiece) > 0) {
    // A piece without an end of word (the last line of a file without a
    // final newline, an 80-byte piece of a long line) is a word as a whole.
    if (char* stop = std::strpbrk(tmpline1, " \t;\n")) *stop = '\0';
    std::strcpy(tmpline2, tmpline1);
    if (tmpline1[0] == '-') tmpline1[0] = '/';
    if (equal_folded(tmpline1, "/?") || equal_folded(tmpline1, kReadAll.word))
      fail("\nERROR: オプション %s は設定ファイルでは指定できません。\n"_sj, tmpline2);
    if (apply_mode_word(options, tmpline1) || tmpline1[0] == '\0') continue;
    fail("\nERROR: 設定ファイルオプション %s が不正です。\n"_sj, tmpline2);
  }
  // A read error would otherwise drop the rest of the options unseen.
  if (fp_cfg.error() != 0)
    fail("\nERROR: 設定ファイル %s を読み込めません。\n"_sj, fn_cfg, fp_cfg.error());
}

void read_command_line(Options& options, int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    const char* arg = argv[i];
    const bool option = is_option(arg);
    const bool too_long = std::strlen(arg) > kMaxArgument;
    if (option) {
      if (too_long) usage_error("\nERROR: コマンドラインオプション %s が不正です。\n"_sj, arg);
      char tmpline1[256];
      std::strcpy(tmpline1, arg);
      tmpline1[0] = '/';
      if (equal_folded(tmpline1, "/?")) {
        print_usage();
        platform::dos_exit(1);
      }
      if (equal_folded(tmpline1, kReadAll.word)) {
        options.*kReadAll.flag = kReadAll.value;
        continue;
      }
      if (!apply_mode_word(options, tmpline1))
        usage_error("\nERROR: コマンドラインオプション %s が不正です。\n"_sj, arg);
    } else if (too_long) {
      usage_error("\nERROR: コマンドラインパラメータ %s が不正です。\n"_sj, arg);
    } else if (options.inputfile == 0) {
      options.fn_r = arg;
      options.inputfile = 1;
    } else if (options.outputfile == 0) {
      options.fn_w = arg;
      options.outputfile = 1;
    } else {
      usage_error("\nERROR: コマンドラインパラメータ %s が不正です。\n"_sj, arg);
    }
  }
}

void print_usage() {
  platform::out_printf("\n使用方: selkora [/ｵﾌﾟｼｮﾝ] [入力ﾌｧｲﾙ] [出力ﾌｧｲﾙ]\n\n"_sj);
  for (const char* line : kUsageLines) platform::out_puts(line);
}

void print_help() {
  // Not the DOS usage text: nothing reads it as Shift-JIS.
  platform::out_in_locale();
  print_usage();
  platform::out_puts(kHelpKeys);
}

Query find_query(int argc, char** argv) {
  for (int i = 1; i < argc; ++i)
    for (const QueryWord& q : kQueryWords)
      if (std::strcmp(argv[i], q.word) == 0) return q.query;
  return Query::kNone;
}

void refuse_same_file(const Options& options) {
  if (platform::same_file(options.fn_r.c_str(), options.fn_w.c_str())) same_file_end();
}

std::int16_t capacity(const Options& options) {
  return options.mode_smem == 1 ? kSmallLines : kMaxLines;
}

void report_modes(const Options& options) {
  if (options.mode_smem == 1) platform::out_puts("省メモリモード"_sj);
  if (options.mode_all == 1) {
    platform::out_puts("全読モード"_sj);
    return;
  }
  if (options.mode_p_and_f == 1) platform::out_puts("マーク時カーソル進行モード"_sj);
  if (options.mode_waku == 0) platform::out_puts("枠無しモード"_sj);
}

}  // namespace selkora
