// Captures in UTF-8 inside the platform: whole texts converted to
// Shift-JIS (tests, fuzzing, benchmarks) and the echo of UTF-8 lines on a
// terminal. The services the program uses are declared in
// platform/console.hpp.
#pragma once

#include <string>
#include <string_view>

#include "platform/console.hpp"
#include "platform/sjis.hpp"

namespace platform {

// utf8 as Utf8ToShiftJis converts it, all of it.
std::string to_shift_jis(std::string_view utf8);
// True when the whole of `text` is UTF-8 by Utf8Check.
bool is_utf8(std::string_view text);
// UTF-8 text as a terminal of `display`'s codeset shows it (see out_puts_utf8).
std::string utf8_for_terminal(std::string_view utf8, const sjis::DisplayMap& display);

}  // namespace platform
