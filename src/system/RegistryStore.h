// RegistryStore.h
//
// The store file of one registry root: "<folder>/<root>.reg", its lock file
// "<folder>/<root>.lock" and its temporary files "<folder>/<root>.tmp.*".
// Reading takes the file as it is; a change reads, edits and writes it back
// under the root's exclusive lock.
#pragma once

#include <atomic>
#include <functional>
#include <string>

#include "system/RegistryTree.h"

namespace Port::detail {

// What an edit did to the tree it was given.
enum class RegistryEdit { Failed, Unchanged, Changed };

class RegistryStore {
 public:
  // `folder` empty: no folder could be chosen, and every operation fails.
  RegistryStore(std::string rootName, std::string folder);
  RegistryStore(const RegistryStore&) = delete;
  RegistryStore& operator=(const RegistryStore&) = delete;

  const std::string& rootName() const noexcept { return rootName_; }
  const std::string& folder() const noexcept { return folder_; }
  std::string FilePath() const;
  std::string LockPath() const;
  std::string TemporaryPrefix() const;

  // Read()
  //
  // The tree of the store as it is now (empty when there is no file yet).
  // False when the file cannot be read or does not parse: the first such
  // failure, and the first after the store was usable again, warns.
  bool Read(RegistryKeyNode& tree);

  // Change()
  //
  // Under the root's lock: removes temporaries of dead writers, reads the
  // tree, lets `edit` change it and, when it did, writes it back atomically.
  // True when the edit succeeded and what it changed is stored; on false
  // the store is as it was.
  bool Change(const std::function<RegistryEdit(RegistryKeyNode&)>& edit);

 private:
  void Warn(const std::string& path, const std::string& reason);

  std::string rootName_;
  std::string folder_;
  std::atomic<bool> warned_{false};
};

}  // namespace Port::detail
