// Random capability strings and parameters through selkora's parameter
// interpreter: no trap, no undefined behaviour (the sanitizers watch), a
// bounded result (nothing at all past kLongestExpansion), the compiled
// form equal to the interpreter wherever it takes the string, and the
// result equal to the tinfo library's tiparm wherever the library itself
// is defined.
//
// Where tiparm is defined: the interpreter notes every place the library
// is not (Expansion::beyond_library), and the library is only called for
// strings without one:
// - int arithmetic that overflows (+ - * /, a %{...} literal, a width
//   past INT_MAX) or traps (INT_MIN / -1, INT_MIN % -1);
// - a printf format C leaves undefined: a flag after the width or the
//   '.', '#' with d, '#' or '0' with s;
// - a parameter the library takes for a string (a %s or %l after %pN: it
//   would read a char* where an int was passed), or a %s or %l on an
//   empty stack (its stack pointer goes below the stack);
// - a string ending in %' (the library reads past the NUL).
// The library keeps its static variables (%PA to %PZ) from call to call,
// selkora zeroes them for every string: they are zeroed in the library
// before each comparison. The library's %x of a negative number is taken
// as defined: it prints the int's bits as unsigned, as every C library
// does.
//
// Input: 18 bytes of parameters (9 little-endian 16-bit numbers, 0x7FFF
// for INT_MAX and 0x8000 for INT_MIN), then the string (up to a NUL).
#include <term.h>

#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "platform/parameters.hpp"

#undef lines
#undef columns

// The library's cache of analysed strings, which grows with every new
// string; freed now and then.
extern "C" void _nc_free_tparm(TERMINAL*);

namespace {

constexpr std::size_t kHeader = 18;
// What one byte of a string can become at most: a conversion of the
// largest width the library keeps, and its sign or prefix.
constexpr std::size_t kMostPerByte = 10000 + 16;

int parameter(const std::uint8_t* p) {
  const auto v = static_cast<std::int16_t>(p[0] | p[1] << 8);
  return v == INT16_MAX ? INT_MAX : v == INT16_MIN ? INT_MIN : v;
}

std::string library(const char* s, const int (&p)[9]) {
  static const std::string kZeroed = [] {
    std::string z;
    for (char v = 'A'; v <= 'Z'; ++v) z += std::string("%{0}%P") + v;
    return z;
  }();
  static int calls = 0;
  if (++calls % 4096 == 0) _nc_free_tparm(cur_term);
  (void)tiparm(kZeroed.c_str());
  const char* out = tiparm(s, p[0], p[1], p[2], p[3], p[4], p[5], p[6], p[7], p[8]);
  return out == nullptr ? std::string() : std::string(out);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < kHeader) return 0;
  int params[9];
  for (int k = 0; k < 9; ++k) params[k] = parameter(data + 2 * k);
  const char* text = reinterpret_cast<const char*>(data + kHeader);
  const std::size_t length = strnlen(text, size - kHeader);
  // Exactly the string and its NUL: a read past it is caught.
  std::unique_ptr<char[]> s(new char[length + 1]);
  std::memcpy(s.get(), text, length);
  s[length] = '\0';

  const platform::Expansion mine = platform::expand_parameters(s.get(), params);
  if (mine.text.size() > kMostPerByte * (length + 1)) std::abort();
  if (mine.text.size() > platform::kLongestExpansion) std::abort();
  if (mine.too_long && !mine.text.empty()) std::abort();
  // Past the bound the library would give what selkora gives up.
  if (!mine.beyond_library && !mine.too_long && mine.text != library(s.get(), params)) std::abort();

  platform::CompiledParameters compiled;
  if (compiled.compile(s.get())) {
    std::string out;
    compiled.expand(params[0], params[1], &out);
    if (out != platform::expand_parameters(s.get(), {params[0], params[1]}).text) std::abort();
  }
  return 0;
}
