// vmrutil msgs <module>: lists a module's catalogue in the message language.
#include <cstring>
#include <string>

#include "Tool.h"
#include "vexmar/Portability.h"

namespace vmrutil {
namespace {

// A module name, never a path: loadMsgs would read a name with a directory
// part, or one that starts with '.', as a catalogue file.
bool isModuleName(const char* name) {
  return name[0] != '\0' && name[0] != '.' && std::strpbrk(name, "/\\") == nullptr;
}

}  // namespace

int runMsgs(const UT_CMDARGS& args) {
  const char* module = argText(args, 0);
  if (!isModuleName(module) || Port_MsgDispatcher::loadMsgs(module) == 0) {
    say(__LINE__).issueError("Module %s has no message catalogue.\n", module);
    return 1;
  }
  say(__LINE__).issueStatus("Catalogue of module %s:\n", module);
  const std::string control = std::string("catalogue=") + module;
  return Port_MsgDispatcher::controlMessageProcessing(control.c_str()) ? 0 : 1;
}

}  // namespace vmrutil
