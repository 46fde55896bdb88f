// Directory listings and the removal of whole trees by descriptors.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/FileSystem.h"

namespace Port::platform {

namespace {

bool IsDotName(const char* name) {
  return name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'));
}

// One entry of a directory and whether readdir said it is a directory
// (unknown: the system did not tell).
struct Entry {
  std::string name;
  unsigned char type;
};

// Reads the entries of the directory open on `fd` (which stays open and the
// caller's); "." and ".." are left out when `withDots` is false.
template <class Add>
int ReadEntries(int fd, bool withDots, Add add) {
  const int own = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
  if (own < 0) return errno;
  DIR* dir = ::fdopendir(own);
  if (dir == nullptr) {
    const int error = errno;
    ::close(own);
    return error;
  }
  ::rewinddir(dir);
  int error = 0;
  for (;;) {
    errno = 0;
    const dirent* entry = ::readdir(dir);
    if (entry == nullptr) {
      error = errno;
      break;
    }
    if (!withDots && IsDotName(entry->d_name)) continue;
    add(entry);
  }
  ::closedir(dir);
  return error;
}

int OpenAt(int parent, const char* name, int flags) {
  int fd;
  do {
    fd = ::openat(parent, name, flags | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  } while (fd < 0 && errno == EINTR);
  return fd;
}

// Gives the owner every right on the directory open on `fd` (opened for
// reading) when it lacks one.
void GiveOwnerRights(int fd) {
  struct stat st {};
  if (::fstat(fd, &st) == 0 && (st.st_mode & S_IRWXU) != S_IRWXU) {
    ::fchmod(fd, (st.st_mode & 07777) | S_IRWXU);
  }
}

// Opens the directory `name` below `parent` for emptying, never through a
// link. With `force` a directory that its owner may not read is given the
// rights first, through a path descriptor, so that no name is resolved twice.
int OpenDirectoryAt(int parent, const char* name, bool force) {
  int fd = OpenAt(parent, name, O_RDONLY);
  if (fd < 0 && errno == EACCES && force) {
    const int path = OpenAt(parent, name, O_PATH);
    if (path < 0) {
      errno = EACCES;
      return -1;
    }
    struct stat st {};
    char proc[64];
    std::snprintf(proc, sizeof proc, "/proc/self/fd/%d", path);
    if (::fstat(path, &st) == 0) ::chmod(proc, (st.st_mode & 07777) | S_IRWXU);
    fd = OpenAt(path, ".", O_RDONLY);
    const int error = errno;
    ::close(path);
    errno = error;
  }
  if (fd >= 0 && force) GiveOwnerRights(fd);
  return fd;
}

// Empties the directory open on `fd`; false when anything stayed. `first`
// keeps the first error met.
bool EmptyDirectory(int fd, bool force, int& first) {
  auto note = [&first](int error) {
    if (first == 0) first = error;
    return false;
  };
  std::vector<Entry> entries;
  const int readError = ReadEntries(fd, false, [&entries](const dirent* e) {
    entries.push_back(Entry{e->d_name, e->d_type});
  });
  if (readError != 0) return note(readError);
  bool all = true;
  for (const Entry& entry : entries) {
    const std::string& name = entry.name;
    bool isDirectory = entry.type == DT_DIR;
    if (entry.type == DT_UNKNOWN) {
      struct stat st {};
      if (::fstatat(fd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
        if (errno != ENOENT) all = note(errno);
        continue;
      }
      isDirectory = S_ISDIR(st.st_mode);
    }
    // An entry that was replaced by a folder since it was read is one too.
    if (!isDirectory && ::unlinkat(fd, name.c_str(), 0) != 0) {
      if (errno == EISDIR) {
        isDirectory = true;
      } else {
        if (errno != ENOENT) all = note(errno);
        continue;
      }
    }
    if (isDirectory) {
      const int child = OpenDirectoryAt(fd, name.c_str(), force);
      if (child < 0) {
        // Replaced by something else meanwhile (removed as it is now), or
        // not ours to enter.
        const int error = errno;
        if (::unlinkat(fd, name.c_str(), 0) == 0) continue;
        if (::unlinkat(fd, name.c_str(), AT_REMOVEDIR) == 0) continue;
        if (error != ENOENT) all = note(error);
        continue;
      }
      const bool emptied = EmptyDirectory(child, force, first);
      ::close(child);
      if (!emptied) all = false;
      if (::unlinkat(fd, name.c_str(), AT_REMOVEDIR) != 0 && errno != ENOENT) all = note(errno);
    }
  }
  return all;
}

}  // namespace

int ListDirectory(const char* path, std::vector<std::string>& names) {
  names.clear();
  int fd;
  do {
    fd = ::open(path, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return errno;
  const int error =
      ReadEntries(fd, true, [&names](const dirent* e) { names.emplace_back(e->d_name); });
  ::close(fd);
  if (error != 0) names.clear();
  return error;
}

int RemoveTree(const char* path, bool force, bool& allRemoved) {
  allRemoved = false;
  if (::rmdir(path) == 0) {
    allRemoved = true;
    return 0;
  }
  const int fd = OpenDirectoryAt(AT_FDCWD, path, force);
  if (fd < 0) return errno;
  int first = 0;
  allRemoved = EmptyDirectory(fd, force, first);
  ::close(fd);
  if (::rmdir(path) == 0) return 0;
  allRemoved = false;
  return errno != 0 ? errno : first;
}

}  // namespace Port::platform
