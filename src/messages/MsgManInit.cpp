// MsgManInit.cpp
//
// The message Init object: at start-up it finds, loads and connects the
// message dispatcher component; at shutdown it disconnects and releases it.
#include "vexmar/messages/MsgManInit.h"

#include <string>

#include "components/LibrarySearch.h"
#include "platform/Environment.h"
#include "vexmar/components/RefCountPtr.h"
#include "vexmar/messages/MsgDispatcher.h"

int Port_MsgManInit::counter = 0;

namespace {

using DispatcherPtr = CommonI::RefCountPtr<SvcI::IMessageDispatcher>;

// The library is searched and loaded once per process.
bool gLoadTried = false;
bool gLoaded = false;

// The reference that the process-wide dispatcher pointer holds.
DispatcherPtr* gConnected = nullptr;

bool LoadDispatcherLibrary() {
  if (!gLoadTried) {
    gLoadTried = true;
    gLoaded = KexP::Factory::LoadLibraryFactory(
        Port::StringBase<char>(Port::kMessageDispatcherLibrary),
        Port::detail::MessageDispatcherSearchDirectories(), KexP::Factory::InstallRoots::WhenSet);
  }
  return gLoaded;
}

// A new dispatcher instance asked for its dispatcher interface, held with
// one reference; empty when the library or the class is missing.
DispatcherPtr ObtainDispatcher() {
  if (!LoadDispatcherLibrary()) return DispatcherPtr();
  const CommonI::RefCountPtr<KexI::IInterface> instance =
      KexP::Factory::CreateInstanceRef(Port::MessageDispatcherClassId());
  if (!instance) return DispatcherPtr();
  KexI::IInterface* found = instance->GetInterface(SvcI::IMessageDispatcher::Id());
  return DispatcherPtr(static_cast<SvcI::IMessageDispatcher*>(found));
}

}  // namespace

const Port::XUID& SvcI::IMessageDispatcher::Id() {
  // Never destroyed: Init objects use it during static destruction.
  static const Port::XUID* const id = new Port::XUID(0xEAC27323F6994E71ULL, 0xB2E179C4B7C146B8ULL);
  return *id;
}

namespace Port {

const Port::XUID& MessageDispatcherClassId() {
  static const Port::XUID* const id = new Port::XUID(0x7EC083A0F1514A26ULL, 0x8800EEF74FB3C778ULL);
  return *id;
}

}  // namespace Port

namespace Port::detail {

Port::StringBase<char> MessageDispatcherSearchDirectories() {
  std::string dirs;
  const auto add = [&dirs](const std::string& dir) {
    if (dir.empty() || dir.find(';') != std::string::npos) return;
    if (!dirs.empty()) dirs += ';';
    dirs += dir;
  };
  if (const char* path = Port::platform::getEnvironmentVariable("PATH")) {
    const std::string list(path);
    const char separator = Port::platform::SearchPathSeparator();
    std::size_t start = 0;
    while (start <= list.size()) {
      std::size_t end = list.find(separator, start);
      if (end == std::string::npos) end = list.size();
      add(list.substr(start, end - start));
      start = end + 1;
    }
  }
  add(KexP::detail::PortabilityLibraryDirectory());
  return Port::StringBase<char>(dirs.c_str());
}

}  // namespace Port::detail

Port_MsgManInit::Port_MsgManInit() {
  if (!KexP::FactoryInit::FactoryInitialized()) return;
  // Counted before the load: the component's own units include this header.
  if (counter++ != 0) return;
  Port::detail::MsgDispatcherConnection::messageLock();
  try {
    DispatcherPtr dispatcher = ObtainDispatcher();
    if (!dispatcher) return;
    gConnected = new DispatcherPtr(dispatcher);
    Port::detail::MsgDispatcherConnection::connect(dispatcher.get());
  } catch (...) {
    // The component's own code threw while it was set up, before main: the
    // program runs without a dispatcher, as when the library is missing.
  }
}

Port_MsgManInit::~Port_MsgManInit() {
  // A construction without the factory did not count; never go below zero.
  if (counter <= 0) return;
  if (counter-- != 1) return;
  if (gConnected == nullptr) return;
  Port::detail::MsgDispatcherConnection::disconnect();
  DispatcherPtr* connected = gConnected;
  gConnected = nullptr;
  delete connected;  // the process-wide reference goes
}
