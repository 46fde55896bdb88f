/*
 * Wraps the POSIX descriptor calls, leaving the reason for a failure in errno. Writing, syncing
 * and closing first consult askIoFault(): a negative `allowed` leaves the system call as it is,
 * while other values can fail it or, for writes, shorten it. Opens, reads, writes and syncs that a
 * signal interrupts are repeated here.
 */
#include "platform/FileDescriptor.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/IoFault.h"

namespace Port::platform {

namespace {

int SystemFlags(int flags) {
  int system = O_CLOEXEC;
  // ReadWrite is tested first, so it wins when WriteOnly is also set; with neither, the descriptor
  // is read-only.
  if (flags & OpenFlag::ReadWrite) {
    system |= O_RDWR;
  } else if (flags & OpenFlag::WriteOnly) {
    system |= O_WRONLY;
  } else {
    system |= O_RDONLY;
  }
  if (flags & OpenFlag::Append) system |= O_APPEND;
  if (flags & OpenFlag::Create) system |= O_CREAT;
  if (flags & OpenFlag::Truncate) system |= O_TRUNC;
  if (flags & OpenFlag::Exclusive) system |= O_EXCL;
  return system;
}

// One write(2), or what an injected fault makes of it.
ssize_t WriteOnce(int fd, const char* p, std::size_t n) {
  const IoFault fault = askIoFault(IoCall::Write, n);
  if (fault.allowed == 0) {
    errno = fault.error;
    return -1;
  }
  // With n = 100 and allowed = 40, 40 bytes are really written, and writeDescriptor() asks again
  // for the other 60.
  if (fault.allowed > 0 && static_cast<unsigned long long>(fault.allowed) < n) {
    n = static_cast<std::size_t>(fault.allowed);
  }
  return ::write(fd, p, n);
}

}  // namespace

int openDescriptor(const char* path, int flags, int permissions) noexcept {
  if (path == nullptr || path[0] == '\0') {
    errno = EINVAL;
    return -1;
  }
  int fd;
  do {
    fd = ::open(path, SystemFlags(flags), static_cast<mode_t>(permissions));
  } while (fd < 0 && errno == EINTR);
  // A directory opens for reading here, but it is no file to read.
  struct stat st;
  if (fd >= 0 && ::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
    ::close(fd);
    errno = EISDIR;
    return -1;
  }
  return fd;
}

// The copy gets number 3 or higher, so it cannot take the place of a closed standard stream.
int duplicateDescriptor(int fd) noexcept { return ::fcntl(fd, F_DUPFD_CLOEXEC, 3); }

long long readDescriptor(int fd, void* buffer, std::size_t n) noexcept {
  ssize_t got;
  do {
    got = ::read(fd, buffer, n);
  } while (got < 0 && errno == EINTR);
  return got;
}

// Returns the bytes written, not -1: a count below `n` means failure, with the reason in errno.
long long writeDescriptor(int fd, const void* buffer, std::size_t n) noexcept {
  const char* p = static_cast<const char*>(buffer);
  std::size_t done = 0;
  while (done < n) {
    const ssize_t put = WriteOnce(fd, p + done, n - done);
    if (put < 0) {
      if (errno == EINTR) continue;
      break;
    }
    // A write of nothing sets no errno and would repeat forever, so it ends the loop as EIO.
    if (put == 0) {
      errno = EIO;
      break;
    }
    done += static_cast<std::size_t>(put);
  }
  return static_cast<long long>(done);
}

long long seekDescriptor(int fd, long long offset, int whence) noexcept {
  int how;
  switch (whence) {
    case 0: how = SEEK_SET; break;
    case 1: how = SEEK_CUR; break;
    case 2: how = SEEK_END; break;
    default: errno = EINVAL; return -1;
  }
  return ::lseek(fd, static_cast<off_t>(offset), how);
}

long long descriptorSize(int fd) noexcept {
  struct stat st;
  if (::fstat(fd, &st) != 0) return -1;
  return static_cast<long long>(st.st_size);
}

bool syncDescriptor(int fd) noexcept {
  const IoFault fault = askIoFault(IoCall::Sync, 0);
  if (fault.allowed >= 0) {
    errno = fault.error;
    return false;
  }
  int rc;
  do {
    rc = ::fsync(fd);
  } while (rc != 0 && errno == EINTR);
  // Pipes and terminals have nothing to put on storage.
  return rc == 0 || errno == EINVAL || errno == EROFS;
}

int closeDescriptor(int fd) noexcept {
  const IoFault fault = askIoFault(IoCall::Close, 0);
  // POSIX leaves the descriptor closed even when close reports EINTR.
  const int rc = ::close(fd);
  // An injected fault is reported only after the real close, so the descriptor does not leak.
  if (fault.allowed >= 0) {
    errno = fault.error;
    return -1;
  }
  return (rc != 0 && errno == EINTR) ? 0 : rc;
}

bool isTextModeDescriptor(int) noexcept { return false; }

}  // namespace Port::platform
