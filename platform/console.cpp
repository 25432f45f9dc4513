// The console core: the one screen model, key decoder and standard output
// of the run, over whatever Device is installed (the real terminal or the
// headless console of the tests).
//
// Coordinates: none of its own; positions pass to the model unchanged
// (window-relative for gotoxy and writes, screen-absolute for window).
#include "platform/console.hpp"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <clocale>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/capture.hpp"
#include "platform/device.hpp"
#include "platform/keys.hpp"
#include "platform/sjis.hpp"

namespace platform {

namespace {

constexpr int kDefaultEscDelayMs = 25;
// The unfinished stdout line is only ever a question; a longer one keeps
// its end.
constexpr std::size_t kPendingLimit = 4096;

struct Console {
  std::unique_ptr<Device> device;
  std::unique_ptr<ScreenModel> model;
  std::unique_ptr<KeyDecoder> decoder;
  std::unique_ptr<sjis::DisplayMap> display;
  int attribute = ScreenModel::kNormalAttribute;  // until the model exists
  std::string pending;                            // stdout after its last newline
  bool stdout_failed = false;
  int stdout_errno = 0;
};

Console& console() {
  static Console c;
  return c;
}

Device& device() {
  Console& c = console();
  if (!c.device) c.device = make_terminal_device();
  return *c.device;
}

// The model with the screen up: every drawing call goes through here.
ScreenModel& screen() {
  ScreenModel& m = screen_model();
  Device& d = device();
  if (!d.screen_up()) d.enter_screen();
  return m;
}

void leave_screen_if_up() {
  Console& c = console();
  if (!c.device || !c.device->screen_up()) return;
  if (c.model) c.device->paint(*c.model);
  c.device->leave_screen();
}

void flush_stdout() {
  Console& c = console();
  const int saved = errno;
  errno = 0;
  if (!device().flush_stdout() && !c.stdout_failed) {
    c.stdout_failed = true;
    c.stdout_errno = errno;
  }
  errno = saved;
}

int esc_delay_ms() {
  const char* env = std::getenv("ESCDELAY");
  if (env == nullptr || *env == '\0') return kDefaultEscDelayMs;
  char* end = nullptr;
  errno = 0;
  const long ms = std::strtol(env, &end, 10);
  if (*end != '\0' || errno != 0 || ms < 0 || ms > 60000) return kDefaultEscDelayMs;
  return static_cast<int>(ms);
}

KeyDecoder& decoder() {
  Console& c = console();
  if (!c.decoder) {
    Device& d = device();
    c.decoder = std::make_unique<KeyDecoder>(esc_delay_ms(), d.codeset(), d.key_sequences());
  }
  return *c.decoder;
}

Key read_key() {
  Console& c = console();
  Device& d = device();
  flush_stdout();
  if (d.screen_up() && c.model) {
    KeyDecoder& k = decoder();
    d.paint(*c.model);
    return k.next(d);
  }
  d.begin_key_read(c.pending);  // ends the program without a terminal
  struct EndRead {
    Device& d;
    ~EndRead() { d.end_key_read(); }
  } end{d};
  return decoder().next(d);
}

// ---- formatting ------------------------------------------------------------

// Where the bytes of a formatted piece came from.
enum class Source { kFormat, kArgument, kNumber };

std::string pad(std::string_view s, int width, bool left) {
  if (static_cast<int>(s.size()) >= width) return std::string(s);
  std::string blanks(static_cast<std::size_t>(width) - s.size(), ' ');
  return left ? std::string(s) + blanks : blanks + std::string(s);
}

// printf for selkora's formats: %d %i %u %x %X %s %c %% with the flags
// "-" and "0", a width and a precision (numbers or "*"), and the size
// prefixes F, N (ignored) and h, l. Anything else is written as it stands.
// emit(bytes, source) receives the pieces in order.
template <class Emit>
void format(const char* f, std::va_list ap, Emit&& emit) {
  constexpr int kMaxWidth = 1 << 16;
  while (*f != '\0') {
    if (*f != '%') {
      const char* run = f;
      while (*f != '\0' && *f != '%') ++f;
      emit(std::string_view(run, static_cast<std::size_t>(f - run)), Source::kFormat);
      continue;
    }
    const char* spec = f++;
    bool left = false, zero = false;
    for (; *f == '-' || *f == '0'; ++f) (*f == '-' ? left : zero) = true;
    int width = 0;
    if (*f == '*') {
      width = va_arg(ap, int);
      if (width < 0) {
        left = true;
        width = width == INT_MIN ? 0 : -width;
      }
      ++f;
    } else {
      for (; *f >= '0' && *f <= '9'; ++f) width = std::min(kMaxWidth, width * 10 + (*f - '0'));
    }
    width = std::min(width, kMaxWidth);
    int precision = -1;
    if (*f == '.') {
      ++f;
      precision = 0;
      if (*f == '*') {
        precision = va_arg(ap, int);
        ++f;
      } else {
        for (; *f >= '0' && *f <= '9'; ++f)
          precision = std::min(kMaxWidth, precision * 10 + (*f - '0'));
      }
    }
    int longs = 0;
    for (; *f == 'F' || *f == 'N' || *f == 'h' || *f == 'l'; ++f)
      if (*f == 'l') ++longs;
    const char conversion = *f;
    if (conversion != '\0') ++f;
    switch (conversion) {
      case '%':
        emit("%", Source::kFormat);
        break;
      case 'd':
      case 'i':
      case 'u':
      case 'x':
      case 'X': {
        // printf itself pads and signs; a negative precision counts as none.
        char number_format[16];
        std::snprintf(number_format, sizeof number_format, "%%%s%s*.*ll%c", left ? "-" : "",
                      zero ? "0" : "", conversion);
        char digits[kMaxWidth + 32];
        if (conversion == 'd' || conversion == 'i') {
          const long long value = longs >= 2   ? va_arg(ap, long long)
                                  : longs == 1 ? va_arg(ap, long)
                                               : va_arg(ap, int);
          std::snprintf(digits, sizeof digits, number_format, width, precision, value);
        } else {
          const unsigned long long value = longs >= 2   ? va_arg(ap, unsigned long long)
                                           : longs == 1 ? va_arg(ap, unsigned long)
                                                        : va_arg(ap, unsigned);
          std::snprintf(digits, sizeof digits, number_format, width, precision, value);
        }
        emit(digits, Source::kNumber);
        break;
      }
      case 's': {
        const char* s = va_arg(ap, const char*);
        if (s == nullptr) s = "(null)";
        const std::size_t n =
            precision >= 0 ? strnlen(s, static_cast<std::size_t>(precision)) : std::strlen(s);
        emit(pad(std::string_view(s, n), width, left), Source::kArgument);
        break;
      }
      case 'c': {
        const char ch = static_cast<char>(va_arg(ap, int));
        emit(pad(std::string_view(&ch, 1), width, left), Source::kArgument);
        break;
      }
      default:  // not a conversion selkora knows: the text as it stands
        emit(std::string_view(spec, static_cast<std::size_t>(f - spec)), Source::kFormat);
    }
  }
}

// ---- standard output -----------------------------------------------------

// Remembers the unfinished last line, the question of a key read.
void note_output(std::string_view sjis) {
  std::string& p = console().pending;
  const std::size_t nl = sjis.rfind('\n');
  if (nl != std::string_view::npos) {
    p.assign(sjis.substr(nl + 1));
  } else {
    p.append(sjis);
  }
  if (p.size() > kPendingLimit) p.erase(0, p.size() - kPendingLimit);
}

// Collects one stdout write: program text converted for a terminal, words
// from outside inserted as given.
class StdoutText {
 public:
  StdoutText() : terminal_(device().stdout_is_terminal()) {}
  void add(std::string_view bytes, Source source) {
    sjis_.append(bytes);
    if (terminal_ && source == Source::kFormat)
      out_ += display_map().to_terminal(bytes);
    else
      out_.append(bytes);
  }
  void send() {
    device().write_stdout(out_);
    note_output(sjis_);
  }

