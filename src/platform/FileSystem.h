// FileSystem.h
//
// File-system questions the generic code asks of the operating system. Paths
// use '/' as separator; text rules about names stay with the callers.
#pragma once

namespace Port::platform {

// Whether `path` names an existing directory (symbolic links followed). A
// name with a drive head ("C:", "C:/x") names nothing on a system without
// drives. Null or empty is not a directory. Any thread.
bool IsDirectory(const char* path) noexcept;

}  // namespace Port::platform
