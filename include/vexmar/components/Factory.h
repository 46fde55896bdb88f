// Factory.h
//
// The component factory. Component libraries register one KexI::IFactory per
// class they provide, under the class's Port::XUID; tool code creates
// instances by identifier through the static facade KexP::Factory, which also
// finds and loads component libraries ("InstFactoryEntry" registers their
// factories) and unloads them again.
//
//   KexP::Factory::LoadLibraryFactory("libSvcC_Widget");   // false when no file is found
//   CommonI::RefCountPtr<KexI::IInterface> w = KexP::Factory::CreateInstanceRef(widgetId);
//   if (!w) { /* no factory for widgetId */ }
#pragma once

#include "vexmar/foundation/Export.h"

#include "vexmar/components/Interface.h"
#include "vexmar/components/RefCountPtr.h"
#include "vexmar/foundation/StringBase.h"
#include "vexmar/system/XUID.h"

// A script interpreter of the tool; the library only passes it on.
struct Tcl_Interp;

namespace KexI {

// IFactory
//
// Implemented by component libraries, one per class: CreateInstance()
// returns a new object of the class for `id` with no reference counted yet,
// or null when it cannot make one. The factory counts its reference to the
// IFactory through KexI::IRefCount. Any thread may call it.
class PORT_API IFactory : public IInterface {
 public:
  virtual IInterface* CreateInstance(const Port::XUID& id) = 0;
};

// IKexDebug
//
// The debug component "SvcC::CKexDebug": while one exists, the factory
// reports every registration (with the path of the library being loaded, or
// "unknown library") and every removal to it. Called outside the factory's
// locks, from the registering thread.
class PORT_API IKexDebug : public IInterface {
 public:
  virtual void FactoryRegistered(const Port::XUID& id, const Port::StringBase<char>& library) = 0;
  virtual void FactoryUnregistered(const Port::XUID& id) = 0;

  // The class identifier of the debug component,
  // {95060bf0-4f64-42c7-ae76-23f9c9fd5ecb}.
  static const Port::XUID& ComponentId();
};

}  // namespace KexI

namespace KexP {

// IFactoryAPI
//
// The interface of the process-wide factory object, with the operations of
// KexP::Factory in this slot order. Its GetInterface() answers its own
// identifier and KexI::IInterface's.
class PORT_API IFactoryAPI : public KexI::IInterface {
 public:
  virtual KexI::IInterface* CreateInstance(const Port::XUID& id) = 0;
  virtual void RegisterFactory(const Port::XUID& id, KexI::IFactory* factory) = 0;
  virtual void UnRegisterFactoryByXuid(const Port::XUID& id) = 0;
  virtual void UnRegisterFactory(KexI::IFactory* factory) = 0;
  virtual bool LoadLibraryFactory(const Port::StringBase<char>& name,
                                  const Port::StringBase<char>& extraDirs, Tcl_Interp* interp) = 0;
  virtual bool UnloadLibraryFactory(const Port::StringBase<char>& name,
                                    const Port::StringBase<char>& extraDirs) = 0;

  // {18dd76b4-1efa-4d83-8860-57c14f43d193}, "This is a Factory API Component".
  static const Port::XUID& Id();
};

// Factory
//
// Static facade over the process-wide factory object, which the factory's
// Init object creates at start-up. Without it (before start-up or after
// shutdown) creation gives null, loading and unloading give false and the
// other operations do nothing. Every operation may be called from any thread;
// the factory holds its locks only around its tables, never while it calls
// into a component, so components may call back into it.
//
// Library search (loading and unloading): when `name` has a directory part,
// the file of exactly that name (a bare name is never taken from the current
// directory); else
// "<root>/lib/lin64/<name>" for every installation root in order, then
// "<root>/bin/lin64/<name>" for every root, then "<dir>/<name>" for every
// directory of the ';'-separated `extraDirs` that exists; the first existing
// candidate wins. When nothing is found, "<name>.so" is searched the same way.
class PORT_API Factory {
 public:
  Factory() = delete;

