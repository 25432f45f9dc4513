// The parameter language, as the tinfo library reads it: every code first
// takes the printf flags that may precede it, strings without a %pN get
// their parameters on the stack beforehand (the termcap form), the byte
// after %p, %P, %g, %{n and %'c is always taken, and the stack holds 20
// values. Where the library's own arithmetic, printf or reading would be
// undefined, the result here is defined and noted.
#include "platform/parameters.hpp"

#include <algorithm>
#include <climits>
#include <cstring>

namespace platform {

namespace {

constexpr int kStackSize = 20;
constexpr int kVariables = 26;
constexpr int kParameters = 9;
// A width or precision above this drops the conversion's flags, width
// and precision (the library's own bound).
constexpr int kMaxWidth = 10000;

bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool is_upper(char c) { return c >= 'A' && c <= 'Z'; }
bool is_lower(char c) { return c >= 'a' && c <= 'z'; }

// 32-bit two's complement, whatever v is.
int wrap(std::int64_t v) { return static_cast<int>(static_cast<std::uint32_t>(v)); }

// The operators of two operands: x under y on the stack. *beyond is set
// where the library's int arithmetic overflows or traps.
struct BinaryOperator {
  char code;
  int (*apply)(int x, int y, bool* beyond);
};
int noted(std::int64_t exact, bool* beyond) {
  if (exact < INT_MIN || exact > INT_MAX) *beyond = true;
  return wrap(exact);
}
constexpr BinaryOperator kBinaryOperators[] = {
    {'+', [](int x, int y, bool* b) { return noted(std::int64_t{x} + y, b); }},
    {'-', [](int x, int y, bool* b) { return noted(std::int64_t{x} - y, b); }},
    {'*', [](int x, int y, bool* b) { return noted(std::int64_t{x} * y, b); }},
    {'/', [](int x, int y, bool* b) { return y == 0 ? 0 : noted(std::int64_t{x} / y, b); }},
    {'m',
     [](int x, int y, bool* b) {
       if (y == 0) return 0;
       if (y == -1 && x == INT_MIN) *b = true;  // the division behind it traps
       return static_cast<int>(std::int64_t{x} % y);
     }},
    {'&', [](int x, int y, bool*) { return x & y; }},
    {'|', [](int x, int y, bool*) { return x | y; }},
    {'^', [](int x, int y, bool*) { return x ^ y; }},
    {'=', [](int x, int y, bool*) { return x == y ? 1 : 0; }},
    {'<', [](int x, int y, bool*) { return x < y ? 1 : 0; }},
    {'>', [](int x, int y, bool*) { return x > y ? 1 : 0; }},
    {'A', [](int x, int y, bool*) { return x != 0 && y != 0 ? 1 : 0; }},
    {'O', [](int x, int y, bool*) { return x != 0 || y != 0 ? 1 : 0; }},
};

const BinaryOperator* binary_operator(char c) {
  for (const BinaryOperator& op : kBinaryOperators)
    if (op.code == c) return &op;
  return nullptr;
}

// The printf part of a code: [:][flags][width][.precision], read as the
// library reads it ('-' only after ':', flags and digits in any order).
struct Format {
  bool minus = false, sharp = false, space = false, zero = false;
  int width = 0;
  int precision = -1;  // none
  // As C's printf takes it: no flag after the width or the '.'.
  bool well_formed = true;
};

// Reads the flags from s[*i] on; *i is left on the code's letter (or the
// string's NUL).
Format parse_format(const char* s, std::size_t* i, bool* beyond) {
  Format f;
  bool allow_minus = false, dot = false, too_wide = false, flag_late = false, past_flags = false;
  std::int64_t value = 0, width = 0;
  for (bool done = false; s[*i] != '\0' && !done;) {
    const char c = s[*i];
    if (c == 'c' || c == 'd' || c == 'o' || c == 'x' || c == 'X' || c == 's') {
      done = true;
    } else if (c == '.') {
      too_wide = too_wide || dot;
      if (!dot) width = value;
      dot = past_flags = true;
      value = 0;
      ++*i;
    } else if (c == '#' || c == ' ' || (c == '-' && allow_minus)) {
      (c == '#' ? f.sharp : c == ' ' ? f.space : f.minus) = true;
      flag_late = flag_late || past_flags;
      ++*i;
    } else if (c == ':') {
      allow_minus = true;
      ++*i;
    } else if (is_digit(c)) {
      if (c == '0' && value == 0 && !dot) {
        f.zero = true;
      } else {
        past_flags = true;
      }
      value = value * 10 + (c - '0');
      if (value > INT_MAX) {
        *beyond = true;  // the library's int overflows
        value = INT_MAX;
      }
      too_wide = too_wide || value > kMaxWidth;
      ++*i;
    } else {
      done = true;
    }
  }
  if (too_wide) return Format{};
  f.width = static_cast<int>(dot ? width : value);
  if (dot) f.precision = static_cast<int>(value);
  f.well_formed = !flag_late;
  return f;
}

// v by a d, o, x or X conversion of format f, appended to *out.
void put_number(const Format& f, char conversion, int v, std::string* out) {
  const bool negative = conversion == 'd' && v < 0;
  std::uint64_t magnitude = conversion != 'd' ? static_cast<std::uint32_t>(v)
                            : negative        ? static_cast<std::uint64_t>(-std::int64_t{v})
                                              : static_cast<std::uint64_t>(v);
  const unsigned base = conversion == 'd' ? 10 : conversion == 'o' ? 8 : 16;
  const char* digit_set = conversion == 'X' ? "0123456789ABCDEF" : "0123456789abcdef";
  char digits[24];
  int n = 0;
  for (; magnitude != 0; magnitude /= base) digits[n++] = digit_set[magnitude % base];
  if (n == 0 && f.precision != 0) digits[n++] = '0';
  const int precision_zeros = std::max(f.precision - n, 0);
  // The alternative form of %o: a leading 0.
  const bool octal_zero =
      f.sharp && conversion == 'o' && precision_zeros == 0 && (n == 0 || digits[n - 1] != '0');
  const char* prefix = negative                          ? "-"
                       : conversion == 'd' && f.space    ? " "
                       : f.sharp && v != 0 && base == 16 ? (conversion == 'X' ? "0X" : "0x")
                                                         : "";
  const int body =
      static_cast<int>(std::strlen(prefix)) + precision_zeros + (octal_zero ? 1 : 0) + n;
  const int pad = std::max(f.width - body, 0);
  const bool zero_pad = f.zero && !f.minus && f.precision < 0;
  if (!f.minus && !zero_pad) out->append(static_cast<std::size_t>(pad), ' ');
  out->append(prefix);
  if (zero_pad) out->append(static_cast<std::size_t>(pad), '0');
  out->append(static_cast<std::size_t>(precision_zeros + (octal_zero ? 1 : 0)), '0');
  while (n > 0) out->push_back(digits[--n]);
  if (f.minus) out->append(static_cast<std::size_t>(pad), ' ');
}

// v as %d puts it, appended to *out.
void put_decimal(int v, std::string* out) {
  char digits[12];
  int n = 0;
  std::uint32_t magnitude =
      v < 0 ? 0u - static_cast<std::uint32_t>(v) : static_cast<std::uint32_t>(v);
  do {
    digits[n++] = static_cast<char>('0' + magnitude % 10);
    magnitude /= 10;
  } while (magnitude != 0);
  if (v < 0) out->push_back('-');
  while (n > 0) out->push_back(digits[--n]);
}

// What the library finds before it runs a string: the highest %pN, and how
// many values the termcap form takes from the stack (at most 2).
struct Analysis {
  int highest = 0;
  int termcap_values = 0;
};

Analysis analyse(const char* s, std::size_t length, bool* beyond) {
  Analysis a;
  int last_pushed = -1, level = -1, number = 0;
  auto counted = [&] {
    if (level < 0 && number < 2) ++number;
  };
  for (std::size_t i = 0; i < length;) {
    if (s[i] == '%') {
      ++i;
      (void)parse_format(s, &i, beyond);
      const char c = s[i];
      if (c == 'd' || c == 'o' || c == 'x' || c == 'X' || c == 'c') {
        if (last_pushed <= 0) counted();
        --level;
        last_pushed = -1;
      } else if (c == 'l' || c == 's') {
        // After %pN the library takes parameter N for a string.
        if (last_pushed > 0) *beyond = true;
        if (last_pushed > 0) --level;
        counted();
      } else if (c == 'p') {
        const int n = s[++i] - '0';
        if (n >= 0 && n <= kParameters) {
          ++level;
          last_pushed = n;
          a.highest = std::max(a.highest, n);
        }
      } else if (c == 'P') {
        ++i;
      } else if (c == 'g' || c == '{') {
        ++level;
        ++i;
        while (c == '{' && is_digit(s[i])) ++i;
      } else if (c == '\'') {
        ++level;
        last_pushed = -1;
        if (i + 2 > length) {
          *beyond = true;  // the library steps past the NUL
          break;
        }
        i += 2;
      } else if (binary_operator(c) != nullptr || c == '!' || c == '~') {
        counted();
        if (c != '!' && c != '~') --level;
        last_pushed = -1;
      }
    }
    if (s[i] != '\0') ++i;
  }
  a.termcap_values = std::min(number, kParameters);
  return a;
}

class Machine {
 public:
  Machine(const char* s, const int (&params)[kParameters]) : s_(s), length_(std::strlen(s)) {
    std::copy(std::begin(params), std::end(params), params_);
  }

