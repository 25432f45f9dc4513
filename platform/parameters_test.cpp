// The parameter language: what malformed and crafted strings give (each
// result is compared; the sanitizers watch for reads past the end and
// undefined arithmetic), the printf forms, and the compiled form against
// the interpreter.
#include "platform/parameters.hpp"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <memory>
#include <string>

namespace platform {
namespace {

// s on the heap in exactly its size: a read past its NUL is caught.
Expansion expand_exact(const std::string& s, const int (&params)[9]) {
  std::unique_ptr<char[]> copy(new char[s.size() + 1]);
  std::memcpy(copy.get(), s.c_str(), s.size() + 1);
  return expand_parameters(copy.get(), params);
}

struct Case {
  const char* s;
  int p1, p2;
  std::string text;
  bool beyond;  // where the library itself is undefined
};

// Malformed and crafted strings, and what each gives.
const Case kMalformed[] = {
    // Cut short: nothing of the code goes out.
    {"%", 3, 4, "", false},
    {"%5", 3, 4, "", false},
    {"%:", 3, 4, "", false},
    {"%p", 3, 4, "", false},
    {"%P", 3, 4, "", false},
    {"%g", 3, 4, "", false},
    {"%'", 3, 4, "", true},  // the library steps past the NUL
    {"%'x", 3, 4, "", false},
    {"%{12", 3, 4, "", false},
    {"%?%p1%t", 3, 4, "", false},
    {"%?%p1%tx%e", 3, 4, "x", false},
    {"%?%p1%tx%e", 0, 4, "", false},
    {"%?", 3, 4, "", false},
    {"x%e", 3, 4, "x", false},
    {"%p1%5.2", 3, 4, "", false},
    {"%p1%p2%+%d%", 3, 4, "7", false},
    {"%p1%d%", 3, 4, "3", false},
    // The byte after %p, %{n, %'c is taken whatever it is.
    {"%pxy", 3, 4, "y", false},
    {"%{12%d", 3, 4, "d", false},
    {"%'xy%c", 3, 4, "x", false},
    {"%'x'%c", 3, 4, "x", false},
    {"%PAb%gA%d", 3, 4, "b0", false},
    // Parameters the library does not see are 0; %p0 pushes nothing.
    {"%p9%d%p0%d", 3, 4, "00", false},
    // Arithmetic that traps or overflows in the library: defined here.
    {"%{2147483647}%~%{0}%~%/%d", 3, 4, "-2147483648", true},
    {"%{2147483647}%~%{0}%~%m%d", 3, 4, "0", true},
    {"%{99999999999}%d", 3, 4, "2147483647", true},
    {"%p1%{2147483647}%+%d", 1, 4, "-2147483648", true},
    {"%p1%p1%*%d", 65536, 4, "0", true},
    {"%p1%{1}%-%d", INT_MIN, 4, "2147483647", true},
    {"%{5}%{0}%/%d%{5}%{0}%m%d", 3, 4, "00", false},
    // A width too large drops the conversion's flags, as the library does.
    {"%p1%099999999d", 3, 4, "3", false},
    {"%p1%10001d|", 3, 4, "3|", false},
    {"%p1%5.3.2d", 3, 4, "3", false},
    {"%p1%099999999999d", 3, 4, "3", true},
    // '-' is a flag only after ':'; without it, it subtracts.
    {"%p1%:-5d|", 3, 4, "3    |", false},
    {"%p1%-5d", 3, 4, "5d", false},
    // Flags after the width: C leaves the library's printf undefined.
    {"%p1%5 d|", 3, 4, "    3|", true},
    {"%p1%.2#x", 255, 4, "0xff", true},
    {"%p1%#d", 3, 4, "3", true},
    // Characters: 0 goes out as 0x80; 256 is a NUL, which ends the string.
    {"a%p1%cb", 0, 4,
     "a\x80"
     "b",
     false},
    {"a%p1%cb", 256, 4, "a", false},
    {"%p1%c", 'A' + 512, 4, "A", false},
    // Strings: there are none, so %s puts in an empty one and %l gives 0.
    {"%{5}%5s|", 3, 4, "     |", false},
    {"%{5}%l%d", 3, 4, "0", false},
    {"%p1%s", 3, 4, "", true},         // the library would take parameter 1 for a string
    {"%{1}%Pa%l%d", 3, 4, "0", true},  // the library's stack pointer goes below its stack
    // The termcap form: without %pN the parameters are on the stack, and
    // %i puts its increments into the stack's two bottom places.
    {"%d;%d", 3, 4, "3;4", false},
    {"%i%d;%d", 3, 4, "5;4", false},
    // The stack holds 20 values; more are dropped.
    {"%{1}%{2}%{3}%{4}%{5}%{6}%{7}%{8}%{9}%{10}%{11}%{12}%{13}%{14}%{15}%{16}%{17}%{18}"
     "%{19}%{20}%{21}%d%d",
     3, 4, "2019", false},
    // %i once per string.
    {"%i%i%p1%d;%p2%d", 3, 4, "4;5", false},
    {"%p1%d%i%p1%d", 3, 4, "34", false},
    // Conditionals nested, else-if chains, %; and %e inside %%.
    {"%?%p1%t%?%p2%ta%eb%;%ec%;", 1, 0, "b", false},
    {"%?%p1%{1}%=%tone%e%p1%{2}%=%ttwo%eother%;", 2, 4, "two", false},
    {"%?%p1%t%%e%ex%;y", 0, 4, "xy", false},
    {"%?%p1%t%%;x%;y", 0, 4, "y", false},
    {"%{7}%PA%{8}%Pz%gA%d%gz%d%gq%d", 3, 4, "780", false},
};

TEST(Parameters, MalformedParameterStringsStopAtTheirEnd) {
  for (const Case& c : kMalformed) {
    SCOPED_TRACE(std::string("\"") + c.s + "\" (" + std::to_string(c.p1) + ", " +
                 std::to_string(c.p2) + ")");
    const Expansion e = expand_exact(c.s, {c.p1, c.p2});
    EXPECT_EQ(e.text, c.text);
    EXPECT_EQ(e.beyond_library, c.beyond);
  }
}

TEST(Parameters, PrintfFormsAsCPrintsThem) {
  const Case kCases[] = {
      {"%p1%d", -7, 0, "-7", false},
      {"%p1%5d|%p1%:-5d|", 42, 0, "   42|42   |", false},
      {"%p1%05d", -42, 0, "-0042", false},
      {"%p1%.4d", 42, 0, "0042", false},
      {"%p1%6.4d", -42, 0, " -0042", false},
      {"%p1%06.4d", 42, 0, "  0042", false},  // a precision drops the 0 flag
      {"%p1%.d|%p1%.0d", 0, 0, "|", false},
      {"%p1% d|%p1% d", 5, 0, " 5| 5", false},
      {"%p1% 4d", -5, 0, "  -5", false},
      {"%p1%x %p1%X %p1%o", 255, 0, "ff FF 377", false},
      {"%p1%x", -1, 0, "ffffffff", false},
      {"%p1%#x|%p1%#X|%p1%#o", 255, 0, "0xff|0XFF|0377", false},
      {"%p1%#x|%p1%#o|%p1%#.0o", 0, 0, "0|0|0", false},
      {"%p1%#08x", 255, 0, "0x0000ff", false},
      {"%p1%:-#8x|", 255, 0, "0xff    |", false},
      {"%p1%d", INT_MIN, 0, "-2147483648", false},
      {"%p1%:-010d|", 7, 0, "7         |", false},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(std::string("\"") + c.s + "\" (" + std::to_string(c.p1) + ")");
    const Expansion e = expand_exact(c.s, {c.p1, c.p2});
    EXPECT_EQ(e.text, c.text);
    EXPECT_EQ(e.beyond_library, c.beyond);
  }
  // The largest width the library keeps.
  EXPECT_EQ(expand_exact("%p1%010000d", {3}).text, std::string(9999, '0') + "3");
}

// The compiled form gives what the interpreter gives, byte for byte, and
// takes only the strings it can give exactly.
TEST(Parameters, CompiledFormGivesWhatTheInterpreterGives) {
  const char* const kCompiled[] = {
      "\x1b[%i%p1%d;%p2%dH",
      "\x1b[%p1%dX",
      "%p1%c\x1b[%p2%{1}%-%db",
      "\x1b[%p2%d;%p1%dR",
      "\x1b[%i%p2%dd%i",
      "%%%p1%d%%",
      "\x1b=%p1%{32}%+%c%p2%' '%+%c",
      "plain",
      "",
      "%p1%d%i%p1%d",
      "%p3%d%p9%c",
      "\x1b[%p1%{999999999}%+%d",
  };
  const int kValues[] = {0,   1,   2,   9,   10,   24, 79,   80,      99,
                         100, 254, 255, 256, 1000, -1, -256, INT_MAX, INT_MIN};
  for (const char* s : kCompiled) {
    SCOPED_TRACE(s);
    CompiledParameters c;
    ASSERT_TRUE(c.compile(s));
    for (int a : kValues) {
      for (int b : kValues) {
        std::string out = "kept ";
        c.expand(a, b, &out);
        EXPECT_EQ(out, "kept " + expand_parameters(s, {a, b}).text) << a << ", " << b;
      }
    }
  }
  for (const char* s :
       {"\x1b[%?%p1%t1%;m", "%p1%02d", "%d", "%p1%{1}%*%d", "%p1%{1}%+%x", "%p1%{1}%+%d%", "abc%",
        "%p1", "%p1%{1234567890}%+%d", "%'x'%d", "%p1%'x%+%d", "%p1%{1}%+%{1}%+%d"}) {
    CompiledParameters c;
    EXPECT_FALSE(c.compile(s)) << s;
    EXPECT_FALSE(c.compiled()) << s;
  }
}

std::string repeated(const std::string& s, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += s;
  return out;
}

// A string that would give more than kLongestExpansion gives nothing, in
// both forms; one that gives up to the bound is given whole, and what
// follows a NUL never counts.
TEST(Parameters, AnExpansionPastTheBoundGivesNothing) {
  const std::string wide = "%p1%10000d";  // 10000 bytes for one conversion
  const std::string literal(kLongestExpansion + 1, 'x');
  struct Bounded {
    const char* name;
    std::string s;
    int p1;
    std::size_t length;  // of the text
    bool too_long;
  };
  const Bounded kCases[] = {
      {"one conversion of the largest width", wide, 3, 10000, false},
      {"two of them", wide + wide, 3, 0, true},
      {"a thousand of them", repeated(wide, 1000), 3, 0, true},
      {"one past the bound in literal text", literal, 3, 0, true},
      {"exactly the bound", std::string(kLongestExpansion, 'x'), 3, kLongestExpansion, false},
      {"past the bound only after a NUL", "ab%p1%c" + wide + wide, 256, 2, false},
      {"past the bound only in a branch not taken", "%?%p1%t" + wide + wide + "%;", 0, 0, false},
      {"past the bound in the branch taken", "%?%p1%t" + wide + wide + "%;", 1, 0, true},
  };
  for (const Bounded& c : kCases) {
    SCOPED_TRACE(c.name);
    const Expansion e = expand_exact(c.s, {c.p1, 4});
    EXPECT_EQ(e.text.size(), c.length);
    EXPECT_EQ(e.too_long, c.too_long);
  }
  for (const std::string& s : {literal, "ab%p1%c" + literal, "%p1%d" + literal.substr(1)}) {
    CompiledParameters c;
    ASSERT_TRUE(c.compile(s.c_str()));
    for (int p1 : {3, 256}) {
      std::string out = "kept ";
      c.expand(p1, 4, &out);
      EXPECT_EQ(out, "kept " + expand_exact(s, {p1, 4}).text) << s.substr(0, 8) << " " << p1;
    }
  }
}

}  // namespace
}  // namespace platform
