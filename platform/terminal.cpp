// The terminal device: the parts of the real terminal put together, and
// what a signal event means for them (a resize or a continue repaints, a
// stop gives the terminal back until the continue). Everything runs in the
// main line of the program; the handlers only post events.
#include "platform/terminal.hpp"

#include <algorithm>
#include <cstdlib>
#include <string_view>

#include "platform/descriptors.hpp"
#include "platform/display_map.hpp"
#include "platform/exit.hpp"
#include "platform/input.hpp"
#include "platform/input_chain.hpp"
#include "platform/replies.hpp"
#include "platform/shell.hpp"
#include "platform/signals.hpp"
#include "platform/std_streams.hpp"
#include "platform/terminfo.hpp"
#include "platform/tty.hpp"

namespace platform {

namespace {

constexpr int kDefaultRows = 25;
constexpr int kMaxRows = 255;
// Where the width question draws its character: a terminal column (from
// 0) far enough to the right that the report of the cursor after it,
// column 22 or 23, cannot be taken for a key's (xterm's modifier parameter
// is at most 16: Ctrl+F3 is ESC [ 1 ; 5 R).
constexpr int kQuestionColumn = 20;
// The cursor position request of ECMA-48 (DSR 6), answered by ESC [ row ;
// column R.
constexpr std::string_view kCursorRequest = "\x1b[6n";

// The VT100 line-drawing characters the terminal's acsc maps, when it can
// switch to its line-drawing set at all.
std::string line_set(const Terminfo& ti) {
  if (ti.str(StringCap::kSmacs).empty()) return {};
  const std::string acsc = ti.str(StringCap::kAcsc);
  std::string set;
  for (std::size_t i = 0; i + 1 < acsc.size(); i += 2) set += acsc[i];
  return set;
}

}  // namespace

TerminalDevice::TerminalDevice(Signals& signals, DisplayMap& map, StdStreams& streams,
                               Replies& replies, TerminalOptions options)
    : signals_(signals),
      map_(map),
      streams_(streams),
      replies_(replies),
      options_(std::move(options)) {}

TerminalDevice::~TerminalDevice() {
  try {
    leave_screen();
    end_key_read();
  } catch (...) {
    release_terminal();  // leaving needs memory that may be gone
  }
  signals_.guard_terminal(-1, {});
}

void TerminalDevice::release_terminal() noexcept {
  if (!screen_up_ && !key_read_) return;
  signals_.give_terminal_back();
  if (tty_) tty_->forget_mode();
  signals_.set_screen_up(false);
  screen_up_ = false;
  key_read_ = false;
}

bool TerminalDevice::usable() {
  if (probed_) return failure_.empty();
  probed_ = true;
  TerminalProbe probe = probe_terminal(options_.tty_path.c_str(), std::getenv("TERM"));
  if (!probe.failure.empty()) {
    failure_ = probe.failure;
    return false;
  }
  tty_ = std::make_unique<Tty>(probe.fd);
  terminfo_ = std::move(probe.terminfo);
  DisplayMode mode = map_.mode();
  mode.line_set = line_set(*terminfo_);
  mode.ambiguous_wide = options_.ambiguous == AmbiguousWidth::kWide;
  map_.set_mode(mode);
  // Asked in every codeset that can show a character whose width depends
  // on the terminal, and only in the one form whose answer the chain reads:
  // another u7 (ESC a, ESC ?, or text) would be answered in bytes that
  // become keys, or draw over the frame.
  ask_width_ = options_.ambiguous == AmbiguousWidth::kAsk &&
               terminfo_->str(StringCap::kU7) == kCursorRequest &&
               map_.question_glyph() != nullptr;
  painter_ = std::make_unique<Painter>(*terminfo_, map_, options_.rendition, options_.mouse);
  input_ = std::make_unique<TtyInput>(tty_->fd(), signals_.event_fd());
  signals_.guard_terminal(tty_->fd(), painter_->reset_pieces());
  return true;
}

void TerminalDevice::require_terminal() {
  if (!usable()) fail(failure_);
}

void TerminalDevice::fail(const std::string& message) {
  write_stderr(message + "\n");
  dos_exit(255);
}

void TerminalDevice::take_raw_mode() {
  tty_->raw();
  if (tty_->saved()) signals_.set_mode_changed(true, tty_->original());
}

void TerminalDevice::give_mode_back() {
  tty_->restore();
  signals_.set_mode_changed(false, tty_->original());
}

std::vector<std::pair<std::string, Key>> TerminalDevice::key_sequences() {
  if (!usable()) return {};
  return terminfo_keys(*terminfo_);
}

int TerminalDevice::screen_rows() {
  require_terminal();
  if (rows_ == 0) take_size();
  return rows_;
}

int TerminalDevice::take_size() {
  int rows = 0;
  tty_->size(&rows, &columns_);
  rows_ = rows == 0 ? kDefaultRows : std::clamp(rows, 1, kMaxRows);
  return rows;
}

void TerminalDevice::follow_size() {
  const int rows = take_size();
  painter_->set_size(rows, columns_);
}

void TerminalDevice::enter_screen() {
  if (screen_up_) return;
  require_terminal();
  end_key_read();
  take_raw_mode();
  follow_size();
  painter_->enter();
  signals_.set_screen_up(true);
  screen_up_ = true;
  screen_shown_ = true;
}

void TerminalDevice::paint(const ScreenModel& model, int bells) {
  if (!screen_up_) return;
  frame_.clear();
  painter_->paint(model, bells, &frame_);
  if (ask_width_) {
    // Asked right after the first frame, in the same write: the frame is
    // never held back for the answer, and a terminal that never answers
    // keeps the mode it has.
    ask_width_question();
    painter_->paint(model, 0, &frame_);
  }
  if (!frame_.empty()) tty_->write(frame_);
}

void TerminalDevice::ask_width_question() {
  ask_width_ = false;
  // A terminal too narrow for the question's column keeps the mode it has.
  if (columns_ != 0 && columns_ < kQuestionColumn + 3) return;
  painter_->probe_ambiguous(std::string(kCursorRequest), kQuestionColumn, &frame_);
  // The cursor stands after the character: 22 when it is one column wide,
  // 23 when two, 21 when the terminal drew nothing.
  replies_.await_cursor_report(1, kQuestionColumn + 1, kQuestionColumn + 3);
}

void TerminalDevice::take_reply(const Reply& reply, const ScreenModel* shown) {
  if (reply.kind != Reply::Kind::kCursorPosition) return;
  // Only a terminal that drew the character in one column is narrow; one
  // that drew nothing (the codeset is not its own) gets the ASCII lines of
  // the wide mode, which it can show.
  set_ambiguous_wide(reply.column != kQuestionColumn + 2, shown);
}

void TerminalDevice::leave_screen() {
  if (!screen_up_) return;
  frame_.clear();
  painter_->leave(&frame_);
  if (!frame_.empty()) tty_->write(frame_);
  give_mode_back();
  signals_.set_screen_up(false);
  screen_up_ = false;
}

void TerminalDevice::set_ambiguous_wide(bool wide, const ScreenModel* shown) {
  if (map_.mode().ambiguous_wide == wide) return;
  DisplayMode mode = map_.mode();
  mode.ambiguous_wide = wide;
  map_.set_mode(mode);
  if (screen_up_) repaint(shown);
}

int TerminalDevice::read_byte(int timeout_ms, const ScreenModel* shown) {
  require_terminal();
  const long long deadline = timeout_ms >= 0 ? monotonic_ms() + timeout_ms : -1;
  for (;;) {
    unsigned char byte = 0;
    switch (input_->wait(ms_until(deadline), &byte)) {
      case TtyInput::Status::kByte:
        return byte;
      case TtyInput::Status::kTimeout:
        return ByteSource::kTimeout;
      case TtyInput::Status::kEvent:
        if (handle_events(shown)) return ByteSource::kResized;
        continue;
      case TtyInput::Status::kClosed:
        fail("selkora: cannot read the terminal");
    }
  }
}

void TerminalDevice::repaint(const ScreenModel* shown) {
  painter_->invalidate();
  if (shown != nullptr) paint(*shown, 0);
}

bool TerminalDevice::handle_events(const ScreenModel* shown) {
  const SignalEvents e = signals_.take_events();
  const int rows_before = rows_;
  if (e.stop) stop(shown);
  if (e.continued) {
    // Whoever had the terminal meanwhile may have changed its mode.
    if (screen_up_) {
      take_raw_mode();
      follow_size();
      painter_->forget_modes();
      repaint(shown);
    } else if (key_read_) {
      take_raw_mode();
    }
  }
  if (e.resized) {
    if (screen_up_) {
      follow_size();
      repaint(shown);
    } else {
      take_size();
    }
  }
  return e.resized || rows_ != rows_before;
}

// SIGTSTP from another process: give the terminal back, stop, and take it
// again when continued.
void TerminalDevice::stop(const ScreenModel* shown) {
  const bool was_up = screen_up_, reading = key_read_;
  if (was_up) leave_screen();
  if (reading) give_mode_back();
  signals_.stop_now();
  if (reading) take_raw_mode();
  if (was_up) {
    enter_screen();
    if (shown != nullptr) paint(*shown, 0);
  }
}

void TerminalDevice::begin_key_read(std::string_view question) {
  require_terminal();
  if (screen_up_ || key_read_) return;
  take_raw_mode();
  key_read_ = true;
  newline_after_key_ = false;
  if (!streams_.out_is_terminal() && !question.empty()) {
    tty_->write(map_.codeset().to_terminal(question));
    newline_after_key_ = true;
  }
}

void TerminalDevice::end_key_read() {
  if (!key_read_) return;
  if (newline_after_key_) tty_->write("\r\n");
  give_mode_back();
  key_read_ = false;
}

int TerminalDevice::run_shell(const char* cmd) {
  return platform::run_shell(cmd, usable() ? tty_->fd() : -1, signals_);
}

bool TerminalDevice::stdout_is_terminal() { return streams_.out_is_terminal(); }
bool TerminalDevice::stderr_is_terminal() { return streams_.err_is_terminal(); }
bool TerminalDevice::stderr_joins_stdout() { return streams_.err_joins_out(); }
void TerminalDevice::write_stdout(std::string_view bytes) { streams_.write_out(bytes); }
bool TerminalDevice::flush_stdout() { return streams_.flush_out(); }
void TerminalDevice::write_stderr(std::string_view line) { streams_.write_err(line); }

}  // namespace platform
