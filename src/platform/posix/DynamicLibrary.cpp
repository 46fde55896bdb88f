// DynamicLibrary.cpp (POSIX)
//
// Shared libraries through dlopen, dlsym and dladdr.
#include "platform/DynamicLibrary.h"

#include <dlfcn.h>

#include <cstring>

namespace Port::platform {

void* OpenLibrary(const char* path, std::string& reason) {
  reason.clear();
  if (path == nullptr) return nullptr;
  // dlopen searches the system's library path for a bare name; the callers
  // mean the file of that name.
  std::string file(path);
  if (file.find('/') == std::string::npos) file.insert(0, "./");
  dlerror();
  void* handle = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (handle == nullptr) {
    const char* text = dlerror();
    if (text != nullptr) reason = text;
  }
  return handle;
}

void CloseLibrary(void* handle) noexcept {
  if (handle != nullptr) dlclose(handle);
}

LibraryEntryPoint FindEntryPoint(void* handle, const char* name) noexcept {
  if (handle == nullptr || name == nullptr) return nullptr;
  void* symbol = dlsym(handle, name);
  if (symbol == nullptr) return nullptr;
  LibraryEntryPoint entry = nullptr;
  static_assert(sizeof(entry) == sizeof(symbol), "code and data pointers have one size");
  std::memcpy(&entry, &symbol, sizeof(entry));
  return entry;
}

std::string ModuleFileOf(const void* address) {
  Dl_info info{};
  if (address == nullptr || dladdr(address, &info) == 0 || info.dli_fname == nullptr) return {};
  return info.dli_fname;
}

}  // namespace Port::platform
