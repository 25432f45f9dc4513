// The formatter: one pass over the format, each conversion emitted as it is
// read; padding goes out in blocks of blanks, so a width costs no memory.
#include "platform/format.hpp"

#include <algorithm>
#include <climits>
#include <cstring>

namespace platform {

namespace {

// Widths and precisions beyond this are taken as this.
constexpr int kMaxWidth = 1 << 16;

// Nothing goes out for n of 0 or less, so callers may pass a padding of 0. A long run is cut into
// blocks: n = 150 with blocks of 64 gives 64, 64 and 22.
void repeat(FormatSink& sink, char c, int n, Piece piece) {
  static constexpr char kBlanks[] =
      "                                                                ";
  static constexpr char kZeros[] =
      "0000000000000000000000000000000000000000000000000000000000000000";
  const char* block = c == '0' ? kZeros : kBlanks;
  // The block length is taken from kBlanks but used for both strings, so kZeros must be at least
  // as long or the view would run past its end.
  constexpr int kBlock = sizeof kBlanks - 1;
  while (n > 0) {
    const int k = std::min(n, kBlock);
    sink.put(std::string_view(block, static_cast<std::size_t>(k)), piece);
    n -= k;
  }
}

// One parsed conversion. Width lies between 0 and kMaxWidth. Precision -1 (none) differs from 0,
// which empties a %s and prints no digits for the number 0.
struct Spec {
  bool left = false, zero = false;
  int width = 0;
  int precision = -1;  // none
  int longs = 0;
};

// An integer: sign, zeros up to the precision, digits, padded to the width.
void put_integer(FormatSink& sink, const Spec& s, bool negative, unsigned long long magnitude,
                 unsigned base, bool upper) {
  // Enough for the bases 10 and 16 that format() passes; base 2 would need 64.
  char digits[24];  // 2^64 in decimal has 20 digits
  int n = 0;
  const char* alphabet = upper ? "0123456789ABCDEF" : "0123456789abcdef";
  // Digits come out lowest first and are reversed below. The loop runs once even for 0, which
  // gives the single digit that the precision test looks for.
  do {
    digits[n++] = alphabet[magnitude % base];
    magnitude /= base;
  } while (magnitude != 0);
  if (s.precision == 0 && n == 1 && digits[0] == '0') n = 0;  // printf prints nothing for 0
  std::reverse(digits, digits + n);
  const int zeros = std::max(0, s.precision - n);
  const int body = (negative ? 1 : 0) + zeros + n;
  const int padding = std::max(0, s.width - body);
  // A "-" flag or a precision cancels the "0" flag. For -42, "%08d" gives "-0000042" (padding 5,
  // as zeros after the sign), while "%08.5d" gives "  -00042" (3 zeros from the precision, 2
  // blanks before the sign).
  const bool zero_pad = s.zero && !s.left && s.precision < 0;
  if (!s.left && !zero_pad) repeat(sink, ' ', padding, Piece::kNumber);
  if (negative) sink.put("-", Piece::kNumber);
  if (zero_pad) repeat(sink, '0', padding, Piece::kNumber);
  repeat(sink, '0', zeros, Piece::kNumber);
  sink.put(std::string_view(digits, static_cast<std::size_t>(n)), Piece::kNumber);
  if (s.left) repeat(sink, ' ', padding, Piece::kNumber);
}

// The caller has already applied the precision. Padding is marked kFormat here, unlike a number's,
// so that the sink sees only the argument's own bytes as kArgument.
void put_text(FormatSink& sink, const Spec& s, std::string_view text) {
  const int padding =
      std::max(0, s.width - static_cast<int>(std::min<std::size_t>(text.size(), INT_MAX)));
  if (!s.left) repeat(sink, ' ', padding, Piece::kFormat);
  sink.put(text, Piece::kArgument);
  if (s.left) repeat(sink, ' ', padding, Piece::kFormat);
}

// Leaves f on the first byte that is no digit; no digits give 0, so "%.d" has precision 0. Capping
// at each step keeps n * 10 from overflowing: "99999" ends as 65536.
int read_number(const char*& f) {
  int n = 0;
  for (; *f >= '0' && *f <= '9'; ++f) n = std::min(kMaxWidth, n * 10 + (*f - '0'));
  return n;
}

}  // namespace

void format(const char* f, std::va_list ap, FormatSink& sink) {
  while (*f != '\0') {
    if (*f != '%') {
      const char* run = f;
      while (*f != '\0' && *f != '%') ++f;
      sink.put(std::string_view(run, static_cast<std::size_t>(f - run)), Piece::kFormat);
      continue;
    }
    // Kept so that an unknown conversion can be written out whole, from its percent sign on.
    const char* start = f++;
    Spec s;
    // Leading zeros are taken here as flags, before the width is read: "%08d" is the flag 0 and
    // width 8.
    for (; *f == '-' || *f == '0'; ++f) (*f == '-' ? s.left : s.zero) = true;
    if (*f == '*') {
      const int w = va_arg(ap, int);
      if (w < 0) s.left = true;
      // INT_MIN has no positive counterpart in int, so it is singled out before the negation.
      s.width = w == INT_MIN ? 0 : std::min(kMaxWidth, w < 0 ? -w : w);
      ++f;
    } else {
      s.width = read_number(f);
    }
    if (*f == '.') {
      ++f;
      if (*f == '*') {
        const int p = va_arg(ap, int);
        s.precision = p < 0 ? -1 : std::min(kMaxWidth, p);  // a negative one counts as none
        ++f;
      } else {
        s.precision = read_number(f);
      }
    }
    // An h changes nothing: a short arrives promoted to int and is printed as that int.
    for (; *f == 'F' || *f == 'N' || *f == 'h' || *f == 'l'; ++f)
      if (*f == 'l') ++s.longs;
    const char conversion = *f;
    // A format that ends inside a conversion must not be stepped past its NUL; the default case
    // then writes the unfinished text and the outer loop stops.
    if (conversion != '\0') ++f;
    switch (conversion) {
      case '%':
        sink.put("%", Piece::kFormat);
        break;
      case 'd':
      case 'i': {
        const long long v = s.longs >= 2   ? va_arg(ap, long long)
                            : s.longs == 1 ? va_arg(ap, long)
                                           : va_arg(ap, int);
        // Negated as unsigned, because -v would overflow for the lowest long long.
        const unsigned long long magnitude =
            v < 0 ? 0ULL - static_cast<unsigned long long>(v) : static_cast<unsigned long long>(v);
        put_integer(sink, s, v < 0, magnitude, 10, false);
        break;
      }
      case 'u':
      case 'x':
      case 'X': {
        const unsigned long long v = s.longs >= 2   ? va_arg(ap, unsigned long long)
                                     : s.longs == 1 ? va_arg(ap, unsigned long)
                                                    : va_arg(ap, unsigned);
        put_integer(sink, s, false, v, conversion == 'u' ? 10 : 16, conversion == 'X');
        break;
      }
      case 's': {
        const char* text = va_arg(ap, const char*);
        if (text == nullptr) text = "(null)";
        // With a precision, no byte past it is read, so the argument needs no NUL within that
        // length. "(null)" is cut as well: "%.3s" gives "(nu".
        const std::size_t n = s.precision >= 0
                                  ? strnlen(text, static_cast<std::size_t>(s.precision))
                                  : std::strlen(text);
        put_text(sink, s, std::string_view(text, n));
        break;
      }
      case 'c': {
        const char c = static_cast<char>(va_arg(ap, int));
        put_text(sink, s, std::string_view(&c, 1));
        break;
      }
      default:  // not a conversion selkora knows: the text as it stands
        sink.put(std::string_view(start, static_cast<std::size_t>(f - start)), Piece::kFormat);
    }
  }
}

}  // namespace platform
