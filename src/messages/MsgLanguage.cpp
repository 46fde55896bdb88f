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

const char* nonEmpty(const char* value) {
  return value != nullptr && *value != '\0' ? value : nullptr;
}

// The user's locale names Japanese ("ja", "ja_JP.UTF-8", ...).
bool userLocaleIsJapanese() {
  const char* locale = nonEmpty(Port::platform::getEnvironmentVariable("LC_ALL"));
  if (locale == nullptr) locale = nonEmpty(Port::platform::getEnvironmentVariable("LC_MESSAGES"));
  if (locale == nullptr) locale = nonEmpty(Port::platform::getEnvironmentVariable("LANG"));
  return locale != nullptr && std::strncmp(locale, "ja", 2) == 0;
}

const char* decideLanguage() {
  const char* value = nonEmpty(Port::platform::getEnvironmentVariable("LANGUAGE"));
  if (value == nullptr) return userLocaleIsJapanese() ? kJapanese : kUsEnglish;
  const std::string list = value;
  std::size_t start = 0;
  while (start <= list.size()) {
    std::size_t end = list.find(':', start);
    if (end == std::string::npos) end = list.size();
    const std::string element = list.substr(start, end - start);
    for (const LanguageKey& k : kKeys)
      if (element.find(k.key) != std::string::npos) return k.language;
    start = end + 1;
  }
  return kUsEnglish;
}

}  // namespace

namespace Port::detail {

const char* MessageLanguage() {
  static const char* const language = decideLanguage();
  return language;
}

}  // namespace Port::detail
