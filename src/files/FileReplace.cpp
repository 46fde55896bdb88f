// Writing a file anew beside its old self and renaming it over, so that a
// failure part way never loses the old file.
#include <cerrno>
#include <string>

#include "files/FileImp.h"
#include "platform/FileDescriptor.h"
#include "platform/FileSystem.h"

namespace Port::detail {

namespace {

constexpr int kRandomLetters = 16;
constexpr int kAttempts = 16;
constexpr unsigned kOwnerOnly = 0600;

// The folder part of `target`, with its final '/'; "" for a bare name.
std::string FolderOf(const std::string& target) {
  const std::size_t slash = target.rfind('/');
  return slash == std::string::npos ? std::string() : target.substr(0, slash + 1);
}

}  // namespace

int OpenInPlace(const std::string& target, int& fd) {
  fd = -1;
  platform::FileInfo info;
  if (platform::FileInfoOf(target.c_str(), info, true) != 0) return 0;
  if (info.kind == platform::FileKind::Directory) return EISDIR;
  if (info.kind == platform::FileKind::Regular) return 0;
  fd = platform::openDescriptor(target.c_str(),
                                platform::OpenFlag::WriteOnly | platform::OpenFlag::Truncate);
  return fd < 0 ? errno : 0;
}

int OpenExistingInPlace(const std::string& target, int& fd) {
  platform::FileInfo info;
  if (platform::FileInfoOf(target.c_str(), info, true) != 0) return ENOENT;
  if (info.kind != platform::FileKind::Regular) return EINVAL;
  fd = platform::openDescriptor(target.c_str(),
                                platform::OpenFlag::WriteOnly | platform::OpenFlag::Truncate);
  return fd < 0 ? errno : 0;
}

void ApplyInPlace(int fd, const ReplaceOptions& options) {
  if (options.permissions >= 0) {
    platform::SetDescriptorPermissions(fd, static_cast<unsigned>(options.permissions));
  }
  if (options.modified >= 0) platform::SetDescriptorTimes(fd, options.modified);
}

int CloseInPlace(int fd, int error) {
  if (platform::closeDescriptor(fd) != 0 && error == 0) error = errno != 0 ? errno : EIO;
  return error;
}

int CreateBeside(const std::string& target, std::string& temporary, int& fd,
                 int& defaultPermissions) {
  const std::string head =
      FolderOf(target) + "vmr_" + std::to_string(platform::CurrentProcessId()) + "_";
  for (int attempt = 0; attempt < kAttempts; ++attempt) {
    temporary = head;
    if (!AppendRandomLetters(temporary, kRandomLetters)) return errno != 0 ? errno : EIO;
    fd = platform::openDescriptor(temporary.c_str(),
                                  platform::OpenFlag::WriteOnly | platform::OpenFlag::Create |
                                      platform::OpenFlag::Exclusive,
                                  0666);
    if (fd < 0) {
      if (errno == EEXIST) continue;
      return errno;
    }
    // What a new file gets here (0666 less the mask) is kept for later; the
    // bytes are written while only the owner may read them.
    platform::FileInfo info;
    defaultPermissions = platform::DescriptorInfo(fd, info) == 0 ? static_cast<int>(info.permissions)
                                                                  : 0644;
    platform::SetDescriptorPermissions(fd, kOwnerOnly);
    return 0;
  }
  return EEXIST;
}

int FinishReplace(const std::string& target, const std::string& temporary, int fd, int error,
                  const ReplaceOptions& options, int defaultPermissions) {
  if (error == 0) {
    int permissions = options.permissions;
    if (permissions < 0) {
      platform::FileInfo old;
      permissions = platform::FileInfoOf(target.c_str(), old, true) == 0
                        ? static_cast<int>(old.permissions)
                        : defaultPermissions;
    }
    error = platform::SetDescriptorPermissions(fd, static_cast<unsigned>(permissions));
    if (error == 0 && options.modified >= 0) error = platform::SetDescriptorTimes(fd, options.modified);
  }
  if (platform::closeDescriptor(fd) != 0 && error == 0) error = errno != 0 ? errno : EIO;
  if (error == 0) error = platform::RenameReplace(temporary.c_str(), target.c_str());
  if (error != 0) platform::RemoveFile(temporary.c_str());
  return error;
}

}  // namespace Port::detail
