// Clock.h
//
// The monotonic high-resolution counter: it never goes back, and its zero is
// some fixed point of the machine's past (not the calendar).
#pragma once

namespace Port::platform {

// Nanoseconds on the monotonic clock. Any thread may call it; it cannot fail.
unsigned long long monotonicNanoseconds() noexcept;

}  // namespace Port::platform
