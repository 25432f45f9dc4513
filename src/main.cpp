// The program: start-up in its fixed order, loading, the list screen's key
// loop and the ways of ending a run.
//
// Coordinates: window() takes the screen-absolute corners of ti_def; the
// rest draws relative to the list window.
#include "src/main.hpp"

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

struct Session {
  const Options& options;
  platform::TextWriter& fp_w;
  bool done = false;  // an end of the loop was chosen
};

// The frame and the list window drawn for the screen's height as it is.
void draw_frame(const Options& options) {
  platform::gettextinfo(&ti_def);
  take_window_size(ti_def);
  if (options.mode_waku == 1) waku();
  platform::gettextinfo(&ti_new);
  take_window_size(ti_new);
}

// The list screen again at the terminal's height (the model has it
// already, with the whole screen as its window), keeping the view.
void follow_height(Session& s) {
  draw_frame(s.options);
  keep_cursor_in_view();
  disp();
}

// The command shell, then the list screen rebuilt with the same view.
void command_shell(Session& s) {
  leave_list(CursorAfter::kShown);
  take_window_size(ti_def);
  platform::system("");  // a shell that cannot start is not reported
  platform::_setcursortype(0);
  follow_height(s);
}

using Operation = void (*)(Session&);

// An operation that needs nothing of the session.
template <void (*F)()>
void plain(Session&) {
  F();
}
void pick_line(Session& s) { pick(s.options.mode_p_and_f); }
void ask_allmode(Session& s) { call_allmode(s.fp_w, s.options.fn_w.c_str()); }
// ESC, Q and RETURN: the loop ends, and the pick list is written.
void end_list(Session& s) { s.done = true; }

[[noreturn]] void forced_end(Session&) {
  leave_list(CursorAfter::kHidden);
  platform::out_error("強制終了\n"_sj);
  platform::dos_exit(255);
}

namespace scan = platform::scan;

// A key matches a row by its scan code or, where the row names one, by its
// character code; the first row that matches acts.
constexpr int kAny = -1;
struct KeyEntry {
  int scan, ch;
  Operation operation;
};

constexpr KeyEntry kKeyTable[] = {
    {kAny, 0x03, forced_end},  // Ctrl-C, before the C key it is on
    {kAny, '?', plain<help>},  // many terminals take F1 for themselves
    {scan::kEsc, kAny, end_list},
    {scan::kQ, kAny, end_list},
    {scan::kReturn, kAny, end_list},
    {scan::kRollUp, kAny, plain<rollup>},
    {scan::kC, kAny, plain<rollup>},
    {scan::kRight, kAny, plain<rollup>},
    {scan::kPad6, kAny, plain<rollup>},
    {scan::kRollDown, kAny, plain<rolldown>},
    {scan::kR, kAny, plain<rolldown>},
    {scan::kLeft, kAny, plain<rolldown>},
    {scan::kPad4, kAny, plain<rolldown>},
    {scan::kDown, kAny, plain<forward>},
    {scan::kX, kAny, plain<forward>},
    {scan::kPad2, kAny, plain<forward>},
    {scan::kUp, kAny, plain<backward>},
    {scan::kE, kAny, plain<backward>},
    {scan::kPad8, kAny, plain<backward>},
    {scan::kZ, kAny, plain<lineup>},
    {scan::kW, kAny, plain<linedown>},
    {scan::kT, kAny, plain<go_top>},
    {scan::kB, kAny, plain<go_bottom>},
    {scan::kSpace, kAny, pick_line},
    {scan::kHome, kAny, plain<clear>},
    {scan::kShiftHome, kAny, plain<reverse>},
    {scan::kF, kAny, plain<find>},
    {scan::kS, kAny, plain<sort>},
    {scan::kHelp, kAny, plain<help>},
    {scan::kH, kAny, command_shell},
    {scan::kA, kAny, ask_allmode},
};

void dispatch(platform::Key key, Session& s) {
  for (const KeyEntry& entry : kKeyTable) {
    if ((entry.scan == kAny || entry.scan == key.scan) && (entry.ch == kAny || entry.ch == key.ch)) {
      entry.operation(s);
      return;
    }
  }
}

// The mouse in the list: the wheel scrolls as W and Z do, a left click
// moves the cursor to its row or, on the cursor's row, marks as SPACE does.
// Releases, motion and the other buttons do nothing.
using MouseOperation = void (*)(Session&, const platform::Mouse&);

template <void (*F)()>
void wheel(Session&, const platform::Mouse&) {
  F();
}

void click(Session& s, const platform::Mouse& m) {
  const int row = list_row_at(m.column, m.row);
  if (row == 0) return;
  if (row == cursor_position)
    pick(s.options.mode_p_and_f);
  else
    go_row(row);
}

struct MouseEntry {
  platform::MouseButton button;
  MouseOperation operation;
};

constexpr MouseEntry kMouseTable[] = {
    {platform::MouseButton::kWheelUp, wheel<linedown>},
    {platform::MouseButton::kWheelDown, wheel<lineup>},
    {platform::MouseButton::kLeft, click},
};

void mouse(Session& s, const platform::Mouse& m) {
  if (!m.press || m.motion) return;
  for (const MouseEntry& entry : kMouseTable) {
    if (entry.button == m.button) {
      entry.operation(s, m);
      return;
    }
  }
}

}  // namespace

void set_up_screen(const Options& options) {
  platform::_setcursortype(0);
  draw_frame(options);
  edge_guard(win_width);
  displine = 0;
  cursor_line = 0;
  cursor_position = 1;
  disp();
}

int run_list(const Options& options, platform::TextWriter& fp_w) {
  set_up_screen(options);
  Session session{options, fp_w};
  while (!session.done) {
    const platform::Event e = platform::next_event();
    switch (e.kind) {
      case platform::Event::Kind::kKey:
        dispatch(e.key, session);
        break;
      case platform::Event::Kind::kMouse:
        mouse(session, e.mouse);
        break;
      case platform::Event::Kind::kResize:
        follow_height(session);
        break;
      case platform::Event::Kind::kReply:
        break;
    }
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
