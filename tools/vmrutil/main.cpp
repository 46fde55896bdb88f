// vmrutil: the suite's utility program. Its command line is one format
// string whose groups are the sub-commands, each group led by the
// sub-command's keyword; the library matches the words against it and
// reports errors with the usage line, and "-help" prints the usage line.
#include <cstdio>
#include <cstring>
#include <string>

#include "vexmar/Portability.h"
#include "vexmar/cmdline/CmdArgs.h"
#include "vexmar/cmdline/CmdOpcodes.h"

namespace {

using RunFn = int (*)(const UT_CMDARGS& args);

// One sub-command: its keyword, its group of the format string and what runs it.
struct SubCommand {
  const char* name;
  const char* group;
  RunFn run;
};

int runInfo(const UT_CMDARGS&) {
  std::printf("Portability release %s\n", Port::LibraryRelease());
  std::printf("Platform directory  %s\n", Port::PlatformDirectory());
  return 0;
}

constexpr SubCommand kSubCommands[] = {
    {"info", "(info)", &runInfo},
};

std::string formatString() {
  std::string format = "vmrutil";
  const char* separator = " ";
  for (const SubCommand& c : kSubCommands) {
    format += separator;
    format += c.group;
    separator = " | ";
  }
  return format;
}

const SubCommand* findSubCommand(const char* name) {
  for (const SubCommand& c : kSubCommands)
    if (std::strcmp(c.name, name) == 0) return &c;
  return nullptr;
}

}  // namespace

int main(int argc, char** argv) {
  UT_CMDOPCODES ops(formatString().c_str());
  UT_CMDARGS args(argc > 0 ? argc - 1 : 0, const_cast<const char**>(argv + (argc > 0 ? 1 : 0)), &ops);
  if (args.iserror()) return 2;
  if (args.gaveusage() || args.getnumargs() == 0) return 0;
  const SubCommand* command = findSubCommand(args.getarg(0)->getargtxt());
  if (command == nullptr) return 2;  // every group starts with its keyword
  return command->run(args);
}
