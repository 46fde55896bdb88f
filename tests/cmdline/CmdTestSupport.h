// CmdTestSupport.h
//
// Readable renderings of compiled programs and parsed tables for the
// command-line tests.
#pragma once

#include <string>

#include "vexmar/cmdline/CmdArgs.h"
#include "vexmar/cmdline/CmdOpcodes.h"

namespace testing_cmd {

// "GROUP VAR 'a' RANGE #1 #5 ENDGROUP 0": opcode names without their "OP_",
// literals quoted, numbers after '#', the end cell as 0.
inline std::string program(const PORT_DARRAY_UT_CMDOPS& prog) {
  static const char* const kNames[] = {
      "0",      "GROUP",   "ENDGROUP", "VAR",       "4",     "OPTION",    "ENDOPTION",
      "OR",     "SWITCH",  "SECRETSW", "ENDSWITCH", "KEY",   "ENDKEY",    "BIND",
      "SUFFIX", "REPEAT",  "ENDREPEAT", "RANGE",    "LIT",   "NUMBER",    "20",
      "21",     "22",      "23",       "USED",      "25",    "VARSUFFIX", "SECRETARG"};
  std::string out;
  for (long long i = 0; i < prog.a_num(); ++i) {
    const UT_CMDOPS op = prog.data[i];
    if (!out.empty()) out += ' ';
    if ((op == OP_LITERAL || op == 24) && i + 1 < prog.a_num()) {
      out += (op == 24 ? "USED'" : "'") + std::string(reinterpret_cast<const char*>(prog.data[++i])) + "'";
    } else if (op == OP_NUMBER && i + 1 < prog.a_num()) {
      out += "#" + std::to_string(prog.data[++i]);
    } else if (op >= 0 && op < 28) {
      out += kNames[op];
    } else {
      out += "?" + std::to_string(op);
    }
  }
  return out;
}

inline std::string argEntry(const UT_CMDARGINFO& a) {
  std::string out = a.getargtxt() != nullptr ? a.getargtxt() : "(null)";
  if (a.getargname() != nullptr) out += std::string(":") + a.getargname();
  out += "@" + std::to_string(a.getargvindex());
  if (a.isnum()) out += "#" + std::to_string(a.getargnum32());
  return out;
}

// "-o@1(out.y:out@2) -v@3 | in.x:in@0 5:n@4#5": the visible switches with
// their arguments, then the visible positional arguments.
inline std::string tables(const UT_CMDARGS& args) {
  std::string out;
  for (short i = 0; i < args.getnumsw(); ++i) {
    const UT_CMDSWINFO* sw = args.getsw(i);
    if (!out.empty()) out += ' ';
    out += std::string(sw->getswname()) + "@" + std::to_string(sw->getargvindex());
    if (sw->hasargs()) {
      out += '(';
      for (short j = 0; j < sw->getnumargs(); ++j) out += (j > 0 ? " " : "") + argEntry(*sw->getarg(j));
      out += ')';
    }
  }
  out += " |";
  for (short i = 0; i < args.getnumargs(); ++i) out += " " + argEntry(*args.getarg(i));
  return out;
}

}  // namespace testing_cmd
