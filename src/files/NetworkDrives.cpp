// NetworkDrives.cpp
//
// The network-drive table: one immutable map published through an atomic
// pointer once an enumeration has succeeded.
#include "files/NetworkDrives.h"

#include <atomic>
#include <cctype>
#include <mutex>

namespace Port::detail {

namespace {

// Null means not built yet. Readers load it without the lock; gBuildLock serialises builds and
// resets.
std::atomic<NetworkDriveTable*> gTable{nullptr};
std::atomic<NetworkDriveEnumerator> gEnumerate{&platform::EnumerateNetworkDrives};
std::mutex gBuildLock;

char UpperCase(char c) { return static_cast<char>(std::toupper(static_cast<unsigned char>(c))); }
char LowerCase(char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); }

// Entries with a local name and a UNC remote name, under the local name's
// first letter.
NetworkDriveTable* BuildTable(const std::vector<platform::NetworkDrive>& drives) {
  auto* table = new NetworkDriveTable;
  for (const platform::NetworkDrive& drive : drives) {
    // A remote name shorter than two characters simply compares unequal, so it is skipped too.
    if (drive.localName.empty() || drive.remoteName.compare(0, 2, "\\\\") != 0) continue;
    std::string remote = drive.remoteName;
    // Folded once here, so that lookups need to fold only the caller's text.
    for (char& c : remote) c = LowerCase(c);
    // emplace keeps the first entry when a letter occurs twice.
    table->emplace(UpperCase(drive.localName[0]), std::move(remote));
  }
  return table;
}

}  // namespace

const NetworkDriveTable& NetworkDrives() {
  if (const NetworkDriveTable* table = gTable.load(std::memory_order_acquire)) return *table;
  // Never stored in gTable, which stays null after a failure and so makes the next call enumerate
  // again.
  static const NetworkDriveTable* const kNone = new NetworkDriveTable;  // outlives every user
  std::lock_guard<std::mutex> lock(gBuildLock);
  // Another thread may have finished the build while this one waited for the lock.
  if (const NetworkDriveTable* table = gTable.load(std::memory_order_acquire)) return *table;
  std::vector<platform::NetworkDrive> drives;
  if (!gEnumerate.load(std::memory_order_acquire)(drives)) return *kNone;
  NetworkDriveTable* table = BuildTable(drives);
  // Published only when complete; the release pairs with the acquire loads above.
  gTable.store(table, std::memory_order_release);
  return *table;
}

const std::string* NetworkShareOfDrive(char letter) {
  const NetworkDriveTable& table = NetworkDrives();
  if (table.empty()) return nullptr;
  const auto found = table.find(UpperCase(letter));
  // The pointer refers into the table itself, so ResetNetworkDrives invalidates it.
  return found != table.end() ? &found->second : nullptr;
}

char NetworkDriveOfShare(const char* share, std::size_t n) {
  for (const auto& [letter, remote] : NetworkDrives()) {
    // Equal lengths keep the index within both texts, so `share` needs no terminator, and
    // "\\\\srv\\sh" cannot match "\\\\srv\\shop".
    if (remote.size() != n) continue;
    std::size_t i = 0;
    while (i < n && LowerCase(share[i]) == remote[i]) ++i;
    if (i == n) return letter;
  }
  return 0;
}

void ResetNetworkDrives(NetworkDriveEnumerator enumerate) {
  std::lock_guard<std::mutex> lock(gBuildLock);
  gEnumerate.store(enumerate != nullptr ? enumerate : &platform::EnumerateNetworkDrives,
                   std::memory_order_release);
  // Frees the table that earlier callers may still refer to, hence the ban on concurrent use;
  // deleting null is harmless when nothing was built.
  delete gTable.exchange(nullptr, std::memory_order_acq_rel);
}

}  // namespace Port::detail
