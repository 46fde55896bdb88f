// FileSystem.h
//
// File-system questions and calls of the generic code: status of a name,
// the write probe, removal, the process id that temporary names carry, where
// temporary files go, where the process stands (its current drive and
// directory) and which network shares are mapped to drive letters. Paths are
// handed over, and text is returned, in the operating system's own form ('/'
// as separator); text rules about names stay with the callers.
#pragma once

#include <string>
#include <vector>

namespace Port::platform {

// Whether `path` names an existing directory (symbolic links followed). A
// name with a drive head ("C:", "C:/x") names nothing on a system without
// drives. Null or empty is not a directory. Any thread.
bool IsDirectory(const char* path) noexcept;

// The current drive of the process, 1 for A, or 0 when the system has no
// drives. Any thread.
int CurrentDriveNumber() noexcept;

// Reads the current directory of the process into `dir` in the system's own
// form ("/home/user/work"), whatever its length. False, with `dir` empty,
// when it cannot be read (for example when it has been removed). Any thread.
bool ReadCurrentDirectory(std::string& dir);

// Reads the current directory of drive `drive` (1 for A) into `dir`, written
// with its drive head ("C:\\work"). False, with `dir` empty, when the drive
// does not exist or its directory cannot be read; a system without drives
// always answers false. Any thread.
bool ReadDriveCurrentDirectory(int drive, std::string& dir);

// One connected network disk resource: the local name it is mapped to ("Z:",
// may be empty) and the remote name of the share ("\\\\server\\share").
struct NetworkDrive {
  std::string localName;
  std::string remoteName;
};

// Enumerates the connected network disk resources into `drives` (replacing
// its content). False when the enumeration fails; a system without network
// drives answers true with none. Any thread.
bool EnumerateNetworkDrives(std::vector<NetworkDrive>& drives);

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

// ProbeDirectoryEntries()
//
// Whether a listing of the directory `path` yields any entry: 0, or the
// system's error number (ENOENT when the listing is empty). Any thread.
int ProbeDirectoryEntries(const char* path) noexcept;

// ProbeReadOneByte()
//
// Opens `path` read-only and, when it is not empty, reads one byte: 0 when
// both work, else the system's error number (EIO when the byte cannot be
// had). Any thread.
int ProbeReadOneByte(const char* path) noexcept;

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
