// Environment.h
//
// Changing the process environment. The operating system keeps its own copy
// of every name and value, so callers' buffers are never handed over.
#pragma once

namespace Port::platform {

// Sets `name` to `value`, replacing an earlier value; 0 or an error number
// (EINVAL for an empty name or one holding '=', ENOMEM).
int setEnvironmentVariable(const char* name, const char* value) noexcept;

// Removes `name` from the environment; removing an absent name succeeds.
// 0 or an error number (EINVAL for an empty name or one holding '=').
int unsetEnvironmentVariable(const char* name) noexcept;

}  // namespace Port::platform
