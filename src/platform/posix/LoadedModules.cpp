/*
 * Has the dynamic linker walk the loaded objects and compares each one's bare file name with the
 * wanted names, ignoring case. The names and the result travel in a Search on the caller's stack,
 * which the callback receives as its untyped data pointer. The first match ends the walk.
 */
#include "platform/LoadedModules.h"

#include <link.h>
#include <strings.h>

#include <cstring>
#include <string>

namespace Port::platform {

namespace {

struct Search {
  const char* const* names;
  std::size_t count;
  bool found;
};

// The file name without directory and suffix: "/lib/libGui_Rn.so.2" gives "libGui_Rn".
std::string moduleStem(const char* path) {
  const char* slash = std::strrchr(path, '/');
  const char* base = slash != nullptr ? slash + 1 : path;
  const char* dot = std::strchr(base, '.');
  return dot != nullptr ? std::string(base, dot) : std::string(base);
}

int visitModule(dl_phdr_info* info, std::size_t, void* data) {
  auto* search = static_cast<Search*>(data);
  // The main program is usually listed with an empty name; it has no file name to compare.
  if (info->dlpi_name == nullptr || info->dlpi_name[0] == '\0') return 0;
  const std::string stem = moduleStem(info->dlpi_name);
  for (std::size_t i = 0; i < search->count; ++i) {
    const char* name = search->names[i];
    if (name != nullptr && ::strcasecmp(stem.c_str(), name) == 0) {
      search->found = true;
      return 1;  // stops the walk
    }
  }
  return 0;
}

}  // namespace

bool IsAnyModuleLoaded(const char* const* names, std::size_t count) {
  if (names == nullptr || count == 0) return false;
  Search search{names, count, false};
  ::dl_iterate_phdr(&visitModule, &search);
  return search.found;
}

}  // namespace Port::platform
