// FactoryImpl.h
//
// KexP::FactoryImpl, the object behind KexP::Factory: the factory table, the
// table of loaded component libraries, the loading stack and the debug
// component; and the process-wide pointer that the factory's Init object sets.
#pragma once

#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "vexmar/components/DynamicLib.h"
#include "vexmar/components/Factory.h"
#include "vexmar/foundation/Thread.h"

namespace KexP {

// FactoryImpl
//
// Locking: the factory mutex guards the factory table and the debug
// component, the library mutex the library table, the loading stack and the
// record of which library registered which factory. Neither is held while a
// component is called (creation, counting, entry points, debug reports).
// Table entries are shared holds whose end releases the table's reference, so
// a factory in use on one thread survives its removal on another and every
// release happens outside the locks. Any thread.
class FactoryImpl : public IFactoryAPI {
 public:
  FactoryImpl();
  ~FactoryImpl() override;
  FactoryImpl(const FactoryImpl&) = delete;
  FactoryImpl& operator=(const FactoryImpl&) = delete;

  KexI::IInterface* GetInterface(const Port::XUID& id) override;
  KexI::IInterface* CreateInstance(const Port::XUID& id) override;
  void RegisterFactory(const Port::XUID& id, KexI::IFactory* factory) override;
  void UnRegisterFactoryByXuid(const Port::XUID& id) override;
  void UnRegisterFactory(KexI::IFactory* factory) override;
  bool LoadLibraryFactory(const Port::StringBase<char>& name,
                          const Port::StringBase<char>& extraDirs, Tcl_Interp* interp) override;
  bool UnloadLibraryFactory(const Port::StringBase<char>& name,
                            const Port::StringBase<char>& extraDirs) override;

  // Loading with the choice of how the installation roots are searched.
  bool Load(const std::string& name, const std::string& extraDirs, Tcl_Interp* interp,
            bool rootsRequired);

 private:
  // One counted reference to a factory, released when the last holder lets go.
  struct FactoryHold {
    explicit FactoryHold(KexI::IFactory* held) : factory(held) {}
    ~FactoryHold();
    KexI::IFactory* factory;
  };
  using Held = std::shared_ptr<FactoryHold>;
  using DebugHold = std::shared_ptr<CommonI::RefCountPtr<KexI::IInterface>>;

  struct PathLess {
    bool operator()(const Port::StringBase<char>& a, const Port::StringBase<char>& b) const {
      return std::strcmp(a.GetBuffer(), b.GetBuffer()) < 0;
    }
  };
  using Registration = std::pair<Port::XUID, KexI::IFactory*>;
  // A library being loaded or unloaded, and by which thread.
  struct Loading {
    Port::StringBase<char> path;
    std::thread::id thread;
  };

  // Removes the entry for `id` when it holds `only` (any factory for null)
  // and reports it; the reference goes when the returned hold does.
  Held Remove(const Port::XUID& id, KexI::IFactory* only);
  void ReportRegistered(const Port::XUID& id);
  void ReportUnregistered(const Port::XUID& id);
  DebugHold DebugComponent();
  void PopLoading(const Port::StringBase<char>& path);
  void RecordRegistration(const Port::XUID& id, KexI::IFactory* factory);
  void RemoveRegistrationsOf(const Port::StringBase<char>& path);
  static void RunScriptInit(const PortDynamicLib& library, const std::string& path,
                            Tcl_Interp* interp);

  Port_ThrMutex libraryMutex_;
  Port_ThrMutex factoryMutex_;
  std::map<Port::XUID, Held> factories_;
  std::map<Port::StringBase<char>, std::shared_ptr<PortDynamicLib>, PathLess> libraries_;
  std::map<Port::StringBase<char>, std::vector<Registration>, PathLess> registeredBy_;
  DebugHold debug_;
  std::vector<Loading> loadingStack_;
};

namespace detail {

// CreateFactory(), DestroyFactory(), CurrentFactory(), InstallFactory()
//
// The process-wide factory: created unless one exists (false then),
// destroyed (nothing when none exists), read, and replaced by `factory`
// (returning the one it replaces, which the caller then owns; for tests).
// Creation, destruction and replacement belong to start-up and shutdown, or
// to a test with no other thread about; reading is for any thread.
bool CreateFactory();
void DestroyFactory();
FactoryImpl* CurrentFactory();
FactoryImpl* InstallFactory(FactoryImpl* factory);

}  // namespace detail
}  // namespace KexP
