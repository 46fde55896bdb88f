/*
 * Reads, sets and removes the process's environment variables through the C library. Both writers
 * check the name first and then hold one mutex while they change the environment. They return 0 or
 * an error number, so callers need not look at errno.
 */
#include "platform/Environment.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <mutex>

namespace Port::platform {

namespace {

// setenv and unsetenv rebuild the environment array; writers take turns.
std::mutex& WriterLock() {
  static std::mutex lock;
  return lock;
}

// A null name has to be caught before setenv or unsetenv sees it; an empty name or one with '='
// cannot name a variable.
bool ValidName(const char* name) {
  return name != nullptr && name[0] != '\0' && std::strchr(name, '=') == nullptr;
}

}  // namespace

const char* getEnvironmentVariable(const char* name) noexcept {
  if (name == nullptr || name[0] == '\0') return nullptr;
  return std::getenv(name);
}

bool isEnvironmentVariableSet(const char* name) noexcept {
  return getEnvironmentVariable(name) != nullptr;
}

int setEnvironmentVariable(const char* name, const char* value) noexcept {
  if (!ValidName(name) || value == nullptr) return EINVAL;
  std::lock_guard<std::mutex> hold(WriterLock());
  return ::setenv(name, value, 1) == 0 ? 0 : errno;
}

int unsetEnvironmentVariable(const char* name) noexcept {
  if (!ValidName(name)) return EINVAL;
  std::lock_guard<std::mutex> hold(WriterLock());
  return ::unsetenv(name) == 0 ? 0 : errno;
}

char SearchPathSeparator() noexcept { return ':'; }

}  // namespace Port::platform
