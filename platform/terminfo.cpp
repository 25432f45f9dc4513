// The terminfo entry through the tinfo library: setupterm() once per probe,
// the capabilities read with tigetstr/tigetflag/tigetnum, and the entry
// freed with del_curterm(). Parameters are put in by selkora's own
// interpreter (parameters.hpp) rather than by tiparm(), whose buffer, when
// memory runs out, ends the process from inside the library, and whose
// arithmetic a crafted entry can make trap.
#include "platform/terminfo.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <iterator>
#include <new>

#include "platform/descriptors.hpp"
#include "platform/parameters.hpp"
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

}  // namespace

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
    {StringCap::kSmul, "smul"},   {StringCap::kRmul, "rmul"},   {StringCap::kSmso, "smso"},
    {StringCap::kRmso, "rmso"},   {StringCap::kBlink, "blink"}, {StringCap::kBold, "bold"},
    {StringCap::kSetaf, "setaf"}, {StringCap::kSetf, "setf"},   {StringCap::kSetab, "setab"},
    {StringCap::kSmacs, "smacs"}, {StringCap::kRmacs, "rmacs"}, {StringCap::kAcsc, "acsc"},
    {StringCap::kEnacs, "enacs"},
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

// The capabilities that take parameters.
constexpr StringCap kParameterised[] = {
    StringCap::kCup, StringCap::kHpa, StringCap::kVpa,   StringCap::kEch,  StringCap::kRep,
    StringCap::kIch, StringCap::kSgr, StringCap::kSetaf, StringCap::kSetf, StringCap::kSetab,
    StringCap::kCuf, StringCap::kCub, StringCap::kCud,   StringCap::kCuu,  StringCap::kDch,
    StringCap::kIl,  StringCap::kDl,  StringCap::kCsr};
// No entry of the terminfo database expands one of them to more than about
// 100 bytes; a string that gives more (padded to thousands of columns by
// its widths) would make every paint megabytes long.
constexpr std::size_t kLongestParameterised = 1024;

bool expands_too_long(const std::string& s) {
  for (int v : {0, 1, 255}) {
    const Expansion e = expand_parameters(s.c_str(), {v, v, v, v, v, v, v, v, v});
    if (e.too_long || e.text.size() > kLongestParameterised) return true;
  }
  return false;
}

}  // namespace

const char* capability_name(StringCap cap) { return kStrings[at(cap)].name; }
const char* capability_name(FlagCap cap) { return kFlags[at(cap)].name; }
const char* capability_name(NumberCap cap) { return kNumbers[at(cap)].name; }

struct Terminfo::Entry {
  std::string strings[std::size(kStrings)];  // without their padding
  CompiledParameters compiled[std::size(kStrings)];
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
  for (std::size_t i = 0; i < std::size(kStrings); ++i) {
    if (absent(call.strings[i])) continue;
    t->entry_->strings[i] = without_padding(call.strings[i]);
  }
  // A parameter string that expands too far counts as absent: the painter
  // does without it.
  for (StringCap cap : kParameterised)
    if (expands_too_long(t->entry_->strings[at(cap)])) t->entry_->strings[at(cap)].clear();
  for (std::size_t i = 0; i < std::size(kStrings); ++i)
    t->entry_->compiled[i].compile(t->entry_->strings[i].c_str());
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
  std::string s;
  append_param(cap, p1, p2, &s);
  return s;
}

void Terminfo::append_param(StringCap cap, int p1, int p2, std::string* out) const {
  const std::string& s = str(cap);
  if (s.empty()) return;
  const CompiledParameters& compiled = entry_->compiled[at(cap)];
  if (compiled.compiled())
    compiled.expand(p1, p2, out);
  else
    *out += expand_parameters(s.c_str(), {p1, p2}).text;
}

std::string Terminfo::sgr(bool reverse, bool underline, bool blink, bool bold,
                          bool altcharset) const {
  const std::string& s = str(StringCap::kSgr);
  if (s.empty()) return {};
  // standout, underline, reverse, blink, dim, bold, invisible, protect, altcharset
  return expand_parameters(s.c_str(), {0, underline ? 1 : 0, reverse ? 1 : 0, blink ? 1 : 0, 0,
                                       bold ? 1 : 0, 0, 0, altcharset ? 1 : 0})
      .text;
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
