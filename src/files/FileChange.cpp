// Port::File: renaming, removing and changing files and directories.
#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "files/FileImp.h"
#include "platform/FileSystem.h"
#include "vexmar/files/File.h"
#include "vexmar/foundation/StringBase.h"
#include "vexmar/messages/MsgManData.h"

namespace Port {

namespace {

constexpr unsigned kOwnerRead = 0400;
constexpr unsigned kOwnerWrite = 0200;

// The room of find's candidate buffer, terminator included.
constexpr std::size_t kFindBuffer = 272;

// Checks `name` and gives its system form; false with the error stored.
bool SystemName(const char* name, std::string& path) {
  if (!detail::CheckName(name, true, false)) return false;
  if (detail::HasDriveMount(name)) {
    detail::SetFileError(ENOENT);
    return false;
  }
  path = detail::OsForm(name);
  return true;
}

bool Stored(int error) {
  detail::SetFileError(error);
  return error == 0;
}

bool IsSeparator(char c) { return c == '/' || c == '\\'; }

// The prefixes mkdir with parents walks: each up to and including one
// component, in the backslash form; a UNC name's server and share are not
// among them.
std::vector<std::string> ParentWalk(const char* name) {
  std::string text(name);
  while (!text.empty() && IsSeparator(text.back())) text.pop_back();
  for (char& c : text) {
    if (c == '/') c = '\\';
  }
  const bool unc = text.size() >= 2 && text[0] == '\\' && text[1] == '\\';
  std::vector<std::string> prefixes;
  int component = 0;
  std::size_t i = 0;
  while (i < text.size()) {
    if (text[i] == '\\') {
      ++i;
      continue;
    }
    std::size_t end = text.find('\\', i);
    if (end == std::string::npos) end = text.size();
    std::string prefix = text.substr(0, end);
    if (prefix.size() == 2 && prefix[1] == ':') prefix.push_back('\\');
    if (!unc || component >= 2) prefixes.push_back(prefix);
    ++component;
    i = end;
  }
  return prefixes;
}

bool MakeParents(const char* name) {
  const std::vector<std::string> prefixes = ParentWalk(name);
  if (prefixes.empty()) return Stored(ENOENT);
  for (std::size_t i = 0; i < prefixes.size(); ++i) {
    const std::string path = detail::OsForm(prefixes[i]);
    if (platform::IsDirectory(path.c_str())) {
      if (i + 1 == prefixes.size()) return Stored(EEXIST);
      continue;
    }
    if (const int error = platform::MakeDirectory(path.c_str()); error != 0) return Stored(error);
  }
  return true;
}

// The removal both remove_r forms share.
bool RemoveRecursively(const char* name, bool force) {
  std::string path;
  if (!SystemName(name, path)) return false;
  // A trailing separator would make the system follow a link.
  if (path.size() > 1) path = detail::WithoutTrailingSeparators(path.c_str());
  platform::FileInfo info;
  if (const int error = platform::FileInfoOf(path.c_str(), info, false); error != 0) {
    return Stored(error);
  }
  if (info.isLink) return File::remove(path.c_str());  // the link, never its target
  if (info.kind != platform::FileKind::Directory) {
    return force ? File::remove_f(path.c_str()) : File::remove(path.c_str());
  }
  bool all = false;
  const int error = platform::RemoveTree(path.c_str(), force, all);
  if (error != 0) return Stored(error);
  if (force && !all) return Stored(EACCES);
  return Stored(0);
}

}  // namespace

bool File::remove_r(const char* name) { return RemoveRecursively(name, false); }

bool File::remove_r_f(const char* name) { return RemoveRecursively(name, true); }

bool File::rename(const char* from, const char* to) {
  if (!detail::CheckName(from, true, false) || !detail::CheckName(to, true, false)) return false;
  if (detail::HasDriveMount(from) || detail::HasDriveMount(to)) {
    detail::SetFileError(ENOENT);
    return false;
  }
  const int error =
      platform::RenameReplace(detail::OsForm(from).c_str(), detail::OsForm(to).c_str());
  detail::SetFileError(error);
  return error == 0;
}

bool File::remove(const char* name) {
  std::string path;
  if (!SystemName(name, path)) return false;
  return Stored(platform::RemoveFile(path.c_str()));
}

bool File::remove_f(const char* name) {
  std::string path;
  if (!SystemName(name, path)) return false;
  platform::FileInfo info;
  // A link is unlinked as it is: its target's permissions are not ours to change.
  const bool known = platform::FileInfoOf(path.c_str(), info, false) == 0 && !info.isLink;
  if (known) platform::ChangePermissions(path.c_str(), info.permissions | kOwnerRead | kOwnerWrite);
  const int error = platform::RemoveFile(path.c_str());
  if (error != 0 && known) platform::ChangePermissions(path.c_str(), info.permissions);
  return Stored(error);
}

bool File::make_writable(const char* name) {
  std::string path;
  if (!SystemName(name, path)) return false;
  platform::FileInfo info;
  if (const int error = platform::FileInfoOf(path.c_str(), info, true); error != 0) {
    Port_MsgManData::debugStub("Could not get infomation of the file <%s>.", name);
    return Stored(error);
  }
  if (info.permissions & kOwnerWrite) return true;
  return Stored(platform::ChangePermissions(path.c_str(), info.permissions | kOwnerWrite));
}

bool File::chmod(const char* name, int mode) {
  std::string path;
  if (!SystemName(name, path)) return false;
  return Stored(platform::ChangePermissions(path.c_str(), static_cast<unsigned>(mode)));
}

bool File::rmdir(const char* name) {
  std::string path;
  if (!SystemName(name, path)) return false;
  return Stored(platform::RemoveDirectory(path.c_str()));
}

bool File::chdir(const char* name) {
  clearerror();
  if (name == nullptr) return false;
  std::string path;
  if (!SystemName(name, path)) return false;
  return Stored(platform::ChangeDirectory(path.c_str()));
}

bool File::mkdir(const char* name, bool parents) {
  std::string path;
  if (!SystemName(name, path)) return false;
  if (parents) return MakeParents(name);
  return Stored(platform::MakeDirectory(path.c_str()));
}

bool File::touchfile(const char* name) {
  std::string path;
  if (!SystemName(name, path)) return false;
  platform::FileInfo info;
  if (platform::FileInfoOf(path.c_str(), info, true) != 0) {
    Stream* created = open(name, Stream::Write, true);
    if (created == nullptr) return false;
    if (close(created)) return true;
    // A file that could not be closed cleanly is not left as made.
    const int error = geterror();
    platform::RemoveFile(path.c_str());
    return Stored(error);
  }
  int error = platform::SetModificationTimeNow(path.c_str());
  if ((error == EACCES || error == EPERM) && !(info.permissions & kOwnerWrite)) {
    // A read-only file is made writable for the change and put back.
    if (platform::ChangePermissions(path.c_str(), info.permissions | kOwnerWrite) == 0) {
      error = platform::SetModificationTimeNow(path.c_str());
      platform::ChangePermissions(path.c_str(), info.permissions);
    }
  }
  return Stored(error);
}

void File::makedospath(char* name) {
  for (char* p = name; p != nullptr && *p != '\0'; ++p) {
    if (*p == '/') *p = '\\';
  }
}

void File::makedospath(StringBase<char>& name) { name.Replace("/", "\\"); }

void File::makeunixpath(char* name) {
  for (char* p = name; p != nullptr && *p != '\0'; ++p) {
    if (*p == '\\') *p = '/';
  }
}

void File::makeunixpath(StringBase<char>& name) { name.Replace("\\", "/"); }

const char* File::find(const char* name, const char** dirs, int count, char* out) {
  if (name == nullptr || dirs == nullptr) return nullptr;
  for (int i = 0; i < count && dirs[i] != nullptr; ++i) {
    std::string candidate(dirs[i]);
    if (!candidate.empty() && candidate.back() != '/' && name[0] != '/') candidate.push_back('/');
    candidate += name;
    if (candidate.size() >= kFindBuffer) continue;  // does not fit the buffer
    if (!exist_no_caching(candidate.c_str())) continue;
    if (out != nullptr) std::memcpy(out, candidate.c_str(), candidate.size() + 1);
    return dirs[i];
  }
  return nullptr;
}

// The FileName forms pass the full name on; chmod passes the '/' form.
bool File::remove(const FileName& name) { return remove(detail::FullNameOf(name).c_str()); }
bool File::remove_f(const FileName& name) { return remove_f(detail::FullNameOf(name).c_str()); }
bool File::make_writable(const FileName& name) {
  return make_writable(detail::FullNameOf(name).c_str());
}
bool File::chmod(const FileName& name, int mode) {
  FileName copy(name);
  const StringBase<char> full = copy.GetFullName(false, nullptr, nullptr, nullptr, nullptr, false);
  return chmod(std::string(full.GetBuffer(), full.GetLength()).c_str(), mode);
}
bool File::rmdir(const FileName& name) { return rmdir(detail::FullNameOf(name).c_str()); }
bool File::chdir(const FileName& name) { return chdir(detail::FullNameOf(name).c_str()); }
bool File::mkdir(const FileName& name, bool parents) {
  return mkdir(detail::FullNameOf(name).c_str(), parents);
}
bool File::remove_r(const FileName& name) { return remove_r(detail::FullNameOf(name).c_str()); }
bool File::remove_r_f(const FileName& name) {
  return remove_r_f(detail::FullNameOf(name).c_str());
}
bool File::touchfile(const FileName& name) { return touchfile(detail::FullNameOf(name).c_str()); }

bool File::rename(const FileName& from, const FileName& to) {
  return rename(detail::FullNameOf(from).c_str(), detail::FullNameOf(to).c_str());
}

}  // namespace Port
