// The terminal device: the parts of the real terminal put together, and
// what a signal event means for them (a resize or a continue repaints, a
// stop gives the terminal back until the continue). Everything runs in the
// main line of the program; the handlers only post events.
#include "platform/terminal.hpp"

#include <algorithm>
#include <cstdlib>

#include "platform/display_map.hpp"
#include "platform/exit.hpp"
#include "platform/input.hpp"
#include "platform/shell.hpp"
#include "platform/signals.hpp"
#include "platform/std_streams.hpp"
#include "platform/terminfo.hpp"
#include "platform/tty.hpp"

namespace platform {

namespace {

constexpr int kDefaultRows = 25;
constexpr int kMaxRows = 255;
constexpr unsigned char kEsc = 0x1B;
// How long after the width question its answer is looked for, how long
// each of its bytes may take, and how long leaving the screen waits for an
// answer still on its way (so that it never reaches the shell).
constexpr long long kProbeMs = 2000;
constexpr long long kAnswerByteMs = 25;
constexpr long long kLeaveWaitMs = 100;

// The column of a cursor position report "[row;columnR" (after its ESC), or
// 0 when the bytes are none.
int reported_column(const std::string& s) {
  std::size_t i = 0;
  if (s.size() < 5 || s[i++] != '[') return 0;
  auto number = [&](char end) {
    int n = 0, digits = 0;
    while (i < s.size() && s[i] >= '0' && s[i] <= '9' && digits < 5) {
      n = n * 10 + (s[i++] - '0');
      ++digits;
    }
    if (digits == 0 || i >= s.size() || s[i++] != end) return -1;
    return n;
  };
  if (number(';') < 0) return 0;
  const int column = number('R');
  return i == s.size() && column > 0 ? column : 0;
}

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
                               TerminalOptions options)
    : signals_(signals), map_(map), streams_(streams), options_(std::move(options)) {}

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
  const bool utf8 = map_.codeset().kind() == sjis::CodesetKind::kUtf8;
  DisplayMode mode = map_.mode();
  mode.line_set = line_set(*terminfo_);
  mode.ambiguous_wide = utf8 && options_.ambiguous == AmbiguousWidth::kWide;
  map_.set_mode(mode);
  probe_request_ = terminfo_->str(StringCap::kU7);
  if (utf8 && options_.ambiguous == AmbiguousWidth::kAsk && !probe_request_.empty())
    probe_ = Probe::kNotAsked;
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
  if (rows_ == 0) {
    int rows = 0, columns = 0;
    tty_->size(&rows, &columns);
    if (rows == 0) rows = kDefaultRows;
    rows_ = std::clamp(rows, 1, kMaxRows);
  }
  return rows_;
}

void TerminalDevice::follow_size() {
  int rows = 0, columns = 0;
  tty_->size(&rows, &columns);
  painter_->set_size(rows, columns);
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
  if (probe_ == Probe::kNotAsked) {
    // Asked right after the first frame, in the same write: the frame is
    // never held back for the answer, and a terminal that never answers
    // keeps the narrow mode.
    painter_->probe_ambiguous(probe_request_, &frame_);
    painter_->paint(model, 0, &frame_);
    probe_ = Probe::kAwaited;
    probe_deadline_ = monotonic_ms() + kProbeMs;
  }
  if (!frame_.empty()) tty_->write(frame_);
}

void TerminalDevice::leave_screen() {
  if (!screen_up_) return;
  // An answer still on its way would otherwise land at the shell's prompt.
  const long long until = monotonic_ms() + kLeaveWaitMs;
  while (probe_ == Probe::kAwaited) {
    const int b = next_byte(until, nullptr);
    if (b < 0) break;
    if (b == kEsc) take_answer(nullptr);
  }
  if (probe_ == Probe::kAwaited) probe_ = Probe::kDone;
  read_ahead_.clear();
  frame_.clear();
  painter_->leave(&frame_);
  if (!frame_.empty()) tty_->write(frame_);
  give_mode_back();
  signals_.set_screen_up(false);
  screen_up_ = false;
}

int TerminalDevice::next_byte(long long deadline, const ScreenModel* shown) {
  for (;;) {
    int wait = -1;
    if (deadline >= 0) wait = static_cast<int>(std::max(0LL, deadline - monotonic_ms()));
    unsigned char byte = 0;
    switch (input_->wait(wait, &byte)) {
      case TtyInput::Status::kByte:
        return byte;
      case TtyInput::Status::kTimeout:
        return -1;
      case TtyInput::Status::kEvent:
        handle_events(shown);
        continue;
      case TtyInput::Status::kClosed:
        fail("selkora: cannot read the terminal");
    }
  }
}

bool TerminalDevice::take_answer(const ScreenModel* shown) {
  std::string seq;
  for (;;) {
    const int c = next_byte(monotonic_ms() + kAnswerByteMs, shown);
    if (c < 0) break;
    seq += static_cast<char>(c);
    const bool more = seq.size() == 1 ? c == '[' : ((c >= '0' && c <= '9') || c == ';');
    if (!more) break;
  }
  const int column = reported_column(seq);
  if (column == 0) {
    read_ahead_ += seq;
    return false;
  }
  // The character went in at column 1: the cursor stands after it.
  probe_ = Probe::kDone;
  set_ambiguous_wide(column - 1 >= 2, shown);
  return true;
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
    if (!read_ahead_.empty()) {
      const auto b = static_cast<unsigned char>(read_ahead_.front());
      read_ahead_.erase(0, 1);
      return b;
    }
    const int b = next_byte(deadline, shown);
    if (b != kEsc || probe_ != Probe::kAwaited) return b;
    if (monotonic_ms() > probe_deadline_) {
      probe_ = Probe::kDone;
      return b;
    }
    // The answer to the width question never reaches the key decoder.
    if (!take_answer(shown)) return b;
  }
}

void TerminalDevice::repaint(const ScreenModel* shown) {
  painter_->invalidate();
  if (shown != nullptr) paint(*shown, 0);
}

void TerminalDevice::handle_events(const ScreenModel* shown) {
  const SignalEvents e = signals_.take_events();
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
  if (e.resized && screen_up_) {
    follow_size();
    repaint(shown);
  }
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
