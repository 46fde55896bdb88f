/*
 * Decides whether messages appear in US English or Japanese. DecideLanguage works only on the
 * strings it is given; MessageLanguage feeds it four environment variables by way of
 * decideFromEnvironment and keeps the first answer for the life of the process.
 */
#include "messages/MsgLanguage.h"

#include <cstring>
#include <string>

#include "platform/Environment.h"

namespace {

constexpr const char* kUsEnglish = "usenglish";
constexpr const char* kJapanese = "japanese";

// The keys of LANGUAGE elements in the order they are tried.
struct LanguageKey {
  const char* key;
  const char* language;
};
constexpr LanguageKey kKeys[] = {
    {"usenglish", kUsEnglish}, {"en", kUsEnglish}, {"japanese", kJapanese}, {"jp", kJapanese}};

// Folds an empty value into null, so that a variable set to nothing counts as unset.
const char* nonEmpty(const char* value) {
  return value != nullptr && *value != '\0' ? value : nullptr;
}

const char* decideFromEnvironment() {
  using Port::platform::getEnvironmentVariable;
  return Port::detail::DecideLanguage(getEnvironmentVariable("LANGUAGE"), getEnvironmentVariable("LC_ALL"),
                                      getEnvironmentVariable("LC_MESSAGES"), getEnvironmentVariable("LANG"),
                                      nullptr);
}

}  // namespace

namespace Port::detail {

const char* DecideLanguage(const char* language, const char* lcAll, const char* lcMessages,
                           const char* lang, bool* unsupported) {
  if (unsupported != nullptr) *unsupported = false;
  if (nonEmpty(language) == nullptr) {
    const char* locale = nonEmpty(lcAll);
    if (locale == nullptr) locale = nonEmpty(lcMessages);
    if (locale == nullptr) locale = nonEmpty(lang);
    return locale != nullptr && std::strncmp(locale, "ja", 2) == 0 ? kJapanese : kUsEnglish;
  }
  const std::string list = language;
  std::size_t start = 0;
  // For "de:jp" the first element "de" holds no key, start moves to 3, and "jp" gives japanese.
  // With "de:" start reaches 3, the size, and one empty element is tried, which holds no key
  // either.
  while (start <= list.size()) {
    std::size_t end = list.find(':', start);
    if (end == std::string::npos) end = list.size();
    const std::string element = list.substr(start, end - start);
    for (const LanguageKey& k : kKeys)
      if (element.find(k.key) != std::string::npos) return k.language;
    start = end + 1;
  }
  if (unsupported != nullptr) *unsupported = true;
  return kUsEnglish;
}

const char* MessageLanguage() {
  // Initialised once even when threads race here; later changes to the environment have no effect.
  static const char* const language = decideFromEnvironment();
  return language;
}

}  // namespace Port::detail
