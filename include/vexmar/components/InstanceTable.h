// InstanceTable.h
//
// KexP::InstanceTable, the process-wide table of shared component instances
// by identifier: one part of a tool registers an instance, others fetch it.
// Each stored instance holds one counted reference (KexI::IRefCount).
//
//   KexP::InstanceTable::RegisterInstance(settingsId, settings);
//   KexI::IInterface* shared = KexP::InstanceTable::GetInstance(settingsId);  // one reference more
//   KexI::Release(shared);
#pragma once

#include "vexmar/foundation/Export.h"

#include "vexmar/components/Interface.h"
#include "vexmar/system/XUID.h"

namespace KexP {

// InstanceTable
//
// Static facade over the process-wide table, which its Init object creates
// at start-up; without it every operation does nothing and GetInstance gives
// null. Any thread may call every operation; the table's lock is held only
// around the table, never while a component is called, and a reference that
// the table drops is released after the lock is left.
class PORT_API InstanceTable {
 public:
  InstanceTable() = delete;

  // RegisterInstance()
  //
  // Stores `instance` for `id` with one reference added, first removing and
  // releasing an instance stored for `id` before. Nothing for null.
  static void RegisterInstance(const Port::XUID& id, KexI::IInterface* instance);

  // GetInstance()
  //
  // The instance stored for `id` with one reference added for the caller,
  // who releases it; null when none is stored.
  static KexI::IInterface* GetInstance(const Port::XUID& id);

  // UnRegisterInstance()
  //
  // Removes every entry that holds `instance` and releases its reference.
  static void UnRegisterInstance(KexI::IInterface* instance);

  // Empty()
  //
  // Releases every stored instance and clears the table.
  static void Empty();
};

// InstanceTableInit
//
// The Init object of the instance table: every unit that includes this
// header holds one. The first creates the process-wide table, the last
// destroys it. Runs during static initialisation and destruction, on one
// thread.
class PORT_API InstanceTableInit {
 public:
  InstanceTableInit();
  InstanceTableInit(const InstanceTableInit&) = delete;
  ~InstanceTableInit();
  InstanceTableInit& operator=(const InstanceTableInit&) { return *this; }

  static int counter;
};

}  // namespace KexP

// This unit's share in keeping the instance table alive.
static KexP::InstanceTableInit kexP_InstanceTableInit;
