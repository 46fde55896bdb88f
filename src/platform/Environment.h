// Environment.h
//
// Reading and changing the process environment. The operating system keeps
// its own copy of every name and value, so callers' buffers are never handed
// over. Every read and every change made through this interface takes one
// process-wide lock: the C library rebuilds its variable array when a
// variable is set or removed, and a reader walking that array meanwhile can
// crash. Readers inside the C library itself (locale and time-zone set-up)
// are outside this lock.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace Port::platform {

// The value of `name`, or null when it is not set (or `name` is null or
// empty). The text belongs to the environment: the C library never frees a
// value it stored, so the text stays readable, but it is the value of the
// moment of the call. Any thread.
const char* getEnvironmentVariable(const char* name) noexcept;

// A copy of the value of `name`, or nothing when it is not set (or `name` is
// null or empty). Throws std::bad_alloc only. Any thread.
std::optional<std::string> copyEnvironmentVariable(const char* name);

// Whether `name` is set, to any value including the empty one. Any thread.
bool isEnvironmentVariableSet(const char* name) noexcept;

// Sets `name` to `value`, replacing an earlier value; 0 or an error number
// (EINVAL for an empty name or one holding '=', ENOMEM).
int setEnvironmentVariable(const char* name, const char* value) noexcept;

// Removes `name` from the environment; removing an absent name succeeds.
// 0 or an error number (EINVAL for an empty name or one holding '=').
int unsetEnvironmentVariable(const char* name) noexcept;

// Every "name=value" text of the environment at one moment, in the order
// the environment holds them, for handing to a child process. Throws
// std::bad_alloc only. Any thread.
std::vector<std::string> copyEnvironment();

// The character that separates the directories of "PATH" (':' on POSIX).
char SearchPathSeparator() noexcept;

}  // namespace Port::platform
