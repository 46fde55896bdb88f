// MessageWarmUp.h
//
// Runs the message path and the C library's fprintf a little before the
// first case of a message benchmark: that case would otherwise pay alone for
// the core's clock ramping up and for the first use of the message path
// (catalogue search, per-thread buffers). Both go to standard error, which
// the program has sent to /dev/null.
#pragma once

#include <cstdio>

#include "vexmar/messages/MsgDispatcher.h"
#include "vexmar/messages/MsgManData.h"

namespace bench {

inline void WarmUpMessages() {
  if (!Port_MsgDispatcherIsAlive()) return;
  for (int i = 0; i < 20000; ++i) {
    Port_MsgManData::createObject("Portability", "Port_File", 120, "$Revision: 1.51 $")
        .issueError("Cannot open file '%s' for reading.\n", "design.v");
    std::fprintf(stderr, "ERROR:Portability - Cannot open file '%s' for reading.\n", "design.v");
  }
}

}  // namespace bench
