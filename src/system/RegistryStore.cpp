/*
 * Reads and rewrites the file of one registry root. Read turns the file into a tree; Change calls
 * Read inside a lock, hands the tree to the caller's edit and replaces the file only when
 * something changed. Both share warned_, which limits a run of failures to one warning until a
 * read succeeds.
 */
#include "system/RegistryStore.h"

#include <cerrno>

#include "platform/Process.h"
#include "platform/StoreFile.h"
#include "system/RegistryFormat.h"
#include "vexmar/messages/MsgManData.h"

namespace Port::detail {

namespace {

constexpr const char* kModule = "Portability";
constexpr const char* kSource = "Port_Registry";
constexpr const char* kRevision = "$Revision: 1.2 $";

}  // namespace

RegistryStore::RegistryStore(std::string rootName, std::string folder)
    : rootName_(std::move(rootName)), folder_(std::move(folder)) {}

std::string RegistryStore::FilePath() const { return folder_ + "/" + rootName_ + ".reg"; }

std::string RegistryStore::LockPath() const { return folder_ + "/" + rootName_ + ".lock"; }

std::string RegistryStore::TemporaryPrefix() const { return rootName_ + ".tmp."; }

void RegistryStore::Warn(const std::string& path, const std::string& reason) {
  // The exchange sets the flag and fetches its old value in one atomic step, so of two threads
  // failing together just one warns.
  if (warned_.exchange(true)) return;
  Port_MsgManData::createObject(kModule, kSource, __LINE__, kRevision)
      .issueWarning("The registry store %s cannot be used (%s); it is left as it is and %s answers false.\n",
                    path.c_str(), reason.c_str(), rootName_.c_str());
}

bool RegistryStore::Read(RegistryKeyNode& tree) {
  if (folder_.empty()) return false;
  const std::string path = FilePath();
  std::string content;
  const int error = platform::ReadStoreFile(path.c_str(), content);
  // The tree is left untouched here, so the caller has to pass in an empty one to get an empty
  // result.
  if (error == ENOENT) {
    warned_ = false;
    return true;  // nothing stored yet
  }
  if (error != 0) {
    Warn(path, platform::ErrorText(error));
    return false;
  }
  std::string why;
  if (!ParseRegistryStore(content, tree, why)) {
    Warn(path, why);
    return false;
  }
  warned_ = false;
  return true;
}

bool RegistryStore::Change(const std::function<RegistryEdit(RegistryKeyNode&)>& edit) {
  // The folder has to exist before the lock file can be created in it.
  if (folder_.empty() || platform::MakePrivateDirectory(folder_.c_str()) != 0) return false;
  platform::StoreLock lock;
  if (lock.Acquire(LockPath().c_str()) != 0) return false;
  // Whoever holds the lock is the only writer, so any temporary file is a
  // dead writer's.
  platform::RemoveFilesWithPrefix(folder_.c_str(), TemporaryPrefix().c_str());
  RegistryKeyNode tree;
  // Reading under the lock keeps another writer's change from being lost between read and write.
  // If it fails, the edit does not run and an unparsable file is not overwritten.
  bool ok = Read(tree);
  if (ok) {
    const RegistryEdit result = edit(tree);
    ok = result != RegistryEdit::Failed;
    // An Unchanged edit skips the write and still counts as success.
    if (result == RegistryEdit::Changed) {
      ok = platform::ReplaceFileAtomically(folder_.c_str(), FilePath().c_str(),
                                           TemporaryPrefix().c_str(), WriteRegistryStore(tree)) == 0;
    }
  }
  // Closing the lock file ends the lock whatever close answers, and the
  // file holds nothing: its error cannot undo a change already stored.
  lock.Release();
  return ok;
}

}  // namespace Port::detail
