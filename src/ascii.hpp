// ASCII character tests and case folding for selkora's own words, answers
// and numbers. They never consult the locale, which the program sets for
// the terminal's sake.
#pragma once

namespace selkora {

// 'a'..'z' become 'A'..'Z'; every other value is returned as it is.
constexpr int ascii_upper(int c) { return c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c; }
// The white space atol skips: blank, \t, \n, \v, \f and \r.
constexpr bool is_ascii_space(int c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

}  // namespace selkora
