// vmrutil say <kind> <text>: issues a text as a message of that kind, so that
// scripts of the suite speak in the same form as its tools. The format
// string admits only the kinds handled here.
#include <cstring>

#include "Tool.h"
#include "vexmar/Portability.h"

namespace vmrutil {

int runSay(const UT_CMDARGS& args) {
  const char* kind = argText(args, 0);
  const char* text = argText(args, 1);
  const auto is = [kind](const char* name) { return std::strcmp(kind, name) == 0; };
  if (is("error")) say(__LINE__).issueError("%s\n", text);
  else if (is("warning")) say(__LINE__).issueWarning("%s\n", text);
  else if (is("info")) say(__LINE__).issueInfo("%s\n", text);
  else if (is("status")) say(__LINE__).issueStatus("%s\n", text);
  else if (is("debug")) say(__LINE__).issueDebug("%s\n", text);
  else if (is("internal")) say(__LINE__).issueInternal("%s\n", text);
  else if (is("fatal")) say(__LINE__).issueFatal(19, "%s\n", text);
  else say(__LINE__).issueUserFatal(19, "%s\n", text);
  return 0;
}

}  // namespace vmrutil
