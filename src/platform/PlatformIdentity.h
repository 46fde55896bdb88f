// PlatformIdentity.h
//
// The one table that says which platform the library runs on. Everything that
// differs by platform in names and conventions (machine type, platform folder,
// executable and library suffixes, line ends) is read from here.
#pragma once

namespace Port::platform {

struct Identity {
  int machineType;            // bit set: 256 Windows NT family, 4 Solaris, 8 Linux
  const char* directory;      // platform folder under bin/ and lib/: "lin64", "nt64"
  const char* exeSuffix;      // appended to executable names: "" or ".exe"
  const char* libraryType;    // dynamic library file type with its dot: ".so" or ".dll"
  const char* libraryExt;     // the same without the dot: "so" or "dll"
  const char* lineEnd;        // native line end
  int lineEndFlag;            // stream line-end flag: 0 where text mode does not exist
};

// The identity of the platform this build runs on.
const Identity& identity() noexcept;

enum MachineBits : int {
  kMachineSolaris = 4,
  kMachineLinux = 8,
  kMachineNt = 256,
};

}  // namespace Port::platform
