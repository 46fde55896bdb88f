// RegistryImp.h: the registry's process-wide state, made by the first
// Port_RegistryInit: the three root keys and the store of each.
#pragma once

#include <string>

#include "system/RegistryStore.h"
#include "vexmar/system/Registry.h"

namespace Port::detail {

class RegKeyImp {
 public:
  std::string name;
};

// The three roots, in the order CurrentUser, LocalMachine, ClassesRoot.
constexpr int kRegistryRootCount = 3;
extern const char* const kRegistryRootNames[kRegistryRootCount];
constexpr int kClassesRootIndex = 2;

// The root key object of index `i`, or null when the registry is down.
const Port_RegKey* RegistryRootKey(int i);

// The index of the root a key selects by its name, or -1 (null key, unknown
// name, registry down).
int RegistryRootIndex(const Port_RegKey* key);

// The store of root `i`; null when the registry is down.
RegistryStore* RegistryRootStore(int i);

// ChooseRegistryFolder()
//
// "VMR_REGISTRY_DIR" when set and not empty; else "vexmar/registry" below
// "XDG_CONFIG_HOME" when that is an absolute path; else ".config/vexmar/registry"
// below the user's home folder; empty when there is no home folder either.
std::string ChooseRegistryFolder();

// For tests: chooses the folder again from the environment of now and makes
// fresh stores for it. Not while another thread uses the registry.
void RebindRegistryFolder();

}  // namespace Port::detail
