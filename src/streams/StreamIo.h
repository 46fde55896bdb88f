// StreamIo.h
//
// Byte transfer on the standard streams that Port::Stream holds, straight
// through their buffers: the checks of a stream operation's sentry (state,
// tied stream, unit buffering) without its cost, and no exception escapes.
#pragma once

#include <cstddef>
#include <istream>
#include <ostream>

namespace Port::detail {

// Reads up to `n` bytes; 0 when `in` is null or not in a good state. A short
// read sets the end-of-file and fail bits.
std::size_t ReadBytes(std::istream* in, unsigned char* buffer, std::size_t n);

// Writes `n` bytes; 0 when `out` is null or not good. A short write sets the
// bad bit.
std::size_t WriteBytes(std::ostream* out, const void* bytes, std::size_t n);

}  // namespace Port::detail
