// StoreFile.h
//
// The file work of a store that is read whole and replaced whole: reading a
// file, a private folder, an exclusive lock on a lock file that is never
// replaced, the atomic replacement of a file through a temporary file in the
// same folder, and the removal of temporaries that dead writers left. Paths
// are in the system's own form. Every call retries when a signal interrupts
// it; failures give the system's error number.
#pragma once

#include "platform/ErrorText.h"

#include <string>
#include <string_view>

namespace Port::platform {

// ReadStoreFile()
//
// Reads the whole of `path` into `content`: 0, ENOENT when there is no such
// file (or folder), EISDIR for a directory, or another error number. Any
// thread.
int ReadStoreFile(const char* path, std::string& content);

// MakePrivateDirectory()
//
// Makes the folder `path` with every missing folder above it; the folders it
// makes allow only their owner in (mode 0700), one that exists is left as it
// is. 0, or the error number (ENOTDIR when a part is not a folder). Any thread.
int MakePrivateDirectory(const char* path);

// StoreLock
//
// An exclusive advisory lock on a lock file, which is made (mode 0600) when
// missing and never replaced or removed, so that every writer locks the same
// file. Each lock opens the file anew, so two threads of one process exclude
// each other as two processes do. The lock ends with Release() or with the
// object, and with the process however it ends.
class StoreLock {
 public:
  StoreLock() = default;
  ~StoreLock();
  StoreLock(const StoreLock&) = delete;
  StoreLock& operator=(const StoreLock&) = delete;

  // Waits for the lock: 0, or the error number.
  int Acquire(const char* path) noexcept;
  // Ends the lock: 0, or the error number of closing the lock file.
  int Release() noexcept;

 private:
  int fd_ = -1;
};

// RemoveFilesWithPrefix()
//
// Removes every file of `folder` whose name starts with `prefix`. 0, or the
// error number of the first failure (removal goes on after it). Any thread.
int RemoveFilesWithPrefix(const char* folder, const char* prefix);

// ReplaceFileAtomically()
//
// Writes `content` to a new file "<folder>/<prefix><pid>.<n>" (mode 0600),
// puts it on storage, renames it over `target` (a path in `folder`) and then
// asks for the folder's entry to be put on storage as well. Readers see the
// old file or the new one, never a mix. On a failure before the rename the
// temporary file is removed and `target` is as it was. 0 or the error number.
// Callers that may run at once hold a StoreLock.
int ReplaceFileAtomically(const char* folder, const char* target, const char* prefix,
                          std::string_view content);

// For tests only: a hook that ReplaceFileAtomically() calls after each part of
// the content it writes (parts of 64 KiB) and once more after the temporary
// file is complete and on storage, just before the rename. Null (the default)
// calls nothing. Any thread may set it.
enum class StoreWriteStage { PartWritten, BeforeRename };
using StoreWriteHook = void (*)(StoreWriteStage stage, const char* temporaryPath);
void SetStoreWriteHook(StoreWriteHook hook) noexcept;

// UserHomeDirectory()
//
// The home folder of the user: "HOME" when it is set and not empty, else the
// user database's entry; empty when neither is known. Any thread.
std::string UserHomeDirectory();

}  // namespace Port::platform
