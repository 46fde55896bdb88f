/*
 * Ends the process through exit, or through _exit after flushing standard output and error.
 */
#include "platform/ProcessExit.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>

namespace Port::platform {

void ExitProcess(int code) { std::exit(code); }

void TerminateProcess(int code) {
  std::fflush(stdout);
  std::fflush(stderr);
  ::_exit(code);
}

}  // namespace Port::platform
