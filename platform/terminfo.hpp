// The terminal's terminfo entry, read once through the tinfo library, and
// the probe that tells whether the controlling terminal can carry the list
// screen. The only file that includes <term.h>.
#pragma once

#include <memory>
#include <string>

#include "platform/capabilities.hpp"

// The tinfo library's terminal record.
struct term;

namespace platform {

// The capabilities selkora uses, read from the entry once, when it is
// loaded: the library is not called again until the entry is freed.
class Terminfo {
 public:
  // Reads the entry of `term` for the terminal open on fd; nullptr when the
  // entry is missing or cannot be read. Throws std::bad_alloc when memory
  // runs out while the library reads it.
  static std::unique_ptr<Terminfo> load(const char* term, int fd);
  // Frees the entry (del_curterm).
  ~Terminfo();
  Terminfo(const Terminfo&) = delete;
  Terminfo& operator=(const Terminfo&) = delete;

  const std::string& name() const { return name_; }
  // A string capability without its padding ("$<5>"); "" when absent.
  const std::string& str(StringCap cap) const;
  // A boolean capability; false when absent.
  bool flag(FlagCap cap) const;
  // A numeric capability; -1 when absent.
  int num(NumberCap cap) const;
  // A string capability with its parameters put in; "" when absent.
  std::string param(StringCap cap, int p1, int p2 = 0) const;
  // The same, appended to *out: the plain strings of cursor moves, erases
  // and repeats are put in by their compiled form, without the
  // interpreter.
  void append_param(StringCap cap, int p1, int p2, std::string* out) const;
  // The sgr capability for these renditions; "" when the terminal has none.
  std::string sgr(bool reverse, bool underline, bool blink, bool bold, bool altcharset) const;

 private:
  Terminfo() = default;
  ::term* term_ = nullptr;
  std::string name_;
  struct Entry;
  std::unique_ptr<Entry> entry_;
};

// The terminfo names of the capabilities ("cup", "am", "colors").
const char* capability_name(StringCap cap);
const char* capability_name(FlagCap cap);
const char* capability_name(NumberCap cap);

// What the controlling terminal is: its descriptor (opened read-write,
// close-on-exec, not made the controlling terminal) and terminfo entry, or
// why it cannot carry the list screen. Probing changes nothing else: no
// mode, no handler, no global.
struct TerminalProbe {
  int fd = -1;  // owned by whoever takes it; -1 on failure
  std::unique_ptr<Terminfo> terminfo;
  std::string failure;  // one ASCII line without its newline; "" when usable
};
// Opens tty_path and reads the entry of `term` (the TERM variable; null
// when unset).
TerminalProbe probe_terminal(const char* tty_path, const char* term);

}  // namespace platform
