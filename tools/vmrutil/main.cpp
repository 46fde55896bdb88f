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

namespace {

constexpr const char* kModule = "vmrutil";
constexpr const char* kSource = "vmrutil";
constexpr const char* kRevision = "$Revision: 1.3 $";

Port_MsgManData& say(int line) { return Port_MsgManData::createObject(kModule, kSource, line, kRevision); }

// The text of the first visible argument after the sub-command keyword.
const char* argText(const UT_CMDARGS& args, short i) { return args.getarg(static_cast<short>(i + 1))->getargtxt(); }

std::string installationRoots() {
  const Port::PathList roots = Port::VexmarPath::TryGetInstance();
  std::string joined;
  for (auto it = roots.begin(); it != roots.end(); ++it) {
    if (!joined.empty()) joined += ';';
    joined += it->GetBuffer();
  }
  return joined.empty() ? "(none)" : joined;
}

int runInfo(const UT_CMDARGS&) {
  say(__LINE__).issueStatus("Portability release   %s\n", Port::LibraryRelease());
  say(__LINE__).issueStatus("Platform directory    %s\n", Port::PlatformDirectory());
  say(__LINE__).issueStatus("Message dispatcher    %s\n",
                            Port_MsgDispatcherIsAlive() ? "connected" : "not connected");
  say(__LINE__).issueStatus("Installation roots    %s\n", installationRoots().c_str());
  return 0;
}

// Lists the catalogue of a module in the message language.
int runMsgs(const UT_CMDARGS& args) {
  const char* module = argText(args, 0);
  if (Port_MsgDispatcher::loadMsgs(module) == 0 || std::strchr(module, '/') != nullptr) {
    say(__LINE__).issueError("Module %s has no message catalogue.\n", module);
    return 1;
  }
  say(__LINE__).issueStatus("Catalogue of module %s:\n", module);
  const std::string control = std::string("catalogue=") + module;
  return Port_MsgDispatcher::controlMessageProcessing(control.c_str()) ? 0 : 1;
}

// Issues a text as a message of the given kind, so that scripts of the suite
// speak in the same form as its tools. The format string admits only the
// kinds handled here.
int runSay(const UT_CMDARGS& args) {
  const char* kind = argText(args, 0);
  const char* text = argText(args, 1);
  const auto is = [kind](const char* name) { return std::strcmp(kind, name) == 0; };
  if (is("error")) say(__LINE__).issueError("%s\n", text);
  else if (is("warning")) say(__LINE__).issueWarning("%s\n", text);
  else if (is("info")) say(__LINE__).issueInfo("%s\n", text);
  else if (is("status")) say(__LINE__).issueStatus("%s\n", text);
  else if (is("debug")) say(__LINE__).issueDebug("%s\n", text);
  else if (is("internal")) say(__LINE__).issueInternal("%s\n", text);
  else if (is("fatal")) say(__LINE__).issueFatal(19, "%s\n", text);
  else say(__LINE__).issueUserFatal(19, "%s\n", text);
  return 0;
}

using RunFn = int (*)(const UT_CMDARGS& args);

// One sub-command: its keyword, its group of the format string and what runs it.
struct SubCommand {
  const char* name;
  const char* group;
  RunFn run;
};

constexpr SubCommand kSubCommands[] = {
    {"info", "(info)", &runInfo},
    {"msgs", "(msgs <module>)", &runMsgs},
    {"say", "(say error|warning|info|status|debug|internal|fatal|userfatal <text>)", &runSay},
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

}  // namespace

int main(int argc, char** argv) {
  std::setlocale(LC_CTYPE, "");  // messages in the console's encoding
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
