// The start-up options: the mode flags and the two file names, taken from
// the configuration file (beside the program, else the user's own) and then
// from the command line. Every error prints its message and ends the program
// (status 255; 1 after the usage text).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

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
// Reads the configuration file fn_cfg into options when it exists, else
// fn_user when that is not "" and exists: prints which one is used, or that
// fn_cfg is missing when neither is there; ends the program on a refused or
// invalid word and when the file cannot be opened or read.
void read_config(Options& options, const char* fn_cfg, const char* fn_user = "");
// The option lines of an open configuration file, one 80-byte piece at a
// time; ends the program on a refused or invalid word or a read error.
void parse_config(Options& options, platform::TextReader& fp_cfg, const char* fn_cfg);
// argv[1 .. argc-1]: options and at most two file names. Ends the program
// with the usage text (status 1) on /?, and on an invalid option, a third
// file name or an argument over kMaxArgument bytes (status 255).
void read_command_line(Options& options, int argc, char** argv);
// Prints the usage text.
void print_usage();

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
