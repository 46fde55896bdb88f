#include "platform/Environment.h"

#include <cstdlib>

namespace Port::platform {

const char* EnvValue(const char* name) noexcept {
  if (name == nullptr || *name == '\0') return nullptr;
  return std::getenv(name);
}

bool EnvIsSet(const char* name) noexcept { return EnvValue(name) != nullptr; }

}  // namespace Port::platform
