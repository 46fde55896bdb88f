// FileSystem.h
//
// The file-system calls of the file operations: status of a name, the write
// probe, removal and the process id that temporary names carry. Paths are
// handed over in the operating system's own form.
#pragma once

namespace Port::platform {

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
