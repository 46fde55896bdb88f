// RefCountPtr.cpp
//
// Identifiers of the root and counting interfaces, and counting through them.
// The identifiers are never destroyed: Init objects use them during static
// destruction.
#include "vexmar/components/RefCountPtr.h"

namespace KexI {

const Port::XUID& IInterfaceId() {
  static const Port::XUID* const id = new Port::XUID(0xC569A98287C54D45ULL, 0x8A2C17B796723BDCULL);
  return *id;
}

const Port::XUID& IRefCount::Id() {
  static const Port::XUID* const id = new Port::XUID(0xF35246530FB84605ULL, 0xA6C16E80946A2CDDULL);
  return *id;
}

void AddRef(IInterface* object) {
  if (object == nullptr) return;
  // An object without the counting interface is passed over. The pointer from GetInterface is not
  // released here, so the query is treated as adding no reference of its own.
  if (IInterface* counting = object->GetInterface(IRefCount::Id())) {
    static_cast<IRefCount*>(counting)->AddRef();
  }
}

void Release(IInterface* object) {
  if (object == nullptr) return;
  if (IInterface* counting = object->GetInterface(IRefCount::Id())) {
    // This may drop the last reference, so `object` must not be used afterwards unless the caller
    // holds another.
    static_cast<IRefCount*>(counting)->Release();
  }
}

}  // namespace KexI

namespace CommonI {

const Port::XUID& IRefCounted::Id() {
  static const Port::XUID* const id = new Port::XUID(0xBD8DFA94CDE44FF9ULL, 0xBF0DE1D6F4984649ULL);
  return *id;
}

RefCounter CountingInterfaceOf(KexI::IInterface* object) {
  if (object == nullptr) return {};
  if (KexI::IInterface* common = object->GetInterface(IRefCounted::Id())) return {common, true};
  return {object->GetInterface(KexI::IRefCount::Id()), false};
}

void AddRef(const RefCounter& counter) {
  if (counter.counting == nullptr) return;
  if (counter.common) {
    static_cast<IRefCounted*>(counter.counting)->AddRef();
  } else {
    static_cast<KexI::IRefCount*>(counter.counting)->AddRef();
  }
}

void Release(const RefCounter& counter) {
  if (counter.counting == nullptr) return;
  if (counter.common) {
    static_cast<IRefCounted*>(counter.counting)->Release();
  } else {
    static_cast<KexI::IRefCount*>(counter.counting)->Release();
  }
}

}  // namespace CommonI
