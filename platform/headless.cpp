// The headless console: a Device fed from a script of terminal bytes, with
// standard output and standard error kept in strings.
#include "platform/headless.hpp"

#include <cerrno>
#include <deque>
#include <utility>

#include "platform/device.hpp"

namespace platform {

namespace {

constexpr int kPause = -1;  // a script entry that reads as a timeout

struct Shared {
  HeadlessConsole::Options options;
  std::deque<int> script;
  bool up = false;
  int paints = 0, enters = 0, leaves = 0, shells = 0, bells = 0;
  std::string out, err, question;
  bool stdout_failed = false;
  std::unique_ptr<Device> previous;
};

class HeadlessDevice final : public Device {
 public:
  explicit HeadlessDevice(std::shared_ptr<Shared> state) : s_(std::move(state)) {}

  int read_byte(int timeout_ms) override {
    if (s_->script.empty()) {
      // A timed read just times out; a wait for a key would wait forever.
      if (timeout_ms >= 0) return -1;
      throw HeadlessConsole::ScriptExhausted{};
    }
    const int b = s_->script.front();
    s_->script.pop_front();
    return b;
  }

  std::string codeset() override { return s_->options.codeset; }
  std::vector<std::pair<std::string, Key>> key_sequences() override { return {}; }

  int screen_rows() override {
    require_terminal();
    return s_->options.rows;
  }
  void enter_screen() override {
    require_terminal();
    if (s_->up) return;
    s_->up = true;
    ++s_->enters;
  }
  void paint(ScreenModel& model) override {
    ++s_->paints;
    s_->bells += model.take_bells();
  }
  void leave_screen() override {
    if (!s_->up) return;
    s_->up = false;
    ++s_->leaves;
  }
  bool screen_up() const override { return s_->up; }

  void begin_key_read(std::string_view question) override {
    require_terminal();
    s_->question.assign(question);
  }
  void end_key_read() override {}

  int run_shell(const char*) override {
    ++s_->shells;
    return 0;
  }

  bool stdout_is_terminal() override { return s_->options.stdout_is_terminal; }
  void write_stdout(std::string_view bytes) override {
    if (!s_->stdout_failed) s_->out.append(bytes);
  }
  bool flush_stdout() override {
    if (s_->stdout_failed) errno = EPIPE;
    return !s_->stdout_failed;
  }
  void write_stderr(std::string_view line) override { s_->err.append(line); }

 private:
  void require_terminal() {
    if (s_->options.has_terminal) return;
    write_stderr("selkora: no usable terminal\n");
    dos_exit(255);
  }

  std::shared_ptr<Shared> s_;
};

}  // namespace

struct HeadlessConsole::State : Shared {};

HeadlessConsole::HeadlessConsole() : HeadlessConsole(Options{}) {}

HeadlessConsole::HeadlessConsole(Options options) : state_(std::make_shared<State>()) {
  state_->options = std::move(options);
  reset_console();
  state_->previous = install_device(std::make_unique<HeadlessDevice>(state_));
}

HeadlessConsole::~HeadlessConsole() {
  reset_console();
  install_device(std::move(state_->previous));
}

void HeadlessConsole::type(std::string_view bytes) {
  for (char b : bytes) state_->script.push_back(static_cast<unsigned char>(b));
}

void HeadlessConsole::pause() { state_->script.push_back(kPause); }

std::size_t HeadlessConsole::unread() const {
  std::size_t n = 0;
  for (int b : state_->script)
    if (b != kPause) ++n;
  return n;
}

const ScreenModel& HeadlessConsole::model() const { return screen_model(); }
bool HeadlessConsole::model_made() const { return screen_model_made(); }
bool HeadlessConsole::screen_up() const { return state_->up; }
int HeadlessConsole::paints() const { return state_->paints; }
int HeadlessConsole::enters() const { return state_->enters; }
int HeadlessConsole::leaves() const { return state_->leaves; }
int HeadlessConsole::shells() const { return state_->shells; }
int HeadlessConsole::bells() const { return state_->bells; }
std::string HeadlessConsole::out() const { return state_->out; }
std::string HeadlessConsole::err() const { return state_->err; }
std::string HeadlessConsole::question() const { return state_->question; }
void HeadlessConsole::clear_out() { state_->out.clear(); }
void HeadlessConsole::fail_stdout() { state_->stdout_failed = true; }

}  // namespace platform