  Expansion run() {
    const Analysis a = analyse(s_, length_, &result_.beyond_library);
    // Parameters past what the library finds it takes are 0 there.
    for (int k = std::max(a.highest, a.termcap_values); k < kParameters; ++k) params_[k] = 0;
    termcap_ = a.highest == 0;
    for (int k = a.termcap_values - 1; termcap_ && k >= 0; --k) push(params_[k]);
    for (std::size_t i = 0; i < length_;) {
      if (s_[i] != '%') {
        result_.text += s_[i];
      } else {
        ++i;
        const Format f = parse_format(s_, &i, &result_.beyond_library);
        code(f, &i);
      }
      if (!bounded()) return std::move(result_);
      if (s_[i] == '\0') break;
      ++i;
    }
    // A character of value 0 mod 256 ended the library's string there.
    result_.text.resize(std::strlen(result_.text.c_str()));
    return std::move(result_);
  }

 private:
  // After each step, which adds at most one conversion: what follows a
  // NUL is dropped at once, and a text past kLongestExpansion is given up
  // (false).
  bool bounded() {
    std::string& text = result_.text;
    if (!ended_) {
      const void* nul = std::memchr(text.data() + scanned_, '\0', text.size() - scanned_);
      ended_ = nul != nullptr;
      scanned_ = ended_ ? static_cast<std::size_t>(static_cast<const char*>(nul) - text.data())
                        : text.size();
    }
    if (ended_) text.resize(scanned_);
    if (text.size() <= kLongestExpansion) return true;
    text.clear();
    result_.too_long = true;
    return false;
  }
  void push(int v) {
    if (depth_ < kStackSize) stack_[depth_++] = v;
  }
  int pop() { return depth_ > 0 ? stack_[--depth_] : 0; }
  // The library's pop of a string: on an empty stack it leaves its stack
  // pointer below the stack.
  void pop_string() {
    if (depth_ == 0) result_.beyond_library = true;
    (void)pop();
  }
  int* variable(char c) {
    if (is_upper(c)) return &fixed_[c - 'A'];
    if (is_lower(c)) return &dynamic_[c - 'a'];
    return nullptr;
  }

