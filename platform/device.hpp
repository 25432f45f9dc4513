// What the console core needs from the outside world: the keyboard bytes,
// a painter for the screen model, the shell, standard output. The real
// terminal (terminal.cpp) and the headless console of the tests
// (headless.cpp) implement it; the core (console.cpp) holds the model and
// the key decoder and is the same for both.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/keys.hpp"
#include "platform/screen_model.hpp"

namespace platform {

class Device : public ByteSource {
 public:
  // The locale's codeset, for the screen, standard output and typed text.
  virtual std::string codeset() = 0;
  // Terminal-specific key sequences (terminfo), for the decoder.
  virtual std::vector<std::pair<std::string, Key>> key_sequences() = 0;

  // Rows of the list screen the first time it is entered (1..255). Ends the
  // program (one line on standard error, status 255) without a terminal.
  virtual int screen_rows() = 0;
  // Enters the list screen (alternate screen, raw input). Idempotent.
  virtual void enter_screen() = 0;
  // Shows the model; sends only what changed since the last paint.
  virtual void paint(ScreenModel& model) = 0;
  // Gives the terminal back: normal screen, cursor shown, input mode
  // restored. Idempotent.
  virtual void leave_screen() = 0;
  virtual bool screen_up() const = 0;

  // Prepares a key read outside the list screen (raw input, no screen).
  // `question` is the unfinished line last written to standard output,
  // shown on the terminal when standard output is not one. Ends the program
  // without a terminal.
  virtual void begin_key_read(std::string_view question) = 0;
  // Undoes begin_key_read.
  virtual void end_key_read() = 0;

  // Runs the shell (see platform::system); the screen is already left.
  virtual int run_shell(const char* cmd) = 0;

  // Standard output.
  virtual bool stdout_is_terminal() = 0;
  virtual void write_stdout(std::string_view bytes) = 0;
  // Flushes; false once standard output has failed.
  virtual bool flush_stdout() = 0;
  // Writes to standard error as given (a line ends with its own newline).
  virtual void write_stderr(std::string_view line) = 0;
};

// The device of a real run: the controlling terminal through ncursesw.
std::unique_ptr<Device> make_terminal_device();
// The same on another terminal device (a pseudo-terminal's slave).
std::unique_ptr<Device> make_terminal_device(const char* tty_path);

// Installs the device the console uses from now on (the real terminal is
// made on first use when none was installed); returns the previous one.
std::unique_ptr<Device> install_device(std::unique_ptr<Device> device);
// The console's model, made on first use with the device's screen_rows().
ScreenModel& screen_model();
// The run's one mapping of Shift-JIS to the device's codeset, for the screen
// and standard output alike; made on first use.
const sjis::DisplayMap& display_map();
// True once the model has been made.
bool screen_model_made();
// Drops the model and the key decoder, so the next use starts afresh (tests).
void reset_console();

}  // namespace platform
