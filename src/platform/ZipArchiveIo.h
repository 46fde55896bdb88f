// ZipArchiveIo.h
//
// The file functions through which minizip reads archives from the file
// system: names in the library's form ('\\' taken as '/'), opened read-only
// and not inherited by child programs, with 64-bit offsets.
#pragma once

#include <minizip/ioapi.h>

namespace Port::platform {

// Fills `functions` with the file functions of this system. Any thread; each
// archive handle opened through them is used by one thread at a time.
void FillZipArchiveFunctions(zlib_filefunc64_def& functions) noexcept;

}  // namespace Port::platform
