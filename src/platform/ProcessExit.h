// ProcessExit.h
//
// Ending the current process: normally, running the exit handlers and
// flushing the C streams, or at once without them.
#pragma once

namespace Port::platform {

// Ends the process normally with status `code`: exit handlers and static
// destructors run, C streams are flushed.
[[noreturn]] void ExitProcess(int code);

// Ends the process at once with status `code`, without exit handlers or
// static destructors. The standard streams are flushed first, so that what
// was written before is not lost.
[[noreturn]] void TerminateProcess(int code);

}  // namespace Port::platform
