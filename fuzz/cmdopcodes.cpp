// Fuzz target for the format compiler: any bytes as a format string. The
// compilation reports grammar errors to a handler (so the process goes on);
// a compiled format is rendered as its usage line and matched against a few
// fixed vectors, and the record is checked to be consistent.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "vexmar/cmdline/CmdArgs.h"
#include "vexmar/cmdline/CmdChk.h"
#include "vexmar/cmdline/CmdOpcodes.h"

namespace {

class CountingHandler : public Port::CmdargErrHandler {
 public:
  void OnFormatError(const char* text) override {
    if (text == nullptr || *text == '\0') std::abort();
  }
  void OnCommandLineError(const wchar_t*) override {}
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string format(reinterpret_cast<const char*>(data), size);
  UT_CMDOPCODES ops(format.c_str(), std::make_unique<CountingHandler>());
  const UT_OPCODEINFO& info = ops.getinfo();
  if (ops.iserror()) {
    if (info.numgrps != 0 || info.argops.a_num() != 0 || info.swops.a_num() != 0) std::abort();
    return 0;
  }
  if (info.numgrps < 1 || info.argops.data[info.argops.a_num() - 1] != 0 ||
      info.swops.data[info.swops.a_num() - 1] != 0)
    std::abort();
  for (int g = 0; g < info.numgrps; ++g)
    if (info.argops.data[info.arggrpoff[g]] != OP_GROUP || info.swops.data[info.swgrpoff[g]] != OP_GROUP)
      std::abort();

  char* line = ops.usage();
  volatile std::size_t n = std::strlen(line);
  (void)n;
  delete[] line;

  static const char* const kWords[] = {"a", "-a", "-ab", "5", "-5", "x.dsn", "on", "-o", "out", "b"};
  UT_CMDCHK chk(static_cast<unsigned char>(1));
  for (int count = 0; count <= 10; count += 3) {
    UT_ARGINFO parsed;
    chk.chkargs(count, const_cast<const char**>(kWords), ops, parsed, 1);
  }
  return 0;
}
