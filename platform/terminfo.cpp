// The terminfo entry through the tinfo library: setupterm() once per probe,
// the capabilities read with tigetstr/tigetflag/tigetnum, and the entry
// freed with del_curterm(). Parameters are put in here rather than by
// tiparm(), whose buffer, when memory runs out, ends the process from
// inside the library.
#include "platform/terminfo.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <new>

#include "platform/descriptors.hpp"
#include "platform/signals.hpp"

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

// The operators of two operands, b on top of the stack and a under it.
struct BinaryOperator {
  char code;
  int (*apply)(int a, int b);
};
constexpr BinaryOperator kBinaryOperators[] = {
    {'+', [](int a, int b) { return a + b; }},
    {'-', [](int a, int b) { return a - b; }},
    {'*', [](int a, int b) { return a * b; }},
    {'/', [](int a, int b) { return b != 0 ? a / b : 0; }},
    {'m', [](int a, int b) { return b != 0 ? a % b : 0; }},
    {'&', [](int a, int b) { return a & b; }},
    {'|', [](int a, int b) { return a | b; }},
    {'^', [](int a, int b) { return a ^ b; }},
    {'=', [](int a, int b) { return a == b ? 1 : 0; }},
    {'<', [](int a, int b) { return a < b ? 1 : 0; }},
    {'>', [](int a, int b) { return a > b ? 1 : 0; }},
    {'A', [](int a, int b) { return a != 0 && b != 0 ? 1 : 0; }},
    {'O', [](int a, int b) { return a != 0 || b != 0 ? 1 : 0; }},
};

// The terminfo parameter language (terminfo(5), "Parameterized Strings") on
// integer parameters: %p, %d and its printf forms, %c, %i, %{n}, %'c',
// arithmetic, logic, bit operations, variables and %? %t %e %;.
class ParameterMachine {
 public:
  explicit ParameterMachine(const int (&params)[9]) {
    std::copy(std::begin(params), std::end(params), p_);
  }

  std::string run(const char* s) {
    for (const char* c = s; *c != '\0'; ++c) {
      if (*c != '%') {
        out_ += *c;
      } else if (*++c == '\0') {
        break;
      } else {
        code(c);
      }
    }
    return out_;
  }

 private:
  void push(int v) {
    if (depth_ < kDepth) stack_[depth_++] = v;
  }
  int pop() { return depth_ > 0 ? stack_[--depth_] : 0; }

  // A variable named by the letter after c: a-z dynamic, A-Z static;
  // nullptr for any other byte.
  int* variable(const char*& c) {
    if (c[1] >= 'a' && c[1] <= 'z') return &dynamic_[*++c - 'a'];
    if (c[1] >= 'A' && c[1] <= 'Z') return &fixed_[*++c - 'A'];
    return nullptr;
  }

  // Runs the code whose letter c points at, leaving c on its last byte
  // (never past the string's NUL).
  void code(const char*& c) {
    for (const BinaryOperator& op : kBinaryOperators) {
      if (op.code == *c) {
        const int b = pop(), a = pop();
        push(op.apply(a, b));
        return;
      }
    }
    switch (*c) {
      case '%':
        out_ += '%';
        return;
      case 'c': {
        // A terminfo string holds no NUL: a zero goes out as 0x80, as the
        // library sends it.
        const int v = pop();
        out_ += static_cast<char>(v == 0 ? 0x80 : v);
        return;
      }
      case 'p':
        if (c[1] >= '1' && c[1] <= '9') push(p_[*++c - '1']);
        return;
      case 'P':
        if (int* v = variable(c)) *v = pop();
        return;
      case 'g':
        if (int* v = variable(c)) push(*v);
        return;
      case '\'':
        if (c[1] != '\0') {
          push(static_cast<unsigned char>(c[1]));
          c += c[2] == '\'' ? 2 : 1;
        }
        return;
      case '{': {
        int n = 0;
        for (++c; *c >= '0' && *c <= '9'; ++c) n = n * 10 + (*c - '0');
        if (*c != '}') --c;
        push(n);
        return;
      }
      case 'l':  // the length of a string parameter: there are none here
        pop();
        push(0);
        return;
      case 'i':
        ++p_[0];
        ++p_[1];
        return;
      case '!':
        push(pop() == 0 ? 1 : 0);
        return;
      case '~':
        push(~pop());
        return;
      case '?':
      case ';':
        return;
      case 't':
        if (pop() == 0) skip(c, true);
        return;
      case 'e':
        skip(c, false);  // the then-part ran: skip the else-part
        return;
      default:
        conversion(c);
    }
  }

