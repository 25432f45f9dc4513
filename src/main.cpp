// The program: start-up in its fixed order, loading, the list screen's key
// loop and the ways of ending a run.
//
// Coordinates: window() takes the screen-absolute corners of ti_def; the
// rest draws relative to the list window.
#include "src/main.hpp"

#include <cstdint>
#include <string>

#include "platform/console.hpp"
#include "selkora_version.hpp"
#include "src/loader.hpp"
#include "src/ops.hpp"
#include "src/options.hpp"
#include "src/output.hpp"
#include "src/screen.hpp"
#include "src/store.hpp"

namespace selkora {

namespace {

constexpr std::int16_t kEscScan = 0x00;
constexpr std::int16_t kQScan = 0x10;
constexpr std::int16_t kReturnScan = 0x1C;
constexpr std::int16_t kCtrlC = 3;
constexpr std::int16_t kHelpScan = 0x3F;
// Many terminals take F1 for themselves: '?' opens the help panel too.
constexpr std::int16_t kHelpCharacter = '?';

struct Session {
  const Options& options;
  platform::TextWriter& fp_w;
};

// The command shell, then the list screen rebuilt with the same view.
void command_shell(Session& s) {
  leave_list(CursorAfter::kShown);
  take_window_size(ti_def);
  platform::system("");  // a shell that cannot start is not reported
  platform::_setcursortype(0);
  if (s.options.mode_waku == 1) waku();
  platform::gettextinfo(&ti_new);
  take_window_size(ti_new);
  disp();
}

using Operation = void (*)(Session&);

// An operation that needs nothing of the session.
template <void (*F)()>
void plain(Session&) {
  F();
}
void pick_line(Session& s) { pick(s.options.mode_p_and_f); }
void ask_allmode(Session& s) { call_allmode(s.fp_w, s.options.fn_w.c_str()); }

struct KeyEntry {
  std::uint8_t scan;
  Operation operation;
};

// Scan code to operation. ESC, Q and RETURN have none: they end the loop.
constexpr KeyEntry kKeyTable[] = {
    {0x36, plain<rollup>},     // ROLL UP
    {0x2B, plain<rollup>},     // C
    {0x3C, plain<rollup>},     // right arrow
    {0x48, plain<rollup>},     // keypad 6
    {0x37, plain<rolldown>},   // ROLL DOWN
    {0x13, plain<rolldown>},   // R
    {0x3B, plain<rolldown>},   // left arrow
    {0x46, plain<rolldown>},   // keypad 4
    {0x3D, plain<forward>},    // down arrow
    {0x2A, plain<forward>},    // X
    {0x4B, plain<forward>},    // keypad 2
    {0x3A, plain<backward>},   // up arrow
    {0x12, plain<backward>},   // E
    {0x43, plain<backward>},   // keypad 8
    {0x29, plain<lineup>},     // Z
    {0x11, plain<linedown>},   // W
    {0x14, plain<go_top>},     // T
    {0x2D, plain<go_bottom>},  // B
    {0x34, pick_line},         // SPACE
    {0x3E, plain<clear>},      // HOME/CLR
    {0xAE, plain<reverse>},    // SHIFT + HOME/CLR
    {0x20, plain<find>},       // F
    {0x1E, plain<sort>},       // S
    {0x3F, plain<help>},       // HELP
    {0x22, command_shell},     // H
    {0x1D, ask_allmode},       // A
};

void dispatch(std::int16_t keycode, Session& s) {
  for (const KeyEntry& entry : kKeyTable) {
    if (entry.scan == keycode) {
      entry.operation(s);
      return;
    }
  }
}

[[noreturn]] void forced_end() {
  leave_list(CursorAfter::kHidden);
  platform::out_error("強制終了\n"_sj);
  platform::dos_exit(255);
}

}  // namespace

void set_up_screen(const Options& options) {
  platform::_setcursortype(0);
  platform::gettextinfo(&ti_def);
  take_window_size(ti_def);
  if (options.mode_waku == 1) waku();
  platform::gettextinfo(&ti_new);
  take_window_size(ti_new);
  edge_guard(win_width);
  displine = 0;
  cursor_line = 0;
  cursor_position = 1;
  disp();
}

int run_list(const Options& options, platform::TextWriter& fp_w) {
  set_up_screen(options);
  Session session{options, fp_w};
  for (;;) {
    const unsigned keydata = platform::pc98key(0);
    auto keycode = static_cast<std::int16_t>((keydata >> 8) & 0xFF);
    const auto innercode = static_cast<std::int16_t>(keydata & 0xFF);
    if (innercode == kCtrlC) forced_end();
    if (innercode == kHelpCharacter) keycode = kHelpScan;
    dispatch(keycode, session);
    if (keycode == kEscScan || keycode == kQScan || keycode == kReturnScan) break;
  }
  leave_list(CursorAfter::kShown);
  return picklist(fp_w, options.fn_w.c_str());
}

int selkora_main(int argc, char** argv) {
  std::string self = platform::program_path();
  if (self.empty() && argc > 0) self = argv[0];
  return selkora_run(argc, argv, config_files(self));
}

int selkora_run(int argc, char** argv, const char* fn_cfg, const char* fn_user) {
  ConfigFiles files;
  files.beside = fn_cfg;
  files.user = fn_user;
  return selkora_run(argc, argv, files);
}

int selkora_run(int argc, char** argv, const ConfigFiles& config) {
  // Asked about, the program answers before its banner, as Linux tools do.
  switch (find_query(argc, argv)) {
    case Query::kHelp:
      print_help();
      return 0;
    case Query::kVersion:
      platform::out_in_locale();
      platform::out_puts("selkora " SELKORA_VERSION);
      return 0;
    case Query::kNone:
      break;
  }
  Options options;
  clear_marks();
  platform::normvideo();
  platform::out_puts("Selkora " SELKORA_VERSION);
  read_config(options, config);
  read_command_line(options, argc, argv);
  refuse_same_file(options);
  lmax = capacity(options);
  report_modes(options);
  allocate_lines();

  load_file(options.fn_r.c_str());
  normalise_wrap();
  platform::TextWriter fp_w;  // opened only by the output step
  if (options.mode_all == 1) allmode(fp_w, options.fn_w.c_str());
  cut_newlines();
  return run_list(options, fp_w);
}

}  // namespace selkora
