/*
 * Answers questions about paths, directories and the process with direct system calls. The probes
 * try the operation itself, opening or reading, instead of judging by permission bits, and close
 * what they opened. FileStatus, RemoveFile and the probes return 0 or an error number; the
 * directory queries return a bool.
 */
#include "platform/FileSystem.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>

namespace Port::platform {

namespace {

// "C:" followed by nothing or by a separator: a drive, which POSIX lacks.
bool HasDriveHead(const char* path) {
  return std::isalpha(static_cast<unsigned char>(path[0])) && path[1] == ':' &&
         (path[2] == '\0' || path[2] == '/' || path[2] == '\\');
}

// getcwd refuses a buffer that is too short; no directory name is this long.
constexpr std::size_t kFirstDirectoryBuffer = 1024;
// Doubling from 1024 reaches this limit of 1 MiB at the eleventh size, which is still tried.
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
      // The string still has the full buffer size here; cutting it at the terminator leaves just
      // the path.
      dir.resize(dir.find('\0'));
      // Linux marks a directory outside the process's root this way.
      if (dir.empty() || dir[0] != '/') break;
      return true;
    }
    if (errno != ERANGE) break;
  }
  dir.clear();
  return false;
}

bool ReadDriveCurrentDirectory(int, std::string& dir) {
  dir.clear();
  return false;
}

// Having no drives to list is a success with an empty result, not a failure.
bool EnumerateNetworkDrives(std::vector<NetworkDrive>& drives) {
  drives.clear();
  return true;
}

}  // namespace Port::platform

namespace Port::platform {

// Writes `kind` on success alone. stat follows symbolic links, so a link reports the kind of its
// target and a dangling one gives ENOENT.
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

int OpenWriteProbe(const char* path, bool& created) noexcept {
  // Read and write for everyone, from which the process's umask takes its share.
  constexpr mode_t kReadWrite = S_IRUSR | S_IWUSR | S_IRGRP | S_IWGRP | S_IROTH | S_IWOTH;
  created = false;
  // Exclusive creation first, so that "made by us" is known without a race.
  int fd = ::open(path, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, kReadWrite);
  if (fd >= 0) {
    created = true;
  } else if (errno == EEXIST) {
    // Opened without O_TRUNC, so probing an existing file leaves its contents alone. A file made
    // by the first open stays on disk, and `created` tells the caller about it.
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
  // readdir returns null both at the end and on failure; only an errno cleared beforehand tells
  // the two apart.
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
    error = errno;
  } else if (info.st_size > 0) {
    // A size above zero promises at least one byte, so an immediate end is reported as EIO. A file
    // of size 0 passes without a read, since its end would prove nothing.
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

}  // namespace Port::platform

namespace Port::platform {

// The list ends with a null pointer, as does the one below, so callers walk it without a count.
const char* const* TemporaryDirectoryVariables() noexcept {
  static constexpr const char* kVariables[] = {"TMPDIR", nullptr};
  return kVariables;
}

const char* const* TemporaryDirectoryFallbacks() noexcept {
  static constexpr const char* kDirectories[] = {"/tmp", "/var/tmp", nullptr};
  return kDirectories;
}

}  // namespace Port::platform
