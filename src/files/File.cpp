/*
 * Answers questions about files by name: whether a name exists, what kind it is, whether it can be
 * read or written, and whether two names match. A query checks the name, brings it to the form
 * with forward slashes and asks the platform layer. A failing query returns false and leaves an
 * error number in a per-thread record, which geterror reads and clearerror resets. Read and write
 * access are found by trying, so canwrite may briefly create a file. The FileName overloads
 * resolve the full name and hand it to the char forms.
 */
#include "vexmar/files/File.h"

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "files/FileImp.h"
#include "platform/FileDescriptor.h"
#include "platform/FileSystem.h"
#include "vexmar/files/FileName.h"
#include "vexmar/foundation/StringBase.h"
#include "vexmar/system/Random.h"
#include "vexmar/messages/MsgManData.h"

namespace Port {

namespace {

constexpr const char* kModule = "Portability";
constexpr const char* kSource = "Port_File";
constexpr const char* kRevision = "$Revision: 1.2 $";

constexpr std::size_t kMaxNameLength = detail::kMaxFileNameLength;

// Tries for a free probe name before canwrite gives up on a directory.
constexpr int kProbeAttempts = 64;

bool IsSeparator(char c) { return c == '/' || c == '\\'; }

// The status of `name` in its system form; 0 or an error number.
int StatusOf(const std::string& name, platform::FileKind& kind) {
  // A name such as "C:/x" is answered here without asking the system, which would take "C:" for an
  // ordinary relative name.
  if (detail::HasDriveMount(name)) return ENOENT;
  // Most names have no backslash: they are their own system form.
  if (name.find('\\') == std::string::npos) return platform::FileStatus(name.c_str(), kind);
  return platform::FileStatus(detail::OsForm(name).c_str(), kind);
}

// Stores `error` when it is set; true when it is not.
bool Succeeded(int error) {
  // Success leaves the recorded error alone, so an earlier failure stays readable until the next
  // failure or clearerror.
  if (error == 0) return true;
  detail::SetFileError(error);
  return false;
}

// Creates and removes a probe file in the directory `dir` (system form,
// without trailing separator; "" for the root). The names follow the
// reentrant generator from the seed 1, the first of them the probe name
// of old; one that is taken, by a file or a planted link, is passed over.
int ProbeDirectory(const std::string& dir) {
  unsigned int state = 1;
  // Starting at EEXIST lets the loop begin. Only a taken name is tried again; another error ends
  // the loop at once, and after 64 taken names the result is EEXIST.
  int error = EEXIST;
  for (int attempt = 0; attempt < kProbeAttempts && error == EEXIST; ++attempt) {
    // The longest tail is 5 + 11 + 1 + 11 = 28 characters plus the terminator, so 48 bytes cannot
    // truncate it.
    char tail[48];
    std::snprintf(tail, sizeof tail, "/vmr_%d_%d", platform::CurrentProcessId(),
                  Port_Random::Rand_r(&state));
    const std::string probe = dir + tail;
    // Exclusive creation fails on a name that is already there, so the removal below can only
    // follow a creation by this call.
    const int fd = platform::openDescriptor(
        probe.c_str(), platform::OpenFlag::WriteOnly | platform::OpenFlag::Create |
                           platform::OpenFlag::Exclusive, 0666);
    if (fd < 0) {
      error = errno;
      continue;
    }
    platform::closeDescriptor(fd);
    platform::RemoveFile(probe.c_str());
    error = 0;
  }
  return error;
}

}  // namespace

namespace detail {

bool WithinLengthLimit(const char* name) {
  // Null passes here because CheckName deals with it; a name of exactly the maximum length is
  // still accepted.
  if (name == nullptr || std::strlen(name) <= kMaxNameLength) return true;
  Port_MsgManData::createObject(kModule, kSource, __LINE__, kRevision)
      .issueWarning("The file path length of <%s> exceeds the allowed maximum file path length [%d]\n",
                    name, static_cast<int>(kMaxNameLength));
  return false;
}

bool CheckName(const char* name, bool emptyFails, bool limited) {
  // Null fails whatever emptyFails says, and it is tested first so that name[0] is never read
  // through it. With emptyFails false, "" passes and the later system call decides.
  if (name == nullptr || (emptyFails && name[0] == '\0')) {
    SetFileError(ENOENT);
    return false;
  }
  if (limited && !WithinLengthLimit(name)) {
    SetFileError(ENAMETOOLONG);
    return false;
  }
  return true;
}

bool HasDriveMount(const std::string& name) {
  // The cast matters: isalpha is undefined for negative char values, which bytes above 127 can be.
  return name.size() >= 2 && std::isalpha(static_cast<unsigned char>(name[0])) && name[1] == ':';
}

std::string OsForm(std::string name) {
  for (char& c : name) {
    if (c == '\\') c = '/';
  }
  return name;
}

std::string WithoutTrailingSeparators(const char* name) {
  std::string out(name);
  while (!out.empty() && IsSeparator(out.back())) out.pop_back();
  // A name made only of separators means the root: "//" is stripped to nothing and becomes "/",
  // "a//" becomes "a", and "" stays "". The name must not be null.
  if (out.empty() && name[0] != '\0') out.assign(1, '/');
  return out;
}

std::string FullNameOf(const FileName& name) {
  FileName copy(name);
  const StringBase<char> full = copy.GetFullName(true, nullptr, nullptr, nullptr, nullptr, false);
  return std::string(full.GetBuffer(), full.GetLength());
}

}  // namespace detail

namespace detail {

Port_FileImpTsd* ThreadRecord() {
  FileState* state = CurrentFileState();
  // Callers must expect null, both here and when the thread's slot cannot be had.
  if (state == nullptr) return nullptr;
  try {
    return state->threadData.get();
  } catch (...) {
    return nullptr;  // no slot for this thread: errors go unrecorded
  }
}

void SetFileError(int error) {
  if (Port_FileImpTsd* record = ThreadRecord()) record->lastError = error;
}

bool IsWritableDirectory(const char* name) {
  if (!CheckName(name)) return false;
  platform::FileKind kind;
  const int error = StatusOf(name, kind);
  // The kind is settled before canwrite is asked, since canwrite also accepts regular files and
  // names it can create.
  if (error != 0 || kind != platform::FileKind::Directory) {
    SetFileError(error != 0 ? error : EACCES);
    return false;
  }
  return File::canwrite(name);
}

}  // namespace detail

bool File::exist(const char* name) {
  if (!detail::CheckName(name)) return false;
  std::string tested =
      std::strcmp(name, "\\") == 0 ? std::string(name) : detail::WithoutTrailingSeparators(name);
  if (!tested.empty() && tested.back() == ':') tested.push_back('\\');
  platform::FileKind kind;
  return Succeeded(StatusOf(tested, kind));
}

bool File::exist_no_caching(const char* name) { return exist(name); }

bool File::isfile(const char* name) {
  if (!detail::CheckName(name, false)) return false;
  platform::FileKind kind;
  if (!Succeeded(StatusOf(name, kind))) return false;
  // An existing name of another kind records EACCES, which tells it apart from a missing one,
  // whose system error was stored above.
  return Succeeded(kind == platform::FileKind::Regular ? 0 : EACCES);
}

bool File::isdir(const char* name) {
  if (!detail::CheckName(name, false)) return false;
  std::string tested(name);
  if (tested != "\\") {
    // Noted before stripping, which removes the evidence: "C:\" is cut to "C:" and gets its
    // separator back below, while a plain "C:" stays as it is.
    const bool driveRoot = tested.size() >= 3 && tested[1] == ':' && IsSeparator(tested[2]);
    tested = detail::WithoutTrailingSeparators(name);
    if (driveRoot && !tested.empty() && tested.back() == ':') tested.push_back('\\');
  }
  platform::FileKind kind;
  if (!Succeeded(StatusOf(tested, kind))) return false;
  return Succeeded(kind == platform::FileKind::Directory ? 0 : EACCES);
}

bool File::canread(const char* name) {
  if (!detail::CheckName(name, false)) return false;
  platform::FileKind kind;
  int error = StatusOf(name, kind);
  if (error == 0) {
    const std::string path = detail::OsForm(name);
    error = kind == platform::FileKind::Directory ? platform::ProbeDirectoryEntries(path.c_str())
                                                  : platform::ProbeReadOneByte(path.c_str());
  }
  return Succeeded(error);
}

bool File::canread_dir(const char* name) {
  // isdir has already recorded the reason, so nothing is stored here.
  if (!isdir(name)) return false;
  const std::string dir = detail::OsForm(detail::WithoutTrailingSeparators(name));
  return Succeeded(platform::ProbeDirectoryEntries(dir.c_str()));
}

bool File::canwrite(const char* name) {
  if (!detail::CheckName(name, false)) return false;
  // FileStatus is called directly below, without the drive check of StatusOf. Without this line
  // the write probe could create a file literally named "C:...".
  if (detail::HasDriveMount(name)) return Succeeded(ENOENT);
  const std::string path = detail::OsForm(name);
  platform::FileKind kind;
  if (platform::FileStatus(path.c_str(), kind) == 0 && kind == platform::FileKind::Directory) {
    std::string dir = detail::OsForm(detail::WithoutTrailingSeparators(name));
    // ProbeDirectory puts "/" before its file name, so the root must be passed as "" to give
    // "/vmr_..." and not "//vmr_...".
    if (dir == "/") dir.clear();
    return Succeeded(ProbeDirectory(dir));
  }
  bool created = false;
  // A missing name also gets here, so it counts as writable when a file can be created under it.
  if (!Succeeded(platform::OpenWriteProbe(path.c_str(), created))) return false;
  // Only a file the probe reports as created is removed; one that existed before stays.
  if (created) platform::RemoveFile(path.c_str());
  return true;
}

bool File::canwrite_dir(const char* name) { return isdir(name) && canwrite(name); }

bool File::isabsolute(const char* name) {
  if (name == nullptr) return false;
  if (IsSeparator(name[0])) return true;
  // The order keeps the reads inside the string: each character is looked at only after the one
  // before it matched. "C:" and "C:x" are not absolute.
  return std::isalpha(static_cast<unsigned char>(name[0])) && name[1] == ':' &&
         IsSeparator(name[2]);
}

namespace {

// The form namematch compares: lower case, '/' separators, no doubled '/'.
std::string MatchForm(const char* name) {
  std::string out;
  out.reserve(std::strlen(name));
  for (const char* p = name; *p != '\0'; ++p) {
    const char c = *p == '\\' ? '/' : static_cast<char>(std::tolower(static_cast<unsigned char>(*p)));
    // Doubles are dropped after conversion, so "A\/b" and "a/b" match. A trailing separator is
    // kept: "a/" and "a" differ.
    if (c == '/' && !out.empty() && out.back() == '/') continue;
    out.push_back(c);
  }
  return out;
}

}  // namespace

bool File::namematch(const char* a, const char* b) {
  // Two nulls match; null and a name do not.
  if (a == nullptr || b == nullptr) return a == b;
  return MatchForm(a) == MatchForm(b);
}

int File::geterror() {
  Port_FileImpTsd* record = detail::ThreadRecord();
  // 0 means either no recorded error or no record for this thread.
  return record != nullptr ? record->lastError : 0;
}

void File::clearerror() { detail::SetFileError(0); }

// The FileName forms pass the full name on.
bool File::exist(const FileName& name) { return exist(detail::FullNameOf(name).c_str()); }
bool File::exist_no_caching(const FileName& name) { return exist(name); }
bool File::isfile(const FileName& name) { return isfile(detail::FullNameOf(name).c_str()); }
bool File::isdir(const FileName& name) { return isdir(detail::FullNameOf(name).c_str()); }
bool File::canread(const FileName& name) { return canread(detail::FullNameOf(name).c_str()); }
bool File::canread_dir(const FileName& name) {
  return canread_dir(detail::FullNameOf(name).c_str());
}
bool File::canwrite(const FileName& name) { return canwrite(detail::FullNameOf(name).c_str()); }
bool File::canwrite_dir(const FileName& name) {
  return canwrite_dir(detail::FullNameOf(name).c_str());
}
bool File::namematch(const FileName& a, const FileName& b) {
  // Both temporary strings live until the call returns, so the pointers stay valid throughout the
  // comparison.
  return namematch(detail::FullNameOf(a).c_str(), detail::FullNameOf(b).c_str());
}

}  // namespace Port
