#include "platform/FileSystem.h"

#include <cctype>
#include <cerrno>

#include <sys/stat.h>
#include <unistd.h>

namespace Port::platform {

namespace {

// "C:" followed by nothing or by a separator: a drive, which POSIX lacks.
bool HasDriveHead(const char* path) {
  return std::isalpha(static_cast<unsigned char>(path[0])) && path[1] == ':' &&
         (path[2] == '\0' || path[2] == '/' || path[2] == '\\');
}

// getcwd refuses a buffer that is too short; no directory name is this long.
constexpr std::size_t kFirstDirectoryBuffer = 1024;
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

bool EnumerateNetworkDrives(std::vector<NetworkDrive>& drives) {
  drives.clear();
  return true;
}

}  // namespace Port::platform
