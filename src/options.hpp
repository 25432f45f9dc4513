// The start-up options: the mode flags and the two file names, taken from
// the configuration file (beside the program, else the user's own) and then
// from the command line. Every error prints its message and ends the program
// (status 255; 1 after the usage text).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/console.hpp"

namespace selkora {

struct Options {
  std::int16_t mode_all = 0;      // /A: write the range list and end
  std::int16_t mode_smem = 0;     // /S: capacity 300 lines
  std::int16_t mode_p_and_f = 0;  // /P: the cursor advances on marking
  std::int16_t mode_waku = 1;     // /W: the screen frame; /W- none
  std::string fn_r = "TMPLOG.$$$";
  std::string fn_w = "TMP.DAT";
  std::int16_t inputfile = 0;   // 1 once fn_r came from the command line
  std::int16_t outputfile = 0;  // 1 once fn_w came from the command line
};

// Longest command-line argument taken; a longer one is refused.
inline constexpr std::size_t kMaxArgument = 255;

// The configuration file's name for a program path: everything from the last
// "." of the file name replaced by ".CFG", or ".CFG" appended without one.
std::string config_file_name(std::string_view program_path);
// The per-user configuration file: $XDG_CONFIG_HOME/selkora/selkora.CFG, or
// $HOME/.config/selkora/selkora.CFG when XDG_CONFIG_HOME is unset, empty or
// not an absolute path; "" when HOME is unset or empty too. Either may be
// nullptr (unset).
std::string user_config_file_name(const char* xdg_config_home, const char* home);
// The system-wide configuration files, in their order: selkora/selkora.CFG
// in each absolute directory of XDG_CONFIG_DIRS (":" between them), or in
// /etc/xdg when it is unset or names none.
std::vector<std::string> system_config_file_names(const char* xdg_config_dirs);

// Where the configuration file may be, in the order they are looked for.
struct ConfigFiles {
  std::string beside;               // beside the program
  std::string user;                 // the user's own, "" for none
  std::vector<std::string> system;  // system-wide
  // The user may create the file beside the program: the notice of a
  // missing file names it then, else the user's own. Looked at only when
  // no file exists, unless given.
  std::optional<bool> beside_writable = std::nullopt;
};

// The configuration files of a run of the program at program_path, with
// the environment's XDG_CONFIG_HOME, HOME and XDG_CONFIG_DIRS.
ConfigFiles config_files(std::string_view program_path);
// Reads the first of the configuration files that exists into options,
// saying which one is used; when none exists, says that the one the user
// could create is missing (beside the program when beside_writable, else
// the user's own when there is one). Ends the program on a refused or
// invalid word and when the file cannot be opened or read.
void read_config(Options& options, const ConfigFiles& files);
// The option lines of an open configuration file, one 80-byte piece at a
// time; ends the program on a refused or invalid word or a read error.
void parse_config(Options& options, platform::TextReader& fp_cfg, const char* fn_cfg);
// argv[1 .. argc-1]: options and at most two file names. Ends the program
// with the usage text (status 1) on /?, and on an invalid option, a third
// file name or an argument over kMaxArgument bytes (status 255).
void read_command_line(Options& options, int argc, char** argv);
// Prints the usage text.
void print_usage();
// Prints the answer to --help: the usage text and where the keys are told.
void print_help();

// The GNU-style words that ask about the program rather than run it.
enum class Query { kNone, kHelp, kVersion };
// The first "--help" or "--version" among argv[1 .. argc-1] (exact words,
// case-sensitive); kNone when neither is there. Never fails.
Query find_query(int argc, char** argv);
// Ends the program (status 255, "ERROR: ...") when the input file fn_r and
// the output file fn_w both exist and are one file (same device and inode:
// the same path, a hard link or a symbolic link), so that the output never
// overwrites the capture.
void refuse_same_file(const Options& options);
// The capacity the options give: 300 with /S, else 1500.
std::int16_t capacity(const Options& options);
// Prints the mode lines of the options in force (none with the defaults).
void report_modes(const Options& options);

}  // namespace selkora
