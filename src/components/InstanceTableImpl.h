// InstanceTableImpl.h
//
// KexP::InstanceTableImpl, the object behind KexP::InstanceTable, and the
// process-wide pointer to it that the instance table's Init object sets.
#pragma once

#include <map>
#include <memory>

#include "vexmar/components/Interface.h"
#include "vexmar/foundation/Thread.h"
#include "vexmar/system/XUID.h"

namespace KexP {

// InstanceTableImpl
//
// An ordered map from identifier to instance under one mutex. Each entry is
// a shared hold whose end releases the table's reference, so an instance
// being handed out on one thread survives its removal on another, and every
// release happens outside the lock. Any thread.
class InstanceTableImpl {
 public:
  InstanceTableImpl();
  virtual ~InstanceTableImpl();
  InstanceTableImpl(const InstanceTableImpl&) = delete;
  InstanceTableImpl& operator=(const InstanceTableImpl&) = delete;

  void RegisterInstance(const Port::XUID& id, KexI::IInterface* instance);
  KexI::IInterface* GetInstance(const Port::XUID& id);
  void UnRegisterInstance(KexI::IInterface* instance);
  void Empty();

 private:
  // One counted reference, released when the last holder lets go.
  struct Hold {
    explicit Hold(KexI::IInterface* held) : instance(held) {}
    ~Hold();
    KexI::IInterface* instance;
  };

  Port_ThrMutex mutex_;
  std::map<Port::XUID, std::shared_ptr<Hold>> instances_;
};

namespace detail {

// CreateInstanceTable(), DestroyInstanceTable(), CurrentInstanceTable(),
// InstallInstanceTable()
//
// The process-wide table: created unless one exists (false then), destroyed
// (nothing when none exists), read, and replaced by `table` (returning the
// one it replaces, which the caller then owns; for tests). Creation,
// destruction and replacement belong to start-up and shutdown, or to a test
// with no other thread about; reading is for any thread.
bool CreateInstanceTable();
void DestroyInstanceTable();
InstanceTableImpl* CurrentInstanceTable();
InstanceTableImpl* InstallInstanceTable(InstanceTableImpl* table);

}  // namespace detail
}  // namespace KexP
