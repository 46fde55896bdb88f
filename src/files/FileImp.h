// FileImp.h
//
// The shared state of the file operations, created by the first
// Port::FileInit: per-thread records, the temporary-name table with its
// mutex, the recursive lock of the open-files table, and the temporary
// directory chosen at start-up.
#pragma once

#include <cerrno>
#include <cstddef>
#include <map>
#include <string>
#include <vector>

#include "vexmar/foundation/Thread.h"

namespace Port {
class FileName;
class Stream;
}  // namespace Port

// Port_FileImpTsd
//
// Per-thread record of the file operations, zero-filled at first use.
struct Port_FileImpTsd {
  Port_FileImpTsd() = default;
  Port_FileImpTsd(const Port_FileImpTsd&) = delete;
  Port_FileImpTsd& operator=(const Port_FileImpTsd&) = delete;
  ~Port_FileImpTsd() { delete[] tmpname; }

  char* tmpname = nullptr;  // the thread's last temporary name, owned
  int lastError = 0;        // errno value, 0 when clear
};

namespace Port::detail {

// The longest file name the operations accept; a longer one is reported and
// fails with error 38.
inline constexpr std::size_t kMaxFileNameLength = 260;

// One stream opened by Port::File::open: the descriptor the table closes
// (-1 for none; the stream holds its own duplicate) and the stream.
struct OpenFile {
  int fd = -1;
  Stream* stream = nullptr;
};

// FileState
//
// Lives from the first Port::FileInit to the last. The temporary-name table
// is guarded by tmpNamesMutex; the open-files table by openFilesLock,
// recursive because a stream's delete observer takes it again.
struct FileState {
  static constexpr int kMaxTmpNames = 128;

  Port_ThrMutex tmpNamesMutex;
  Port_ThrThreadData<Port_FileImpTsd*> threadData;
  Port_ThrRecursiveLock openFilesLock;
  char* tmpNames[kMaxTmpNames] = {};
  int tmpNameCount = 0;
  char* temporaryDirectory = nullptr;
  std::map<const Stream*, OpenFile> openFiles;
};

// The state, or null outside the life of the file subsystem.
FileState* CurrentFileState();

// The calling thread's record, or null without state.
Port_FileImpTsd* ThreadRecord();

// Stores `error` as the calling thread's last error (nothing without state).
void SetFileError(int error);

// The temporary directory chosen at start-up, or null without state.
const char* TemporaryDirectory();

// IsWritableDirectory()
//
// Whether `name` is a directory for which Port::File::canwrite holds; the
// error number is stored as those tests store it.
bool IsWritableDirectory(const char* name);

// ChooseTemporaryDirectory()
//
// A new copy (array delete) of the first candidate that is set (not null),
// is a directory and for which Port::File::canwrite holds. When none qualifies, prints the
// "Environment variable 'TEMP' ..." text with Port::PrintError and ends the
// process with exit status 19.
char* ChooseTemporaryDirectory(const std::vector<const char*>& candidates);

// The candidates in their order: "TEMP", "TMP", the platform's variables,
// then its fixed directories (null for unset variables).
std::vector<const char*> TemporaryDirectoryCandidates();

// --- Name rules shared by the operations (File.cpp) --------------------------

// A null name passes; a name longer than the limit is reported with the
// warning message and fails.
bool WithinLengthLimit(const char* name);

// The checks every operation on a name starts with: null or "" stores 2
// (when `emptyFails`; else only null does); with `limited` (the tests of
// names) a name over the limit is reported and stores ENAMETOOLONG.
bool CheckName(const char* name, bool emptyFails = true, bool limited = true);

// The name as handed to the system: every '\\' a '/'.
std::string OsForm(std::string name);

// Whether the name has a drive mount ("C:", "C:\\x"), which names nothing here.
bool HasDriveMount(const std::string& name);

// `name` without trailing separators; a name made only of separators stays
// the root.
std::string WithoutTrailingSeparators(const char* name);

// The full name of a FileName, as the FileName forms pass it on.
std::string FullNameOf(const FileName& name);

// --- Writing a file anew (FileReplace.cpp) ------------------------------------

// How ReplaceFile sets the new file's permissions and time.
struct ReplaceOptions {
  int permissions = -1;     // permission bits; -1: those of the old target, else the default
  long long modified = -1;  // modification time; -1: now
};

// ReplaceFile()
//
// Writes a new `target` (system form) without ever losing the old one: the
// bytes go into a new file beside it ("vmr_<pid>_<random>" in the same
// folder, readable by the owner only while it is written), which replaces
// the target by an atomic rename once `write` (given the descriptor) and
// the close succeeded. On any failure the new file is removed and the
// target is as it was. 0 or the error number.
// A folder where no new file may be made, holding a target that may be
// written, has the target written in place instead (emptied first): the
// old bytes are then only as safe as the write.
template <class Write>
int ReplaceFile(const std::string& target, const ReplaceOptions& options, Write write);

// The pieces ReplaceFile is made of. OpenInPlace answers 0 with `fd` -1
// for a target to replace; for an existing device or pipe, which is no file
// to replace, it opens it for writing (fd set); EISDIR for a directory.
int OpenInPlace(const std::string& target, int& fd);
int CloseInPlace(int fd, int error);
// Gives a file written in place the permissions and time asked for, as far
// as the system lets this process (a file of another owner keeps its own).
void ApplyInPlace(int fd, const ReplaceOptions& options);
// Opens an existing regular `target` for writing, emptied: 0 with `fd` set.
int OpenExistingInPlace(const std::string& target, int& fd);
int CreateBeside(const std::string& target, std::string& temporary, int& fd, int& defaultPermissions);
int FinishReplace(const std::string& target, const std::string& temporary, int fd, int error,
                  const ReplaceOptions& options, int defaultPermissions);

template <class Write>
int ReplaceFile(const std::string& target, const ReplaceOptions& options, Write write) {
  int fd = -1;
  if (const int error = OpenInPlace(target, fd); error != 0) return error;
  if (fd >= 0) {
    int error = 0;
    try {
      error = write(fd);
    } catch (...) {
      CloseInPlace(fd, ENOMEM);
      throw;
    }
    return CloseInPlace(fd, error);
  }
  std::string temporary;
  int defaults = 0;
  if (const int error = CreateBeside(target, temporary, fd, defaults); error != 0) {
    if ((error != EACCES && error != EPERM) || OpenExistingInPlace(target, fd) != 0) return error;
    int result = 0;
    try {
      result = write(fd);
    } catch (...) {
      CloseInPlace(fd, ENOMEM);
      throw;
    }
    if (result == 0) ApplyInPlace(fd, options);
    return CloseInPlace(fd, result);
  }
  int error = 0;
  try {
    error = write(fd);
  } catch (...) {
    FinishReplace(target, temporary, fd, ENOMEM, options, defaults);
    throw;
  }
  return FinishReplace(target, temporary, fd, error, options, defaults);
}

// Appends random lower-case letters and digits to `out`; false when the
// system gives no random bytes (FileTemp.cpp).
bool AppendRandomLetters(std::string& out, int count);

// Closes every stream still in the open-files table (FileOpen.cpp).
void CloseOpenFiles(FileState& state);

}  // namespace Port::detail
