// The terminfo entry through the tinfo library: setupterm() once per probe,
// the capabilities read with tigetstr/tigetflag/tigetnum, parameters put in
// by tiparm, and the entry freed with del_curterm().
#include "platform/terminfo.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cstring>

// Last: its capability macros (lines, columns, bell, ...) would collide
// with ordinary names above.
#include <term.h>
#undef lines
#undef columns

namespace platform {

namespace {

// Keeps only what is safe in a one-line ASCII message.
std::string printable(const char* s) {
  std::string out;
  for (; *s != '\0' && out.size() < 64; ++s) out += (*s > 0x20 && *s < 0x7F) ? *s : '?';
  return out;
}

std::string without_padding(const char* s) {
  std::string out;
  for (const char* p = s; *p != '\0'; ++p) {
    if (p[0] == '$' && p[1] == '<') {
      const char* end = std::strchr(p, '>');
      if (end != nullptr) {
        p = end;
        continue;
      }
    }
    out += *p;
  }
  return out;
}

bool absent(const char* s) { return s == nullptr || s == reinterpret_cast<char*>(-1); }

}  // namespace

std::unique_ptr<Terminfo> Terminfo::load(const char* term, int fd) {
  int err = 0;
  TERMINAL* previous = cur_term;
  if (setupterm(const_cast<char*>(term), fd, &err) != 0 || err != 1) {
    // A failed setupterm may leave a half-made entry behind.
    if (cur_term != previous && cur_term != nullptr) del_curterm(cur_term);
    set_curterm(previous);
    return nullptr;
  }
  std::unique_ptr<Terminfo> t(new Terminfo);
  t->term_ = cur_term;
  t->name_ = term;
  return t;
}

Terminfo::~Terminfo() {
  if (term_ == nullptr) return;
  if (cur_term == term_) set_curterm(nullptr);
  del_curterm(term_);
}

std::string Terminfo::str(const char* cap) const {
  set_curterm(term_);
  const char* s = tigetstr(cap);
  return absent(s) ? std::string() : without_padding(s);
}

bool Terminfo::flag(const char* cap) const {
  set_curterm(term_);
  return tigetflag(cap) > 0;
}

int Terminfo::num(const char* cap) const {
  set_curterm(term_);
  const int n = tigetnum(cap);
  return n < 0 ? -1 : n;
}

std::string Terminfo::param(const char* cap, int p1, int p2) const {
  set_curterm(term_);
  const char* s = tigetstr(cap);
  if (absent(s)) return {};
  const char* out = tiparm(s, p1, p2);
  return out == nullptr ? std::string() : without_padding(out);
}

std::string Terminfo::sgr(bool reverse, bool underline, bool blink, bool bold,
                          bool altcharset) const {
  set_curterm(term_);
  const char* s = tigetstr("sgr");
  if (absent(s)) return {};
  // standout, underline, reverse, blink, dim, bold, invisible, protect, altcharset
  const char* out = tiparm(s, 0, underline ? 1 : 0, reverse ? 1 : 0, blink ? 1 : 0, 0, bold ? 1 : 0,
                           0, 0, altcharset ? 1 : 0);
  return out == nullptr ? std::string() : without_padding(out);
}

TerminalProbe probe_terminal(const char* tty_path, const char* term) {
  TerminalProbe p;
  const int fd = open(tty_path, O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (fd < 0 || !isatty(fd)) {
    p.failure = "selkora: no usable terminal: cannot open " + printable(tty_path);
  } else if (term == nullptr || *term == '\0') {
    p.failure = "selkora: no usable terminal: TERM is not set";
  } else if (std::strcmp(term, "dumb") == 0) {
    p.failure = "selkora: no usable terminal: TERM is dumb";
  } else if (!(p.terminfo = Terminfo::load(term, fd))) {
    p.failure = "selkora: no usable terminal: TERM " + printable(term) +
                " is unknown; install its terminfo entry (Debian: ncurses-term,"
                " kitty-terminfo or foot-terminfo) or run with TERM=xterm-256color";
  } else if (p.terminfo->str("cup").empty()) {
    p.failure = "selkora: no usable terminal: TERM " + printable(term) + " cannot move the cursor";
  }
  if (!p.failure.empty()) {
    p.terminfo.reset();
    if (fd >= 0) close(fd);
    return p;
  }
  p.fd = fd;
  return p;
}

}  // namespace platform
