// MsgManInit.h
//
// The Init object of the message subsystem and, before it, those of the
// services it builds on, in the order every unit constructs them: files,
// installation path lists, instance table, factory, messages. The first
// message Init object of the process loads the message dispatcher component
// and connects it; the last disconnects and releases it.
//
//   #include "vexmar/messages/MsgManData.h"   // brings this header along
//   int main() { return Port_MsgDispatcherIsAlive() ? 0 : 1; }   // no set-up code
#pragma once

#include "vexmar/foundation/Export.h"

#include "vexmar/files/File.h"
#include "vexmar/env/PathList.h"
#include "vexmar/components/InstanceTable.h"
#include "vexmar/components/Factory.h"

// Port_MsgManInit
//
// Counts only while the component factory exists. At the first count it
// creates the message lock and, once per process, loads
// "libSvcC_MessageDispatcher" through the factory and creates the dispatcher
// instance; when that succeeds the dispatcher becomes the process-wide one
// (Port_MsgDispatcherIsAlive() is true). A missing component leaves the
// library without a dispatcher and never ends the process. The search takes
// the installation roots only when "MYVEXMAR" or "VEXMAR" names a usable
// directory, then the directories of "PATH", then the directory that holds
// this library. The last count disconnects the dispatcher and releases it.
// Runs during static initialisation and destruction, on one thread.
class PORT_API Port_MsgManInit {
 public:
  Port_MsgManInit();
  Port_MsgManInit(const Port_MsgManInit&) = delete;
  ~Port_MsgManInit();
  Port_MsgManInit& operator=(const Port_MsgManInit&) { return *this; }

  static int counter;
};

namespace Port {

// MessageDispatcherClassId(), kMessageDispatcherLibrary
//
// The class of the message dispatcher component,
// {7ec083a0-f151-4a26-8800-eef74fb3c778}, which the component registers and
// the start-up creates, and its library's name. Any thread.
PORT_API const Port::XUID& MessageDispatcherClassId();
inline constexpr const char* kMessageDispatcherLibrary = "libSvcC_MessageDispatcher";

}  // namespace Port

namespace Port::detail {

// MessageDispatcherSearchDirectories()
//
// The extra directories of the start-up search, ';'-separated: the entries
// of "PATH" (a ':'-separated list on this system; entries holding ';' are
// left out), then the directory of this library. Any thread.
Port::StringBase<char> MessageDispatcherSearchDirectories();

}  // namespace Port::detail

// This unit's share in keeping the message subsystem alive.
static Port_MsgManInit port_MsgManInit;