 private:
  bool terminal_;
  std::string out_, sjis_;
};

}  // namespace

// ---- device and model ------------------------------------------------------

std::unique_ptr<Device> install_device(std::unique_ptr<Device> d) {
  Console& c = console();
  c.decoder.reset();  // both depend on the device's codeset and keys
  c.display.reset();
  std::swap(c.device, d);
  return d;
}

ScreenModel& screen_model() {
  Console& c = console();
  if (!c.model) {
    c.model = std::make_unique<ScreenModel>(device().screen_rows());
    c.model->textattr(c.attribute);
  }
  return *c.model;
}

bool screen_model_made() { return console().model != nullptr; }

const sjis::DisplayMap& display_map() {
  Console& c = console();
  if (!c.display) c.display = std::make_unique<sjis::DisplayMap>(device().codeset());
  return *c.display;
}

void reset_console() {
  Console& c = console();
  c.model.reset();
  c.decoder.reset();
  c.display.reset();
  c.attribute = ScreenModel::kNormalAttribute;
  c.pending.clear();
  c.stdout_failed = false;
  c.stdout_errno = 0;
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
  ScreenModel& m = screen();
  int written = 0;
  std::va_list ap;
  va_start(ap, f);
  format(f, ap, [&](std::string_view bytes, Source source) {
    m.write(bytes, source == Source::kArgument);
    written += static_cast<int>(bytes.size());
  });
  va_end(ap);
  return written;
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
  Console& c = console();
  c.attribute = attribute;
  if (c.model) c.model->textattr(attribute);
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

// ---- Shift-JIS -------------------------------------------------------------

int iskanji(int c) { return sjis::is_lead(static_cast<unsigned char>(c & 0xFF)) ? 1 : 0; }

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
  StdoutText text;
  text.add(s, Source::kFormat);
  text.add("\n", Source::kFormat);
  text.send();
}

void out_printf(const char* f, ...) {
  leave_screen_if_up();
  StdoutText text;
  std::va_list ap;
  va_start(ap, f);
  format(f, ap, [&](std::string_view bytes, Source source) { text.add(bytes, source); });
  va_end(ap);
  text.send();
}

void out_flush() {
  leave_screen_if_up();
  flush_stdout();
}

// ---- captures in UTF-8 -----------------------------------------------------

void out_puts_utf8(std::string_view utf8) {
  leave_screen_if_up();
  Device& d = device();
  std::string bytes =
      d.stdout_is_terminal() ? utf8_for_terminal(utf8, display_map()) : std::string(utf8);
  bytes += '\n';
  d.write_stdout(bytes);
  note_output("\n");
}

// ---- ending ----------------------------------------------------------------

void dos_exit(int status) { throw ProgramExit{status}; }

int run_program(int (*body)(int, char**), int argc, char** argv) {
  std::setlocale(LC_ALL, "");
  Console& c = console();
  int status = 255;
  std::string error;
  auto finish = [&] {
    leave_screen_if_up();
    flush_stdout();
  };
  try {
    device();  // the terminal's signal handlers are in place from the start
    status = body(argc, argv);
  } catch (const ProgramExit& e) {
    status = e.status;
  } catch (const std::bad_alloc&) {
    error = "selkora: out of memory\n";
  } catch (const std::exception& e) {
    error = std::string("selkora: internal error: ") + e.what() + "\n";
  } catch (...) {
    finish();  // gives the terminal back before the unknown goes on
    throw;
  }
  try {
    finish();
  } catch (const ProgramExit& e) {
    if (status == 0) status = e.status;
  }
  if (c.stdout_failed) {
    error += "selkora: cannot write to standard output";
    if (c.stdout_errno != 0) error += std::string(": ") + std::strerror(c.stdout_errno);
    error += "\n";
  }
  if (!error.empty()) {
    device().write_stderr(error);
    status = 255;
  }
  return status;
}

}  // namespace platform
