// vmrutil: the suite's utility program. Its command line is one format
// string whose groups are the sub-commands, each group led by the
// sub-command's keyword: the library matches the words against it, reports
// errors with the usage line and answers "-help" with the usage line.
// Everything the tool says goes through the message subsystem under the
// module "vmrutil", whose catalogue the installation provides.
#include <clocale>
#include <cstring>
#include <string>

#include "vexmar/Portability.h"
#include "vexmar/cmdline/CmdArgs.h"
#include "vexmar/cmdline/CmdOpcodes.h"
#include "Tool.h"

namespace vmrutil {
namespace {

constexpr const char* kSource = "vmrutil";
constexpr const char* kRevision = "$Revision: 1.4 $";

}  // namespace

UT_TIMER& runTimer() {
  static UT_TIMER timer;
  return timer;
}

Port_MsgManData& say(int line) { return Port_MsgManData::createObject(kModule, kSource, line, kRevision); }

const char* argText(const UT_CMDARGS& args, short i) { return args.getarg(static_cast<short>(i + 1))->getargtxt(); }

}  // namespace vmrutil

namespace {

using vmrutil::RunFn;
using vmrutil::say;

// One sub-command: its keyword, its group of the format string and what runs it.
struct SubCommand {
  const char* name;
  const char* group;
  RunFn run;
};

constexpr SubCommand kSubCommands[] = {
    {"info", "(info [-find <name>])", &vmrutil::runInfo},
    {"msgs", "(msgs <module>)", &vmrutil::runMsgs},
    {"run", "(run [-timeout <seconds:1,86400>] <command> {<argument>})", &vmrutil::runRun},
    {"halt", "(halt list)", &vmrutil::runHalt},
    {"halt", "(halt send <tool>)", &vmrutil::runHalt},
    {"say", "(say error|warning|info|status|debug|internal|fatal|userfatal <text>)", &vmrutil::runSay},
    {"times", "(times)", &vmrutil::runTimes},
    {"watch", "(watch [-log <file>] <file>)", &vmrutil::runWatch},
    {"grep", "(grep [-i] [-n] [-c] <pattern> {<file>})", &vmrutil::runGrep},
    {"pack", "(pack [-mime] [-encrypt] <in> <out>)", &vmrutil::runPack},
    {"unpack", "(unpack <in> <out>)", &vmrutil::runUnpack},
    {"zip", "(zip list <archive>)", &vmrutil::runZip},
    {"zip", "(zip cat <archive> <member>)", &vmrutil::runZip},
    {"reg", "(reg get <key> [<value>]) | (reg set <key> <value> <data> [-int]) | (reg delete <key> [<value>])",
     &vmrutil::runReg},
    {"host", "(host <name>)", &vmrutil::runHost},
    {"uuid", "(uuid)", &vmrutil::runUuid},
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

bool isSwitchLike(const char* word) { return word[0] == '-' || word[0] == '+'; }

// Every run is reported to the run statistics: its start here, its end with
// the exit status (a fatal message ends the process before that).
int finishRun(int status) {
  if (status == 0)
    Port::RunStats::Record();
  else
    Port::RunStats::RecordWithError(static_cast<SvcI::IRunStatisticsErrorCode>(status));
  return status;
}

int runTool(int argc, char** argv) {
  UT_CMDOPCODES ops(formatString().c_str());
  const int count = argc > 1 ? argc - 1 : 0;
  const char** words = const_cast<const char**>(argv + 1);

  // A first word that names no sub-command is reported as such; the matcher
  // would only say which keyword of the first group it missed.
  if (count > 0 && !isSwitchLike(words[0]) && findSubCommand(words[0]) == nullptr) {
    say(__LINE__).issueError("Unknown sub-command '%s'.\n", words[0]);
    char* usage = ops.usage();
    say(__LINE__).issueStatus("%s\n", usage);
    delete[] usage;
    return 2;
  }

  UT_CMDARGS args(count, words, &ops);
  if (args.iserror()) return 2;
  if (args.gaveusage()) return count > 0 ? 0 : 2;  // -help, or nothing to do
  return findSubCommand(args.getarg(0)->getargtxt())->run(args);
}

}  // namespace

int main(int argc, char** argv) {
  std::setlocale(LC_CTYPE, "");  // messages in the console's encoding
  vmrutil::runTimer().reset();
  Port::RunStats::Start();
  return finishRun(runTool(argc, argv));
}
