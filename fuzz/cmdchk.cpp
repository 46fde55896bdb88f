// Fuzz target for the matcher: the first line of the input is a format
// string, every further line one word of the argument vector. A format that
// compiles is matched by a quiet checker; a valid line is read back through
// every accessor of the parsed tables.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "vexmar/cmdline/CmdArgs.h"
#include "vexmar/cmdline/CmdChk.h"
#include "vexmar/cmdline/CmdOpcodes.h"

namespace {

class SilentHandler : public Port::CmdargErrHandler {
 public:
  void OnFormatError(const char*) override {}
  void OnCommandLineError(const wchar_t*) override {}
};

void touch(const char* text) {
  if (text != nullptr) {
    volatile std::size_t n = std::strlen(text);
    (void)n;
  }
}

void readBack(UT_CMDARGS& args) {
  for (short i = 0; i < args.getnumsw(); ++i) {
    const UT_CMDSWINFO* sw = args.getsw(i);
    touch(sw->getswname());
    for (short j = 0; j <= sw->getnumargs(); ++j) {
      touch(sw->getargtxt(j));
      (void)sw->getargnum32(j);
      if (const UT_CMDARGINFO* a = sw->getarg(j)) touch(a->getargname());
    }
    (void)args.getsw(sw->getswname(), 0);
  }
  for (short i = 0; i < args.getnumargs(); ++i) {
    const UT_CMDARGINFO* a = args.getarg(i);
    touch(a->getargtxt());
    touch(a->getargname());
    (void)a->getargnum32();
    if (a->getargname() != nullptr) (void)args.getarg(a->getargname(), 0);
  }
  char* line = args.getcmdline();
  touch(line);
  delete[] line;
  touch(args.getorigcmdline());
  args.shift();
  args.shiftsw();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string input(reinterpret_cast<const char*>(data), size);
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (;;) {
    const std::size_t end = input.find('\n', start);
    lines.push_back(input.substr(start, end == std::string::npos ? std::string::npos : end - start));
    if (end == std::string::npos) break;
    start = end + 1;
  }
  UT_CMDOPCODES ops(lines[0].c_str(), std::make_unique<SilentHandler>());
  if (ops.iserror()) return 0;
  std::vector<const char*> words;
  for (std::size_t i = 1; i < lines.size(); ++i) words.push_back(lines[i].c_str());

  UT_CMDCHK chk(static_cast<unsigned char>(1));
  UT_CMDARGS* args = chk.chkargs(static_cast<int>(words.size()), words.data(), ops, 1);
  if (!args->iserror()) readBack(*args);
  delete args;
  return 0;
}
