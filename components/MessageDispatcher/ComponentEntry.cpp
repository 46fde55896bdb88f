// The component library's entry: "InstFactoryEntry" registers the factory of
// the message dispatcher class with the process-wide component factory.
#include <atomic>

#include "MessageDispatcher.h"
#include "vexmar/components/Factory.h"
#include "vexmar/messages/MsgManInit.h"

namespace {

// Makes dispatchers; counted like every object of the component model, the
// factory table's release of the last reference deletes it.
class MessageDispatcherFactory final : public KexI::IFactory, public KexI::IRefCount {
 public:
  KexI::IInterface* GetInterface(const Port::XUID& id) override {
    if (id == KexI::IInterfaceId()) return static_cast<KexI::IFactory*>(this);
    if (id == KexI::IRefCount::Id()) return static_cast<KexI::IRefCount*>(this);
    return nullptr;
  }
  KexI::IInterface* CreateInstance(const Port::XUID& id) override {
    if (id != Port::MessageDispatcherClassId()) return nullptr;
    return static_cast<SvcI::IMessageDispatcher*>(new SvcC::CMessageDispatcher);
  }
  int AddRef() override { return references_.fetch_add(1, std::memory_order_relaxed) + 1; }
  int Release() override {
    const int left = references_.fetch_sub(1, std::memory_order_acq_rel) - 1;
    if (left == 0) delete this;
    return left;
  }

 private:
  std::atomic<int> references_{0};
};

}  // namespace

extern "C" __attribute__((visibility("default"))) void InstFactoryEntry() {
  KexP::Factory::RegisterFactory(Port::MessageDispatcherClassId(), new MessageDispatcherFactory);
}
