#include "platform/FileSystem.h"

#include <cctype>

#include <sys/stat.h>

namespace Port::platform {

namespace {

// "C:" followed by nothing or by a separator: a drive, which POSIX lacks.
bool HasDriveHead(const char* path) {
  return std::isalpha(static_cast<unsigned char>(path[0])) && path[1] == ':' &&
         (path[2] == '\0' || path[2] == '/' || path[2] == '\\');
}

}  // namespace

bool IsDirectory(const char* path) noexcept {
  if (path == nullptr || *path == '\0' || HasDriveHead(path)) return false;
  struct stat info;
  return ::stat(path, &info) == 0 && S_ISDIR(info.st_mode);
}

}  // namespace Port::platform