  // From the byte after c, skips to the %e (to_else) or %; that ends the
  // current branch, past nested conditionals; c is left on that letter, or
  // on the last byte of the string.
  static void skip(const char*& c, bool to_else) {
    int level = 0;
    for (++c; *c != '\0'; ++c) {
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
    --c;  // on the NUL: the caller's loop must stop there, not past it
  }

  // A printf conversion: [:][flags][width][.precision] then d o x X (or s,
  // taken as d: no string parameters here).
  void conversion(const char*& c) {
    const char* start = *c == ':' ? c + 1 : c;
    const char* end = start;
    while (*end == '-' || *end == '+' || *end == '#' || *end == ' ' || *end == '0') ++end;
    while ((*end >= '0' && *end <= '9') || *end == '.') ++end;
    if (*end != 'd' && *end != 'o' && *end != 'x' && *end != 'X' && *end != 's') return;
    char format[24] = "%";
    std::size_t n = 1;
    for (const char* f = start; f <= end && n + 1 < sizeof format; ++f)
      format[n++] = *f == 's' ? 'd' : *f;
    format[n] = '\0';
    char number[48];
    std::snprintf(number, sizeof number, format, pop());
    out_ += number;
    c = end;
  }

  static constexpr int kDepth = 32;
  int p_[9];
  int stack_[kDepth];
  int depth_ = 0;
  int dynamic_[26] = {}, fixed_[26] = {};
  std::string out_;
};

}  // namespace

std::string expand_parameters(const char* s, const int (&params)[9]) {
  return ParameterMachine(params).run(s);
}

namespace {

template <typename Cap>
struct Name {
  Cap cap;
  const char* name;
};

// Every capability selkora reads, in the order of its enum; all are read
// at once when the entry is loaded.
constexpr Name<StringCap> kStrings[] = {
    {StringCap::kClear, "clear"}, {StringCap::kSmcup, "smcup"}, {StringCap::kRmcup, "rmcup"},
    {StringCap::kCivis, "civis"}, {StringCap::kCnorm, "cnorm"}, {StringCap::kCvvis, "cvvis"},
    {StringCap::kCr, "cr"},       {StringCap::kCup, "cup"},     {StringCap::kHpa, "hpa"},
    {StringCap::kVpa, "vpa"},     {StringCap::kBel, "bel"},     {StringCap::kEl, "el"},
    {StringCap::kEch, "ech"},     {StringCap::kRep, "rep"},     {StringCap::kSmir, "smir"},
    {StringCap::kRmir, "rmir"},   {StringCap::kIch1, "ich1"},   {StringCap::kIch, "ich"},
    {StringCap::kSgr0, "sgr0"},   {StringCap::kSgr, "sgr"},     {StringCap::kRev, "rev"},
    {StringCap::kSmul, "smul"},   {StringCap::kBlink, "blink"}, {StringCap::kBold, "bold"},
    {StringCap::kSetaf, "setaf"}, {StringCap::kSetf, "setf"},   {StringCap::kSetab, "setab"},
    {StringCap::kSmacs, "smacs"}, {StringCap::kRmacs, "rmacs"}, {StringCap::kAcsc, "acsc"},
    {StringCap::kSmkx, "smkx"},   {StringCap::kRmkx, "rmkx"},   {StringCap::kKmous, "kmous"},
    {StringCap::kU7, "u7"},       {StringCap::kKcuu1, "kcuu1"}, {StringCap::kKcud1, "kcud1"},
    {StringCap::kKcub1, "kcub1"}, {StringCap::kKcuf1, "kcuf1"}, {StringCap::kKnp, "knp"},
    {StringCap::kKpp, "kpp"},     {StringCap::kKhome, "khome"}, {StringCap::kKHOM, "kHOM"},
    {StringCap::kKf1, "kf1"},     {StringCap::kKf2, "kf2"},     {StringCap::kKf3, "kf3"},
    {StringCap::kKf4, "kf4"},     {StringCap::kKf5, "kf5"},     {StringCap::kKf6, "kf6"},
    {StringCap::kKf7, "kf7"},     {StringCap::kKf8, "kf8"},     {StringCap::kKf9, "kf9"},
    {StringCap::kKf10, "kf10"},   {StringCap::kKich1, "kich1"}, {StringCap::kKdch1, "kdch1"},
    {StringCap::kCuf, "cuf"},     {StringCap::kCub, "cub"},     {StringCap::kCud, "cud"},
    {StringCap::kCuu, "cuu"},     {StringCap::kDch, "dch"},     {StringCap::kIl, "il"},
    {StringCap::kDl, "dl"},       {StringCap::kCsr, "csr"},
};
constexpr Name<FlagCap> kFlags[] = {{FlagCap::kAm, "am"}, {FlagCap::kXenl, "xenl"}};
constexpr Name<NumberCap> kNumbers[] = {
    {NumberCap::kColors, "colors"}, {NumberCap::kLines, "lines"}, {NumberCap::kCols, "cols"}};

// Each table holds every name of its enum, row i for the value i.
template <typename Cap, std::size_t N>
constexpr bool in_enum_order(const Name<Cap> (&names)[N]) {
  if (N != static_cast<std::size_t>(Cap::kCount)) return false;
  for (std::size_t i = 0; i < N; ++i)
    if (static_cast<std::size_t>(names[i].cap) != i) return false;
  return true;
}
static_assert(in_enum_order(kStrings), "kStrings: one row per StringCap, in its order");
static_assert(in_enum_order(kFlags), "kFlags: one row per FlagCap, in its order");
static_assert(in_enum_order(kNumbers), "kNumbers: one row per NumberCap, in its order");

template <typename Cap>
constexpr std::size_t at(Cap cap) {
  return static_cast<std::size_t>(cap);
}

}  // namespace

