// RegistryFormat.h
//
// The text form of a registry store file, one line per record:
//
//   vexmar-registry 1                    the version line, always first
//   text "<name>" "<text>"               a text value of the current key
//   number "<name>" <decimal>            a 32-bit number value of the current key
//   key "<name>" "<name>" ...            makes the key at this path current
//   end                                  the last line
//
// Values before the first key line belong to the root. A key line's parent
// comes before it, and each key and each value name of a key appears once
// (ignoring ASCII case). Inside quotes, '\\' escapes "\\\\", "\\\"", "\\n",
// "\\r", "\\t" and "\\xHH" (any byte but 0); other control bytes must be
// escaped. Every line ends with a line feed, so a file cut short is refused.
#pragma once

#include <string>
#include <string_view>

#include "system/RegistryTree.h"

namespace Port::detail {

// ParseRegistryStore()
//
// Reads a whole store file into `root` (which must be empty). False, with
// `error` saying which line is wrong and why, when any part of the text is
// malformed; `root` then holds an unspecified part of the file and must not
// be written back.
bool ParseRegistryStore(std::string_view text, RegistryKeyNode& root, std::string& error);

// WriteRegistryStore()
//
// The text form of `root`: subkeys in their order, each after its parent.
// What it writes parses back to the same tree.
std::string WriteRegistryStore(const RegistryKeyNode& root);

}  // namespace Port::detail
