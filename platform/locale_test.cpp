// The character locale from the environment and the advice about it.
#include "platform/locale.hpp"

#include <gtest/gtest.h>
#include <langinfo.h>

#include <clocale>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

namespace platform {
namespace {

// Each row leaves a different variable to win: in the first LC_ALL beats the other two, in the
// second a nullptr passes the choice on to LC_CTYPE, in the third two empty strings pass it on to
// LANG.
TEST(Locale, TheNamedLocaleIsTheFirstVariableSet) {
  struct Case {
    const char *all, *ctype, *lang;
    std::string named;
  };
  const std::vector<Case> cases = {
      {"ja_JP.UTF-8", "C", "en_US.UTF-8", "ja_JP.UTF-8"},
      {nullptr, "ja_JP.eucJP", "en_US.UTF-8", "ja_JP.eucJP"},
      {"", "", "ja_JP.UTF-8", "ja_JP.UTF-8"},  // empty is unset
      {nullptr, nullptr, nullptr, ""},
  };
  for (const Case& c : cases) EXPECT_EQ(named_locale(c.all, c.ctype, c.lang), c.named) << c.named;
}

// The name is cut at the "." first, then at the "@", and what is left is squeezed before the
// comparison: "de_DE.utf-8@euro" gives "utf-8@euro", then "utf-8", then "UTF8". A name without a
// "." is false before any of that.
TEST(Locale, UtfEightIsTheCodesetOfTheName) {
  const std::vector<std::pair<const char*, bool>> cases = {
      {"ja_JP.UTF-8", true}, {"ja_JP.utf8", true},      {"C.UTF-8", true},
      {"de_DE.utf-8@euro", true}, {"ja_JP.eucJP", false}, {"ja_JP", false},
      {"UTF-8", false},  // no codeset part: a bare name
      {"ja_JP.UTF-16", false}, {"", false},
      {"en_US.UTF_8", true},  // as the codeset itself is named
  };
  for (const auto& [name, utf8] : cases) EXPECT_EQ(names_utf8(name), utf8) << name;
}

TEST(Locale, AdviceSaysWhatIsMissingAndHowToMakeIt) {
  struct Case {
    const char* name;
    // Filled in member order: named, installed, fallback. out_of_memory keeps its default of
    // false.
    LocaleChoice choice;
    const char* codeset;
    bool japanese;
    std::vector<std::string> says;      // in the advice
    std::vector<std::string> not_says;  // nowhere in it
  };
  // Once installed is false, neither codeset nor japanese affects the advice, so the first row
  // gets some although Japanese can be shown. The localedef line also needs a UTF-8 name, which is
  // why the EUC-JP row forbids it.
  const std::vector<Case> cases = {
      {"UTF-8 locale not installed",
       {"ja_JP.UTF-8", false, true},
       "UTF-8",
       true,
       {"locale ja_JP.UTF-8 is not installed", "C.UTF-8 was used", "dpkg-reconfigure locales",
        "/etc/locale.gen", "locale-gen", "localedef -i ja_JP -f UTF-8 ja_JP.UTF-8"},
       {"run selkora in a UTF-8 locale"}},
      {"UTF-8 locale and C.UTF-8 both missing",
       {"ja_JP.UTF-8", false, false},
       "ANSI_X3.4-1968",
       false,
       {"ja_JP.UTF-8 is not installed", "cannot show Japanese", "localedef"},
       {"C.UTF-8 was used"}},
      {"EUC-JP locale not installed",
       {"ja_JP.eucJP", false, false},
       "ANSI_X3.4-1968",
       false,
       {"ja_JP.eucJP is not installed", "dpkg-reconfigure locales"},
       {"localedef"}},
      {"a name with control bytes", {"x\x1b[2J.UTF-8", false, true}, "UTF-8", true, {"x??2J.UTF-8"},
       {"\x1b"}},
      {"the C locale", {"C", true, false}, "ANSI_X3.4-1968", false,
       {"(ANSI_X3.4-1968) cannot show Japanese", "LANG=C.UTF-8"}, {"not installed"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string advice = locale_advice(c.choice, c.codeset, c.japanese);
    for (const std::string& s : c.says) EXPECT_NE(advice.find(s), std::string::npos) << advice;
    for (const std::string& s : c.not_says) EXPECT_EQ(advice.find(s), std::string::npos) << advice;
    // ASSERT, not EXPECT: it leaves the test here, since back() on an empty string is undefined.
    ASSERT_FALSE(advice.empty());
    EXPECT_EQ(advice.back(), '\n');
    // An 80-column terminal breaks no line of it in the middle of a word.
    std::size_t start = 0;
    // Measures only lines that end in a newline; the check of the last character above means no
    // unmeasured tail is left over.
    for (std::size_t nl; (nl = advice.find('\n', start)) != std::string::npos; start = nl + 1)
      EXPECT_LE(nl - start, 80u) << advice.substr(start, nl - start);
  }
  EXPECT_EQ(locale_advice({"C.UTF-8", true, false}, "UTF-8", true), "") << "all is well";
  EXPECT_EQ(locale_advice({"", true, false}, "UTF-8", true), "");
}

// Runs set_character_locale with LC_ALL set to `name` and gives the process
// its locale and variable back.
LocaleChoice choose_with(const char* name, std::string* codeset) {
  const char* old = std::getenv("LC_ALL");
  // A copy, because setenv may invalidate the pointer from getenv. nullopt keeps an unset variable
  // apart from an empty one, so that it is unset again below.
  const std::optional<std::string> saved = old ? std::optional<std::string>(old) : std::nullopt;
  ::setenv("LC_ALL", name, 1);
  const LocaleChoice choice = set_character_locale();
  *codeset = nl_langinfo(CODESET);
  // Must follow nl_langinfo, which answers for the current locale. The next call relies on it too:
  // a failed setlocale changes nothing, so C.UTF-8 left over from one call would show up as the
  // codeset of the next.
  std::setlocale(LC_CTYPE, "C");
  if (saved)
    ::setenv("LC_ALL", saved->c_str(), 1);
  else
    ::unsetenv("LC_ALL");
  return choice;
}

TEST(Locale, AUtf8LocaleThatIsNotInstalledGivesCUtf8) {
  std::string codeset;
  const LocaleChoice missing = choose_with("xx_NONE.UTF-8", &codeset);
  EXPECT_EQ(missing.named, "xx_NONE.UTF-8");
  EXPECT_FALSE(missing.installed);
  EXPECT_TRUE(missing.fallback);
  EXPECT_EQ(codeset, "UTF-8") << "Japanese can be shown";

  // Not a UTF-8 name, so C.UTF-8 is not tried and the codeset is that of the C locale, under
  // glibc's name for it.
  const LocaleChoice other = choose_with("xx_NONE.ISO-8859-1", &codeset);
  EXPECT_FALSE(other.installed);
  EXPECT_FALSE(other.fallback);
  EXPECT_EQ(codeset, "ANSI_X3.4-1968");

  // The same locale as the fallback, but taken at the first setlocale, so fallback stays false.
  const LocaleChoice installed = choose_with("C.UTF-8", &codeset);
  EXPECT_TRUE(installed.installed);
  EXPECT_FALSE(installed.fallback);
  EXPECT_EQ(codeset, "UTF-8");
}

}  // namespace
}  // namespace platform
