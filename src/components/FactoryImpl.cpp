// FactoryImpl.cpp
//
// The component factory: its tables, library loading and unloading, and the
// reports to the debug component.
#include "components/FactoryImpl.h"

#include <atomic>
#include <cstdio>
#include <memory>

#include "components/InstanceTableImpl.h"
#include "components/LibrarySearch.h"
#include "platform/DynamicLibrary.h"
#include "platform/Environment.h"
#include "vexmar/components/InstanceTable.h"
#include "vexmar/foundation/CString.h"

namespace KexP {
namespace {

// Maps identifiers to factories and loads the libraries that register them. Load() puts the path
// and thread on a stack, opens the library and calls its entry function; a RegisterFactory() made
// on that thread is then recorded against that path, which lets the unload remove those
// registrations before the code goes. One mutex guards the factories and the debug component,
// another the libraries, the stack and the records. Factories, the debug component and library
// entries are called with neither held, since they may call back in.
constexpr const char* kFactoryEntry = "InstFactoryEntry";
constexpr const char* kUnknownLibrary = "unknown library";

using ScriptInit = int (*)(Tcl_Interp*);

bool SwitchIsOn(const char* name) {
  const char* value = Port::platform::getEnvironmentVariable(name);
  if (value == nullptr) return false;
  // "1" must match exactly, while "on", "true" and "yes" match in any letter case; an unset
  // variable or other text means off.
  return std::strcmp(value, "1") == 0 || Port::stricmp(value, "on") == 0 ||
         Port::stricmp(value, "true") == 0 || Port::stricmp(value, "yes") == 0;
}

// "VMR_LOAD_MESSAGES", read at the first load and at the first unload.
bool LoadMessagesOn() {
  static const bool on = SwitchIsOn("VMR_LOAD_MESSAGES");
  return on;
}
bool UnloadMessagesOn() {
  static const bool on = SwitchIsOn("VMR_LOAD_MESSAGES");
  return on;
}

void PrintLibraryLine(const std::string& path) {
  std::printf("# %s => %s\n", detail::BaseFileName(path).c_str(), path.c_str());
  std::fflush(stdout);
}

// A handle opened only to learn whether a library loads; closed when the
// load that follows has taken its own handle, so the library is mapped once.
class LoadProbe {
 public:
  explicit LoadProbe(const std::string& path) {
    std::string reason;
    handle_ = Port::platform::OpenLibrary(path.c_str(), reason);
  }
  ~LoadProbe() {
    if (handle_ != nullptr) Port::platform::CloseLibrary(handle_);
  }
  LoadProbe(const LoadProbe&) = delete;
  LoadProbe& operator=(const LoadProbe&) = delete;
  bool loads() const { return handle_ != nullptr; }

 private:
  void* handle_ = nullptr;
};

// Runs a function when the scope ends, however it ends.
template <class F>
class AtScopeEnd {
 public:
  explicit AtScopeEnd(F f) : f_(std::move(f)) {}
  ~AtScopeEnd() { f_(); }
  AtScopeEnd(const AtScopeEnd&) = delete;
  AtScopeEnd& operator=(const AtScopeEnd&) = delete;

