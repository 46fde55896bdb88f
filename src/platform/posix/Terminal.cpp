/*
 * Tells whether a descriptor is a terminal; negative numbers are not.
 */
#include "platform/Terminal.h"

#include <unistd.h>

namespace Port::platform {

bool isTerminal(int fd) noexcept { return fd >= 0 && isatty(fd) == 1; }

}  // namespace Port::platform
