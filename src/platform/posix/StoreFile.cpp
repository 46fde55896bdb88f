/*
 * Reads, locks and replaces store files so that a reader finds either the old content or the new,
 * not a mixture. A replacement is written to a private temporary file, synced and closed, and only
 * then renamed over the target; syncing the folder comes last. The replacing code takes no lock
 * itself, so a caller that reads, changes and writes back has to hold a StoreLock throughout.
 * Failures come back as errno values, with 0 for success. The state shared by the whole process is
 * an atomic hook and an atomic counter for temporary names.
 */
#include "platform/StoreFile.h"

#include <dirent.h>
#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/FileDescriptor.h"
#include "platform/FileSystem.h"
#include "platform/IoFault.h"

namespace Port::platform {

namespace {

constexpr std::size_t kPartSize = 64 * 1024;
constexpr mode_t kPrivateFile = S_IRUSR | S_IWUSR;
constexpr mode_t kPrivateFolder = S_IRWXU;

std::atomic<StoreWriteHook> gWriteHook{nullptr};
std::atomic<unsigned int> gTemporaryCounter{0};

void CallHook(StoreWriteStage stage, const std::string& path) {
  if (const StoreWriteHook hook = gWriteHook.load()) hook(stage, path.c_str());
}

// The mode matters only when the flags hold O_CREAT. Errors other than EINTR are left in errno for
// the caller.
int OpenRetrying(const char* path, int flags, mode_t mode = 0) {
  int fd;
  do {
    fd = ::open(path, flags, mode);
  } while (fd < 0 && errno == EINTR);
  return fd;
}

// Closes and reports the error of closing; EINTR counts as closed. The
// writes, syncs, closes and renames of a store go through the calls that
// the fault hooks stand in front of, as every other writer's do.
int CloseReporting(int fd) { return closeDescriptor(fd) == 0 ? 0 : errno; }

int WriteAll(int fd, const char* data, std::size_t size) {
  // A short count is a failure too. It may leave errno at 0, which would read as success, so EIO
  // takes its place.
  if (writeDescriptor(fd, data, size) == static_cast<long long>(size)) return 0;
  return errno != 0 ? errno : EIO;
}

int SyncRetrying(int fd) {
  const IoFault fault = askIoFault(IoCall::Sync, 0);
  // A non-negative `allowed` answers in place of the system: fsync is not called and the hook's
  // error is the result.
  if (fault.allowed >= 0) return fault.error;
  while (::fsync(fd) != 0) {
    if (errno != EINTR) return errno;
  }
  return 0;
}

// Creates a temporary file of a name no file has yet.
int CreateTemporary(const char* folder, const char* prefix, std::string& path) {
  for (int attempt = 0; attempt < 100; ++attempt) {
    // The process id keeps processes apart and the counter keeps threads apart. With prefix "st-",
    // process 812 tries "st-812.0", then "st-812.1" if an earlier process of that id left the
    // first one behind.
    path = std::string(folder) + "/" + prefix + std::to_string(::getpid()) + "." +
           std::to_string(gTemporaryCounter.fetch_add(1));
    // O_EXCL makes an existing name fail, even a symbolic link, so another file's content is not
    // touched.
    const int fd = OpenRetrying(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW,
                                kPrivateFile);
    // Only a taken name is worth another try; a missing folder or a refused permission would fail
    // the same way each time.
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  errno = EEXIST;
  return -1;
}

int WriteTemporary(int fd, const std::string& path, std::string_view content) {
  // Exactly 0600, whatever the process's mask.
  if (::fchmod(fd, kPrivateFile) != 0) return errno;
  // 150000 bytes go out as 65536, 65536 and 18928, with the hook called after each part. Empty
  // content skips the loop and still gets its sync.
  for (std::size_t done = 0; done < content.size(); done += kPartSize) {
    const std::size_t part = std::min(kPartSize, content.size() - done);
    if (const int error = WriteAll(fd, content.data() + done, part)) return error;
    CallHook(StoreWriteStage::PartWritten, path);
  }
  return SyncRetrying(fd);
}

void SyncFolder(const char* folder) {
  const int fd = OpenRetrying(folder, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  // Best effort: the rename is done, and some file systems cannot sync a folder.
  SyncRetrying(fd);
  ::close(fd);
}

}  // namespace

int ReadStoreFile(const char* path, std::string& content) {
  // Cleared first, so that every failure leaves the content empty.
  content.clear();
  const int fd = OpenRetrying(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return errno;
  struct stat info {};
  if (::fstat(fd, &info) != 0 || S_ISDIR(info.st_mode)) {
    // `info` starts zeroed, so after a failed fstat the folder test is false and errno is
    // reported. The error is kept before close() can overwrite it.
    const int error = S_ISDIR(info.st_mode) ? EISDIR : errno;
    ::close(fd);
    return error;
  }
  char buffer[kPartSize];
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof(buffer));
    if (n == 0) break;
    if (n < 0) {
      if (errno == EINTR) continue;
      const int error = errno;
      ::close(fd);
      content.clear();
      return error;
    }
    content.append(buffer, static_cast<std::size_t>(n));
  }
  ::close(fd);
  return 0;
}

int MakePrivateDirectory(const char* path) {
  if (path == nullptr || *path == '\0') return ENOENT;
  struct stat existing {};
  // stat follows links, so a link to a folder is accepted. The permissions of an existing folder
  // stay as they are.
  if (::stat(path, &existing) == 0) return S_ISDIR(existing.st_mode) ? 0 : ENOTDIR;
  const std::string full(path);
  // Each prefix ending before a '/', then the whole path.
  for (std::size_t end = full.find('/', 1);; end = full.find('/', end + 1)) {
    // For "/a/b/c" the parts are "/a", "/a/b" and "/a/b/c"; the search starts at 1 to step over
    // the leading '/'.
    const std::string part = full.substr(0, end);
    // EEXIST also covers another process creating the same folder at this moment.
    if (::mkdir(part.c_str(), kPrivateFolder) != 0 && errno != EEXIST) {
      // A folder that exists may still refuse mkdir with another error.
      const int error = errno;
      struct stat info {};
      if (::stat(part.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) return error;
    }
    if (end == std::string::npos) break;
  }
  struct stat info {};
  // EEXIST was accepted above for plain files too, so the last component is checked here.
  if (::stat(path, &info) != 0) return errno;
  return S_ISDIR(info.st_mode) ? 0 : ENOTDIR;
}

StoreLock::~StoreLock() { Release(); }

int StoreLock::Acquire(const char* path) noexcept {
  // A lock still held is given up first: flock on a second open of the same file would wait for
  // this very object.
  Release();
  const int fd = OpenRetrying(path, O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, kPrivateFile);
  if (fd < 0) return errno;
  while (::flock(fd, LOCK_EX) != 0) {
    if (errno == EINTR) continue;
    const int error = errno;
    ::close(fd);
    return error;
  }
  // Set only once the lock is granted, so a non-negative fd_ means that it is held.
  fd_ = fd;
  return 0;
}

int StoreLock::Release() noexcept {
  if (fd_ < 0) return 0;
  const int fd = fd_;
  // Reset before closing, so that the destructor cannot close the number again. Closing the
  // descriptor is what gives up the lock.
  fd_ = -1;
  return CloseReporting(fd);
}

int RemoveFilesWithPrefix(const char* folder, const char* prefix) {
  DIR* dir = ::opendir(folder);
  if (dir == nullptr) return errno;
  std::vector<std::string> names;
  const std::size_t prefixLength = std::strlen(prefix);
  // The names are collected before anything is removed, since removing entries during a scan makes
  // what readdir returns unspecified.
  while (const dirent* entry = ::readdir(dir)) {
    if (std::strncmp(entry->d_name, prefix, prefixLength) == 0) names.emplace_back(entry->d_name);
  }
  ::closedir(dir);
  int first = 0;
  for (const std::string& name : names) {
    const std::string path = std::string(folder) + "/" + name;
    // A file that is already gone counts as removed. The first other error is kept while the
    // remaining files are still tried.
    if (::unlink(path.c_str()) != 0 && errno != ENOENT && first == 0) first = errno;
  }
  return first;
}

int ReplaceFileAtomically(const char* folder, const char* target, const char* prefix,
                          std::string_view content) {
  std::string temporary;
  const int fd = CreateTemporary(folder, prefix, temporary);
  if (fd < 0) return errno;
  int error = WriteTemporary(fd, temporary, content);
  // Closed even after a failed write. Some file systems report a lost write only here, so the
  // result must be known before the rename.
  const int closeError = CloseReporting(fd);
  if (error == 0) error = closeError;
  if (error == 0) {
    CallHook(StoreWriteStage::BeforeRename, temporary);
    error = RenameReplace(temporary.c_str(), target);
  }
  if (error != 0) {
    ::unlink(temporary.c_str());
    return error;
  }
  SyncFolder(folder);
  return 0;
}

void SetStoreWriteHook(StoreWriteHook hook) noexcept { gWriteHook.store(hook); }

std::string UserHomeDirectory() {
  const char* home = std::getenv("HOME");
  if (home != nullptr && *home != '\0') return home;
  long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
  // sysconf gives -1 when the system names no limit.
  if (size <= 0) size = 16384;
  std::vector<char> buffer(static_cast<std::size_t>(size));
  passwd entry {};
  passwd* found = nullptr;
  if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) != 0 || found == nullptr ||
      found->pw_dir == nullptr)
    return std::string();
  // The text lies in `buffer`; the returned string copies it before the buffer goes.
  return found->pw_dir;
}

}  // namespace Port::platform
