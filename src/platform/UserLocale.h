// UserLocale.h
//
// The user's default locale as the library needs it: whether its language is
// Japanese, and the language identifier of that language. On POSIX the locale
// is the first non-empty of "LC_ALL", "LC_MESSAGES" and "LANG"; unset, "C"
// and "POSIX" count as English.
#pragma once

#include <string>

namespace Port::platform {

// The locale name the user's settings give ("ja_JP.UTF-8", "C", ...); "C"
// when none is set. Any thread.
std::string UserLocaleName();

// Whether the user's locale has the primary language Japanese (its name
// begins with "ja"). Any thread.
bool UserLocaleIsJapanese();

// The language identifier of the user's locale in four hexadecimal digits:
// the primary language number with the default sub-language 1 ("en" gives
// "0409", "de" "0407", "ja" "0411"); English for a language without a number.
// Any thread.
std::string UserLanguageId();

}  // namespace Port::platform
