// Feeds arbitrary text to the splitters and the shell rules of child
// commands: a split that succeeds gives non-empty arguments that split again
// to themselves when joined with blanks; copies, unquoting and the shell
// text of the arguments run clean under the sanitizers.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "process/CmdLine.h"
#include "process/SpawnImp.h"

namespace {

void Check(bool ok) {
  if (!ok) std::abort();
}

std::string JoinWithBlanks(const std::vector<std::string>& args) {
  std::string joined;
  for (const std::string& a : args) joined += (joined.empty() ? "" : " ") + a;
  return joined;
}

template <class Split>
void CheckSplitter(const std::string& text, Split split) {
  std::vector<std::string> args;
  if (!split(text.c_str(), args)) return;
  for (const std::string& a : args) Check(!a.empty());
  std::vector<std::string> again;
  Check(split(JoinWithBlanks(args).c_str(), again));
  Check(again == args);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string raw(reinterpret_cast<const char*>(data), size);
  const std::string text = raw.substr(0, raw.find('\0'));
  CheckSplitter(text, Port::SplitCommandText);
  CheckSplitter(text, Port::detail::SplitSpawnCommand);
  Port::NeedsShell(text.c_str());

  Port::CmdLine command(text.c_str());
  if (command.isValid()) {
    Port::CmdLine copy(command);
    Check(copy.argc() == command.argc());
    for (int i = 0; i < command.argc(); ++i) Port::UnquoteArgument(command.argv()[i]);
    const std::string shell = Port::ShellCommandFor(command.argc(), command.argv());
    Check(shell.empty() == (Port::JoinArguments(command.argc(), command.argv()).empty()));
  }
  return 0;
}
