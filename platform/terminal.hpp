// The device of a real run: the controlling terminal, made of its parts
// (the probe and terminfo, the tty's modes, the painter, the input, the
// shell) over the run's signal handling, display mapping and standard
// streams, which it is given.
#pragma once

#include <memory>
#include <string>

#include "platform/device.hpp"
#include "platform/painter.hpp"

namespace platform {

class DisplayMap;
class Replies;
class Signals;
class StdStreams;
class Terminfo;
class Tty;
class TtyInput;

// How the terminal draws East Asian ambiguous-width characters.
enum class AmbiguousWidth {
  kAsk,     // ask the terminal when the list screen is first shown
  kNarrow,  // one column
  kWide,    // two columns
};

struct TerminalOptions {
  std::string tty_path = "/dev/tty";
  RenditionOptions rendition;
  AmbiguousWidth ambiguous = AmbiguousWidth::kAsk;
  // Mouse reporting while the list screen is up, where the entry has kmous.
  bool mouse = true;
};

class TerminalDevice final : public Device {
 public:
  // Nothing is opened before the terminal is first needed. The width
  // question's answer is awaited through `replies`, which the input chain
  // reads.
  TerminalDevice(Signals& signals, DisplayMap& map, StdStreams& streams, Replies& replies,
                 TerminalOptions options);
  // Gives the terminal back.
  ~TerminalDevice() override;

  int read_byte(int timeout_ms, const ScreenModel* shown) override;
  std::vector<std::pair<std::string, Key>> key_sequences() override;
  void take_reply(const Reply& reply, const ScreenModel* shown) override;
  int screen_rows() override;
  void enter_screen() override;
  void paint(const ScreenModel& model, int bells) override;
  void leave_screen() override;
  bool screen_up() const override { return screen_up_; }
  void release_terminal() noexcept override;
  // True once the list screen has been shown.
  bool screen_shown() const { return screen_shown_; }
  void begin_key_read(std::string_view question) override;
  void end_key_read() override;
  int run_shell(const char* cmd) override;
  bool stdout_is_terminal() override;
  bool stderr_is_terminal() override;
  bool stderr_joins_stdout() override;
  void write_stdout(std::string_view bytes) override;
  bool flush_stdout() override;
  void write_stderr(std::string_view line) override;

 private:
  // True when the terminal can carry the list screen; else failure_ says why.
  bool usable();
  void require_terminal();
  [[noreturn]] void fail(const std::string& message);
  void take_raw_mode();
  void give_mode_back();
  // Handles what the signal handlers posted; true when the size changed.
  bool handle_events(const ScreenModel* shown);
  void stop(const ScreenModel* shown);
  void repaint(const ScreenModel* shown);
  // Reads the terminal's size into rows_ and columns_ and returns the rows
  // as the terminal reports them (0 for none); follow_size() also tells the
  // painter.
  int take_size();
  void follow_size();
  void ask_width_question();
  void set_ambiguous_wide(bool wide, const ScreenModel* shown);

  Signals& signals_;
  DisplayMap& map_;
  StdStreams& streams_;
  Replies& replies_;
  TerminalOptions options_;

  bool probed_ = false;
  std::string failure_;
  std::unique_ptr<Tty> tty_;
  std::unique_ptr<Terminfo> terminfo_;
  std::unique_ptr<Painter> painter_;
  std::unique_ptr<TtyInput> input_;

  bool ask_width_ = false;      // the width question is still to be asked

  int rows_ = 0;  // 1..255, 0 before the size is first read
  int columns_ = 0;  // as the terminal reports it, 0 for none
  bool screen_up_ = false;
  bool screen_shown_ = false;
  bool key_read_ = false;
  bool newline_after_key_ = false;
  std::string frame_;  // the paint being sent, its buffer kept
};

}  // namespace platform
