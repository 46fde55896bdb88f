// FileDescriptor.h
//
// Descriptor-level file access: opening by name with the open flags of the
// library's interface, duplicating, reading, writing, positioning, size and
// closing. Every call retries when a signal interrupts it and reports failure
// with -1 (or false) and the system's error number in errno.
#pragma once

#include <cstddef>

namespace Port::platform {

// Open flags as the library's interface spells them (the values of the C run
// time of the platform the interface was designed on). openDescriptor()
// translates them to the system's own.
namespace OpenFlag {
constexpr int ReadOnly = 0x0000;
constexpr int WriteOnly = 0x0001;
constexpr int ReadWrite = 0x0002;
constexpr int Append = 0x0008;
constexpr int Create = 0x0100;
constexpr int Truncate = 0x0200;
constexpr int Exclusive = 0x0400;
constexpr int Text = 0x4000;    // no text mode here: accepted and ignored
constexpr int Binary = 0x8000;  // the only mode here: accepted and ignored
}  // namespace OpenFlag

// Opens `path` (in the system's own form, '/' as separator) with `flags`
// (OpenFlag bits) and, when a file is created, `permissions` less the
// process's umask. The descriptor is not inherited by child programs.
// Returns the descriptor, or -1 with errno (EINVAL for a null or empty path,
// EISDIR for a directory, which is never opened).
int openDescriptor(const char* path, int flags, int permissions = 0666) noexcept;

// A new descriptor on the same open file (shared position), never 0, 1 or 2,
// so that a copy is not taken for a standard stream when one of those is
// closed; -1 with errno.
int duplicateDescriptor(int fd) noexcept;

// Reads up to `n` bytes; the count read (0 at the end), or -1 with errno.
long long readDescriptor(int fd, void* buffer, std::size_t n) noexcept;

// Writes all `n` bytes unless an error stops it; the count written, which is
// below `n` only on an error (errno tells which).
long long writeDescriptor(int fd, const void* buffer, std::size_t n) noexcept;

// Moves the position: `whence` 0 from the start, 1 from the current position,
// 2 from the end. The new position, or -1 with errno (EINVAL for another
// `whence`, ESPIPE for a pipe or terminal).
long long seekDescriptor(int fd, long long offset, int whence) noexcept;

// The size of the file open on `fd`; -1 with errno.
long long descriptorSize(int fd) noexcept;

// Asks the system to put the file's written data on its storage.
bool syncDescriptor(int fd) noexcept;

// Closes `fd`; 0, or -1 with errno.
int closeDescriptor(int fd) noexcept;

// Whether the run time translates line ends on `fd` (text mode). Never on
// POSIX, whose native line end is a line feed alone.
bool isTextModeDescriptor(int fd) noexcept;

}  // namespace Port::platform
