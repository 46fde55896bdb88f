// vmrutil info: what the installation and the library look like here.
#include <string>

#include "Tool.h"
#include "vexmar/Portability.h"

namespace vmrutil {
namespace {

std::string installationRoots() {
  const Port::PathList roots = Port::VexmarPath::TryGetInstance();
  std::string joined;
  for (auto it = roots.begin(); it != roots.end(); ++it) {
    if (!joined.empty()) joined += ';';
    joined += it->GetBuffer();
  }
  return joined.empty() ? "(none)" : joined;
}

}  // namespace

int runInfo(const UT_CMDARGS&) {
  say(__LINE__).issueStatus("Portability release   %s\n", Port::LibraryRelease());
  say(__LINE__).issueStatus("Platform directory    %s\n", Port::PlatformDirectory());
  say(__LINE__).issueStatus("Message dispatcher    %s\n",
                            Port_MsgDispatcherIsAlive() ? "connected" : "not connected");
  say(__LINE__).issueStatus("Installation roots    %s\n", installationRoots().c_str());
  return 0;
}

}  // namespace vmrutil
