// ConsoleWrite.h
//
// Writing a finished text to the descriptor beneath a C stream in one
// system call, past the stream's own buffer and lock: the message managers
// write each message whole under their output lock, so the stream's lock
// would only be one more place for the issuing threads to meet.
#pragma once

#include <cstddef>
#include <cstdio>

namespace Port::platform {

// Writes the `n` bytes at `data` to the descriptor of `stream` (again after
// a partial write or an interruption) and returns true; false, with nothing
// written, when the stream has no descriptor. A failing write ends the
// attempt as fwrite would, without a report. Whatever the stream buffers
// must be flushed first, by the caller. Any thread.
bool writeToStreamDescriptor(std::FILE* stream, const char* data, std::size_t n) noexcept;

}  // namespace Port::platform
