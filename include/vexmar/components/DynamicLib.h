// DynamicLib.h
//
// PortDynamicLib, one shared library of the operating system: loaded by path,
// entry points looked up by name (first under their concealed form), an
// optional initialisation entry point run after loading and an optional exit
// entry point run before unloading. A library that is missing or cannot be
// loaded ends the process with a fatal message naming the system's reason.
//
//   PortDynamicLib lib("/opt/tool/lib/lin64/libSvcC_Widget.so", "Widget_Setup", nullptr);
//   if (PortDynamicLib::EntryPoint entry = lib.getEntryPoint("InstFactoryEntry")) entry();
//   lib.unload(nullptr);
#pragma once

#include "vexmar/foundation/Export.h"

namespace Port::detail {
struct DynamicLibRecord;
}  // namespace Port::detail

// PortDynamicLib
//
// Owns one load of a library: the destructor unloads it (running the stored
// exit entry point). Not copyable. One object must not be used by several
// threads at once; distinct objects may, even for the same library.
//
// Failures: loading a path where no file exists issues the fatal message
// "dll library <path> does not exist." with exit code 92; a file the system
// cannot load issues "dll open of library <path> failed due to <reason>."
// with exit code 91. While no message dispatcher is alive the same texts go
// to standard error as one line each and the process exits with status 1.
// There is no error return. A missing entry point gives null.
class PORT_API PortDynamicLib {
 public:
  // An entry point: a function without arguments and without result.
  using EntryPoint = void (*)();

  // The concealed form of an entry-point name lowers every byte by this
  // offset ("InstFactoryEntry" is exported concealed as "HmrsE`bsnqxDmsqx").
  static constexpr unsigned char kConcealOffset = 1;

  // Nothing loaded.
  PortDynamicLib();

  // With a path: loads it as load(path, initName) does and keeps a copy of
  // the path. With an exit name: keeps a copy for unloading. Each may be null.
  PortDynamicLib(const char* path, const char* initName, const char* exitName);

  // Unloads when loaded (running the stored exit entry point) and frees the
  // copies.
  ~PortDynamicLib();

  PortDynamicLib(const PortDynamicLib&) = delete;
  PortDynamicLib& operator=(const PortDynamicLib&) = delete;

  // load()
  //
  // Loads the library `path` (not stored) unless one is loaded already, then
  // runs the initialisation entry point `initName` when given and found.
  // A '\\' in the path is taken as '/'. Ends the process on failure (above).
  void load(const char* path, const char* initName);

  // initialize()
  //
  // Runs the entry point `initName` once: when given, the library is valid
  // and loaded, not yet initialised, and the entry point exists.
  void initialize(const char* initName);

  // unload()
  //
  // When valid and loaded: a non-null `exitName` replaces the stored exit
  // name; the stored exit entry point runs when found; the library is
  // released. Afterwards neither loaded nor initialised.
  void unload(const char* exitName);

  // getEntryPoint()
  //
  // The entry point exported under the concealed form of `name`, else under
  // `name` itself; null when the library is not valid and loaded, or exports
  // neither.
  EntryPoint getEntryPoint(const char* name) const;

  unsigned char isLoaded() const;
  unsigned char isInitialized() const;
  // False once a load found the file missing or failed.
  unsigned char isValid() const;

  // GetFileType()
  //
  // The platform's library file type with its dot: ".so" (".dll" on Windows).
  static const char* GetFileType();

  // GetOSEntryPointName()
  //
  // Copies `name` unchanged into `out`, which must hold strlen(name) + 1
  // bytes, and returns `out`.
  static char* GetOSEntryPointName(const char* name, char* out);

 private:
  Port::detail::DynamicLibRecord* record_;
};
