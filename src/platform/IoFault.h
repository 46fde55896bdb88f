// IoFault.h
//
// Fault injection for tests: a hook that the platform layer asks before each
// write, sync, close or rename it makes, so that a test can give a writer an
// exact short count or an error at an exact point without a full disk. With
// no hook set (always, outside tests) every call goes through unchanged at
// the cost of one atomic load.
//
//   IoFault FailAfter(IoCall, std::size_t want, void* budget) { ... }
//   Port::platform::setIoFaultHook(IoCall::Write, &FailAfter, &budget);
//   ... the writes under test ...
//   Port::platform::setIoFaultHook(IoCall::Write, nullptr, nullptr);
#pragma once

#include <cstddef>

namespace Port::platform {

// The system calls a hook can stand in front of.
enum class IoCall { Write, Sync, Close, Rename };

// A hook's answer. `allowed` < 0: the call goes through unchanged. For a
// write, `allowed` > 0 lets at most that many bytes go (a short count);
// `allowed` == 0 makes the call fail with `error` (which must then be set).
// For the calls without a byte count, any `allowed` >= 0 fails the call
// with `error`. A failed close still closes the descriptor, as the system's
// does; a failed rename and a failed sync change nothing.
struct IoFault {
  long long allowed;
  int error;
};

inline constexpr IoFault kNoFault{-1, 0};

// Asked with the call, the byte count the call would move (0 for calls
// without one) and the context given with it.
using IoFaultHook = IoFault (*)(IoCall call, std::size_t requested, void* context);

// Sets (or with null clears) the hook of `call`. Test code only; the hook
// may be asked on any thread while it is set.
void setIoFaultHook(IoCall call, IoFaultHook hook, void* context) noexcept;

// Whether a hook is set for `call`: a fast path that bypasses the calls a
// hook stands in front of (an in-kernel copy) asks this and takes the plain
// path while one is set.
bool isIoFaultHookSet(IoCall call) noexcept;

// The answer for one call: kNoFault without hook. The platform layer asks
// this before each call of the kind.
IoFault askIoFault(IoCall call, std::size_t requested) noexcept;

}  // namespace Port::platform
