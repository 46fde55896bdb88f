// LibraryInfo.h
//
// What the library says of itself: its release and the platform it was built
// for. Tools print these in their banners and `vmrutil info`.
//
//   std::printf("Portability %s (%s)\n", Port::LibraryRelease(), Port::PlatformDirectory());
#pragma once

namespace Port {

// LibraryRelease()
//
// The release of libPortability, such as "1.0.0". Static text; any thread.
const char* LibraryRelease() noexcept;

// PlatformDirectory()
//
// The name of the platform folder under an installation's "bin" and "lib",
// "lin64" on this platform. Static text; any thread.
const char* PlatformDirectory() noexcept;

}  // namespace Port
