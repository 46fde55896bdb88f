// Environment.h
//
// Reading and changing the process environment. The operating system keeps
// its own copy of every name and value, so callers' buffers are never handed
// over.
#pragma once

namespace Port::platform {

// The value of `name`, or null when it is not set (or `name` is null or
// empty). The text belongs to the environment and stays valid until the
// variable changes. Any thread.
const char* getEnvironmentVariable(const char* name) noexcept;

// Whether `name` is set, to any value including the empty one. Any thread.
bool isEnvironmentVariableSet(const char* name) noexcept;

// Sets `name` to `value`, replacing an earlier value; 0 or an error number
// (EINVAL for an empty name or one holding '=', ENOMEM).
int setEnvironmentVariable(const char* name, const char* value) noexcept;

// Removes `name` from the environment; removing an absent name succeeds.
// 0 or an error number (EINVAL for an empty name or one holding '=').
int unsetEnvironmentVariable(const char* name) noexcept;

// The character that separates the directories of "PATH" (':' on POSIX).
char SearchPathSeparator() noexcept;

}  // namespace Port::platform
