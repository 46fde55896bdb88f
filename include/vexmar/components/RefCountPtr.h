// RefCountPtr.h
//
// Reference counting of the component model. Components count their holders
// through a counting interface found by identifier: KexI::IRefCount is the one
// the factory and the instance table use, CommonI::IRefCounted the one the
// counted pointer CommonI::RefCountPtr asks for first. KexI::AddRef and
// KexI::Release count one reference of any object through KexI::IRefCount.
//
//   CommonI::RefCountPtr<KexI::IInterface> widget = KexP::Factory::CreateInstanceRef(widgetId);
//   if (widget) widget->GetInterface(someInterfaceId);
//   widget.reset();   // the reference goes; the last one deletes the component
#pragma once

#include "vexmar/foundation/Export.h"

#include <utility>

#include "vexmar/components/Interface.h"
#include "vexmar/system/XUID.h"

namespace KexI {

// IInterfaceId()
//
// The identifier of KexI::IInterface, {C569A982-87C5-4D45-8A2C-17B796723BDC}.
PORT_API const Port::XUID& IInterfaceId();

// IRefCount
//
// The counting interface of the factory and the instance table, asked for
// with IRefCount::Id(). A component starts with no reference; AddRef() adds
// one and Release() drops one, and the Release() that drops the last one
// deletes the component. Both return the count after the change. Any thread
// may call them; the component keeps its count atomic.
class PORT_API IRefCount : public IInterface {
 public:
  virtual int AddRef() = 0;
  virtual int Release() = 0;

  // {F3524653-0FB8-4605-A6C1-6E80946A2CDD}
  static const Port::XUID& Id();
};

// AddRef(), Release()
//
// One reference of `object` added or dropped through its IRefCount. Nothing
// happens for null or for an object without that interface. Release() may
// delete the object. Any thread.
PORT_API void AddRef(IInterface* object);
PORT_API void Release(IInterface* object);

}  // namespace KexI

namespace CommonI {

// IRefCounted
//
// The counting interface that CommonI::RefCountPtr asks for, with the slots
// of KexI::IRefCount (AddRef, then Release) and the same rules.
class PORT_API IRefCounted : public KexI::IInterface {
 public:
  virtual int AddRef() = 0;
  virtual int Release() = 0;

  // {BD8DFA94-CDE4-4FF9-BF0D-E1D6F4984649}
  static const Port::XUID& Id();
};

// The counting interface of an object as the inline code of RefCountPtr
// uses it (so exported from the library): its
// IRefCounted, else its KexI::IRefCount (same slots), else none.
struct PORT_API RefCounter {
  KexI::IInterface* counting = nullptr;  // the interface found, or null
  bool common = false;                   // an IRefCounted, not a KexI::IRefCount
};
PORT_API RefCounter CountingInterfaceOf(KexI::IInterface* object);
PORT_API void AddRef(const RefCounter& counter);
PORT_API void Release(const RefCounter& counter);

// RefCountPtr<T>
//
// Holds one counted reference of a T (KexI::IInterface or an interface
// derived from it): taking an object adds a reference through its counting
// interface, letting go releases it. Copies add a reference each; a moved-from
// pointer is empty. An object with no counting interface is held uncounted.
// One pointer object must not be used by several threads at once; distinct
// pointers to one component may.
template <class T>
class RefCountPtr {
 public:
  RefCountPtr() noexcept = default;
  explicit RefCountPtr(T* object) { Take(object); }
  RefCountPtr(const RefCountPtr& other) { Take(other.object_); }
  RefCountPtr(RefCountPtr&& other) noexcept
      : object_(std::exchange(other.object_, nullptr)), count_(std::exchange(other.count_, {})) {}
  ~RefCountPtr() { Drop(); }

  RefCountPtr& operator=(const RefCountPtr& other) {
    if (this != &other) reset(other.object_);
    return *this;
  }
  RefCountPtr& operator=(RefCountPtr&& other) noexcept {
    if (this != &other) {
      Drop();
      object_ = std::exchange(other.object_, nullptr);
      count_ = std::exchange(other.count_, {});
    }
    return *this;
  }

  // Takes `object` (adding a reference) and then lets the old one go.
  void reset(T* object = nullptr) {
    RefCountPtr taken(object);
    std::swap(object_, taken.object_);
    std::swap(count_, taken.count_);
  }

  T* get() const noexcept { return object_; }
  T* operator->() const noexcept { return object_; }
  T& operator*() const noexcept { return *object_; }
  explicit operator bool() const noexcept { return object_ != nullptr; }

 private:
  void Take(T* object) {
    object_ = object;
    count_ = CommonI::CountingInterfaceOf(object);
    CommonI::AddRef(count_);
  }
  void Drop() noexcept {
    const CommonI::RefCounter count = std::exchange(count_, {});
    object_ = nullptr;
    CommonI::Release(count);
  }

  T* object_ = nullptr;
  CommonI::RefCounter count_;
};

}  // namespace CommonI
