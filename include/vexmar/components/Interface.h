// Interface.h
//
// KexI::IInterface, the root of every component interface: an object is
// reached through a pointer to one of its interfaces, and asks for another by
// identifier. Reference counting is an interface of its own, found the same way.
//
//   class Thing : public KexI::IInterface { /* GetInterface and the rest */ };
//   KexI::IInterface* other = object->GetInterface(interfaceId);
//   if (other == nullptr) { /* the object does not offer that interface */ }
#pragma once

#include "vexmar/foundation/Export.h"

namespace Port {
class XUID;
}  // namespace Port

namespace KexI {

// IInterface
//
// Root of the component model. GetInterface() returns the object's interface
// for `id`, or null when the object has none; the pointer stays owned by the
// object (its lifetime follows the object's reference count). Which threads may
// call it is the component's business; the interfaces of this library allow any.
class PORT_API IInterface {
 public:
  virtual IInterface* GetInterface(const Port::XUID& id) = 0;
  virtual ~IInterface() = default;
};

}  // namespace KexI
