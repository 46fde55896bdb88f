// vmrutil info: what the installation and the library look like here. It is
// the diagnostic command, so it never ends the process over an unusable
// installation: it says what is wrong with the roots instead and leaves out
// what needs them. `info -find <name>` shows where the five look-ups of the
// environment services find a name.
#include <cstring>
#include <string>
#include <vector>

#include "Tool.h"
#include "vexmar/Portability.h"

namespace vmrutil {
namespace {

constexpr unsigned char kMustExist = 1;

std::string Joined(const std::vector<Port::StringBase<char>>& values) {
  std::string text;
  for (const Port::StringBase<char>& v : values) text += (text.empty() ? "" : ", ") + std::string(v.GetBuffer());
  return text.empty() ? "(none)" : text;
}

void showVersion() {
  say(__LINE__).issueStatus("Banner                %s\n", Port::Version::toString("vmrutil", kToolBuild).GetBuffer());
  const Port::StringBase<char> version = Port::Version::getValue("version");
  Port::StringBase<char> major, minor, patch;
  if (Port::Version::splitVersion(version.GetBuffer(), major, minor, patch))
    say(__LINE__).issueStatus("Version               %s (major %s, minor %s, patch %s)\n", version.GetBuffer(),
                              major.GetBuffer(), minor.GetBuffer(), patch.GetBuffer()[0] ? patch.GetBuffer() : "none");
  else
    say(__LINE__).issueStatus("Version               %s (not a release number)\n", version.GetBuffer());
  say(__LINE__).issueStatus("Version history       %s\n",
                            Joined(Port::Version::getValueList("version", nullptr, true)).c_str());
  say(__LINE__).issueStatus("First installed       %s\n", Port::Version::getOldestValue("version").GetBuffer());
}

void showRoots(const Port::PathList& roots) {
  const Port::StringBase<char> personal = Port::VexmarPath::PersonalRoot();
  bool first = true;
  for (auto it = roots.begin(); it != roots.end(); ++it, first = false) {
    const bool mine = first && personal.GetBuffer()[0] != '\0' &&
                      std::strcmp(personal.GetBuffer(), it->GetBuffer()) == 0;
    say(__LINE__).issueStatus("Installation root     %s%s\n", it->GetBuffer(), mine ? " (personal)" : "");
  }
  const Port::PathList& second = Port::VmrenvPath::GetInstance();
  if (second.size() == 0) say(__LINE__).issueStatus("Second root           %s\n", "(none)");
  for (auto it = second.begin(); it != second.end(); ++it)
    say(__LINE__).issueStatus("Second root           %s\n", it->GetBuffer());
}

void showProductDirectory() {
  Port::StringBase<char> path, error;
  if (Port_Env::GetVexmarProductPathName(path, error))
    say(__LINE__).issueStatus("Product directory     %s\n", path.GetBuffer());
  else
    say(__LINE__).issueStatus("Product directory     none: %s", error.GetBuffer());
}

// One found name and its pieces as UT_PATH splits it.
void showFound(const char* lookUp, const char* found) {
  if (found == nullptr || found[0] == '\0') {
    say(__LINE__).issueStatus("Look-up %s not found\n", lookUp);
    return;
  }
  const std::string text = found;
  std::vector<char> head(text.size() + 1), tail(text.size() + 1), base(text.size() + 1), ext(text.size() + 1);
  UT_PATH::GetHead(text.c_str(), head.data());
  UT_PATH::GetTail(text.c_str(), tail.data());
  UT_PATH::GetBase(text.c_str(), base.data());
  const bool hasExt = UT_PATH::GetExt(text.c_str(), ext.data()) != nullptr;
  say(__LINE__).issueStatus("Look-up %s %s\n", lookUp, found);
  say(__LINE__).issueStatus("    head %s, tail %s, base %s, extension %s\n", head.data(), tail.data(), base.data(),
                            hasExt ? ext.data() : "none");
}

int find(const char* name) {
  showFound("GetFileName    ", Port_Env::GetFileName(name).GetBuffer());
  showFound("GetExecFileName", Port_Env::GetExecFileName(name, kMustExist));
  showFound("GetDataFileName", Port_Env::GetDataFileName(name, kMustExist));
  showFound("GetHelpFileName", Port_Env::GetHelpFileName(name, kMustExist));
  showFound("GetDocFileName ", Port_Env::GetDocFileName(name, kMustExist));
  return 0;
}

}  // namespace

int runInfo(const UT_CMDARGS& args) {
  Port::StringBase<char> problem;
  const Port::PathList roots = Port::VexmarPath::TryGetInstance(problem);
  const bool usable = problem.GetBuffer()[0] == '\0';
  if (args.findsw("-find")) {
    if (!usable) {
      say(__LINE__).issueError("Nothing can be looked up without a usable installation: %s", problem.GetBuffer());
      return 1;
    }
    return find(args.getsw("-find", 0)->getargtxt(0));
  }

  say(__LINE__).issueStatus("Portability release   %s\n", Port::LibraryRelease());
  if (usable) showVersion();
  say(__LINE__).issueStatus("Machine type          %d\n", Port_Env::GetMachineType());
  say(__LINE__).issueStatus("Platform directory    %s\n", Port_Env::GetPlatformPath());
  if (usable)
    showRoots(roots);
  else
    say(__LINE__).issueStatus("Installation roots    unusable: %s", problem.GetBuffer());
  say(__LINE__).issueStatus("Language              %s\n", Port_Env::GetLang());
  const char* testMode = Port_Env::IsTestMode();
  say(__LINE__).issueStatus("Test mode             %s\n", testMode != nullptr ? testMode : "off");
  say(__LINE__).issueStatus("Override notices      %s\n", Port_Env::GetOverrideMode());
  if (usable)
    showProductDirectory();
  else
    say(__LINE__).issueStatus("Product directory     none: %s", "the installation's version is needed.\n");
  const char* temporary = Port::TemporaryDirectory();
  say(__LINE__).issueStatus("Temporary directory   %s\n", temporary != nullptr ? temporary : "(none)");
  say(__LINE__).issueStatus("Message dispatcher    %s\n",
                            Port_MsgDispatcherIsAlive() ? "connected" : "not connected");
  return 0;
}

}  // namespace vmrutil
