/*
 * Answers questions about paths, open descriptors and the process's own surroundings through POSIX
 * calls. The functions that return int give 0 or an errno value, apart from the drive number and
 * the process id. The bool functions that fill a string clear it when they fail. FileInfoOf and
 * DescriptorInfo share Describe, so a path and a descriptor are reported alike. Drive queries have
 * fixed answers because POSIX has no drives.
 */
#include "platform/FileSystem.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>

namespace Port::platform {

namespace {

// "C:" followed by nothing or by a separator: a drive, which POSIX lacks.
bool HasDriveHead(const char* path) {
  // The tests run left to right, so no character past the terminator is read. "C:" and "C:/x"
  // match, "C:x" does not.
  return std::isalpha(static_cast<unsigned char>(path[0])) && path[1] == ':' &&
         (path[2] == '\0' || path[2] == '/' || path[2] == '\\');
}

// getcwd refuses a buffer that is too short; no directory name is this long.
constexpr std::size_t kFirstDirectoryBuffer = 1024;
// Also bounds ReadExecutablePath. Doubling from 1024 reaches this 1 MiB limit on the eleventh try.
constexpr std::size_t kLargestDirectoryBuffer = std::size_t(1) << 20;

}  // namespace

bool IsDirectory(const char* path) noexcept {
  if (path == nullptr || *path == '\0' || HasDriveHead(path)) return false;
  struct stat info;
  return ::stat(path, &info) == 0 && S_ISDIR(info.st_mode);
}

int CurrentDriveNumber() noexcept { return 0; }

bool ReadCurrentDirectory(std::string& dir) {
  for (std::size_t size = kFirstDirectoryBuffer; size <= kLargestDirectoryBuffer; size *= 2) {
    dir.assign(size, '\0');
    if (::getcwd(dir.data(), dir.size()) != nullptr) {
      // Cuts the buffer at getcwd's terminator; otherwise the string would keep its padding of
      // null characters.
      dir.resize(dir.find('\0'));
      // Linux marks a directory outside the process's root this way.
      if (dir.empty() || dir[0] != '/') break;
      return true;
    }
    // Only ERANGE means that a larger buffer can help.
    if (errno != ERANGE) break;
  }
  dir.clear();
  return false;
}

bool ReadDriveCurrentDirectory(int, std::string& dir) {
  dir.clear();
  return false;
}

// Reports success with an empty list, unlike the per-drive directory query above, which fails.
bool EnumerateNetworkDrives(std::vector<NetworkDrive>& drives) {
  drives.clear();
  return true;
}

}  // namespace Port::platform

namespace Port::platform {

// Follows links, so a dangling link gives ENOENT. On an error kind is left as it was.
int FileStatus(const char* path, FileKind& kind) noexcept {
  struct stat st {};
  if (::stat(path, &st) != 0) return errno;
  if (S_ISREG(st.st_mode)) {
    kind = FileKind::Regular;
  } else if (S_ISDIR(st.st_mode)) {
    kind = FileKind::Directory;
  } else {
    kind = FileKind::Other;
  }
  return 0;
}

// A file created here stays behind, empty. The caller learns that from created and can undo it
// with RemoveFile.
int OpenWriteProbe(const char* path, bool& created) noexcept {
  constexpr mode_t kReadWrite = S_IRUSR | S_IWUSR | S_IRGRP | S_IWGRP | S_IROTH | S_IWOTH;
  created = false;
  // Exclusive creation first, so that "made by us" is known without a race.
  int fd = ::open(path, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, kReadWrite);
  if (fd >= 0) {
    created = true;
  } else if (errno == EEXIST) {
    // Without O_CREAT and O_TRUNC an existing file keeps its contents, and one that vanished in
    // between gives ENOENT.
    fd = ::open(path, O_WRONLY | O_CLOEXEC);
  }
  if (fd < 0) return errno;
  ::close(fd);
  return 0;
}

int RemoveFile(const char* path) noexcept { return ::unlink(path) == 0 ? 0 : errno; }

int ProbeDirectoryEntries(const char* path) noexcept {
  DIR* dir = ::opendir(path);
  if (dir == nullptr) return errno;
  // readdir returns null both at the end and on an error. Clearing errno first tells them apart.
  errno = 0;
  const bool found = ::readdir(dir) != nullptr;
  const int error = found ? 0 : (errno != 0 ? errno : ENOENT);
  ::closedir(dir);
  return error;
}

int ProbeReadOneByte(const char* path) noexcept {
  const int fd = ::open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);  // a FIFO must not block
  if (fd < 0) return errno;
  int error = 0;
  struct stat info;
  if (::fstat(fd, &info) != 0) {
    // A size of zero, as for an empty file or a FIFO, counts as readable without a read. If the
    // size is positive but the read finds the end, the result is EIO.
    error = errno;
  } else if (info.st_size > 0) {
    unsigned char byte;
    ssize_t got;
    do {
      got = ::read(fd, &byte, 1);
    } while (got < 0 && errno == EINTR);
    if (got < 0) error = errno;
    else if (got == 0) error = EIO;
  }
  ::close(fd);
  return error;
}

