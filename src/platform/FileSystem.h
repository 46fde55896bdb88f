// FileSystem.h
//
// File-system questions the generic code asks of the operating system: what
// is a directory, where the process stands (its current drive and directory),
// and which network shares are mapped to drive letters. Paths handed in use
// '/' as separator; text returned is in the system's own form, and text rules
// about names stay with the callers.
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

}  // namespace Port::platform
