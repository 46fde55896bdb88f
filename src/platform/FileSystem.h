// FileSystem.h
//
// File-system questions and calls of the generic code: status of a name,
// the write probe, removal, the process id that temporary names carry, where
// temporary files go, where the process stands (its current drive and
// directory) and which network shares are mapped to drive letters. Paths are
// handed over, and text is returned, in the operating system's own form ('/'
// as separator); text rules about names stay with the callers.
#pragma once

#include <cstddef>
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

namespace Port::platform {

// What a status read tells about a name. Times are seconds since 1970;
// `permissions` holds the nine permission bits; the read-only attribute of
// the library's interface is the owner's write bit missing.
struct FileInfo {
  FileKind kind = FileKind::Other;
  bool isLink = false;  // the name itself is a symbolic link (lstat only)
  long long size = 0;
  long long modified = 0;
  unsigned permissions = 0;
  unsigned long long device = 0;
  unsigned long long inode = 0;
};

// FileInfoOf()
//
// Reads the status of `path`, following links when `followLinks` is set
// (else the link itself is described): 0, or the system's error number.
// Any thread.
int FileInfoOf(const char* path, FileInfo& info, bool followLinks) noexcept;

// DescriptorInfo()
//
// The same for an open descriptor. Any thread.
int DescriptorInfo(int fd, FileInfo& info) noexcept;

// RenameReplace()
//
// Renames `from` to `to`, atomically replacing a `to` that exists: either
// `to` is the old file or the new one, never missing. 0 or the system's
// error number. Any thread.
int RenameReplace(const char* from, const char* to) noexcept;

// MakeDirectory(), RemoveDirectory(), ChangeDirectory()
//
// One directory creation (permissions rwx for everyone, less the process's
// mask), removal of an empty directory, change of the process's current
// directory: 0 or the system's error number. Any thread; ChangeDirectory
// affects every thread of the process.
int MakeDirectory(const char* path) noexcept;
int RemoveDirectory(const char* path) noexcept;
int ChangeDirectory(const char* path) noexcept;

// ChangePermissions()
//
// Sets the permission bits of `path` (links followed) to `mode` & 07777.
// 0 or the system's error number. Any thread.
int ChangePermissions(const char* path, unsigned mode) noexcept;

// SetModificationTimeNow()
//
// Sets the access and modification times of `path` to now. 0 or the
// system's error number. Any thread.
int SetModificationTimeNow(const char* path) noexcept;

// SetDescriptorTimes(), SetDescriptorPermissions(), TruncateDescriptor()
//
// The same changes on an open descriptor: the modification time to
// `modified` (seconds since 1970; the access time too), the permission bits,
// and the size. 0 or the system's error number. Any thread.
int SetDescriptorTimes(int fd, long long modified) noexcept;
int SetDescriptorPermissions(int fd, unsigned mode) noexcept;
int TruncateDescriptor(int fd, long long size) noexcept;

// CopyDescriptorBytes()
//
// Copies from the current position of `from` to the current position of
// `to` until the end of `from`, or at most `limit` bytes when `limit` >= 0,
// inside the kernel where the file systems allow it. `copied` receives the
// count moved. 0, or the system's error number of the read or write that
// failed (a write that moves nothing counts as EIO). Any thread.
int CopyDescriptorBytes(int from, int to, long long limit, long long& copied) noexcept;

// ReadExecutablePath()
//
// The file of the running program in the system's form, whatever its
// length. False, with `path` empty, when it cannot be read. Any thread.
bool ReadExecutablePath(std::string& path);

// ListDirectory()
//
// Every entry name of the directory `path`, "." and ".." included, in the
// order the system gives. 0 or the system's error number (`names` then
// empty). Any thread.
int ListDirectory(const char* path, std::vector<std::string>& names);

// RemoveTree()
//
// Removes the directory `path` with everything below it, walking by
// descriptors so that no current directory changes and a symbolic link is
// removed as a link, never followed. With `force`, each directory is made
// writable by its owner before it is emptied. `allRemoved` tells whether
// every entry went; the result is 0 when `path` itself was removed, else
// the system's error number of that removal (or of the first failure that
// kept it). Any thread.
int RemoveTree(const char* path, bool force, bool& allRemoved);

// FillRandomBytes()
//
// Fills `n` bytes with random bytes from the system's generator. False when
// the system has none to give. Any thread.
bool FillRandomBytes(void* buffer, std::size_t n) noexcept;

}  // namespace Port::platform
