// Factory.cpp
//
// KexP::Factory, the static facade over the process-wide factory, and the
// identifiers of the factory's interfaces (never destroyed, as Init objects
// use them during static destruction).
#include "vexmar/components/Factory.h"

#include "components/FactoryImpl.h"
#include "components/LibrarySearch.h"

namespace KexI {

// Forwards static calls to whichever factory object is current and supplies two interface
// identifiers. Calls that need the factory fetch the pointer afresh and do nothing, or return null
// or false, when there is none, so callers may run before it is created or after it is destroyed.
// The file search needs no factory at all. Loading through the older overloads demands the install
// roots; the overload with InstallRoots lets the caller choose.
const Port::XUID& IKexDebug::ComponentId() {
  static const Port::XUID* const id = new Port::XUID(0x95060BF04F6442C7ULL, 0xAE7623F9C9FD5ECBULL);
  return *id;
}

}  // namespace KexI

namespace KexP {

const Port::XUID& IFactoryAPI::Id() {
  static const Port::XUID* const id = new Port::XUID(0x18DD76B41EFA4D83ULL, 0x886057C14F43D193ULL);
  return *id;
}

KexI::IInterface* Factory::CreateInstance(const Port::XUID& id) {
  FactoryImpl* factory = detail::CurrentFactory();
  return factory != nullptr ? factory->CreateInstance(id) : nullptr;
}

// Wraps whatever CreateInstance() gives, so the result is an empty pointer when no factory object
// exists or the identifier is not registered.
CommonI::RefCountPtr<KexI::IInterface> Factory::CreateInstanceRef(const Port::XUID& id) {
  return CommonI::RefCountPtr<KexI::IInterface>(CreateInstance(id));
}

void Factory::RegisterFactory(const Port::XUID& id, KexI::IFactory* factory) {
  if (FactoryImpl* impl = detail::CurrentFactory()) impl->RegisterFactory(id, factory);
}

void Factory::UnRegisterFactoryByXuid(const Port::XUID& id) {
  if (FactoryImpl* impl = detail::CurrentFactory()) impl->UnRegisterFactoryByXuid(id);
}

void Factory::UnRegisterFactory(KexI::IFactory* factory) {
  if (FactoryImpl* impl = detail::CurrentFactory()) impl->UnRegisterFactory(factory);
}

// Takes the path of FactoryImpl that requires the install roots, with no script interpreter.
bool Factory::LoadLibraryFactory(const Port::StringBase<char>& name,
                                 const Port::StringBase<char>& extraDirs) {
  FactoryImpl* impl = detail::CurrentFactory();
  return impl != nullptr && impl->LoadLibraryFactory(name, extraDirs, nullptr);
}

// The interpreter is handed to the library's script start function, if it exports one; no extra
// directories are searched.
bool Factory::LoadLibraryFactory(const Port::StringBase<char>& name, Tcl_Interp* interp) {
  FactoryImpl* impl = detail::CurrentFactory();
  return impl != nullptr && impl->LoadLibraryFactory(name, Port::StringBase<char>(), interp);
}

bool Factory::LoadLibraryFactory(const Port::StringBase<char>& name) {
  FactoryImpl* impl = detail::CurrentFactory();
  return impl != nullptr && impl->LoadLibraryFactory(name, Port::StringBase<char>(), nullptr);
}

bool Factory::LoadLibraryFactory(const Port::StringBase<char>& name,
                                 const Port::StringBase<char>& extraDirs, InstallRoots roots) {
  FactoryImpl* impl = detail::CurrentFactory();
  // Calls Load() directly because LoadLibraryFactory() always requires the roots. With any other
  // value than Required, a file that cannot be opened gives false instead of a fatal report.
  return impl != nullptr && impl->Load(name.GetBuffer(), extraDirs.GetBuffer(), nullptr,
                                       roots == InstallRoots::Required);
}

bool Factory::UnloadLibraryFactory(const Port::StringBase<char>& name) {
  return UnloadLibraryFactory(name, Port::StringBase<char>());
}

// Also true when the library file is found but was not loaded; false means no factory, no such
// file, or a library that stayed loaded.
bool Factory::UnloadLibraryFactory(const Port::StringBase<char>& name,
                                   const Port::StringBase<char>& extraDirs) {
  FactoryImpl* impl = detail::CurrentFactory();
  return impl != nullptr && impl->UnloadLibraryFactory(name, extraDirs);
}

Port::StringBase<char> Factory::FindLibraryFile(const Port::StringBase<char>& name,
                                                const Port::StringBase<char>& extraDirs,
                                                InstallRoots roots) {
  // Only looks for the file and loads nothing; an empty result means it was not found.
  const std::string path =
      detail::FindLibrary(name.GetBuffer(), extraDirs.GetBuffer(), roots == InstallRoots::Required);
  return Port::StringBase<char>(path.c_str());
}

}  // namespace KexP
