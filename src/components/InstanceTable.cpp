// InstanceTable.cpp
//
// KexP::InstanceTable and the table behind it.
#include "vexmar/components/InstanceTable.h"

#include <atomic>
#include <utility>
#include <vector>

#include "components/InstanceTableImpl.h"
#include "vexmar/components/RefCountPtr.h"

namespace KexP {
namespace {

// Null until creation and again after destruction; the static calls below then do nothing or
// return null. The release store pairs with the acquire load, so a thread that sees the pointer
// also sees the finished table.
std::atomic<InstanceTableImpl*> gInstanceTable{nullptr};

}  // namespace

InstanceTableImpl::Hold::~Hold() { KexI::Release(instance); }

InstanceTableImpl::InstanceTableImpl() = default;

InstanceTableImpl::~InstanceTableImpl() { Empty(); }

void InstanceTableImpl::RegisterInstance(const Port::XUID& id, KexI::IInterface* instance) {
  if (instance == nullptr) return;
  // The hold starts empty and takes the pointer only once the reference is counted. If make_shared
  // throws, no reference has been taken; if the map insertion throws, the hold gives it back.
  auto hold = std::make_shared<Hold>(nullptr);
  KexI::AddRef(instance);
  hold->instance = instance;
  std::shared_ptr<Hold> previous;
  {
    Port::ThrGuard<Port_ThrMutex> guard(mutex_);
    // A new identifier gets an empty slot, so `previous` stays null. Registering the same instance
    // again adds before it releases, so its count cannot touch zero in between.
    std::shared_ptr<Hold>& slot = instances_[id];
    previous = std::exchange(slot, std::move(hold));
  }
  // `previous` goes here, outside the lock, releasing the instance it held.
}

KexI::IInterface* InstanceTableImpl::GetInstance(const Port::XUID& id) {
  std::shared_ptr<Hold> hold;
  {
    Port::ThrGuard<Port_ThrMutex> guard(mutex_);
    const auto it = instances_.find(id);
    if (it != instances_.end()) hold = it->second;
  }
  if (!hold) return nullptr;
  // The copied hold keeps the table's reference alive while this one is added for the caller, who
  // must release it.
  KexI::AddRef(hold->instance);
  return hold->instance;
}

void InstanceTableImpl::UnRegisterInstance(KexI::IInterface* instance) {
  if (instance == nullptr) return;
  std::vector<std::shared_ptr<Hold>> removed;
  {
    Port::ThrGuard<Port_ThrMutex> guard(mutex_);
    for (auto it = instances_.begin(); it != instances_.end();) {
      // Matched by address, so an instance registered under two identifiers loses both entries in
      // one call.
      if (it->second->instance == instance) {
        removed.push_back(std::move(it->second));
        it = instances_.erase(it);
      } else {
        ++it;
      }
    }
  }
}

void InstanceTableImpl::Empty() {
  std::map<Port::XUID, std::shared_ptr<Hold>> removed;
  {
    Port::ThrGuard<Port_ThrMutex> guard(mutex_);
    // The swap empties the map in one step; the references go after the unlock, when a destructor
    // may call the table again.
    removed.swap(instances_);
  }
}

namespace detail {

bool CreateInstanceTable() {
  if (gInstanceTable.load(std::memory_order_acquire) != nullptr) return false;
  gInstanceTable.store(new InstanceTableImpl, std::memory_order_release);
  return true;
}

void DestroyInstanceTable() {
  // Readers get null before the delete starts, and deleting null does nothing.
  delete gInstanceTable.exchange(nullptr, std::memory_order_acq_rel);
}

InstanceTableImpl* CurrentInstanceTable() { return gInstanceTable.load(std::memory_order_acquire); }

InstanceTableImpl* InstallInstanceTable(InstanceTableImpl* table) {
  return gInstanceTable.exchange(table, std::memory_order_acq_rel);
}

}  // namespace detail

void InstanceTable::RegisterInstance(const Port::XUID& id, KexI::IInterface* instance) {
  if (InstanceTableImpl* table = detail::CurrentInstanceTable()) table->RegisterInstance(id, instance);
}

KexI::IInterface* InstanceTable::GetInstance(const Port::XUID& id) {
  InstanceTableImpl* table = detail::CurrentInstanceTable();
  return table != nullptr ? table->GetInstance(id) : nullptr;
}

void InstanceTable::UnRegisterInstance(KexI::IInterface* instance) {
  if (InstanceTableImpl* table = detail::CurrentInstanceTable()) table->UnRegisterInstance(instance);
}

void InstanceTable::Empty() {
  if (InstanceTableImpl* table = detail::CurrentInstanceTable()) table->Empty();
}

}  // namespace KexP
