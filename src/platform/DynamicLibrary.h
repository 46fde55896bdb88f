// DynamicLibrary.h
//
// Shared libraries of the operating system: loading by path, looking up entry
// points by their exported name, releasing, and finding the file of the
// module that holds an address.
#pragma once

#include <string>

namespace Port::platform {

// An entry point of a loaded library: a function without arguments and
// without result, or the caller's cast of one with its real signature.
using LibraryEntryPoint = void (*)();

// OpenLibrary()
//
// Loads the library `path` with every reference resolved at once and its
// symbols kept to itself. A path without a directory part names a file of
// the current directory, never one on the system's search path. Returns the
// handle, or null with the system's reason in `reason` (empty when it gave
// none). Any thread.
void* OpenLibrary(const char* path, std::string& reason);

// CloseLibrary()
//
// Releases one load of `handle`; the system unmaps the library when its last
// load goes. Null does nothing. Any thread.
void CloseLibrary(void* handle) noexcept;

// FindEntryPoint()
//
// The function exported as `name` (exact bytes), or null. Any thread.
LibraryEntryPoint FindEntryPoint(void* handle, const char* name) noexcept;

// ModuleFileOf()
//
// The file name of the loaded object (program or library) that holds
// `address`, or the empty text when none does. Any thread.
std::string ModuleFileOf(const void* address);

}  // namespace Port::platform