int CurrentProcessId() noexcept { return static_cast<int>(::getpid()); }

namespace {

void Describe(const struct stat& st, FileInfo& info) {
  if (S_ISREG(st.st_mode)) {
    info.kind = FileKind::Regular;
  } else if (S_ISDIR(st.st_mode)) {
    info.kind = FileKind::Directory;
  } else {
    info.kind = FileKind::Other;
  }
  // A link itself is seen through lstat, and its kind is then Other.
  info.isLink = S_ISLNK(st.st_mode);
  info.size = static_cast<long long>(st.st_size);
  info.modified = static_cast<long long>(st.st_mtim.tv_sec);
  // Keeps the permission, set-id and sticky bits and drops the file type: 0100644 becomes 0644.
  info.permissions = static_cast<unsigned>(st.st_mode & 07777);
  info.device = static_cast<unsigned long long>(st.st_dev);
  info.inode = static_cast<unsigned long long>(st.st_ino);
}

}  // namespace

int FileInfoOf(const char* path, FileInfo& info, bool followLinks) noexcept {
  struct stat st {};
  const int rc = followLinks ? ::stat(path, &st) : ::lstat(path, &st);
  if (rc != 0) return errno;
  Describe(st, info);
  return 0;
}

int DescriptorInfo(int fd, FileInfo& info) noexcept {
  struct stat st {};
  if (::fstat(fd, &st) != 0) return errno;
  Describe(st, info);
  return 0;
}

bool ReadExecutablePath(std::string& path) {
  for (std::size_t size = 256; size <= kLargestDirectoryBuffer; size *= 2) {
    path.assign(size, '\0');
    const ssize_t got = ::readlink("/proc/self/exe", path.data(), path.size());
    if (got < 0) break;
    // readlink cuts a long path silently and adds no terminator. A result that fills the buffer
    // may be cut, so 256 bytes in a buffer of 256 lead to a try with 512.
    if (static_cast<std::size_t>(got) < path.size()) {
      path.resize(static_cast<std::size_t>(got));
      return true;
    }
  }
  path.clear();
  return false;
}

// getrandom may deliver fewer bytes than asked, so the loop goes on with the rest. On false the
// buffer may be partly filled.
bool FillRandomBytes(void* buffer, std::size_t n) noexcept {
  auto* p = static_cast<unsigned char*>(buffer);
  while (n > 0) {
    const ssize_t got = ::getrandom(p, n, 0);
    if (got < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    p += got;
    n -= static_cast<std::size_t>(got);
  }
  return true;
}

}  // namespace Port::platform

namespace Port::platform {

// The list ends with a null pointer and has static storage, so the caller must not free it.
const char* const* TemporaryDirectoryVariables() noexcept {
  static constexpr const char* kVariables[] = {"TMPDIR", nullptr};
  return kVariables;
}

const char* const* TemporaryDirectoryFallbacks() noexcept {
  static constexpr const char* kDirectories[] = {"/tmp", "/var/tmp", nullptr};
  return kDirectories;
}

}  // namespace Port::platform
