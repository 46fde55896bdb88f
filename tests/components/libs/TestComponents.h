// TestComponents.h
//
// What the component tests and their test component libraries share: class
// identifiers, a probe interface through which the tests read what happened
// inside a library, and a counted base that answers both counting interfaces.
#pragma once

#include <atomic>

#include "vexmar/components/Factory.h"
#include "vexmar/components/RefCountPtr.h"
#include "vexmar/system/XUID.h"

namespace kextest {

// Classes of the test libraries.
inline Port::XUID WidgetClassId() { return Port::XUID(0x1D0C0A0100000001ULL, 0x8000000000000001ULL); }
inline Port::XUID ScriptClassId() { return Port::XUID(0x1D0C0A0100000002ULL, 0x8000000000000002ULL); }

// Probe
//
// Counters of the library that made the object, and the object's own count.
class Probe : public KexI::IInterface {
 public:
  virtual int References() = 0;
  virtual int EntryCalls() = 0;        // "InstFactoryEntry" under its concealed name or plain
  virtual int PlainEntryCalls() = 0;   // the plain name when a concealed one exists too
  virtual int ScriptInits() = 0;       // script initialisation calls
  virtual Tcl_Interp* LastInterp() = 0;
  virtual int LiveObjects() = 0;       // objects of the library not yet deleted

  static Port::XUID Id() { return Port::XUID(0x1D0C0A01000000FFULL, 0x80000000000000FFULL); }
};

// Counted
//
// Answers KexI::IRefCount and CommonI::IRefCounted from one count that
// starts at 0; the Release() that drops the last reference deletes the
// object. Derived classes answer their other interfaces first.
class Counted : public KexI::IRefCount, public CommonI::IRefCounted {
 public:
  int AddRef() override { return ++count_; }
  int Release() override {
    const int left = --count_;
    if (left == 0) delete this;
    return left;
  }
  int Count() const { return count_.load(); }

 protected:
  KexI::IInterface* CountingInterface(const Port::XUID& id) {
    if (id == KexI::IRefCount::Id()) return static_cast<KexI::IRefCount*>(this);
    if (id == CommonI::IRefCounted::Id()) return static_cast<CommonI::IRefCounted*>(this);
    return nullptr;
  }

 private:
  std::atomic<int> count_{0};
};

}  // namespace kextest
