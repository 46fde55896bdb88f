#include "platform/Environment.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <type_traits>

extern char** environ;

namespace Port::platform {

namespace {

// The one lock of every environment read and write. Constant initialised and
// trivially destroyed, so it works during static initialisation and while the
// process exits.
constinit std::mutex environmentLock;
static_assert(std::is_trivially_destructible_v<std::mutex>);

bool ValidName(const char* name) {
  return name != nullptr && name[0] != '\0' && std::strchr(name, '=') == nullptr;
}

}  // namespace

const char* getEnvironmentVariable(const char* name) noexcept {
  if (name == nullptr || name[0] == '\0') return nullptr;
  std::lock_guard<std::mutex> hold(environmentLock);
  return std::getenv(name);
}

std::optional<std::string> copyEnvironmentVariable(const char* name) {
  if (name == nullptr || name[0] == '\0') return std::nullopt;
  std::lock_guard<std::mutex> hold(environmentLock);
  const char* value = std::getenv(name);
  if (value == nullptr) return std::nullopt;
  return std::string(value);
}

bool isEnvironmentVariableSet(const char* name) noexcept {
  return getEnvironmentVariable(name) != nullptr;
}

int setEnvironmentVariable(const char* name, const char* value) noexcept {
  if (!ValidName(name) || value == nullptr) return EINVAL;
  std::lock_guard<std::mutex> hold(environmentLock);
  return ::setenv(name, value, 1) == 0 ? 0 : errno;
}

int unsetEnvironmentVariable(const char* name) noexcept {
  if (!ValidName(name)) return EINVAL;
  std::lock_guard<std::mutex> hold(environmentLock);
  return ::unsetenv(name) == 0 ? 0 : errno;
}

std::vector<std::string> copyEnvironment() {
  std::vector<std::string> texts;
  std::lock_guard<std::mutex> hold(environmentLock);
  for (char** entry = environ; entry != nullptr && *entry != nullptr; ++entry) texts.emplace_back(*entry);
  return texts;
}

char SearchPathSeparator() noexcept { return ':'; }

}  // namespace Port::platform
