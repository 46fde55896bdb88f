// FileSystem.h
//
// File-system questions and calls of the generic code: status of a name,
// the write probe, removal, the process id that temporary names carry, and
// where temporary files go. Paths are handed over in the operating system's
// own form ('/' as separator); text rules about names stay with the callers.
#pragma once

namespace Port::platform {

// Whether `path` names an existing directory (symbolic links followed). A
// name with a drive head ("C:", "C:/x") names nothing on a system without
// drives. Null or empty is not a directory. Any thread.
bool IsDirectory(const char* path) noexcept;

// What a name denotes.
enum class FileKind { Regular, Directory, Other };

// FileStatus()
//
// Reads the status of `path`, following links: 0 with `kind` set, or the
// system's error number (ENOENT, EACCES, ENOTDIR, ...). Any thread.
int FileStatus(const char* path, FileKind& kind) noexcept;

// OpenWriteProbe()
//
// Opens `path` for writing, creating it (permissions read and write for
// everyone, less the process's mask) when it is missing, and closes it at
// once. An existing file is neither truncated nor changed. 0 with `created`
// telling whether this call made the file, or the system's error number.
// Any thread.
int OpenWriteProbe(const char* path, bool& created) noexcept;

// RemoveFile()
//
// Unlinks `path`: 0 or the system's error number. Any thread.
int RemoveFile(const char* path) noexcept;

// CurrentProcessId()
//
// The id of the calling process. Any thread.
int CurrentProcessId() noexcept;

}  // namespace Port::platform

namespace Port::platform {

// TemporaryDirectoryVariables(), TemporaryDirectoryFallbacks()
//
// Where this system keeps temporary files, after the "TEMP" and "TMP" that
// every platform reads: environment variables to try next, then fixed
// directories. Each list ends with a null entry. Any thread.
const char* const* TemporaryDirectoryVariables() noexcept;
const char* const* TemporaryDirectoryFallbacks() noexcept;

}  // namespace Port::platform
