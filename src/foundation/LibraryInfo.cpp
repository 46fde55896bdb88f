/*
 * Gives callers the release version and the platform identity's directory through two noexcept
 * functions.
 */
#include "vexmar/foundation/LibraryInfo.h"

#include "platform/PlatformIdentity.h"

namespace Port {

const char* LibraryRelease() noexcept { return PORT_RELEASE_VERSION; }

const char* PlatformDirectory() noexcept { return platform::identity().directory; }

}  // namespace Port
