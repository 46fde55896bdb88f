// CmdChk.h
//
// UT_CMDCHK, the command-line matcher: runs the opcode programs of a
// UT_CMDOPCODES against an argument vector, decides which alternative form
// the words fit, checks integers, ranges, keywords and file extensions, adds
// default extensions and fills the parsed tables. When no form fits it
// reports the error of the form that got furthest and prints the usage line.
//
//   UT_CMDOPCODES ops("tool [-o <out>] <in[.dsn]>");
//   UT_CMDCHK chk;
//   UT_CMDARGS* args = chk.chkargs(argc - 1, const_cast<const char**>(argv + 1), ops, 0);
//   delete args;
#pragma once

#include "vexmar/foundation/Export.h"

#include <memory>

#include "vexmar/cmdline/CmdOpcodes.h"

class UT_ARGINFO;
class UT_CMDARGS;

namespace Port::detail {
struct CmdChkRecord;
}  // namespace Port::detail

// UT_CMDCHK
//
// Holds the configuration of the checker (banner strings, quiet flag,
// handler) and the state of one matching run. Command-line errors are built
// through Port_MsgDispatcher::translateMsg (module "Portability") and
// reported once per call: to the handler's OnCommandLineError when there is
// one, else as the error message "Command line error: <text>", followed by
// the usage line as a status message unless the no-usage flag is given. A
// quiet checker prints nothing. Reporting never ends the process.
//
// Not copyable. A checker and the opcodes it runs are used by one thread at
// a time (the run marks used switch names in the opcodes and restores them).
// A vector of more than 32767 words is refused as a command-line error.
class PORT_API UT_CMDCHK {
 public:
  UT_CMDCHK();
  explicit UT_CMDCHK(unsigned char quiet);
  // Banner name and release: kept for the release banner that help and errors
  // are preceded by once installation version information is available.
  UT_CMDCHK(const char* bannerName, const char* bannerRelease);
  explicit UT_CMDCHK(std::unique_ptr<Port::CmdargErrHandler> handler);
  ~UT_CMDCHK();
  UT_CMDCHK(const UT_CMDCHK&) = delete;
  UT_CMDCHK& operator=(const UT_CMDCHK&) = delete;

  // Matches `count` words of `vector` (the program name already removed)
  // against `ops` and fills `info`. True when the command line is valid and
  // no error occurred; a help word in first position (or an empty vector
  // where every form needs a word) prints the usage line, sets gave-usage
  // and returns true.
  unsigned char chkargs(int count, const char** vector, UT_CMDOPCODES& ops, UT_ARGINFO& info,
                        unsigned char noUsage);
  // The same into a new UT_CMDARGS, which the caller deletes.
  UT_CMDARGS* chkargs(int count, const char** vector, UT_CMDOPCODES& ops, unsigned char noUsage);

  // The configuration, for callers and tests.
  const char* bannerName() const;
  const char* bannerRelease() const;
  unsigned char isquiet() const;

 private:
  Port::detail::CmdChkRecord* rec_;
};