 private:
  F f_;
};

std::atomic<FactoryImpl*> gFactory{nullptr};

}  // namespace

// Gives back the one reference RegisterFactory() took, when the last holder lets go: the table, or
// a CreateInstance() call still running.
FactoryImpl::FactoryHold::~FactoryHold() { KexI::Release(factory); }

FactoryImpl::FactoryImpl() = default;

FactoryImpl::~FactoryImpl() {
  // Instances go first, while the factories and the library code behind them are still present.
  InstanceTable::Empty();
  std::map<Port::XUID, Held> factories;
  DebugHold debug;
  {
    Port::ThrGuard<Port_ThrMutex> guard(factoryMutex_);
    // Swapped out under the lock and released after it, because releasing runs foreign code that
    // may come back to this object.
    factories.swap(factories_);
    debug.swap(debug_);
  }
  factories.clear();
  debug.reset();
  std::map<Port::StringBase<char>, std::shared_ptr<PortDynamicLib>, PathLess> libraries;
  {
    Port::ThrGuard<Port_ThrMutex> guard(libraryMutex_);
    loadingStack_.clear();
    registeredBy_.clear();
    // Libraries come last: the factories and debug component released above may have their code in
    // them.
    libraries.swap(libraries_);
  }
  // Each library whose last holder this was is unloaded here.
}

// Returns this object without adding a reference.
KexI::IInterface* FactoryImpl::GetInterface(const Port::XUID& id) {
  if (id == KexI::IInterfaceId() || id == IFactoryAPI::Id()) return this;
  return nullptr;
}

KexI::IInterface* FactoryImpl::CreateInstance(const Port::XUID& id) {
  Held hold;
  {
    Port::ThrGuard<Port_ThrMutex> guard(factoryMutex_);
    const auto it = factories_.find(id);
    // The copy keeps the factory alive if another thread unregisters the identifier during the
    // call below, which runs outside the lock.
    if (it != factories_.end()) hold = it->second;
  }
  return hold ? hold->factory->CreateInstance(id) : nullptr;
}

void FactoryImpl::RegisterFactory(const Port::XUID& id, KexI::IFactory* factory) {
  if (factory == nullptr) return;
  // The new reference is taken before the old one goes, so that registering
  // a factory again never drops its last reference on the way.
  auto hold = std::make_shared<FactoryHold>(nullptr);
  KexI::AddRef(factory);
  hold->factory = factory;
  Held previous;
  {
    Port::ThrGuard<Port_ThrMutex> guard(factoryMutex_);
    // A new identifier first gets an empty entry, so `previous` is then null and no removal is
    // reported.
    previous = std::exchange(factories_[id], hold);
  }
  if (previous) {
    ReportUnregistered(id);
    previous.reset();
  }
  RecordRegistration(id, factory);

  // Registering the debug component's factory also creates the component. It is stored before the
  // report below, so it hears of its own registration, while the removal of a former factory was
  // reported to the old component.
  if (id == KexI::IKexDebug::ComponentId()) {
    auto debug = std::make_shared<CommonI::RefCountPtr<KexI::IInterface>>(
        hold->factory->CreateInstance(id));
    // Declared outside the lock's scope so that the old component is released after the mutex is
    // free.
    DebugHold old;
    {
      Port::ThrGuard<Port_ThrMutex> guard(factoryMutex_);
      old = std::exchange(debug_, std::move(debug));
    }
  }
  ReportRegistered(id);
}

void FactoryImpl::UnRegisterFactoryByXuid(const Port::XUID& id) { Remove(id, nullptr); }

void FactoryImpl::UnRegisterFactory(KexI::IFactory* factory) {
  if (factory == nullptr) return;
  // Matches are moved here first, one factory possibly having several identifiers, so that reports
  // and releases happen outside the lock.
  std::vector<std::pair<Port::XUID, Held>> removed;
  {
    Port::ThrGuard<Port_ThrMutex> guard(factoryMutex_);
    for (auto it = factories_.begin(); it != factories_.end();) {
      if (it->second->factory == factory) {
        removed.emplace_back(it->first, std::move(it->second));
        it = factories_.erase(it);
      } else {
        ++it;
      }
    }
  }
  for (auto& [id, hold] : removed) {
    ReportUnregistered(id);
    hold.reset();
  }
}

// With `only` set, removes the entry only if it still belongs to that factory. The holder is
// returned so that the caller decides when the reference goes, which is after the report.
FactoryImpl::Held FactoryImpl::Remove(const Port::XUID& id, KexI::IFactory* only) {
  Held removed;
  {
    Port::ThrGuard<Port_ThrMutex> guard(factoryMutex_);
    const auto it = factories_.find(id);
    if (it == factories_.end() || (only != nullptr && it->second->factory != only)) return nullptr;
    removed = std::move(it->second);
    factories_.erase(it);
  }
  ReportUnregistered(id);
  return removed;
}

FactoryImpl::DebugHold FactoryImpl::DebugComponent() {
  Port::ThrGuard<Port_ThrMutex> guard(factoryMutex_);
  return debug_;
}

void FactoryImpl::ReportRegistered(const Port::XUID& id) {
  const DebugHold debug = DebugComponent();
  // Two checks: no component was ever stored, or its factory created nothing.
  if (!debug || !*debug) return;
  Port::StringBase<char> library(kUnknownLibrary);
  {
    Port::ThrGuard<Port_ThrMutex> guard(libraryMutex_);
    // Names the top of the shared stack; with nothing loading, the name stays "unknown library".
    if (!loadingStack_.empty()) library = loadingStack_.back().path;
  }
  static_cast<KexI::IKexDebug*>(debug->get())->FactoryRegistered(id, library);
}

void FactoryImpl::ReportUnregistered(const Port::XUID& id) {
  const DebugHold debug = DebugComponent();
  if (!debug || !*debug) return;
  static_cast<KexI::IKexDebug*>(debug->get())->FactoryUnregistered(id);
}

void FactoryImpl::PopLoading(const Port::StringBase<char>& path) {
  Port::ThrGuard<Port_ThrMutex> guard(libraryMutex_);
  // This thread's most recent entry: another thread's later push stays.
  const std::thread::id self = std::this_thread::get_id();
  for (auto it = loadingStack_.rbegin(); it != loadingStack_.rend(); ++it) {
    if (it->thread == self && std::strcmp(it->path.GetBuffer(), path.GetBuffer()) == 0) {
      // A reverse iterator's base() is one element further on, so next() is needed to hit the
      // match. With three entries and `it` at index 2, it.base() is index 3 and next(it).base() is
      // index 2.
      loadingStack_.erase(std::next(it).base());
      return;
    }
  }
}

// A registration made while this thread loads nothing is not recorded, so no library unload will
// remove it.
void FactoryImpl::RecordRegistration(const Port::XUID& id, KexI::IFactory* factory) {
  // The library is the one this thread is loading; the shared stack may have
  // another thread's on top.
  const std::thread::id self = std::this_thread::get_id();
  Port::ThrGuard<Port_ThrMutex> guard(libraryMutex_);
  for (auto it = loadingStack_.rbegin(); it != loadingStack_.rend(); ++it) {
    if (it->thread == self) {
      registeredBy_[it->path].emplace_back(id, factory);
      return;
    }
  }
}

void FactoryImpl::RemoveRegistrationsOf(const Port::StringBase<char>& path) {
  std::vector<Registration> registrations;
  {
    Port::ThrGuard<Port_ThrMutex> guard(libraryMutex_);
    const auto it = registeredBy_.find(path);
    if (it == registeredBy_.end()) return;
    // Taken out as a whole, so the loop below runs unlocked and a second unload finds no records.
    registrations.swap(it->second);
    registeredBy_.erase(it);
  }
  for (const auto& [id, factory] : registrations) {
    // An identifier that another factory has since taken over is left alone, and a pair recorded
    // twice gives null the second time. `removed` outlives the debug component released below, so
    // the instance goes before its factory.
    Held removed = Remove(id, factory);
    if (removed && id == KexI::IKexDebug::ComponentId()) {
      // The debug component's code goes with the library.
      DebugHold debug;
      {
        Port::ThrGuard<Port_ThrMutex> guard(factoryMutex_);
        debug.swap(debug_);
      }
    }
  }
}

// A library without this function is accepted silently, and the function's int result is not used.
void FactoryImpl::RunScriptInit(const PortDynamicLib& library, const std::string& path,
                                Tcl_Interp* interp) {
  const std::string name = detail::ScriptInitName(path);
  if (PortDynamicLib::EntryPoint entry = library.getEntryPoint(name.c_str())) {
    reinterpret_cast<ScriptInit>(entry)(interp);
  }
}

bool FactoryImpl::LoadLibraryFactory(const Port::StringBase<char>& name,
                                     const Port::StringBase<char>& extraDirs, Tcl_Interp* interp) {
  return Load(name.GetBuffer(), extraDirs.GetBuffer(), interp, true);
}

bool FactoryImpl::Load(const std::string& name, const std::string& extraDirs, Tcl_Interp* interp,
                       bool rootsRequired) {
  const std::string path = detail::FindLibrary(name, extraDirs, rootsRequired);
  if (path.empty()) return false;
  // The start-up search never ends the process: a library it finds that
  // cannot be loaded (a broken or half-written file) is no library.
  std::unique_ptr<LoadProbe> probe;
  // With required roots there is no probe, so a failure to open ends in PortDynamicLib's fatal
  // report.
  if (!rootsRequired) {
    probe = std::make_unique<LoadProbe>(path);
    if (!probe->loads()) return false;
  }
  const Port::StringBase<char> key(path.c_str());

  std::shared_ptr<PortDynamicLib> library;
  {
    Port::ThrGuard<Port_ThrMutex> guard(libraryMutex_);
    const auto it = libraries_.find(key);
    if (it != libraries_.end()) library = it->second;
    // Pushed even for a library already loaded, so that registrations made by its script start
    // function are recorded too.
    loadingStack_.push_back({key, std::this_thread::get_id()});
  }
  // Pops on normal return and on exceptions alike. It refers to `key`, which is declared earlier
  // and so still exists when this runs.
  const AtScopeEnd pop([this, &key] { PopLoading(key); });

  // The factory entry is not called again for a loaded library, but the script start function is,
  // as the interpreter may be a new one.
  if (library) {
    if (interp != nullptr) RunScriptInit(*library, path, interp);
    return true;
  }
  library = std::make_shared<PortDynamicLib>(path.c_str(), nullptr, nullptr);
  if (LoadMessagesOn()) PrintLibraryLine(path);
  if (library->isLoaded()) {
    // Runs with no mutex held, because RegisterFactory() takes both.
    if (PortDynamicLib::EntryPoint entry = library->getEntryPoint(kFactoryEntry)) entry();
  }
  if (interp != nullptr) RunScriptInit(*library, path, interp);
  {
    // A load of the same library that another thread finished meanwhile
    // stays recorded; this load's handle then goes with `library`.
    Port::ThrGuard<Port_ThrMutex> guard(libraryMutex_);
    libraries_.emplace(key, library);
  }
  return true;
}

bool FactoryImpl::UnloadLibraryFactory(const Port::StringBase<char>& name,
                                       const Port::StringBase<char>& extraDirs) {
  const std::string path = detail::FindLibrary(name.GetBuffer(), extraDirs.GetBuffer(), true);
  if (path.empty()) return false;
  const Port::StringBase<char> key(path.c_str());

  std::shared_ptr<PortDynamicLib> library;
  {
    Port::ThrGuard<Port_ThrMutex> guard(libraryMutex_);
    const auto it = libraries_.find(key);
    if (it != libraries_.end()) library = it->second;
    loadingStack_.push_back({key, std::this_thread::get_id()});
  }
  const AtScopeEnd pop([this, &key] { PopLoading(key); });
  // A library that is not in the table counts as unloaded already.
  if (!library) return true;

  if (UnloadMessagesOn()) PrintLibraryLine(path);
  // Factories whose code leaves with the library must not stay registered.
  RemoveRegistrationsOf(key);
  // Load() gave no exit name, so this just closes the handle. The object then reads as not loaded,
  // and its destructor will not close it again.
  library->unload(nullptr);
  if (library->isLoaded()) return false;
  {
    Port::ThrGuard<Port_ThrMutex> guard(libraryMutex_);
    const auto it = libraries_.find(key);
    // Another thread may have unloaded and loaded this path again meanwhile; its newer entry must
    // stay.
    if (it != libraries_.end() && it->second == library) libraries_.erase(it);
  }
  return true;
}

namespace detail {

bool CreateFactory() {
  // An existing factory is kept and false returned.
  if (gFactory.load(std::memory_order_acquire) != nullptr) return false;
  gFactory.store(new FactoryImpl, std::memory_order_release);
  return true;
}

// The pointer is cleared before the delete, so CurrentFactory() already gives null while the
// destructor runs.
void DestroyFactory() { delete gFactory.exchange(nullptr, std::memory_order_acq_rel); }

FactoryImpl* CurrentFactory() { return gFactory.load(std::memory_order_acquire); }

// Hands back the former factory without deleting it; that is left to the caller.
FactoryImpl* InstallFactory(FactoryImpl* factory) {
  return gFactory.exchange(factory, std::memory_order_acq_rel);
}

}  // namespace detail
}  // namespace KexP
