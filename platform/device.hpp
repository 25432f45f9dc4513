// What the console core needs from the outside world: keyboard bytes, a
// screen to show the model on, the shell, standard output and error. The
// real terminal (terminal.cpp) and the headless console of the tests
// implement it; the core (console.cpp) holds the model and the input chain
// and is the same for both.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/events.hpp"
#include "platform/screen_model.hpp"

namespace platform {

class Device {
 public:
  virtual ~Device() = default;

  // The next byte from the keyboard; ByteSource::kTimeout (-1) when none
  // came within timeout_ms (a negative timeout waits for as long as it
  // takes), ByteSource::kResized (-2) when the terminal's size changed
  // meanwhile. `shown` is the model on the screen, painted again as it is
  // when the terminal needs it (after a resize or a stop); null outside the
  // list screen. Ends the program without a terminal and when the terminal
  // has gone.
  virtual int read_byte(int timeout_ms, const ScreenModel* shown) = 0;
  // Terminal-specific key sequences (terminfo), for the decoder.
  virtual std::vector<std::pair<std::string, Key>> key_sequences() = 0;
  // A reply of the terminal to a question the device asked (see
  // replies.hpp); `shown` as for read_byte.
  virtual void take_reply(const Reply& reply, const ScreenModel* shown) = 0;

  // Rows the terminal has (1..255; 25 when it reports none), as of the
  // last resize it reported. Ends the program (one line on standard error,
  // status 255) without a terminal.
  virtual int screen_rows() = 0;
  // Enters the list screen (alternate screen, raw input). Idempotent.
  virtual void enter_screen() = 0;
  // Shows the model and rings `bells` bells; sends only what changed.
  virtual void paint(const ScreenModel& model, int bells) = 0;
  // Gives the terminal back: normal screen, cursor shown, input mode
  // restored. Idempotent.
  virtual void leave_screen() = 0;
  virtual bool screen_up() const = 0;
  // Gives the terminal back at once, allocating nothing (memory has run
  // out): the alternate screen left and the input mode restored from what
  // was prepared when the terminal was first used.
  virtual void release_terminal() noexcept = 0;

  // Prepares a key read outside the list screen (raw input, no screen).
  // `question` is the unfinished line last written to standard output,
  // shown on the terminal when standard output is not one. Ends the program
  // without a terminal.
  virtual void begin_key_read(std::string_view question) = 0;
  // Undoes begin_key_read.
  virtual void end_key_read() = 0;

  // Runs the shell (see platform::system); the screen is already left.
  virtual int run_shell(const char* cmd) = 0;

  // Standard output and standard error.
  virtual bool stdout_is_terminal() = 0;
  virtual bool stderr_is_terminal() = 0;
  // True when standard error goes where standard output goes (the same
  // terminal, or one file or pipe).
  virtual bool stderr_joins_stdout() = 0;
  virtual void write_stdout(std::string_view bytes) = 0;
  // Flushes; false once standard output has failed.
  virtual bool flush_stdout() = 0;
  // Writes to standard error as given (a line ends with its own newline),
  // after what standard output holds.
  virtual void write_stderr(std::string_view line) = 0;
};

}  // namespace platform