  // How the library search treats the installation roots.
  enum class InstallRoots {
    // Port::VexmarPath::GetInstance(): without a usable root the process ends
    // (exit 11 or 13).
    Required,
    // Only the roots that "MYVEXMAR" and "VEXMAR" give when they name usable
    // directories; never ends the process. For the start-up search.
    WhenSet,
  };

  // CreateInstance()
  //
  // A new instance from the factory registered for `id`, with no reference
  // counted for the caller (the caller adds the first); null when no factory
  // is registered or it made none.
  static KexI::IInterface* CreateInstance(const Port::XUID& id);

  // CreateInstanceRef()
  //
  // The same, held by a counted pointer (empty for null).
  static CommonI::RefCountPtr<KexI::IInterface> CreateInstanceRef(const Port::XUID& id);

  // RegisterFactory()
  //
  // Registers `factory` for `id` with one reference counted, replacing (and
  // releasing) one registered before. Nothing for null. Registering the
  // debug component's factory creates the debug component.
  static void RegisterFactory(const Port::XUID& id, KexI::IFactory* factory);

  // UnRegisterFactoryByXuid(), UnRegisterFactory()
  //
  // Remove the factory registered for `id`, or `factory` wherever it is
  // registered, and release the table's reference; nothing when none is.
  static void UnRegisterFactoryByXuid(const Port::XUID& id);
  static void UnRegisterFactory(KexI::IFactory* factory);

  // LoadLibraryFactory()
  //
  // Finds the component library `name` (search above) and, unless the
  // factory loaded it before, loads it and calls its "InstFactoryEntry",
  // which registers its factories. With `interp`, then runs the library's
  // script initialisation entry point, "<Base>_Init" (the base file name
  // without a leading "lib", first letter upper-case and the rest lower-case;
  // "libAbc_Def.so" gives "Abc_def_Init"), on every call. False when no file
  // is found; true otherwise. A library that cannot be loaded ends the
  // process (PortDynamicLib), except in the start-up search
  // (InstallRoots::WhenSet), where it gives false. With "VMR_LOAD_MESSAGES" on ("1", "on", "true",
  // "yes"), each load prints "# <file> => <path>" on standard output.
  static bool LoadLibraryFactory(const Port::StringBase<char>& name,
                                 const Port::StringBase<char>& extraDirs);
  static bool LoadLibraryFactory(const Port::StringBase<char>& name, Tcl_Interp* interp);
  static bool LoadLibraryFactory(const Port::StringBase<char>& name);
  static bool LoadLibraryFactory(const Port::StringBase<char>& name,
                                 const Port::StringBase<char>& extraDirs, InstallRoots roots);

  // UnloadLibraryFactory()
  //
  // Finds the library as loading does and, when the factory loaded it,
  // removes the factories it registered and releases it; no exit entry point
  // runs. Instances made by the library must be gone before. False when no file
  // is found or the library stayed loaded; true otherwise, also for a library
  // the factory never loaded.
  static bool UnloadLibraryFactory(const Port::StringBase<char>& name);
  static bool UnloadLibraryFactory(const Port::StringBase<char>& name,
                                   const Port::StringBase<char>& extraDirs);

  // FindLibraryFile()
  //
  // The absolute path the search above finds for `name`, or the empty text;
  // loads nothing. Any thread.
  static Port::StringBase<char> FindLibraryFile(const Port::StringBase<char>& name,
                                                const Port::StringBase<char>& extraDirs,
                                                InstallRoots roots);
};

// FactoryInit
//
// The Init object of the component factory: every unit that includes this
// header holds one. The first creates the process-wide factory, the last
// destroys it. FactoryInitialized() tells whether the factory exists. Runs
// during static initialisation and destruction, on one thread;
// FactoryInitialized() may be called from any thread.
class PORT_API FactoryInit {
 public:
  FactoryInit();
  FactoryInit(const FactoryInit&) = delete;
  ~FactoryInit();
  FactoryInit& operator=(const FactoryInit&) { return *this; }

  static bool FactoryInitialized();

  static int counter;
};

}  // namespace KexP

// This unit's share in keeping the component factory alive.
static KexP::FactoryInit kexP_FactoryInit;
