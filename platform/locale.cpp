// Choosing the character locale, and the advice about it.
#include "platform/locale.hpp"

#include <cerrno>
#include <clocale>
#include <cstdlib>

#include "platform/ascii.hpp"

namespace platform {

namespace {

// The name as a terminal may show it: what a locale name holds, else "?".
std::string printable(std::string_view name) {
  std::string out;
  for (char c : name) {
    const bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                    c == '_' || c == '.' || c == '@' || c == '-';
    out += ok ? c : '?';
  }
  return out;
}

}  // namespace

std::string named_locale(const char* lc_all, const char* lc_ctype, const char* lang) {
  for (const char* v : {lc_all, lc_ctype, lang})
    if (v != nullptr && *v != '\0') return v;
  return "";
}

bool names_utf8(std::string_view locale) {
  const std::size_t dot = locale.find('.');
  if (dot == std::string_view::npos) return false;
  std::string_view codeset = locale.substr(dot + 1);
  codeset = codeset.substr(0, codeset.find('@'));
  return squeeze(codeset) == "UTF8";
}

LocaleChoice set_character_locale() {
  LocaleChoice choice;
  choice.named =
      named_locale(std::getenv("LC_ALL"), std::getenv("LC_CTYPE"), std::getenv("LANG"));
  errno = 0;
  if (std::setlocale(LC_CTYPE, "") != nullptr) return choice;
  if (errno == ENOMEM) {
    choice.out_of_memory = true;
    return choice;
  }
  choice.installed = choice.named.empty();
  // As tmux does: the characters of a UTF-8 locale need no more than C.UTF-8.
  if (!choice.installed && names_utf8(choice.named))
    choice.fallback = std::setlocale(LC_CTYPE, "C.UTF-8") != nullptr;
  return choice;
}

std::string locale_advice(const LocaleChoice& choice, std::string_view codeset,
                          bool shows_japanese) {
  // A line each, so that an 80-column terminal breaks none in a word.
  if (!choice.installed) {
    const std::string name = printable(choice.named);
    std::string s = "selkora: the locale " + name + " is not installed;";
    s += choice.fallback ? " C.UTF-8 was used in its place\n"
                         : "\nselkora: the C locale was used, which cannot show Japanese\n";
    s += "selkora: to make it on Debian: 'sudo dpkg-reconfigure locales' and choose it,\n"
         "selkora: or uncomment it in /etc/locale.gen and run 'sudo locale-gen'\n";
    const std::size_t dot = name.find('.');
    if (names_utf8(name) && dot != std::string::npos)
      s += "selkora: elsewhere: 'sudo localedef -i " + name.substr(0, dot) + " -f UTF-8 " + name +
           "'\n";
    return s;
  }
  if (shows_japanese) return "";
  return "selkora: the locale's character set (" + printable(codeset) +
         ") cannot show Japanese text;\n"
         "selkora: run selkora in a UTF-8 locale, for example LANG=C.UTF-8\n";
}

}  // namespace platform
