// vmrutil: the suite's utility program. Everything it says goes through the
// message subsystem under the module "vmrutil", whose catalogue the
// installation provides.
#include <clocale>
#include <cstring>
#include <string>

#include "vexmar/Portability.h"

namespace {

constexpr const char* kModule = "vmrutil";
constexpr const char* kSource = "vmrutil";
constexpr const char* kRevision = "$Revision: 1.2 $";
constexpr const char* kUsage = "usage: vmrutil info | msgs <module> | say <kind> <text>\n";

Port_MsgManData& say(int line) { return Port_MsgManData::createObject(kModule, kSource, line, kRevision); }

std::string installationRoots() {
  const Port::PathList roots = Port::VexmarPath::TryGetInstance();
  std::string joined;
  for (auto it = roots.begin(); it != roots.end(); ++it) {
    if (!joined.empty()) joined += ';';
    joined += it->GetBuffer();
  }
  return joined.empty() ? "(none)" : joined;
}

int info() {
  say(__LINE__).issueStatus("Portability release   %s\n", Port::LibraryRelease());
  say(__LINE__).issueStatus("Platform directory    %s\n", Port::PlatformDirectory());
  say(__LINE__).issueStatus("Message dispatcher    %s\n",
                            Port_MsgDispatcherIsAlive() ? "connected" : "not connected");
  say(__LINE__).issueStatus("Installation roots    %s\n", installationRoots().c_str());
  return 0;
}

// Lists the catalogue of `module` in the message language.
int msgs(const char* module) {
  if (Port_MsgDispatcher::loadMsgs(module) == 0 ||
      std::strchr(module, '/') != nullptr) {
    say(__LINE__).issueError("Module %s has no message catalogue.\n", module);
    return 1;
  }
  say(__LINE__).issueStatus("Catalogue of module %s:\n", module);
  const std::string control = std::string("catalogue=") + module;
  return Port_MsgDispatcher::controlMessageProcessing(control.c_str()) ? 0 : 1;
}

// Issues `text` as a message of `kind`, so that scripts of the suite speak
// in the same form as its tools.
int sayKind(const char* kind, const char* text) {
  const auto is = [kind](const char* name) { return std::strcmp(kind, name) == 0; };
  if (is("error")) say(__LINE__).issueError("%s\n", text);
  else if (is("warning")) say(__LINE__).issueWarning("%s\n", text);
  else if (is("info")) say(__LINE__).issueInfo("%s\n", text);
  else if (is("status")) say(__LINE__).issueStatus("%s\n", text);
  else if (is("debug")) say(__LINE__).issueDebug("%s\n", text);
  else if (is("internal")) say(__LINE__).issueInternal("%s\n", text);
  else if (is("fatal")) say(__LINE__).issueFatal(19, "%s\n", text);
  else if (is("userfatal")) say(__LINE__).issueUserFatal(19, "%s\n", text);
  else {
    say(__LINE__).issueError(
        "Unknown message kind '%s'; the kinds are error, warning, info, status, debug, internal, fatal and "
        "userfatal.\n",
        kind);
    return 2;
  }
  return 0;
}

int usage() {
  say(__LINE__).issueStatus(kUsage);
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  std::setlocale(LC_CTYPE, "");  // messages in the console's encoding
  if (argc == 2 && std::strcmp(argv[1], "info") == 0) return info();
  if (argc == 3 && std::strcmp(argv[1], "msgs") == 0) return msgs(argv[2]);
  if (argc == 4 && std::strcmp(argv[1], "say") == 0) return sayKind(argv[2], argv[3]);
  if (argc >= 2 && std::strcmp(argv[1], "info") != 0 && std::strcmp(argv[1], "msgs") != 0 &&
      std::strcmp(argv[1], "say") != 0) {
    say(__LINE__).issueError("Unknown sub-command '%s'.\n", argv[1]);
  }
  return usage();
}
