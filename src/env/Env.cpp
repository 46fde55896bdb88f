// Port_Env: environment variables, the platform identity, the test mode and
// the user's language.
#include "vexmar/env/Env.h"

#include <atomic>
#include <cstring>
#include <mutex>
#include <string>
#include <type_traits>

#include "env/EnvImp.h"
#include "platform/Environment.h"
#include "platform/PlatformIdentity.h"
#include "platform/UserLocale.h"
#include "vexmar/foundation/CString.h"
#include "vexmar/foundation/Exception.h"

namespace {

constexpr const char* kUsEnglish = "usenglish";
constexpr const char* kJapanese = "japanese";

struct LanguageKey {
  const char* key;
  const char* language;
};
constexpr LanguageKey kKeys[] = {
    {"usenglish", kUsEnglish}, {"en", kUsEnglish}, {"japanese", kJapanese}, {"jp", kJapanese}};

bool HasBit(int bit) { return (Port::platform::identity().machineType & bit) != 0; }

// A process-wide text decided once: published through an atomic pointer, so
// that later calls read it without the lock.
struct OnceText {
  std::mutex deciding;
  std::atomic<const char*> text{nullptr};
};
static_assert(std::is_trivially_destructible_v<OnceText>);
constinit OnceText language;

}  // namespace

namespace Port::detail {

const char* LanguageOfList(const char* value) {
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
  return nullptr;
}

const char* DecideLanguage(const char* value, bool localeIsJapanese, bool* unsupported) {
  if (unsupported != nullptr) *unsupported = false;
  if (value == nullptr || *value == '\0') return localeIsJapanese ? kJapanese : kUsEnglish;
  if (const char* named = LanguageOfList(value)) return named;
  if (unsupported != nullptr) *unsupported = true;
  return kUsEnglish;
}

}  // namespace Port::detail

char* Port_Env::IsTestMode() {
  // Kept for the whole process: callers may hold the text to the end.
  static char* const value = [] {
    const std::optional<std::string> text = Port::platform::copyEnvironmentVariable("VMR_TEST");
    return text ? Port::strdup(text->c_str()) : nullptr;
  }();
  return value;
}

int Port_Env::GetMachineType() { return Port::platform::identity().machineType; }

unsigned char Port_Env::IsNt() { return HasBit(Port::platform::kMachineNt); }

unsigned char Port_Env::IsSol() { return HasBit(Port::platform::kMachineSolaris); }

unsigned char Port_Env::IsLinux() { return HasBit(Port::platform::kMachineLinux); }

const char* Port_Env::GetPlatformPath() { return Port::platform::identity().directory; }

const char* Port_Env::GetEnv(const char* name) {
  if (name == nullptr) return nullptr;
  std::string decoded(name);
  return Port::platform::getEnvironmentVariable(Port::strdec(decoded.data()));
}

const char* Port_Env::GetEnv(char* name) {
  if (name == nullptr) return nullptr;
  return Port::platform::getEnvironmentVariable(Port::strdec(name));
}

int Port_Env::PutEnv(const char* text) { return Port::putenv(text); }

int Port_Env::UnsetEnv(const char* name) {
  if (name == nullptr) return Port::putenv(nullptr);
  const std::string text = std::string(name) + "=";
  return Port::putenv(text.c_str());
}

const char* Port_Env::GetLang() {
  if (const char* decided = language.text.load(std::memory_order_acquire)) return decided;
  std::string warning;
  const char* decided = nullptr;
  {
    std::lock_guard<std::mutex> hold(language.deciding);
    decided = language.text.load(std::memory_order_acquire);
    if (decided != nullptr) return decided;
    const std::optional<std::string> value = Port::platform::copyEnvironmentVariable("LANGUAGE");
    const bool fromLocale = !value || value->empty();
    bool unsupported = false;
    decided = Port::detail::DecideLanguage(value ? value->c_str() : nullptr,
                                           fromLocale && Port::platform::UserLocaleIsJapanese(), &unsupported);
    if (unsupported) warning = "WARNING: " + *value + " is not supported as a language.  Using usenglish.\n";
    language.text.store(decided, std::memory_order_release);
  }
  // Outside the lock: the error printer may ask for the language itself.
  if (!warning.empty()) Port::PrintError(warning.c_str());
  return decided;
}
