/*
 * Answers whether a name exists, can be read or can be written by asking the platform layer. The
 * tests share their gates: null, the length limit, a drive mount, then the system call on the name
 * with '/' separators. A failing test returns false and leaves an errno value in the calling
 * thread's record, where geterror finds it. A passing test leaves the old value in place, so a
 * caller that wants to trust geterror calls clearerror first. Without the state that FileInit
 * creates, the tests still answer but the error is lost.
 */
#include "vexmar/files/File.h"

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "files/FileImp.h"
#include "platform/FileSystem.h"
#include "vexmar/system/Random.h"
#include "vexmar/messages/MsgManData.h"

namespace Port {

namespace {

constexpr const char* kModule = "Portability";
constexpr const char* kSource = "Port_File";
constexpr const char* kRevision = "$Revision: 1.1 $";

constexpr std::size_t kMaxNameLength = detail::kMaxFileNameLength;

// The number the write probe's name carries: the first of the reentrant
// generator from the seed 1.
int FirstProbeNumber() {
  // The state is local and starts from the same seed, so every call yields the same number; the
  // process id in the probe's name is what tells processes apart.
  unsigned int state = 1;
  return Port_Random::Rand_r(&state);
}

// A null name passes; a longer name than the limit is reported and fails.
bool WithinLengthLimit(const char* name) {
  if (name == nullptr || std::strlen(name) <= kMaxNameLength) return true;
  Port_MsgManData::createObject(kModule, kSource, __LINE__, kRevision)
      .issueWarning("The file path length of <%s> exceeds the allowed maximum file path length [%d]\n",
                    name, static_cast<int>(kMaxNameLength));
  return false;
}

bool IsSeparator(char c) { return c == '/' || c == '\\'; }

// A name with a drive mount ("C:", "C:\\x") names nothing on this system.
bool HasDriveMount(const std::string& name) {
  return name.size() >= 2 && std::isalpha(static_cast<unsigned char>(name[0])) && name[1] == ':';
}

// The name as handed to the system: every '\\' a '/'.
std::string OsForm(std::string name) {
  for (char& c : name) {
    if (c == '\\') c = '/';
  }
  return name;
}

// The status of `name` in its system form; 0 or an error number.
int StatusOf(const std::string& name, platform::FileKind& kind) {
  // The kind is not set on this path, so callers must look at the error before they read it.
  if (HasDriveMount(name)) return ENOENT;
  return platform::FileStatus(OsForm(name).c_str(), kind);
}

// `name` without trailing separators; a name made only of separators
// stays the root.
std::string WithoutTrailingSeparators(const char* name) {
  std::string out(name);
  while (!out.empty() && IsSeparator(out.back())) out.pop_back();
  // Stripping "///" leaves nothing, so the root is put back, while an empty name stays empty.
  if (out.empty() && name[0] != '\0') out.assign(1, '/');
  return out;
}

}  // namespace

namespace detail {

Port_FileImpTsd* ThreadRecord() {
  FileState* state = CurrentFileState();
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
  if (name == nullptr || name[0] == '\0') {
    SetFileError(ENOENT);
    return false;
  }
  if (!WithinLengthLimit(name)) {
    SetFileError(ENAMETOOLONG);
    return false;
  }
  platform::FileKind kind;
  const int error = StatusOf(name, kind);
  if (error != 0 || kind != platform::FileKind::Directory) {
    // A plain file has a status without an error, so there is no number to pass on and EACCES is
    // stored for it.
    SetFileError(error != 0 ? error : EACCES);
    return false;
  }
  return File::canwrite(name);
}

}  // namespace detail

bool File::exist(const char* name) {
  if (name == nullptr || name[0] == '\0') {
    detail::SetFileError(ENOENT);
    return false;
  }
  if (!WithinLengthLimit(name)) {
    detail::SetFileError(ENAMETOOLONG);
    return false;
  }
  // "dir//" is tested as "dir" and "//" as "/". A lone backslash skips the stripping but still
  // reaches the system as "/".
  std::string tested = std::strcmp(name, "\\") == 0 ? std::string(name) : WithoutTrailingSeparators(name);
  if (!tested.empty() && tested.back() == ':') tested.push_back('\\');
  platform::FileKind kind;
  const int error = StatusOf(tested, kind);
  if (error != 0) {
    detail::SetFileError(error);
    return false;
  }
  return true;
}

bool File::exist_no_caching(const char* name) { return exist(name); }

bool File::canread(const char* name) {
  if (name == nullptr) {
    detail::SetFileError(ENOENT);
    return false;
  }
  if (!WithinLengthLimit(name)) {
    detail::SetFileError(ENAMETOOLONG);
    return false;
  }
  platform::FileKind kind;
  int error = StatusOf(name, kind);
  if (error == 0) {
    const std::string path = OsForm(name);
    // The kind, valid because the error is 0, picks the probe: a directory has its entries probed,
    // anything else a one-byte read.
    error = kind == platform::FileKind::Directory ? platform::ProbeDirectoryEntries(path.c_str())
                                                  : platform::ProbeReadOneByte(path.c_str());
  }
  if (error != 0) {
    detail::SetFileError(error);
    return false;
  }
  return true;
}

// Tries the write instead of judging permissions. A directory is tested through a probe file
// inside it, any other name by opening that name itself, so a missing file passes when it can be
// created.
bool File::canwrite(const char* name) {
  if (name == nullptr) {
    detail::SetFileError(ENOENT);
    return false;
  }
  if (!WithinLengthLimit(name)) {
    detail::SetFileError(ENAMETOOLONG);
    return false;
  }
  if (HasDriveMount(name)) {
    detail::SetFileError(ENOENT);
    return false;
  }
  std::string probe = OsForm(name);
  platform::FileKind kind;
  if (platform::FileStatus(probe.c_str(), kind) == 0 && kind == platform::FileKind::Directory) {
    std::string dir = OsForm(WithoutTrailingSeparators(name));
    // The tail brings its own '/', so the root must become empty or the probe would start with
    // "//". With process id 4711, "/tmp/" gives "/tmp/vmr_4711_" and the number.
    if (dir == "/") dir.clear();
    char tail[48];
    std::snprintf(tail, sizeof tail, "/vmr_%d_%d", platform::CurrentProcessId(), FirstProbeNumber());
    probe = dir + tail;
  }
  bool created = false;
  const int error = platform::OpenWriteProbe(probe.c_str(), created);
  if (error != 0) {
    detail::SetFileError(error);
    return false;
  }
  // Only a file that the probe itself made is removed; without this condition, testing an existing
  // file would delete it.
  if (created) platform::RemoveFile(probe.c_str());
  return true;
}

// Also 0 when the thread has no record, so 0 alone does not prove that the last test passed.
int File::geterror() {
  Port_FileImpTsd* record = detail::ThreadRecord();
  return record != nullptr ? record->lastError : 0;
}

void File::clearerror() { detail::SetFileError(0); }

}  // namespace Port
