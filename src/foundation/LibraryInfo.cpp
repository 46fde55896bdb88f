/*
 * Forwards queries about the library and its directories to the definition or layer holding each
 * answer, storing nothing itself.
 */
#include "vexmar/foundation/LibraryInfo.h"

#include "files/FileImp.h"
#include "platform/PlatformIdentity.h"

namespace Port {

const char* LibraryRelease() noexcept { return PORT_RELEASE_VERSION; }

const char* PlatformDirectory() noexcept { return platform::identity().directory; }

const char* TemporaryDirectory() noexcept { return detail::TemporaryDirectory(); }

}  // namespace Port
