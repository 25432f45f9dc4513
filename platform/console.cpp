// The console door: the console calls on the current core, standard
// output, and run_program(), which puts a real run together: the signal
// handling, the codeset and display mapping, the terminal device and the
// core, each handed to the parts that need it.
//
// Coordinates: none of its own; positions pass to the model unchanged
// (window-relative for gotoxy and writes, screen-absolute for window).
#include "platform/console.hpp"

#include <langinfo.h>

#include <algorithm>
#include <cerrno>
#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <new>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/capture.hpp"
#include "platform/console_core.hpp"
#include "platform/display_map.hpp"
#include "platform/format.hpp"
#include "platform/locale.hpp"
#include "platform/out_text.hpp"
#include "platform/replies.hpp"
#include "platform/signals.hpp"
#include "platform/std_streams.hpp"
#include "platform/terminal.hpp"

namespace platform {

namespace {

constexpr int kDefaultEscDelayMs = 25;
// How long leaving the screen waits for an answer still on its way.
constexpr int kLeaveWaitMs = 100;

ConsoleCore* g_current = nullptr;

ConsoleCore& core() {
  if (g_current == nullptr)
    throw std::logic_error("no console: use run_program or a HeadlessConsole");
  return *g_current;
}

Device& device() { return core().device(); }

void flush_stdout() {
  ConsoleCore& c = core();
  const int saved = errno;
  errno = 0;
  if (!c.device().flush_stdout() && !c.stdout_failed) {
    c.stdout_failed = true;
    c.stdout_errno = errno;
  }
  errno = saved;
}

// The model with the screen up: every drawing call goes through here.
ScreenModel& screen() {
  ConsoleCore& c = core();
  ScreenModel& m = c.model();
  if (!c.device().screen_up()) {
    flush_stdout();  // what was printed comes before the list screen
    c.device().enter_screen();
  }
  return m;
}

void await_answers(ConsoleCore& c);

void leave_screen_if_up() {
  if (g_current == nullptr) return;
  ConsoleCore& c = *g_current;
  if (!c.device().screen_up()) return;
  if (c.model_made()) {
    c.device().paint(c.model(), c.model().take_bells());
    await_answers(c);
  }
  c.device().leave_screen();
}

// The keyboard as the input chain reads it: the device, with the model on
// the screen to paint again when the terminal needs it.
class KeySource final : public ByteSource {
 public:
  KeySource(Device& d, const ScreenModel* shown) : d_(d), shown_(shown) {}
  int read_byte(int timeout_ms) override { return d_.read_byte(timeout_ms, shown_); }

 private:
  Device& d_;
  const ScreenModel* shown_;
};

// The next event from the terminal that is not a reply: a reply goes to the
// device that asked for it.
Event next_input(ConsoleCore& c, const ScreenModel* shown) {
  KeySource source(c.device(), shown);
  for (;;) {
    Event e;
    c.input().next(source, -1, &e);
    if (e.kind != Event::Kind::kReply) return e;
    c.device().take_reply(e.reply, shown);
  }
}

// The next key; what else comes meanwhile (the mouse, a resize) is for the
// list's key loop alone and goes unseen here.
Key read_key() {
  ConsoleCore& c = core();
  Device& d = c.device();
  flush_stdout();
  const ScreenModel* shown = nullptr;
  if (d.screen_up() && c.model_made()) {
    ScreenModel& m = c.model();
    d.paint(m, m.take_bells());
    shown = &m;
  } else {
    d.begin_key_read(c.pending);  // ends the program without a terminal
  }
  struct EndRead {
    Device& d;
    bool reading;
    ~EndRead() {
      if (reading) d.end_key_read();
    }
  } end{d, shown == nullptr};
  for (;;) {
    const Event e = next_input(c, shown);
    if (e.kind == Event::Kind::kKey) return e.key;
  }
}

// Before the screen is left: an answer still on its way would otherwise land
// at the shell's prompt or after the end.
void await_answers(ConsoleCore& c) {
  if (!c.replies().wait_before_leaving()) return;
  KeySource source(c.device(), &c.model());
  Event e;
  if (c.input().next_reply(source, kLeaveWaitMs, &e)) c.device().take_reply(e.reply, &c.model());
}

// cprintf's pieces into the model: the format's bytes act as codes, the
// arguments' bytes are placed in cells as they stand.
class ModelText final : public FormatSink {
 public:
  explicit ModelText(ScreenModel& m) : m_(m) {}
  void put(std::string_view bytes, Piece piece) override {
    m_.write(bytes, piece == Piece::kArgument);
    written += static_cast<int>(bytes.size());
  }
  int written = 0;

