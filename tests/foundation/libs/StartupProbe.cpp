// StartupProbe.cpp
//
// A program without any set-up code: it reports on standard output whether
// the library came up with a message dispatcher, and, given the path of a
// loadable module that includes the message header, what loading and
// unloading that module does to the message Init count.
#include <cstdio>

#include "vexmar/components/DynamicLib.h"
#include "vexmar/messages/MsgDispatcher.h"

int main(int argc, char** argv) {
  const bool alive = Port_MsgDispatcherIsAlive();
  std::printf("alive=%d\n", alive ? 1 : 0);
  // The stand-in dispatcher answers getStatCount with its reference count.
  if (alive) std::printf("references=%d\n", Port_MsgDispatcher::getStatCount());
  const int before = Port_MsgManInit::counter;
  std::printf("counted=%d\n", before > 0 ? 1 : 0);
  if (argc > 1) {
    PortDynamicLib unit(argv[1], nullptr, nullptr);
    auto counter = reinterpret_cast<int (*)()>(unit.getEntryPoint("StartupUnitCounter"));
    const int during = counter != nullptr ? counter() : -1;
    unit.unload(nullptr);
    std::printf("unit=%d after=%d alive=%d\n", during - before, Port_MsgManInit::counter - before,
                Port_MsgDispatcherIsAlive() ? 1 : 0);
  }
  std::printf("probe done\n");
  std::fflush(stdout);
  return 0;
}
