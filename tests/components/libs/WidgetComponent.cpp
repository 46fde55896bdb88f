// WidgetComponent.cpp
//
// Test component library "libKexTestWidget": "InstFactoryEntry" (plain name)
// registers a factory for the widget class, whose objects are probes.
#include "TestComponents.h"

namespace {

// Counts entry calls and live objects for the whole library and gives out both through the probes
// it makes. Each call of the entry function registers a new factory, the factory makes widgets,
// and a caller reads the counters from a widget through its probe interface. Factories and widgets
// share the live count, so one factory and one widget together give 2.
std::atomic<int> gEntryCalls{0};
std::atomic<int> gLive{0};

class Widget : public kextest::Probe, public kextest::Counted {
 public:
  Widget() { ++gLive; }
  ~Widget() override { --gLive; }
  KexI::IInterface* GetInterface(const Port::XUID& id) override {
    if (id == kextest::Probe::Id() || id == KexI::IInterfaceId()) return static_cast<kextest::Probe*>(this);
    return CountingInterface(id);
  }
  int References() override { return Count(); }
  int EntryCalls() override { return gEntryCalls.load(); }
  // No concealed entry is defined here, so both entry counters answer with the same number.
  int PlainEntryCalls() override { return gEntryCalls.load(); }
  int ScriptInits() override { return 0; }
  Tcl_Interp* LastInterp() override { return nullptr; }
  int LiveObjects() override { return gLive.load(); }
};

class WidgetFactory : public KexI::IFactory, public kextest::Counted {
 public:
  WidgetFactory() { ++gLive; }
  ~WidgetFactory() override { --gLive; }
  KexI::IInterface* GetInterface(const Port::XUID& id) override {
    if (id == KexI::IInterfaceId()) return static_cast<KexI::IFactory*>(this);
    return CountingInterface(id);
  }
  KexI::IInterface* CreateInstance(const Port::XUID& id) override {
    if (id != kextest::WidgetClassId()) return nullptr;
    // The new widget's count is 0; it deletes itself once a reference has been taken and released
    // again.
    return static_cast<kextest::Probe*>(new Widget);
  }
};

}  // namespace

extern "C" __attribute__((visibility("default"))) void InstFactoryEntry() {
  ++gEntryCalls;
  KexP::Factory::RegisterFactory(kextest::WidgetClassId(), new WidgetFactory);
}
