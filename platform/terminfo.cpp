// The terminfo entry through the tinfo library: setupterm() once per probe,
// the capabilities read with tigetstr/tigetflag/tigetnum, and the entry
// freed with del_curterm(). Parameters are put in here rather than by
// tiparm(), whose buffer, when memory runs out, ends the process from
// inside the library.
#include "platform/terminfo.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <iterator>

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

// The terminfo parameter language (terminfo(5), "Parameterized Strings") on
// integer parameters: %p, %d and its printf forms, %c, %i, %{n}, %'c',
// arithmetic, logic, bit operations, variables and %? %t %e %;.
std::string expand(const char* s, const int (&params)[9]) {
  int p[9];
  std::copy(std::begin(params), std::end(params), p);
  int stack[32];
  int depth = 0;
  int dynamic[26] = {}, fixed[26] = {};
  auto push = [&](int v) {
    if (depth < 32) stack[depth++] = v;
  };
  auto pop = [&]() { return depth > 0 ? stack[--depth] : 0; };
  std::string out;
  // Skips to the %e or %; that ends the current branch (level 0), past
  // nested conditionals.
  auto skip = [&](const char*& c, bool to_else) {
    int level = 0;
    for (; *c != '\0'; ++c) {
      if (c[0] != '%' || c[1] == '\0') continue;
      ++c;
      if (*c == '?') {
        ++level;
      } else if (*c == ';') {
        if (level-- == 0) return;
      } else if (*c == 'e' && level == 0 && to_else) {
        return;
      }
    }
  };
  for (const char* c = s; *c != '\0'; ++c) {
    if (*c != '%') {
      out += *c;
      continue;
    }
    if (*++c == '\0') break;
    switch (*c) {
      case '%':
        out += '%';
        break;
      case 'c': {
        // A terminfo string holds no NUL: a zero goes out as 0x80, as the
        // library sends it.
        const int v = pop();
        out += static_cast<char>(v == 0 ? 0x80 : v);
        break;
      }
      case 'p':
        if (c[1] >= '1' && c[1] <= '9') push(p[*++c - '1']);
        break;
      case 'P':
        if (c[1] >= 'a' && c[1] <= 'z') dynamic[*++c - 'a'] = pop();
        else if (c[1] >= 'A' && c[1] <= 'Z') fixed[*++c - 'A'] = pop();
        break;
      case 'g':
        if (c[1] >= 'a' && c[1] <= 'z') push(dynamic[*++c - 'a']);
        else if (c[1] >= 'A' && c[1] <= 'Z') push(fixed[*++c - 'A']);
        break;
      case '\'':
        if (c[1] != '\0') {
          push(static_cast<unsigned char>(c[1]));
          c += c[2] == '\'' ? 2 : 1;
        }
        break;
      case '{': {
        int n = 0;
        for (++c; *c >= '0' && *c <= '9'; ++c) n = n * 10 + (*c - '0');
        if (*c != '}') --c;
        push(n);
        break;
      }
      case 'l':
        pop();
        push(0);  // no string parameters here
        break;
      case 'i':
        ++p[0];
        ++p[1];
        break;
      case '+': case '-': case '*': case '/': case 'm': case '&': case '|': case '^':
      case '=': case '<': case '>': case 'A': case 'O': {
        const int b = pop(), a = pop();
        int r = 0;
        switch (*c) {
          case '+': r = a + b; break;
          case '-': r = a - b; break;
          case '*': r = a * b; break;
          case '/': r = b != 0 ? a / b : 0; break;
          case 'm': r = b != 0 ? a % b : 0; break;
          case '&': r = a & b; break;
          case '|': r = a | b; break;
          case '^': r = a ^ b; break;
          case '=': r = a == b; break;
          case '<': r = a < b; break;
          case '>': r = a > b; break;
          case 'A': r = a && b; break;
          case 'O': r = a || b; break;
        }
        push(r);
        break;
      }
      case '!':
        push(!pop());
        break;
      case '~':
        push(~pop());
        break;
      case '?':
      case ';':
        break;
      case 't':
        if (pop() == 0) skip(++c, true);
        break;
      case 'e':
        skip(++c, false);  // the then-part ran: skip the else-part
        break;
      default: {
        // A printf conversion: [:][flags][width][.precision] then d o x X s.
        const char* start = c;
        if (*c == ':') ++c;
        while (*c == '-' || *c == '+' || *c == '#' || *c == ' ' || *c == '0') ++c;
        while ((*c >= '0' && *c <= '9') || *c == '.') ++c;
        if (*c != 'd' && *c != 'o' && *c != 'x' && *c != 'X' && *c != 's') break;
        char format[24] = "%";
        std::size_t n = 1;
        for (const char* f = *start == ':' ? start + 1 : start; f <= c && n + 1 < sizeof format; ++f)
          format[n++] = *f == 's' ? 'd' : *f;
        format[n] = '\0';
        char number[48];
        std::snprintf(number, sizeof number, format, pop());
        out += number;
      }
    }
  }
  return out;
}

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
  return without_padding(expand(s, {p1, p2}).c_str());
}

std::string Terminfo::sgr(bool reverse, bool underline, bool blink, bool bold,
                          bool altcharset) const {
  set_curterm(term_);
  const char* s = tigetstr("sgr");
  if (absent(s)) return {};
  // standout, underline, reverse, blink, dim, bold, invisible, protect, altcharset
  return without_padding(expand(s, {0, underline ? 1 : 0, reverse ? 1 : 0, blink ? 1 : 0, 0,
                                    bold ? 1 : 0, 0, 0, altcharset ? 1 : 0})
                             .c_str());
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
