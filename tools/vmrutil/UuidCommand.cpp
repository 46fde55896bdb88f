// vmrutil uuid: a fresh identifier in its braced text form.
#include "Tool.h"
#include "vexmar/Portability.h"

namespace vmrutil {

int runUuid(const UT_CMDARGS&) {
  say(__LINE__).issueStatus("%s\n", Port::XUID::New().GetValue().GetBuffer());
  return 0;
}

}  // namespace vmrutil
