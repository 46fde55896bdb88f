// Registry.h
//
// Port_Registry, the library's persistent registry: keys below three root
// keys, each holding named text and number values and subkeys. Paths below a
// root are written with '/' or '\\' between their components. Each root is a
// store file of its own in the registry folder of the user ("VMR_REGISTRY_DIR",
// else "$XDG_CONFIG_HOME/vexmar/registry", else "~/.config/vexmar/registry"),
// and every change is written whole, atomically, under an exclusive lock, so
// that processes and threads never lose each other's changes.
//
//   Port_Registry::CreateKey(Port_Registry::CurrentUser(), "Software/Vexmar", "Tool");
//   Port_Registry::SetDataValue(Port_Registry::CurrentUser(), "Software/Vexmar/Tool", "Runs", 3);
//   Port::StringBase<char> runs;  // "3" after the query
//   Port_Registry::QueryDataValue(Port_Registry::CurrentUser(), "Software/Vexmar/Tool", "Runs", runs);
#pragma once

#include "vexmar/foundation/Export.h"

#include "vexmar/foundation/StringBase.h"

namespace Port::detail {
class RegKeyImp;
}  // namespace Port::detail

// Port_RegKey
//
// A key object holding a name. The registry's Init object makes the three
// root keys "HKEY_CURRENT_USER", "HKEY_LOCAL_MACHINE" and "HKEY_CLASSES_ROOT";
// a key object whose name is one of these selects that root, any other name
// selects nothing and every operation on it answers false. Not copyable; the
// name is read-only, so any thread may use a key object.
class PORT_API Port_RegKey {
 public:
  // A key named `name` (null reads as the empty name).
  explicit Port_RegKey(const char* name);
  ~Port_RegKey();
  Port_RegKey(const Port_RegKey&) = delete;
  Port_RegKey& operator=(const Port_RegKey&) = delete;

  // The name, owned by the object.
  const char* GetName() const noexcept;

 private:
  Port::detail::RegKeyImp* imp_;
};

// Port_Registry
//
// Static operations; never instantiated. Every operation answers false for a
// null root, for a root whose name is not one of the three root names, and
// when the root's store cannot be used: a store file that cannot be read or
// is not a registry store is never changed, and a warning names it once.
// In every `subKey` each '/' is taken as '\\'; empty components are skipped,
// so "a//b/" is "a\\b". Names of keys and values compare ignoring ASCII case
// and keep the case they were made with; they may hold any characters. A
// failed change leaves the store as it was. Any thread of any process may
// call every operation.
class PORT_API Port_Registry {
 public:
  Port_Registry() = delete;

  // CurrentUser(), LocalMachine(), ClassesRoot()
  //
  // The three root keys, owned by the registry; null once the last Init
  // object is gone.
  static const Port_RegKey* CurrentUser();
  static const Port_RegKey* LocalMachine();
  static const Port_RegKey* ClassesRoot();

  // CreateKey()
  //
  // Creates the key `subKey`, followed by '\\' and `name` when `name` is not
  // empty (null reads as ""), with every missing key above it; an existing
  // key is kept as it is. An empty `subKey` is allowed only under
  // "HKEY_CLASSES_ROOT", where the path is `name` alone. Keys nest at most
  // 512 deep.
  static bool CreateKey(const Port_RegKey* root, const char* subKey, const char* name);

  // SetDataValue()
  //
  // Stores the value `valueName` (null or "" is the key's default value) in
  // the existing key `subKey` as a 32-bit number or as a text (null text is
  // refused). A value set before keeps its place in the order of values and
  // takes the new type and data.
  static bool SetDataValue(const Port_RegKey* root, const char* subKey, const char* valueName,
                           int value);
  static bool SetDataValue(const Port_RegKey* root, const char* subKey, const char* valueName,
                           const char* text);

  // QueryDataValue()
  //
  // Sets `out` to the value: a number as its decimal text ("%d"), a text as
  // it is. False, with `out` unchanged, when the key or value is missing.
  static bool QueryDataValue(const Port_RegKey* root, const char* subKey, const char* valueName,
                             Port::StringBase<char>& out);

  // EnumMember()
  //
  // Appends the name of every subkey of `subKey`, each followed by "\n",
  // sorted ignoring ASCII case; `out` is not cleared first.
  static bool EnumMember(const Port_RegKey* root, const char* subKey, Port::StringBase<char>& out);

  // EnumValue()
  //
  // Appends the name of every value of `subKey`, each followed by "\n", in
  // the order they were first set; the default value, when set, comes first
  // as "(default)\n". `out` is not cleared first.
  static bool EnumValue(const Port_RegKey* root, const char* subKey, Port::StringBase<char>& out);

  // DeleteValue()
  //
  // Removes the value; false when the key or value is missing.
  static bool DeleteValue(const Port_RegKey* root, const char* subKey, const char* valueName);

  // DeleteMember()
  //
  // Removes the key `subKey` with everything below it. A path that names no
  // key below the root (empty once separators are dropped) deletes nothing
  // and answers false; so does a missing key.
  static bool DeleteMember(const Port_RegKey* root, const char* subKey);
};

// Port_RegistryInit
//
// The Init object of the registry: every unit that includes this header holds
// one. The first makes the three root keys and chooses the registry folder
// from the environment of that moment; the last deletes them. Nothing is
// created on disk until the first change. Runs during static initialisation
// and destruction, on one thread.
class PORT_API Port_RegistryInit {
 public:
  Port_RegistryInit();
  Port_RegistryInit(const Port_RegistryInit&) = delete;
  ~Port_RegistryInit();
  Port_RegistryInit& operator=(const Port_RegistryInit&) { return *this; }

  static int counter;
};

// This unit's share in keeping the registry alive.
static Port_RegistryInit port_RegistryInit;