  void code(const Format& f, std::size_t* i);
  void character(std::size_t* i);
  void literal(std::size_t* i);
  void skip(std::size_t* i, bool to_else) const;
  void increment();

  const char* s_;
  std::size_t length_;
  int params_[kParameters];
  int stack_[kStackSize] = {};
  int depth_ = 0;
  int dynamic_[kVariables] = {}, fixed_[kVariables] = {};
  bool termcap_ = false, incremented_ = false;
  bool ended_ = false;       // the text holds a NUL, at scanned_
  std::size_t scanned_ = 0;  // text before this holds no NUL
  Expansion result_;
};

// Runs the code whose letter is s_[*i], leaving *i on the last byte it
// took (never past the string's NUL).
void Machine::code(const Format& f, std::size_t* i) {
  const char c = s_[*i];
  if (const BinaryOperator* op = binary_operator(c)) {
    const int y = pop(), x = pop();
    push(op->apply(x, y, &result_.beyond_library));
    return;
  }
  switch (c) {
    case '%':
      result_.text += '%';
      return;
    case 'd':
    case 'o':
    case 'x':
    case 'X':
      if (!f.well_formed || (f.sharp && c == 'd')) result_.beyond_library = true;
      put_number(f, c, pop(), &result_.text);
      return;
    case 'c': {
      const int v = pop();
      result_.text += static_cast<char>(v == 0 ? 0x80 : v);  // a string holds no NUL
      return;
    }
    case 's':
      pop_string();
      if (!f.well_formed || f.sharp || f.zero) result_.beyond_library = true;
      result_.text.append(static_cast<std::size_t>(f.width), ' ');
      return;
    case 'l':
      pop_string();
      push(0);
      return;
    case 'p':
      ++*i;
      if (s_[*i] >= '1' && s_[*i] <= '9') push(params_[s_[*i] - '1']);
      return;
    case 'P':
      if (int* v = variable(s_[++*i])) *v = pop();
      return;
    case 'g':
      if (int* v = variable(s_[++*i])) push(*v);
      return;
    case '\'':
      character(i);
      return;
    case '{':
      literal(i);
      return;
    case '!':
      push(pop() == 0 ? 1 : 0);
      return;
    case '~':
      push(~pop());
      return;
    case 'i':
      increment();
      return;
    case 't':
      if (pop() == 0) skip(i, true);
      return;
    case 'e':
      skip(i, false);  // the then-part ran: past the else-part
      return;
    default:  // %? and %; mark places only; an unknown code does nothing
      return;
  }
}

// %'c': the byte after the quote, and the byte after it taken as well.
void Machine::character(std::size_t* i) {
  push(static_cast<unsigned char>(s_[++*i]));
  if (*i == length_) {
    result_.beyond_library = true;  // the library steps past the NUL
    return;
  }
  ++*i;  // the closing quote, or whatever stands there
}

// %{n}: the digits, stopped at INT_MAX; *i is left on the byte after them.
void Machine::literal(std::size_t* i) {
  std::int64_t n = 0;
  for (++*i; is_digit(s_[*i]); ++*i) {
    n = n * 10 + (s_[*i] - '0');
    if (n > INT_MAX) {
      result_.beyond_library = true;
      n = INT_MAX;
    }
  }
  push(static_cast<int>(n));
}

// %i: the first two parameters, once per string; in the termcap form the
// library puts them into the stack's two bottom places as well.
void Machine::increment() {
  if (incremented_) return;
  incremented_ = true;
  params_[0] = wrap(std::int64_t{params_[0]} + 1);
  params_[1] = wrap(std::int64_t{params_[1]} + 1);
  if (termcap_) {
    stack_[0] = params_[0];
    stack_[1] = params_[1];
  }
}

// From the byte after *i, skips to the %e (to_else) or %; that ends the
// current branch, past nested conditionals; *i is left on that letter, or
// on the string's NUL.
void Machine::skip(std::size_t* i, bool to_else) const {
  int level = 0;
  for (++*i; s_[*i] != '\0';) {
    if (s_[*i] == '%') {
      const char c = s_[++*i];
      if (c == '?') {
        ++level;
      } else if (c == ';') {
        if (level == 0) return;
        --level;
      } else if (c == 'e' && level == 0 && to_else) {
        return;
      }
    }
    if (s_[*i] != '\0') ++*i;
  }
}

}  // namespace

Expansion expand_parameters(const char* s, const int (&params)[9]) {
  return Machine(s, params).run();
}

namespace {

// A constant added to or taken from a parameter: %{K}%+, %{K}%-, %'c'%+ or
// %'c'%- at *c; false (and *c unmoved) for anything else.
bool read_adjustment(const char** c, std::int32_t* add) {
  const char* p = *c;
  std::int32_t k = 0;
  if (std::strncmp(p, "%{", 2) == 0) {
    p += 2;
    int digits = 0;
    for (; is_digit(*p) && digits < 9; ++p, ++digits) k = k * 10 + (*p - '0');
    if (digits == 0 || *p++ != '}') return false;
  } else if (p[0] == '%' && p[1] == '\'' && p[2] != '\0' && p[3] == '\'') {
    k = static_cast<unsigned char>(p[2]);
    p += 4;
  } else {
    return false;
  }
  if (p[0] != '%' || (p[1] != '+' && p[1] != '-')) return false;
  *add = p[1] == '+' ? k : -k;
  *c = p + 2;
  return true;
}

}  // namespace

bool CompiledParameters::compile(const char* s) {
  compiled_ = false;
  text_.clear();
  steps_.clear();
  bool incremented = false;
  for (const char* c = s; *c != '\0';) {
    if (c[0] != '%') {
      text_ += *c++;
    } else if (c[1] == '%') {
      text_ += '%';
      c += 2;
    } else if (c[1] == 'i') {
      incremented = true;
      c += 2;
    } else if (c[1] == 'p' && c[2] >= '1' && c[2] <= '9') {
      const int param = c[2] - '1';
      Step step{static_cast<std::uint16_t>(text_.size()), Put::kDecimal,
                static_cast<std::uint8_t>(param), incremented && param < 2, 0};
      c += 3;
      read_adjustment(&c, &step.add);
      if (c[0] != '%' || (c[1] != 'd' && c[1] != 'c')) return false;
      if (c[1] == 'c') step.put = Put::kCharacter;
      c += 2;
      steps_.push_back(step);
    } else {
      return false;
    }
    if (text_.size() > UINT16_MAX) return false;
  }
  compiled_ = true;
  return true;
}

void CompiledParameters::expand(int p1, int p2, std::string* out) const {
  const std::size_t start = out->size();
  expand_text(p1, p2, out);
  if (out->size() - start > kLongestExpansion) out->resize(start);
}

void CompiledParameters::expand_text(int p1, int p2, std::string* out) const {
  std::size_t from = 0;
  for (const Step& step : steps_) {
    out->append(text_, from, step.text_end - from);
    from = step.text_end;
    int v = step.param == 0 ? p1 : step.param == 1 ? p2 : 0;
    if (step.incremented) v = wrap(std::int64_t{v} + 1);
    v = wrap(std::int64_t{v} + step.add);
    if (step.put == Put::kDecimal) {
      put_decimal(v, out);
    } else if (v == 0) {
      out->push_back(static_cast<char>(0x80));
    } else if ((v & 0xFF) == 0) {
      return;  // a NUL ends the string
    } else {
      out->push_back(static_cast<char>(v));
    }
  }
  out->append(text_, from, std::string::npos);
}

}  // namespace platform
