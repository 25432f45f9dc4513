// The locale of the terminal's characters: taken from the environment, or
// C.UTF-8 in its place when the environment names a UTF-8 locale that is
// not installed; and the advice a person gets when the screen could not
// show Japanese as asked.
#pragma once

#include <string>
#include <string_view>

namespace platform {

struct LocaleChoice {
  // The locale the environment names: LC_ALL, else LC_CTYPE, else LANG
  // (the first that is set and not empty); "" for none.
  std::string named;
  bool installed = true;  // setlocale took it (or nothing was named)
  bool fallback = false;  // not installed, and C.UTF-8 taken in its place
  bool out_of_memory = false;
};

// The locale the environment names, from the values of LC_ALL, LC_CTYPE
// and LANG (each may be nullptr).
std::string named_locale(const char* lc_all, const char* lc_ctype, const char* lang);
// True when a locale name's codeset (after the ".", before any "@") is
// UTF-8, in any letter case, with or without the "-".
bool names_utf8(std::string_view locale);
// Sets LC_CTYPE from the environment; when that fails and the locale named
// is UTF-8, C.UTF-8 instead. Never fails: the C locale stays otherwise.
LocaleChoice set_character_locale();
// The lines for standard error after a run that showed text to a person
// ("" when there is nothing to say): that the named locale is not installed
// and how to make it, or that the locale's codeset cannot show Japanese.
std::string locale_advice(const LocaleChoice& choice, std::string_view codeset,
                          bool shows_japanese);

}  // namespace platform
