/*
 * Derives a locale name and a four-digit hexadecimal language id from the environment. The
 * variables are read again on each call, so nothing is cached. The id joins the table's number for
 * the language code with one fixed sublanguage, whatever the country part says.
 */
#include "platform/UserLocale.h"

#include <cstdio>
#include <cstring>

#include "platform/Environment.h"

namespace Port::platform {

namespace {

struct LanguageNumber {
  const char* code;
  unsigned int primary;
};

// Primary language numbers of the language identifiers, by ISO 639-1 code.
constexpr LanguageNumber kLanguages[] = {
    {"ar", 0x01}, {"bg", 0x02}, {"ca", 0x03}, {"zh", 0x04}, {"cs", 0x05}, {"da", 0x06},
    {"de", 0x07}, {"el", 0x08}, {"en", 0x09}, {"es", 0x0a}, {"fi", 0x0b}, {"fr", 0x0c},
    {"he", 0x0d}, {"hu", 0x0e}, {"is", 0x0f}, {"it", 0x10}, {"ja", 0x11}, {"ko", 0x12},
    {"nl", 0x13}, {"nb", 0x14}, {"no", 0x14}, {"pl", 0x15}, {"pt", 0x16}, {"ro", 0x18},
    {"ru", 0x19}, {"hr", 0x1a}, {"sk", 0x1b}, {"sq", 0x1c}, {"sv", 0x1d}, {"th", 0x1e},
    {"tr", 0x1f}, {"ur", 0x20}, {"id", 0x21}, {"uk", 0x22}, {"be", 0x23}, {"sl", 0x24},
    {"et", 0x25}, {"lv", 0x26}, {"lt", 0x27}, {"fa", 0x29}, {"vi", 0x2a}, {"hy", 0x2b},
    {"eu", 0x2d}, {"mk", 0x2f}, {"af", 0x36}, {"ka", 0x37}, {"fo", 0x38}, {"hi", 0x39},
    {"ms", 0x3e}, {"kk", 0x3f}, {"sw", 0x41}, {"uz", 0x43}, {"bn", 0x45}, {"pa", 0x46},
    {"gu", 0x47}, {"ta", 0x49}, {"te", 0x4a}, {"kn", 0x4b}, {"ml", 0x4c}, {"mr", 0x4e},
    {"mn", 0x50}, {"gl", 0x56},
};
constexpr unsigned int kEnglish = 0x09;
constexpr unsigned int kDefaultSubLanguage = 0x0400;

// The language code of a locale name: its text before '_', '.' or '@'.
std::string LanguageCode(const std::string& locale) {
  // "de_DE.UTF-8" gives "de"; a name without a separator is returned whole.
  return locale.substr(0, locale.find_first_of("_.@"));
}

unsigned int PrimaryLanguage(const std::string& code) {
  for (const LanguageNumber& l : kLanguages)
    if (code == l.code) return l.primary;
  // "C", "POSIX" and codes outside the table end up here.
  return kEnglish;
}

}  // namespace

std::string UserLocaleName() {
  for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    std::optional<std::string> value = copyEnvironmentVariable(name);
    // A variable that is set but empty counts as unset, and the next one is asked.
    if (value && !value->empty()) return *value;
  }
  return "C";
}

// compare() stops at the end of a shorter name, so "C" is simply unequal.
bool UserLocaleIsJapanese() { return UserLocaleName().compare(0, 2, "ja") == 0; }

std::string UserLanguageId() {
  char text[16];
  // "de_DE.UTF-8" gives 0x0400 | 0x07, printed as "0407"; "C" gives "0409".
  std::snprintf(text, sizeof text, "%04x", kDefaultSubLanguage | PrimaryLanguage(LanguageCode(UserLocaleName())));
  return text;
}

}  // namespace Port::platform
