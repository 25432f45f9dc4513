// The headless console: a Device fed from a script of terminal bytes, with
// standard output and standard error kept in strings, under a console core
// of its own.
#include "platform/headless.hpp"

#include <algorithm>
#include <cerrno>
#include <deque>
#include <utility>

#include "platform/console_core.hpp"
#include "platform/device.hpp"
#include "platform/exit.hpp"
#include "platform/input_chain.hpp"
#include "platform/replies.hpp"
#include "platform/out_text.hpp"

namespace platform {

namespace {

// Script entries beside the bytes: one that reads as a timeout, and the
// resizes, kResizeBase - rows.
constexpr int kPause = -1;
// Bytes are 0 to 255 and the pause is -1, so anything at or below this is a resize: 40 rows are
// stored as -1040, and subtracting gives 40 back.
constexpr int kResizeBase = -1000;

// What the device writes and the console's accessors read. Text for standard output goes to both
// out and unflushed; each flush moves the latter into writes, so writes shows how the output was
// divided.
struct Shared {
  HeadlessConsole::Options options;
  std::deque<int> script;
  int rows = 25;
  std::vector<Reply> replies;
  bool up = false;
  int paints = 0, enters = 0, leaves = 0, shells = 0, bells = 0;
  std::string out, err, question;
  std::string unflushed;  // the end of out, not yet flushed
  std::vector<std::string> writes;
  bool stdout_failed = false;
};

// Rows as a terminal's report becomes the screen's height: none counts as
// 25, and the height is 1 to 255.
int rows_of(int reported) { return reported <= 0 ? 25 : std::min(reported, 255); }

// Counts and records instead of touching a terminal. It holds only a reference to the Shared
// state, which must outlive it.
class HeadlessDevice final : public Device {
 public:
  explicit HeadlessDevice(Shared& state) : s_(state) {}

  // Takes one script entry per call and never really waits, whatever the timeout. A pause reads as
  // a timeout even in a wait without limit.
  int read_byte(int timeout_ms, const ScreenModel*) override {
    if (s_.script.empty()) {
      // A timed read just times out; a wait for a key would wait forever.
      if (timeout_ms >= 0) return -1;
      throw HeadlessConsole::ScriptExhausted{};
    }
    const int b = s_.script.front();
    s_.script.pop_front();
    // Resizes are tested first, as both markers are negative. The new height takes effect only
    // when the reader reaches the entry, in order with the typed bytes.
    if (b <= kResizeBase) {
      s_.rows = rows_of(kResizeBase - b);
      return ByteSource::kResized;
    }
    return b == kPause ? ByteSource::kTimeout : b;
  }

  std::vector<std::pair<std::string, Key>> key_sequences() override { return {}; }
  void take_reply(const Reply& reply, const ScreenModel*) override {
    s_.replies.push_back(reply);
  }

  int screen_rows() override {
    require_terminal();
    return s_.rows;
  }
  // Only a real change from down to up is counted, so repeated calls leave enters at 1.
  void enter_screen() override {
    require_terminal();
    if (s_.up) return;
    s_.up = true;
    ++s_.enters;
  }
  void paint(const ScreenModel&, int bells) override {
    ++s_.paints;
    s_.bells += bells;
  }
  void leave_screen() override {
    if (!s_.up) return;
    s_.up = false;
    ++s_.leaves;
  }
  bool screen_up() const override { return s_.up; }
  // Does what leave_screen() does; whichever comes first counts the leave, and the other then
  // finds the screen down.
  void release_terminal() noexcept override {
    if (!s_.up) return;
    s_.up = false;
    ++s_.leaves;
  }

  void begin_key_read(std::string_view question) override {
    require_terminal();
    s_.question.assign(question);
  }
  void end_key_read() override {}

  int run_shell(const char*) override {
    ++s_.shells;
    return 0;
  }

  bool stdout_is_terminal() override { return s_.options.stdout_is_terminal; }
  bool stderr_is_terminal() override { return s_.options.stderr_is_terminal; }
  bool stderr_joins_stdout() override { return s_.options.stderr_joins_stdout; }
  // After fail_stdout() the bytes are dropped without a word; the failure shows at the next flush.
  void write_stdout(std::string_view bytes) override {
    if (s_.stdout_failed) return;
    s_.out.append(bytes);
    s_.unflushed.append(bytes);
  }
  bool flush_stdout() override {
    // An empty flush adds no entry to writes. Text taken in before a failure is still recorded
    // here, although the flush returns false.
    if (!s_.unflushed.empty()) s_.writes.push_back(std::move(s_.unflushed));
    // A moved-from string has no specified contents, so it is cleared before its next use.
    s_.unflushed.clear();
    if (s_.stdout_failed) errno = EPIPE;
    return !s_.stdout_failed;
  }
  void write_stderr(std::string_view line) override {
    // Earlier standard output goes first, so that the two streams keep their order.
    flush_stdout();
    s_.err.append(line);
  }

