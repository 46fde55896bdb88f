// ScriptComponent.cpp
//
// Test component library "LibKexTestScript": exports "InstFactoryEntry" both
// concealed (every byte lowered by one) and plain, so that the tests see the
// concealed one win, and the script initialisation entry point
// "Kextestscript_Init".
#include "TestComponents.h"

namespace {

std::atomic<int> gEntryCalls{0};
std::atomic<int> gPlainEntryCalls{0};
std::atomic<int> gScriptInits{0};
std::atomic<Tcl_Interp*> gLastInterp{nullptr};
std::atomic<int> gLive{0};

class ScriptObject : public kextest::Probe, public kextest::Counted {
 public:
  ScriptObject() { ++gLive; }
  ~ScriptObject() override { --gLive; }
  KexI::IInterface* GetInterface(const Port::XUID& id) override {
    if (id == kextest::Probe::Id() || id == KexI::IInterfaceId()) return static_cast<kextest::Probe*>(this);
    return CountingInterface(id);
  }
  int References() override { return Count(); }
  int EntryCalls() override { return gEntryCalls.load(); }
  int PlainEntryCalls() override { return gPlainEntryCalls.load(); }
  int ScriptInits() override { return gScriptInits.load(); }
  Tcl_Interp* LastInterp() override { return gLastInterp.load(); }
  int LiveObjects() override { return gLive.load(); }
};

class ScriptFactory : public KexI::IFactory, public kextest::Counted {
 public:
  ScriptFactory() { ++gLive; }
  ~ScriptFactory() override { --gLive; }
  KexI::IInterface* GetInterface(const Port::XUID& id) override {
    if (id == KexI::IInterfaceId()) return static_cast<KexI::IFactory*>(this);
    return CountingInterface(id);
  }
  KexI::IInterface* CreateInstance(const Port::XUID& id) override {
    if (id != kextest::ScriptClassId()) return nullptr;
    return static_cast<kextest::Probe*>(new ScriptObject);
  }
};

}  // namespace

extern "C" {

// Exported below as "HmrsE`bsnqxDmsqx", the concealed "InstFactoryEntry".
void KexTestScriptConcealedEntry() {
  ++gEntryCalls;
  KexP::Factory::RegisterFactory(kextest::ScriptClassId(), new ScriptFactory);
}

__attribute__((visibility("default"))) void InstFactoryEntry() { ++gPlainEntryCalls; }

__attribute__((visibility("default"))) int Kextestscript_Init(Tcl_Interp* interp) {
  ++gScriptInits;
  gLastInterp.store(interp);
  return 0;
}

}  // extern "C"

asm(".globl \"HmrsE`bsnqxDmsqx\"\n"
    ".type \"HmrsE`bsnqxDmsqx\", @function\n"
    ".set \"HmrsE`bsnqxDmsqx\", KexTestScriptConcealedEntry\n");
