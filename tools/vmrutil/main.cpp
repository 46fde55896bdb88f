// vmrutil: the suite's utility program. Its command line is one format
// string whose groups are the sub-commands, each group led by the
// sub-command's keyword: the library matches the words against it, reports
// errors with the usage line, answers "-help" with the usage line and the
// tool's help file, and prints the release banner unless "-intstyle" (a
// hidden switch of every group) is given. "@name" reads the command file
// name, and "-help <sub-command>" or "<sub-command> -help" prints the
// sub-command's own help file "vmrutil_<sub-command>.usg".
// Everything the tool says goes through the message subsystem under the
// module "vmrutil", whose catalogue the installation provides.
#include <algorithm>
#include <clocale>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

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
    {"grep", "(grep [-i] [-n] [-c] <pattern> {<file>})", &vmrutil::runGrep},
    {"pack", "(pack [-mime] [-encrypt] <in> <out>)", &vmrutil::runPack},
    {"unpack", "(unpack <in> <out>)", &vmrutil::runUnpack},
    {"zip", "(zip list <archive>)", &vmrutil::runZip},
    {"zip", "(zip cat <archive> <member>)", &vmrutil::runZip},
    {"reg", "(reg get <key> [<value>])", &vmrutil::runReg},
    {"reg", "(reg set <key> <value> <data> [-int])", &vmrutil::runReg},
    {"reg", "(reg delete <key> [<value>])", &vmrutil::runReg},
    {"host", "(host <name>)", &vmrutil::runHost},
    {"uuid", "(uuid)", &vmrutil::runUuid},
    {"watch", "(watch [-log <file>] <file>)", &vmrutil::runWatch},
};

// `groups` with the hidden switch "-intstyle" added to each of its groups,
// before the ')' that closes it.
std::string withIntstyle(const char* groups) {
  std::string out;
  int depth = 0;
  for (const char* p = groups; *p != '\0'; ++p) {
    if (*p == '(') ++depth;
    if (*p == ')' && --depth == 0) out += " [--intstyle]";
    out += *p;
  }
  return out;
}

// Every group also takes the hidden switch "-intstyle".
std::string formatString() {
  std::string format = "vmrutil";
  const char* separator = " ";
  for (const SubCommand& c : kSubCommands) {
    format += separator;
    format += withIntstyle(c.group);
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

bool isHelpWord(const char* word) {
  return std::strcmp(word, "-help") == 0 || std::strcmp(word, "-h") == 0 || std::strcmp(word, "-?") == 0;
}

// The sub-command names, each once, for the unknown-topic error.
std::string subCommandList() {
  std::string list;
  for (const SubCommand& c : kSubCommands) {
    if (findSubCommand(c.name) != &c) continue;
    list += (list.empty() ? "" : ", ") + std::string(c.name);
  }
  return list;
}

// Whether the help of a topic was given; an unknown topic is an error.
bool gTopicFailed = false;

// "-help <topic>": the sub-command's help file.
void topicHelp(const char* topic) {
  if (findSubCommand(topic) == nullptr) {
    say(__LINE__).issueError("Unknown help topic '%s'; the sub-commands are %s.\n", topic, subCommandList().c_str());
    gTopicFailed = true;
    return;
  }
  const std::string file = std::string("vmrutil_") + topic + ".usg";
  if (!UT_CMDARGS::printhelpfile(file.c_str())) {
    say(__LINE__).issueError("There is no help file %s for the sub-command %s.\n", file.c_str(), topic);
    gTopicFailed = true;
  }
}

// The words as the library is to see them: "@name" becomes "-f" and
// "name", and a help word right after the sub-command moves in front of it.
std::vector<std::string> toolWords(int argc, char** argv) {
  std::vector<std::string> words;
  for (int i = 0; i < argc; ++i) {
    const char* word = argv[i];
    if (i > 0 && word[0] == '@' && word[1] != '\0') {
      words.emplace_back("-f");
      words.emplace_back(word + 1);
    } else {
      words.emplace_back(word);
    }
  }
  if (words.size() >= 3 && isHelpWord(words[2].c_str()) && findSubCommand(words[1].c_str()) != nullptr)
    std::swap(words[1], words[2]);
  // "zip cat" writes a member's bytes to standard output: the release banner
  // must not go in front of them.
  if (words.size() >= 3 && words[1] == "zip" && words[2] == "cat" &&
      std::find(words.begin(), words.end(), "-intstyle") == words.end())
    words.emplace_back("-intstyle");
  return words;
}

int runTool(int argc, char** argv) {
  const std::string format = formatString();
  const std::vector<std::string> words = toolWords(argc, argv);

  // A first word that names no sub-command is reported as such; the matcher
  // would only say which keyword of the first group it missed.
  if (words.size() > 1 && !isSwitchLike(words[1].c_str()) && findSubCommand(words[1].c_str()) == nullptr) {
    UT_CMDOPCODES ops(format.c_str());
    say(__LINE__).issueError("Unknown sub-command '%s'.\n", words[1].c_str());
    char* usage = ops.usage();
    say(__LINE__).issueStatus("%s\n", usage);
    delete[] usage;
    return 2;
  }

  std::vector<const char*> vector;
  for (const std::string& w : words) vector.push_back(w.c_str());
  // The installation is tested, not required: `info` reports an unusable
  // one instead of ending with it.
  UT_CMDARGS args(static_cast<int>(vector.size()), vector.data(), "vmrutil", vmrutil::kToolBuild, format.c_str(),
                  &topicHelp, UT_CMDARGS::kNoInstallation);
  if (args.iserror()) return 2;
  if (args.gaveusage()) return words.size() > 1 && !gTopicFailed ? 0 : 2;  // -help, or nothing to do
  return findSubCommand(args.getarg(0)->getargtxt())->run(args);
}

}  // namespace

int main(int argc, char** argv) {
  std::setlocale(LC_CTYPE, "");  // messages in the console's encoding
  vmrutil::runTimer().reset();
  Port::RunStats::Start();
  return finishRun(runTool(argc, argv));
}
