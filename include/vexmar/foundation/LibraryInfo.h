// LibraryInfo.h
//
// What the library says of itself: its release, the platform it was built
// for and the temporary directory it chose at start-up. Tools print these in
// their banners and `vmrutil info`.
//
//   std::printf("Portability %s (%s)\n", Port::LibraryRelease(), Port::PlatformDirectory());
#pragma once

#include "vexmar/foundation/Export.h"

namespace Port {

// LibraryRelease()
//
// The release of libPortability, such as "1.0.0". Static text; any thread.
PORT_API const char* LibraryRelease() noexcept;

// PlatformDirectory()
//
// The name of the platform folder under an installation's "bin" and "lib",
// "lin64" on this platform. Static text; any thread.
PORT_API const char* PlatformDirectory() noexcept;

// TemporaryDirectory()
//
// The temporary directory that the file subsystem chose at start-up, where
// the library's temporary files are made; null outside the library's
// lifetime. The text belongs to the library; any thread.
PORT_API const char* TemporaryDirectory() noexcept;

}  // namespace Port
