// PathListImp.h
//
// The records behind Port::PathList and Port::PathListIterator, and the rule
// that turns one raw entry of an installation variable into a directory name.
#pragma once

#include <string>
#include <vector>

#include "vexmar/env/PathList.h"

namespace Port::detail {

struct PathListRecord {
  std::vector<StringBase<char>> entries;
};

struct PathListPosition {
  const StringBase<char>* at = nullptr;
};

// NormalizeRootEntry()
//
// One raw entry made into a directory name: white space trimmed at both
// ends, '\\' turned into '/', trailing '/' removed, and one '/' put back
// when an absolute name became empty or a bare drive ("C:" gives "C:/").
std::string NormalizeRootEntry(const std::string& raw);

}  // namespace Port::detail
