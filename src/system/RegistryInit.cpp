/*
 * Holds one process-wide state, reached through gState, with three root keys and a store for each.
 * The first Port_RegistryInit object builds it and the destruction of the last one deletes it.
 * Between those two points the lookups serve pointers into that state; outside them they answer
 * null or -1. The folder is chosen from the environment when the stores are made, not at each
 * lookup.
 */
#include <memory>

#include "platform/Environment.h"
#include "platform/StoreFile.h"
#include "system/RegistryImp.h"

int Port_RegistryInit::counter = 0;

namespace Port::detail {

const char* const kRegistryRootNames[kRegistryRootCount] = {"HKEY_CURRENT_USER", "HKEY_LOCAL_MACHINE",
                                                            "HKEY_CLASSES_ROOT"};

namespace {

struct RegistryState {
  std::unique_ptr<Port_RegKey> keys[kRegistryRootCount];
  std::unique_ptr<RegistryStore> stores[kRegistryRootCount];
};

RegistryState* gState = nullptr;

const char* NonEmpty(const char* value) { return value != nullptr && *value != '\0' ? value : nullptr; }

void MakeStores(RegistryState& state) {
  // Replaces whatever stores the state held, so a pointer got earlier from RegistryRootStore
  // dangles after a rebinding. The root keys stay as they are.
  const std::string folder = ChooseRegistryFolder();
  for (int i = 0; i < kRegistryRootCount; ++i)
    state.stores[i] = std::make_unique<RegistryStore>(kRegistryRootNames[i], folder);
}

}  // namespace

std::string ChooseRegistryFolder() {
  if (const char* dir = NonEmpty(platform::getEnvironmentVariable("VMR_REGISTRY_DIR"))) return dir;
  // A relative configuration home is to be ignored.
  const char* config = NonEmpty(platform::getEnvironmentVariable("XDG_CONFIG_HOME"));
  if (config != nullptr && config[0] == '/') return std::string(config) + "/vexmar/registry";
  const std::string home = platform::UserHomeDirectory();
  if (home.empty()) return std::string();
  return home + "/.config/vexmar/registry";
}

void RebindRegistryFolder() {
  if (gState != nullptr) MakeStores(*gState);
}

const Port_RegKey* RegistryRootKey(int i) {
  if (gState == nullptr || i < 0 || i >= kRegistryRootCount) return nullptr;
  return gState->keys[i].get();
}

// Matches the key's text, not its address, so a key constructed elsewhere with a root's exact name
// selects that root too. The comparison is case-sensitive.
int RegistryRootIndex(const Port_RegKey* key) {
  if (key == nullptr || gState == nullptr) return -1;
  const std::string_view name = key->GetName();
  for (int i = 0; i < kRegistryRootCount; ++i) {
    if (name == kRegistryRootNames[i]) return i;
  }
  return -1;
}

RegistryStore* RegistryRootStore(int i) {
  if (gState == nullptr || i < 0 || i >= kRegistryRootCount) return nullptr;
  return gState->stores[i].get();
}

}  // namespace Port::detail

Port_RegKey::Port_RegKey(const char* name) : imp_(new Port::detail::RegKeyImp) {
  if (name != nullptr) imp_->name = name;
}

Port_RegKey::~Port_RegKey() { delete imp_; }

const char* Port_RegKey::GetName() const noexcept { return imp_->name.c_str(); }

Port_RegistryInit::Port_RegistryInit() {
  using namespace Port::detail;
  // The count goes up even when the building below fails, so later objects do not try again until
  // it has dropped back to 0.
  if (counter++ != 0) return;
  try {
    auto state = std::make_unique<RegistryState>();
    for (int i = 0; i < kRegistryRootCount; ++i)
      state->keys[i] = std::make_unique<Port_RegKey>(kRegistryRootNames[i]);
    MakeStores(*state);
    // Published only once keys and stores are complete; a throw before this point lets the
    // unique_ptr free the partial state.
    gState = state.release();
  } catch (...) {
    gState = nullptr;  // no memory: the registry stays down and answers false
  }
}

Port_RegistryInit::~Port_RegistryInit() {
  if (--counter != 0) return;
  delete Port::detail::gState;
  Port::detail::gState = nullptr;
}
