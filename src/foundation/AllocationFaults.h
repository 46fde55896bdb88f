// AllocationFaults.h
//
// Out-of-memory injection for the tests: makes the n-th allocation from now
// fail. Compiled only into a library configured with PORT_FAULT_INJECTION
// (the sanitizer tree of `make sanitize`), never into the library we ship.
// The C entry points vmr_malloc, vmr_calloc and vmr_realloc consult it; a
// test program that replaces operator new consults it too.
#pragma once

#if defined(PORT_FAULT_INJECTION)

namespace Port::detail::AllocationFaults {

// The `n`-th allocation counted from now fails, once; 0 disarms. Any thread.
void FailAfter(long n);
// Counts one allocation; true when it is the one that must fail.
bool ShouldFail();
// Whether an armed failure has not happened yet.
bool Pending();

}  // namespace Port::detail::AllocationFaults

#endif
