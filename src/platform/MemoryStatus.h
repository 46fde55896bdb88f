// MemoryStatus.h
//
// How much address space the process uses, as the operating system counts it.
#pragma once

namespace Port::platform {

// ProcessVirtualBytes()
//
// The process's used virtual address space in bytes, or 0 when the system
// cannot tell. Allocates nothing, so it may run when the heap is exhausted.
// Any thread.
unsigned long long ProcessVirtualBytes() noexcept;

}  // namespace Port::platform