 private:
  ScreenModel& m_;
};

}  // namespace

// ---- the core --------------------------------------------------------------

ConsoleCore::ConsoleCore(Device& device, const sjis::Codeset& codeset, int esc_delay_ms,
                         Replies& replies)
    : device_(device), codeset_(codeset), esc_delay_ms_(esc_delay_ms), replies_(replies) {}

ConsoleCore::~ConsoleCore() = default;

ScreenModel& ConsoleCore::model() {
  if (!model_) {
    model_ = std::make_unique<ScreenModel>(device_.screen_rows());
    model_->textattr(attribute);
  }
  return *model_;
}

InputChain& ConsoleCore::input() {
  if (!input_)
    input_ = std::make_unique<InputChain>(esc_delay_ms_, codeset_.name(), device_.key_sequences(),
                                          replies_);
  return *input_;
}

ConsoleCore* install_console(ConsoleCore* c) {
  ConsoleCore* previous = g_current;
  g_current = c;
  return previous;
}

ConsoleCore* current_console() { return g_current; }

int esc_delay_from_environment() {
  const char* env = std::getenv("ESCDELAY");
  if (env == nullptr || *env == '\0') return kDefaultEscDelayMs;
  char* end = nullptr;
  errno = 0;
  const long ms = std::strtol(env, &end, 10);
  if (*end != '\0' || errno != 0 || ms < 0 || ms > 60000) return kDefaultEscDelayMs;
  return static_cast<int>(ms);
}

// ---- console ---------------------------------------------------------------

void window(int left, int top, int right, int bottom) { screen().window(left, top, right, bottom); }

void gettextinfo(text_info* ti) { screen().gettextinfo(ti); }

void gotoxy(int x, int y) { screen().gotoxy(x, y); }

int cputs(const char* s) {
  screen().write(s, false);
  return 0;
}

int cprintf(const char* f, ...) {
  ModelText text(screen());
  std::va_list ap;
  va_start(ap, f);
  format(f, ap, text);
  va_end(ap);
  return text.written;
}

int putch(int c) {
  const char byte = static_cast<char>(c);
  screen().write(std::string_view(&byte, 1), false);
  return c;
}

void clreol() { screen().clreol(); }
void clrscr() { screen().clrscr(); }
void insline() { screen().insline(); }
void delline() { screen().delline(); }

void textattr(int attribute) {
  ConsoleCore& c = core();
  c.attribute = attribute;
  if (c.model_made()) c.model().textattr(attribute);
}

void normvideo() { textattr(ScreenModel::kNormalAttribute); }

void _setcursortype(int type) { screen().set_cursor_type(type); }

char* cgets(char* buf) {
  ScreenModel& m = screen();
  const int room = std::max(0, static_cast<unsigned char>(buf[0]) - 1);
  char* text = buf + 2;
  int count = 0;
  struct Taken {
    int bytes, columns;
  };
  std::vector<Taken> taken;  // what BACKSPACE takes back
  int held = -1;             // a key read as a trail byte that was none
  for (;;) {
    const int ch = held >= 0 ? held : getch();
    held = -1;
    if (ch == 0x0D) break;
    if (ch == 0x08) {
      if (!taken.empty()) {
        count -= taken.back().bytes;
        m.erase_back(taken.back().columns);
        taken.pop_back();
      }
      continue;
    }
    if (ch == 0) continue;  // a key without a character
    const auto lead = static_cast<unsigned char>(ch);
    if (sjis::is_lead(lead)) {
      const int trail = getch();
      if (!sjis::is_trail(static_cast<unsigned char>(trail))) {
        held = trail;  // the lone lead byte is dropped; the key counts on its own
        continue;
      }
      if (count + 2 > room) continue;  // dropped whole
      text[count] = static_cast<char>(lead);
      text[count + 1] = static_cast<char>(trail);
      m.write(std::string_view(text + count, 2), true);
      count += 2;
      taken.push_back({2, sjis::width(lead, static_cast<unsigned char>(trail))});
      continue;
    }
    if (count + 1 > room) continue;
    text[count] = static_cast<char>(ch);
    m.write(std::string_view(text + count, 1), true);
    count += 1;
    taken.push_back({1, 1});
  }
  text[count] = '\0';
  buf[1] = static_cast<char>(count);
  return text;
}

int getch() { return read_key().ch; }

unsigned pc98key(int function) { return function == 0 ? read_key().value() : 0; }

// ---- events ----------------------------------------------------------------

Event next_event() {
  ConsoleCore& c = core();
  ScreenModel& m = screen();
  Device& d = c.device();
  for (;;) {
    flush_stdout();
    const int rows = d.screen_rows();
    if (rows != m.rows()) {
      m.resize(rows);
      return Event::resize();
    }
    d.paint(m, m.take_bells());
    const Event e = next_input(c, &m);
    if (e.kind != Event::Kind::kResize) return e;
  }
}

// ---- Shift-JIS -------------------------------------------------------------

const char* jstrstr(const char* s, const char* t) { return sjis::find(s, t); }

// ---- DOS -------------------------------------------------------------------

int system(const char* cmd) {
  flush_stdout();
  leave_screen_if_up();
  return device().run_shell(cmd != nullptr ? cmd : "");
}

// ---- standard output -------------------------------------------------------

void out_puts(const char* s) {
  leave_screen_if_up();
  StdoutText text(core());
  text.put(s, Piece::kFormat);
  text.put("\n", Piece::kFormat);
  text.send();
}

namespace {

// One message for standard output, formatted, the list screen left first.
StdoutText formatted(const char* f, std::va_list ap) {
  leave_screen_if_up();
  StdoutText text(core());
  format(f, ap, text);
  return text;
}

}  // namespace

void out_printf(const char* f, ...) {
  std::va_list ap;
  va_start(ap, f);
  StdoutText text = formatted(f, ap);
  va_end(ap);
  text.send();
}

void out_error(const char* f, ...) {
  std::va_list ap;
  va_start(ap, f);
  StdoutText text = formatted(f, ap);
  va_end(ap);
  text.send_error();
}

void out_reason(const char* name, int error) { send_reason(core(), name, error); }

void out_advice(const char* line) {
  std::string text(line);
  text += '\n';
  device().write_stderr(text);
}

void out_encoding(Encoding capture) {
  set_out_form(core(), capture == Encoding::kUtf8 ? OutForm::kUtf8 : OutForm::kShiftJis);
}

void out_in_locale() { set_out_form(core(), OutForm::kLocale); }

void out_flush() {
  leave_screen_if_up();
  flush_stdout();
}

// ---- captures in UTF-8 -----------------------------------------------------

void out_puts_utf8(std::string_view utf8) {
  leave_screen_if_up();
  ConsoleCore& c = core();
  if (c.device().stdout_is_terminal()) {
    // Written as the list shows it, not as a word: one placeholder a column.
    c.device().write_stdout(utf8_for_terminal(utf8, c.codeset()) + "\n");
    return;
  }
  StdoutText text(c);
  text.put_word(utf8);
  text.put_word("\n");
  text.send();
}

// ---- ending ----------------------------------------------------------------

namespace {

// SELKORA_AMBIWIDTH=1 or 2 forces how wide the terminal is taken to draw
// East Asian ambiguous-width characters; otherwise it is asked.
AmbiguousWidth ambiguous_width_from_environment() {
  const char* env = std::getenv("SELKORA_AMBIWIDTH");
  if (env != nullptr && std::strcmp(env, "1") == 0) return AmbiguousWidth::kNarrow;
  if (env != nullptr && std::strcmp(env, "2") == 0) return AmbiguousWidth::kWide;
  return AmbiguousWidth::kAsk;
}

constexpr std::string_view kOutOfMemory = "selkora: out of memory\n";

// Memory has run out: the terminal given back and the message written with
// nothing allocated on the way.
int out_of_memory(ConsoleCore& c) {
  c.device().release_terminal();
  // What waited for the capture's encoding goes out as Shift-JIS, piece by
  // piece, nothing converted.
  for (const OutPiece& p : c.held) c.device().write_stdout(p.bytes);
  c.device().flush_stdout();
  c.device().write_stderr(kOutOfMemory);
  return 255;
}

// Runs body on the current console and gives the terminal back.
int run_on_console(int (*body)(int, char**), int argc, char** argv) {
  ConsoleCore& c = core();
  int status = 255;
  std::string error;
  auto finish = [&] {
    leave_screen_if_up();
    release_held(c);
    flush_stdout();
  };
  try {
    status = body(argc, argv);
  } catch (const ProgramExit& e) {
    status = e.status;
  } catch (const std::bad_alloc&) {
    return out_of_memory(c);
  } catch (const std::exception& e) {
    try {
      error = std::string("selkora: internal error: ") + e.what() + "\n";
    } catch (const std::bad_alloc&) {
      return out_of_memory(c);
    }
  } catch (...) {
    finish();  // gives the terminal back before the unknown goes on
    throw;
  }
  try {
    finish();
    if (c.stdout_failed) {
      error += "selkora: cannot write to standard output";
      if (c.stdout_errno != 0) error += std::string(": ") + std::strerror(c.stdout_errno);
      error += "\n";
    }
  } catch (const ProgramExit& e) {
    if (status == 0) status = e.status;
  } catch (const std::bad_alloc&) {
    return out_of_memory(c);
  }
  if (!error.empty()) {
    c.device().write_stderr(error);
    status = 255;
  }
  return status;
}

}  // namespace

int run_program(int (*body)(int, char**), int argc, char** argv) {
  // A test's headless console is already in place.
  if (current_console() != nullptr) return run_on_console(body, argc, argv);

  // Only the character type: it names the terminal's codeset.
  const LocaleChoice locale = set_character_locale();
  if (locale.out_of_memory) {
    StdStreams().write_err(kOutOfMemory);
    return 255;
  }
  // SIGPIPE ignored from here on; the handlers come with the terminal.
  Signals signals;
  StdStreams streams;
  try {
    const char* name = nl_langinfo(CODESET);
    const sjis::Codeset codeset(name != nullptr ? name : "");
    DisplayMap map(codeset, DisplayMode{});
    TerminalOptions options;
    const char* no_colour = std::getenv("NO_COLOR");
    options.rendition.colour = no_colour == nullptr || *no_colour == '\0';
    options.ambiguous = ambiguous_width_from_environment();
    const char* mouse = std::getenv("SELKORA_MOUSE");
    options.mouse = mouse == nullptr || std::strcmp(mouse, "0") != 0;
    Replies replies;
    TerminalDevice terminal(signals, map, streams, replies, options);
    ConsoleCore console(terminal, codeset, esc_delay_from_environment(), replies);
    struct Installed {
      ConsoleCore* previous;
      ~Installed() { install_console(previous); }
    } installed{install_console(&console)};
    const int status = run_on_console(body, argc, argv);
    // Said once the terminal is given back, where it can be read.
    if (terminal.screen_shown() || streams.out_is_terminal())
      streams.write_err(locale_advice(locale, codeset.name(), map.shows_japanese()));
    return status;
  } catch (const std::bad_alloc&) {
    // Before the console was made, or in the notice after it: nothing of
    // the terminal is in use then.
    signals.give_terminal_back();
    streams.write_err(kOutOfMemory);
    return 255;
  }
}

}  // namespace platform
