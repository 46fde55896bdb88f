// LoadedModules.h
//
// Whether a module (shared object) is already loaded in the process, looked up
// by name without loading anything.
#pragma once

#include <cstddef>

namespace Port::platform {

// True when a loaded module's file name, without its directory and from its
// first '.' on, equals one of the `count` names, ignoring case ("MFC80"
// matches ".../mfc80.so.1"). Null names are skipped. Any thread.
bool IsAnyModuleLoaded(const char* const* names, std::size_t count);

}  // namespace Port::platform
