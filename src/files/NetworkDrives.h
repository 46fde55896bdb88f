// NetworkDrives.h
//
// The process-wide table of drive letters mapped to network shares, behind
// the mounts of Port::FileName. It is built from the platform's enumeration
// the first time it is needed and then kept, unchanged and never freed, for
// the life of the process.
#pragma once

#include <cstddef>
#include <map>
#include <string>
#include <vector>

#include "platform/FileSystem.h"

namespace Port::detail {

// Upper-case drive letter to the lower-case remote name of its share
// ("\\\\server\\share"), in letter order.
using NetworkDriveTable = std::map<char, std::string>;

// The table, built on the first call. When the enumeration fails an empty
// table answers this call and the next call tries again. The reference stays
// valid for the life of the process. Any thread; concurrent first calls
// enumerate once.
const NetworkDriveTable& NetworkDrives();

// The remote name of the share mapped to drive `letter` (either case), or
// null when the letter is not a mapped drive. Any thread.
const std::string* NetworkShareOfDrive(char letter);

// The first drive, in letter order, whose remote name equals the `n`
// characters at `share` ignoring case; 0 when there is none. Any thread.
char NetworkDriveOfShare(const char* share, std::size_t n);

// The source of the table's entries: the platform's enumeration unless a
// test replaces it.
using NetworkDriveEnumerator = bool (*)(std::vector<platform::NetworkDrive>&);

// For tests: forgets a built table and makes `enumerate` (null: the
// platform's) the source of the next build. No other thread may use the
// table meanwhile.
void ResetNetworkDrives(NetworkDriveEnumerator enumerate);

}  // namespace Port::detail
