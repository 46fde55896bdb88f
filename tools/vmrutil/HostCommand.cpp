// vmrutil host <name>: the IPv4 addresses and aliases of a host, or the
// sockets code and text of the failed look-up (exit status 1).
#include <string>

#include "Tool.h"
#include "vexmar/Portability.h"

namespace vmrutil {

int runHost(const UT_CMDARGS& args) {
  const char* name = argText(args, 0);
  const Port::Host host(name);
  if (!host.IsValid()) {
    const int code = Port::Host::GetLastError();
    std::string text = Port::Host::GetErrorText(code);
    if (!text.empty() && text.back() == '\n') text.pop_back();
    say(__LINE__).issueError("Host %s cannot be resolved: code %d, %s.\n", name, code, text.c_str());
    return 1;
  }
  say(__LINE__).issueStatus("Host %s:\n", name);
  for (const Port::SocketAddress* a = host.AddressBegin(); a != host.AddressEnd(); ++a)
    say(__LINE__).issueStatus("  address %s\n", a->ToString());
  for (const Port::StringBase<char>* a = host.AliasBegin(); a != host.AliasEnd(); ++a)
    say(__LINE__).issueStatus("  alias   %s\n", a->GetBuffer());
  return 0;
}

}  // namespace vmrutil
