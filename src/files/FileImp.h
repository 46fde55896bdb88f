// FileImp.h
//
// The shared state of the file operations, created by the first
// Port::FileInit: per-thread records, the temporary-name table with its
// mutex, the recursive lock of the open-files table, and the temporary
// directory chosen at start-up.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "vexmar/foundation/Thread.h"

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

// FileState
//
// Lives from the first Port::FileInit to the last. The temporary-name table
// is guarded by tmpNamesMutex; the open-files table (added with the stream
// operations) by openFilesLock, recursive because a stream's delete observer
// takes it again.
struct FileState {
  static constexpr int kMaxTmpNames = 128;

  Port_ThrMutex tmpNamesMutex;
  Port_ThrThreadData<Port_FileImpTsd*> threadData;
  Port_ThrRecursiveLock openFilesLock;
  char* tmpNames[kMaxTmpNames] = {};
  int tmpNameCount = 0;
  char* temporaryDirectory = nullptr;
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

}  // namespace Port::detail
