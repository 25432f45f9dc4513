// The terminfo parameter language (terminfo(5), "Parameterized Strings"):
// integer parameters put into a string capability, by an interpreter that
// gives what the tinfo library's tiparm gives wherever the library is
// defined and a sound result for every other string, and by a compiled form
// for the plain strings of cursor moves, which skips the interpreter.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace platform {

// The most one expansion gives: a conversion of the largest width the
// library keeps, with room to spare. A string of many such conversions
// (thousands fit in an entry) would give tens of megabytes for one cursor
// move; past this it gives nothing at all, never a sequence cut short.
constexpr std::size_t kLongestExpansion = 16384;

struct Expansion {
  std::string text;
  // The string went where tiparm itself is undefined: an int overflow (or
  // a division that traps), a printf format that C leaves undefined, a
  // parameter the library would take for a string, a read past the
  // string's end. The text is then selkora's own.
  bool beyond_library = false;
  // The text would have been longer than kLongestExpansion: it is empty.
  bool too_long = false;
};

// Puts params into s. Where tiparm is undefined: arithmetic wraps in 32
// bits (INT_MIN / -1 is INT_MIN, INT_MIN % -1 is 0, division by 0 gives 0),
// %{...} literals stop at INT_MAX, flags count wherever they stand in a
// conversion, %s puts in an empty string. Widths and precisions above
// 10000 drop the conversion's flags, as the library does, so a conversion
// never writes more than about 10000 bytes. A character of value 256 (a
// NUL) ends the text, as it ends the library's. A text longer than
// kLongestExpansion is given up (empty, too_long). Never reads past s's
// NUL; allocates only the result.
Expansion expand_parameters(const char* s, const int (&params)[9]);

// A string compiled once into literal text and the parameters it puts in,
// for strings made only of text, %%, %i and %pN%d or %pN%c, with %{K}%+,
// %{K}%-, %'c'%+ or %'c'%- between them: what cursor moves, erases and
// repeats are in nearly every entry.
class CompiledParameters {
 public:
  // Compiles s; false (and nothing compiled) when s holds anything else.
  bool compile(const char* s);
  bool compiled() const { return compiled_; }
  // Appends s with p1 and p2 put in (the other parameters 0): byte for
  // byte what expand_parameters gives (nothing where its text is too long).
  void expand(int p1, int p2, std::string* out) const;

 private:
  enum class Put : std::uint8_t { kDecimal, kCharacter };
  // expand() before the bound on its length.
  void expand_text(int p1, int p2, std::string* out) const;
  struct Step {
    std::uint16_t text_end;  // literal text_[previous end, text_end) goes first
    Put put;
    std::uint8_t param;  // 0-8
    bool incremented;    // by a %i before it (p1 and p2 only)
    std::int32_t add;
  };
  bool compiled_ = false;
  std::string text_;
  std::vector<Step> steps_;
};

}  // namespace platform
