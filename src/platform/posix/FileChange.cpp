// Changing files and directories: renames, directories, permissions, times,
// sizes and the in-kernel copy of a file's bytes.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "platform/FileDescriptor.h"
#include "platform/FileSystem.h"
#include "platform/IoFault.h"

namespace Port::platform {

namespace {

int Result(int rc) { return rc == 0 ? 0 : errno; }

// A read of the plain copy loop, retried when a signal interrupts it.
ssize_t ReadSome(int fd, char* buffer, std::size_t n) {
  ssize_t got;
  do {
    got = ::read(fd, buffer, n);
  } while (got < 0 && errno == EINTR);
  return got;
}

// As much as one call moves; the kernel splits it as it sees fit.
constexpr std::size_t kCopyChunk = std::size_t(1) << 30;

// The in-kernel copy; false (with `copied` unchanged from where it stopped)
// when the file systems do not offer it and the plain loop must go on.
bool CopyInKernel(int from, int to, long long limit, long long& copied, int& error) {
  error = 0;
  while (limit < 0 || copied < limit) {
    std::size_t want = kCopyChunk;
    if (limit >= 0 && static_cast<unsigned long long>(limit - copied) < want) {
      want = static_cast<std::size_t>(limit - copied);
    }
    const ssize_t put = ::copy_file_range(from, nullptr, to, nullptr, want, 0);
    if (put < 0) {
      if (errno == EINTR) continue;
      // Not offered between these files: the plain loop takes over.
      if (copied == 0 && (errno == EXDEV || errno == ENOSYS || errno == EINVAL ||
                          errno == EOPNOTSUPP || errno == EBADF)) {
        return false;
      }
      error = errno;
      return true;
    }
    if (put == 0) break;  // the end of `from`
    copied += put;
  }
  return true;
}

int CopyPlain(int from, int to, long long limit, long long& copied) {
  static thread_local char buffer[64 * 1024];
  while (limit < 0 || copied < limit) {
    std::size_t want = sizeof buffer;
    if (limit >= 0 && static_cast<unsigned long long>(limit - copied) < want) {
      want = static_cast<std::size_t>(limit - copied);
    }
    const ssize_t got = ReadSome(from, buffer, want);
    if (got < 0) return errno;
    if (got == 0) break;
    const long long put = writeDescriptor(to, buffer, static_cast<std::size_t>(got));
    copied += put;
    if (put < got) return errno != 0 ? errno : EIO;
  }
  return 0;
}

}  // namespace

int RenameReplace(const char* from, const char* to) noexcept {
  const IoFault fault = askIoFault(IoCall::Rename, 0);
  if (fault.allowed >= 0) return fault.error;
  return Result(::rename(from, to));
}

int MakeDirectory(const char* path) noexcept { return Result(::mkdir(path, 0777)); }

int RemoveDirectory(const char* path) noexcept { return Result(::rmdir(path)); }

int ChangeDirectory(const char* path) noexcept { return Result(::chdir(path)); }

int ChangePermissions(const char* path, unsigned mode) noexcept {
  return Result(::chmod(path, static_cast<mode_t>(mode & 07777)));
}

int SetModificationTimeNow(const char* path) noexcept {
  return Result(::utimensat(AT_FDCWD, path, nullptr, 0));
}

int SetDescriptorTimes(int fd, long long modified) noexcept {
  struct timespec times[2];
  times[0].tv_sec = static_cast<time_t>(modified);
  times[0].tv_nsec = 0;
  times[1] = times[0];
  return Result(::futimens(fd, times));
}

int SetDescriptorPermissions(int fd, unsigned mode) noexcept {
  return Result(::fchmod(fd, static_cast<mode_t>(mode & 07777)));
}

int TruncateDescriptor(int fd, long long size) noexcept {
  int rc;
  do {
    rc = ::ftruncate(fd, static_cast<off_t>(size));
  } while (rc != 0 && errno == EINTR);
  return Result(rc);
}

int CopyDescriptorBytes(int from, int to, long long limit, long long& copied) noexcept {
  copied = 0;
  // A test that injects write faults sees every write: no in-kernel copy then.
  if (!isIoFaultHookSet(IoCall::Write)) {
    int error = 0;
    if (CopyInKernel(from, to, limit, copied, error)) return error;
  }
  return CopyPlain(from, to, limit, copied);
}

}  // namespace Port::platform