 private:
  // Without a terminal this does not return: dos_exit() throws, so callers change no state before
  // calling it.
  void require_terminal() {
    if (s_.options.has_terminal) return;
    write_stderr("selkora: no usable terminal\n");
    dos_exit(255);
  }

  Shared& s_;
};

}  // namespace

// Members are destroyed in reverse order: the core goes before the device, codeset and awaited
// replies it was built with, and the Shared base goes last.
struct HeadlessConsole::State : Shared {
  explicit State(Options o) : codeset(o.codeset) {
    rows = rows_of(o.rows);
    // Moved last, because codeset and rows are read from o before.
    options = std::move(o);
  }
  sjis::Codeset codeset;
  Replies awaited;
  std::unique_ptr<HeadlessDevice> device;
  std::unique_ptr<ConsoleCore> core;
  ConsoleCore* previous = nullptr;
};

HeadlessConsole::HeadlessConsole() : HeadlessConsole(Options{}) {}

HeadlessConsole::HeadlessConsole(Options options)
    : state_(std::make_unique<State>(std::move(options))) {
  state_->device = std::make_unique<HeadlessDevice>(*state_);
  state_->core = std::make_unique<ConsoleCore>(*state_->device, state_->codeset,
                                               esc_delay_from_environment(), state_->awaited);
  // The console installed before is remembered and put back by the destructor. Nested consoles
  // must therefore end in reverse order, or a core already destroyed would be installed again.
  state_->previous = install_console(state_->core.get());
}

HeadlessConsole::~HeadlessConsole() { install_console(state_->previous); }

void HeadlessConsole::type(std::string_view bytes) {
  // Without the cast, a byte from 0x80 up could turn negative where char is signed, and 0xFF would
  // read as kPause.
  for (char b : bytes) state_->script.push_back(static_cast<unsigned char>(b));
}

void HeadlessConsole::pause() { state_->script.push_back(kPause); }

void HeadlessConsole::resize(int rows) {
  // Negative heights become 0 so that the entry stays in the resize range; it is then read as 25
  // rows.
  state_->script.push_back(kResizeBase - std::max(rows, 0));
}

void HeadlessConsole::await_cursor_report(int row, int first_column, int last_column) {
  state_->awaited.await_cursor_report(row, first_column, last_column);
}

std::vector<Reply> HeadlessConsole::replies() const { return state_->replies; }

// Counts bytes only; pauses and resizes still in the script are left out.
std::size_t HeadlessConsole::unread() const {
  std::size_t n = 0;
  for (int b : state_->script)
    if (b >= 0) ++n;
  return n;
}

const ScreenModel& HeadlessConsole::model() const { return state_->core->model(); }
bool HeadlessConsole::model_made() const { return state_->core->model_made(); }
bool HeadlessConsole::screen_up() const { return state_->up; }
int HeadlessConsole::paints() const { return state_->paints; }
int HeadlessConsole::enters() const { return state_->enters; }
int HeadlessConsole::leaves() const { return state_->leaves; }
int HeadlessConsole::shells() const { return state_->shells; }
int HeadlessConsole::bells() const { return state_->bells; }
// Adds what the core still holds back to what has reached the device; written() gives the latter
// alone.
std::string HeadlessConsole::out() const { return state_->out + held_bytes(*state_->core); }
std::string HeadlessConsole::written() const { return state_->out; }
std::vector<std::string> HeadlessConsole::writes() const { return state_->writes; }
std::string HeadlessConsole::err() const { return state_->err; }
std::string HeadlessConsole::question() const { return state_->question; }
void HeadlessConsole::clear_out() {
  state_->out.clear();
  state_->unflushed.clear();
  state_->writes.clear();
  // Held text must go too, or it would show up in out() after the clearing. Standard error and a
  // failure set by fail_stdout() stay.
  state_->core->held.clear();
}
void HeadlessConsole::fail_stdout() { state_->stdout_failed = true; }

}  // namespace platform
