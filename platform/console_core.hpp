// The console core: the one screen model, input chain and codeset of a run,
// over the Device it is given (the real terminal, or the headless console
// of the tests). The console calls of console.hpp act on the current core;
// run_program() makes one for a real run, a HeadlessConsole for a test.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/device.hpp"
#include "platform/input_chain.hpp"
#include "platform/replies.hpp"
#include "platform/screen_model.hpp"
#include "platform/sjis.hpp"

namespace platform {

// How standard output carries the program's texts when it is not a
// terminal: held until the capture's encoding is known, then Shift-JIS as
// the program holds them, UTF-8 (for a UTF-8 capture), or as a terminal of
// the locale shows them (--help, --version).
enum class OutForm { kHeld, kShiftJis, kUtf8, kLocale };

// A piece of a message for standard output: the program's Shift-JIS text,
// or a word from outside (a file name, a capture's UTF-8 line), never
// converted.
struct OutPiece {
  std::string bytes;
  bool word;
};

class ConsoleCore {
 public:
  // replies: the questions the device asks, shared with it.
  ConsoleCore(Device& device, const sjis::Codeset& codeset, int esc_delay_ms, Replies& replies);
  ~ConsoleCore();
  ConsoleCore(const ConsoleCore&) = delete;
  ConsoleCore& operator=(const ConsoleCore&) = delete;

  Device& device() { return device_; }
  const sjis::Codeset& codeset() const { return codeset_; }
  // The model, made on first use with the device's screen_rows() (which
  // ends the program without a terminal).
  ScreenModel& model();
  bool model_made() const { return model_ != nullptr; }
  // The input chain, made on first use with the device's key sequences.
  InputChain& input();
  Replies& replies() { return replies_; }

  // The attribute in force before the model exists.
  int attribute = ScreenModel::kNormalAttribute;
  // Standard output after its last newline: the question of a key read.
  std::string pending;
  bool stdout_failed = false;
  int stdout_errno = 0;
  OutForm out_form = OutForm::kHeld;
  std::vector<OutPiece> held;  // standard output while out_form is kHeld
  std::unique_ptr<sjis::Codeset> utf8;  // the UTF-8 codeset, made for OutForm::kUtf8

 private:
  Device& device_;
  const sjis::Codeset& codeset_;
  int esc_delay_ms_;
  Replies& replies_;
  std::unique_ptr<ScreenModel> model_;
  std::unique_ptr<InputChain> input_;
};

// Makes core the console of every platform call (nullptr: none); returns
// the one it replaces.
ConsoleCore* install_console(ConsoleCore* core);
// The current console, or nullptr.
ConsoleCore* current_console();
// How long a lone ESC waits for the rest of a key: ESCDELAY milliseconds
// when it is set to a number from 0 to 60000, else 25.
int esc_delay_from_environment();

}  // namespace platform
