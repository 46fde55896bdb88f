// TestDispatcher.cpp
//
// Stand-in for the message dispatcher component, built as
// "libSvcC_MessageDispatcher": "InstFactoryEntry" registers a factory for the
// dispatcher class whose objects are recording dispatchers with a reference
// count. It reports on standard error what happens to its objects, so that
// the start-up tests can read creation, references and deletion. With
// "STARTUP_DISPATCHER_THROWS" set to "entry", "create", "interface" or
// "addref" it throws from that step of the connection instead.
#include <atomic>
#include <cstdio>
#include <cstring>
#include <stdexcept>

#include "messages/RecordingDispatcher.h"
#include "platform/Environment.h"
#include "vexmar/components/Factory.h"
#include "vexmar/components/RefCountPtr.h"
#include "vexmar/messages/MsgManInit.h"

namespace {

testing_msg::CallLog gLog;

// Throws when the test asked for a failure at `step`.
void MaybeThrow(const char* step) {
  const char* chosen = Port::platform::getEnvironmentVariable("STARTUP_DISPATCHER_THROWS");
  if (chosen != nullptr && std::strcmp(chosen, step) == 0) throw std::runtime_error(step);
}

// Answers KexI::IRefCount from a count that starts at 0; the Release that
// drops the last reference deletes the object.
class Counted : public KexI::IRefCount {
 public:
  int AddRef() override { return ++count_; }
  int Release() override {
    const int left = --count_;
    if (left == 0) delete this;
    return left;
  }

 protected:
  int Count() const { return count_.load(); }

 private:
  std::atomic<int> count_{0};
};

class CountedDispatcher : public testing_msg::RecordingDispatcher, public Counted {
 public:
  CountedDispatcher() : RecordingDispatcher(gLog) { std::fprintf(stderr, "dispatcher created\n"); }
  ~CountedDispatcher() override { std::fprintf(stderr, "dispatcher deleted\n"); }

  // Throws for a further reference only: the first one can still release
  // the object.
  int AddRef() override {
    if (Count() > 0) MaybeThrow("addref");
    return Counted::AddRef();
  }

  KexI::IInterface* GetInterface(const Port::XUID& id) override {
    // Asked for the dispatcher interface only: the reference count stays
    // reachable, so the instance is still released.
    if (id == SvcI::IMessageDispatcher::Id()) MaybeThrow("interface");
    if (id == SvcI::IMessageDispatcher::Id() || id == KexI::IInterfaceId()) {
      return static_cast<SvcI::IMessageDispatcher*>(this);
    }
    if (id == KexI::IRefCount::Id()) return static_cast<KexI::IRefCount*>(this);
    return nullptr;
  }
  // The references held while the library runs, for the probe.
  int getStatCount() override { return Count(); }
};

// Held by the factory table, which releases it when the library goes.
class DispatcherFactory : public KexI::IFactory, public Counted {
 public:
  KexI::IInterface* GetInterface(const Port::XUID& id) override {
    if (id == KexI::IInterfaceId()) return static_cast<KexI::IFactory*>(this);
    if (id == KexI::IRefCount::Id()) return static_cast<KexI::IRefCount*>(this);
    return nullptr;
  }
  KexI::IInterface* CreateInstance(const Port::XUID& id) override {
    if (id != Port::MessageDispatcherClassId()) return nullptr;
    MaybeThrow("create");
    return static_cast<SvcI::IMessageDispatcher*>(new CountedDispatcher);
  }
};

}  // namespace

extern "C" __attribute__((visibility("default"))) void InstFactoryEntry() {
  MaybeThrow("entry");
  KexP::Factory::RegisterFactory(Port::MessageDispatcherClassId(), new DispatcherFactory);
}
