// Uuid.h
//
// Fresh 128-bit identifiers from the operating system's generator.
#pragma once

namespace Port::platform {

// Fills `bytes` with a new random identifier in network byte order: bytes 0-3
// are the first group of its text form, 4-5 the second, 6-7 the third and 8-15
// the last two. Any thread.
void NewUuid(unsigned char (&bytes)[16]) noexcept;

}  // namespace Port::platform
