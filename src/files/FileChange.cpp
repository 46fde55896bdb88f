// Port::File: renaming, removing and changing files and directories.
#include <cerrno>
#include <string>

#include "files/FileImp.h"
#include "platform/FileSystem.h"
#include "vexmar/files/File.h"

namespace Port {

bool File::rename(const char* from, const char* to) {
  if (!detail::CheckName(from) || !detail::CheckName(to)) return false;
  if (detail::HasDriveMount(from) || detail::HasDriveMount(to)) {
    detail::SetFileError(ENOENT);
    return false;
  }
  const int error =
      platform::RenameReplace(detail::OsForm(from).c_str(), detail::OsForm(to).c_str());
  detail::SetFileError(error);
  return error == 0;
}

bool File::rename(const FileName& from, const FileName& to) {
  return rename(detail::FullNameOf(from).c_str(), detail::FullNameOf(to).c_str());
}

}  // namespace Port
