// Environment.h
//
// Reading the process environment: the VMR_* switches and the other variables
// the library consults. Values are the process's own; nothing is cached here.
#pragma once

namespace Port::platform {

// The value of variable `name`, or null when it is not set (or `name` is
// null). The text belongs to the environment and is valid until the variable
// changes. Any thread; concurrent changes of the environment are the caller's
// to avoid.
const char* EnvValue(const char* name) noexcept;

// Whether variable `name` is set, to any value including the empty one.
bool EnvIsSet(const char* name) noexcept;

// Changing the process environment. The operating system keeps its own copy
// of every name and value, so callers' buffers are never handed over.

// Sets `name` to `value`, replacing an earlier value; 0 or an error number
// (EINVAL for an empty name or one holding '=', ENOMEM).
int setEnvironmentVariable(const char* name, const char* value) noexcept;

// Removes `name` from the environment; removing an absent name succeeds.
// 0 or an error number (EINVAL for an empty name or one holding '=').
int unsetEnvironmentVariable(const char* name) noexcept;

}  // namespace Port::platform