const char* capability_name(StringCap cap) { return kStrings[at(cap)].name; }
const char* capability_name(FlagCap cap) { return kFlags[at(cap)].name; }
const char* capability_name(NumberCap cap) { return kNumbers[at(cap)].name; }

struct Terminfo::Entry {
  std::string strings[std::size(kStrings)];  // without their padding
  bool flags[std::size(kFlags)] = {};
  int numbers[std::size(kNumbers)] = {};
};

std::unique_ptr<Terminfo> Terminfo::load(const char* term, int fd) {
  // What the library gives, taken inside the guarded call without
  // allocating; copied afterwards.
  struct Call {
    const char* term;
    int fd;
    int err = 0;
    int result = -1;
    TERMINAL* made = nullptr;
    const char* strings[std::size(kStrings)] = {};
    int flags[std::size(kFlags)] = {};
    int numbers[std::size(kNumbers)] = {};
  } call{term, fd};
  TERMINAL* previous = cur_term;
  errno = 0;
  // The library crashes rather than fails when memory runs out while it
  // reads the entry, and a half-read entry can crash a later query too:
  // every query is made here, at once.
  const bool returned = Signals::guarded_call(
      [](void* p) {
        Call& c = *static_cast<Call*>(p);
        c.result = setupterm(const_cast<char*>(c.term), c.fd, &c.err);
        if (c.result != 0 || c.err != 1) return;
        c.made = cur_term;
        for (std::size_t i = 0; i < std::size(kStrings); ++i)
          c.strings[i] = tigetstr(const_cast<char*>(kStrings[i].name));
        for (std::size_t i = 0; i < std::size(kFlags); ++i)
          c.flags[i] = tigetflag(const_cast<char*>(kFlags[i].name));
        for (std::size_t i = 0; i < std::size(kNumbers); ++i)
          c.numbers[i] = tigetnum(const_cast<char*>(kNumbers[i].name));
      },
      &call);
  if (!returned) {
    // Nothing of the half-read entry is touched again.
    if (errno == ENOMEM) throw std::bad_alloc();
    return nullptr;
  }
  if (call.result != 0 || call.err != 1) {
    const bool no_memory = errno == ENOMEM;
    // A failed setupterm may leave a half-made entry behind.
    if (cur_term != previous && cur_term != nullptr) del_curterm(cur_term);
    set_curterm(previous);
    // The entry may well exist: memory ran out while it was read.
    if (no_memory) throw std::bad_alloc();
    return nullptr;
  }
  std::unique_ptr<Terminfo> t(new Terminfo);
  t->term_ = call.made;
  t->name_ = term;
  t->entry_ = std::make_unique<Entry>();
  for (std::size_t i = 0; i < std::size(kStrings); ++i)
    if (!absent(call.strings[i])) t->entry_->strings[i] = without_padding(call.strings[i]);
  for (std::size_t i = 0; i < std::size(kFlags); ++i) t->entry_->flags[i] = call.flags[i] > 0;
  for (std::size_t i = 0; i < std::size(kNumbers); ++i)
    t->entry_->numbers[i] = call.numbers[i] < 0 ? -1 : call.numbers[i];
  return t;
}

Terminfo::~Terminfo() {
  if (term_ == nullptr) return;
  struct Call {
    TERMINAL* term;
  } call{term_};
  Signals::guarded_call(
      [](void* p) {
        TERMINAL* t = static_cast<Call*>(p)->term;
        if (cur_term == t) set_curterm(nullptr);
        del_curterm(t);
      },
      &call);
}

const std::string& Terminfo::str(StringCap cap) const { return entry_->strings[at(cap)]; }

bool Terminfo::flag(FlagCap cap) const { return entry_->flags[at(cap)]; }

int Terminfo::num(NumberCap cap) const { return entry_->numbers[at(cap)]; }

std::string Terminfo::param(StringCap cap, int p1, int p2) const {
  const std::string& s = str(cap);
  if (s.empty()) return {};
  return expand_parameters(s.c_str(), {p1, p2});
}

std::string Terminfo::sgr(bool reverse, bool underline, bool blink, bool bold,
                          bool altcharset) const {
  const std::string& s = str(StringCap::kSgr);
  if (s.empty()) return {};
  // standout, underline, reverse, blink, dim, bold, invisible, protect, altcharset
  return expand_parameters(s.c_str(), {0, underline ? 1 : 0, reverse ? 1 : 0, blink ? 1 : 0, 0,
                                       bold ? 1 : 0, 0, 0, altcharset ? 1 : 0});
}

TerminalProbe probe_terminal(const char* tty_path, const char* term) {
  TerminalProbe p;
  const int fd = above_standard_streams(open(tty_path, O_RDWR | O_NOCTTY | O_CLOEXEC));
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
  } else if (p.terminfo->str(StringCap::kCup).empty()) {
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
