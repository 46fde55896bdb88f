/*
 * Gives the zip library a set of callbacks that read an archive through a POSIX descriptor.
 * Opening creates a handle on the heap, which the library hands back as `stream` to the other
 * callbacks until closing frees it. Modes other than reading are refused.
 */
#include "platform/ZipArchiveIo.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <new>
#include <string>

namespace Port::platform {
namespace {

struct ArchiveHandle {
  int fd;
  // The errno of the latest failure; later successes do not clear it.
  int error;
};

voidpf OpenArchive(voidpf, const void* filename, int mode) {
  if (filename == nullptr || (mode & ZLIB_FILEFUNC_MODE_READWRITEFILTER) != ZLIB_FILEFUNC_MODE_READ) return nullptr;
  std::string path(static_cast<const char*>(filename));
  for (char& c : path)
    if (c == '\\') c = '/';
  int fd;
  do {
    fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return nullptr;
  auto* handle = new (std::nothrow) ArchiveHandle{fd, 0};
  // Without a handle nothing could close the descriptor later.
  if (handle == nullptr) ::close(fd);
  return handle;
}

uLong ReadArchive(voidpf, voidpf stream, void* buf, uLong size) {
  auto* handle = static_cast<ArchiveHandle*>(stream);
  char* p = static_cast<char*>(buf);
  uLong done = 0;
  // One read may bring less than was asked for, so it repeats until the size is reached. A short
  // result means the end or a failure, and only ArchiveError() tells which.
  while (done < size) {
    const ssize_t got = ::read(handle->fd, p + done, size - done);
    if (got < 0) {
      if (errno == EINTR) continue;
      handle->error = errno;
      break;
    }
    if (got == 0) break;
    done += static_cast<uLong>(got);
  }
  return done;
}

uLong WriteArchive(voidpf, voidpf stream, const void*, uLong) {
  static_cast<ArchiveHandle*>(stream)->error = EBADF;  // archives are read only
  return 0;
}

ZPOS64_T TellArchive(voidpf, voidpf stream) {
  auto* handle = static_cast<ArchiveHandle*>(stream);
  const off_t at = ::lseek(handle->fd, 0, SEEK_CUR);
  if (at < 0) {
    handle->error = errno;
    // The type is unsigned, so failure shows as its largest value.
    return static_cast<ZPOS64_T>(-1);
  }
  return static_cast<ZPOS64_T>(at);
}

long SeekArchive(voidpf, voidpf stream, ZPOS64_T offset, int origin) {
  auto* handle = static_cast<ArchiveHandle*>(stream);
  int whence;
  switch (origin) {
    case ZLIB_FILEFUNC_SEEK_SET: whence = SEEK_SET; break;
    case ZLIB_FILEFUNC_SEEK_CUR: whence = SEEK_CUR; break;
    case ZLIB_FILEFUNC_SEEK_END: whence = SEEK_END; break;
    // An unknown origin fails without setting the handle's error.
    default: return -1;
  }
  if (::lseek(handle->fd, static_cast<off_t>(offset), whence) < 0) {
    handle->error = errno;
    return -1;
  }
  return 0;
}

int CloseArchive(voidpf, voidpf stream) {
  auto* handle = static_cast<ArchiveHandle*>(stream);
  // Not repeated on EINTR, since the descriptor may already be free and reused. The handle is
  // deleted whatever close() returns.
  const int rc = ::close(handle->fd);
  delete handle;
  return rc;
}

int ArchiveError(voidpf, voidpf stream) { return static_cast<ArchiveHandle*>(stream)->error; }

}  // namespace

void FillZipArchiveFunctions(zlib_filefunc64_def& functions) noexcept {
  functions.zopen64_file = &OpenArchive;
  functions.zread_file = &ReadArchive;
  functions.zwrite_file = &WriteArchive;
  functions.ztell64_file = &TellArchive;
  functions.zseek64_file = &SeekArchive;
  functions.zclose_file = &CloseArchive;
  functions.zerror_file = &ArchiveError;
  // The callbacks ignore their first argument, so there is no shared state to pass.
  functions.opaque = nullptr;
}

}  // namespace Port::platform
