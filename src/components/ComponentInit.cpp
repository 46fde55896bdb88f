// ComponentInit.cpp
//
// The Init objects of the instance table and the component factory.
#include "components/FactoryImpl.h"
#include "components/InstanceTableImpl.h"
#include "vexmar/components/Factory.h"
#include "vexmar/components/InstanceTable.h"

namespace KexP {

int InstanceTableInit::counter = 0;
int FactoryInit::counter = 0;

namespace {

// A failed allocation leaves the service absent, which its facade allows.
template <class Create>
void CreateOrLeaveAbsent(Create create) {
  try {
    create();
  } catch (...) {
  }
}

}  // namespace

InstanceTableInit::InstanceTableInit() {
  if (counter++ == 0) CreateOrLeaveAbsent(&detail::CreateInstanceTable);
}

InstanceTableInit::~InstanceTableInit() {
  if (counter-- == 1) detail::DestroyInstanceTable();
}

FactoryInit::FactoryInit() {
  if (counter++ == 0) CreateOrLeaveAbsent(&detail::CreateFactory);
}

FactoryInit::~FactoryInit() {
  if (counter-- == 1) detail::DestroyFactory();
}

bool FactoryInit::FactoryInitialized() { return detail::CurrentFactory() != nullptr; }

}  // namespace KexP
