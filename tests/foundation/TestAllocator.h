// TestAllocator.h
//
// The test executable's replacement of the global operator new and delete:
// it counts allocations and can be told to fail the next one on the calling
// thread, so tests can check that an operation allocates nothing, and that a
// failed allocation leaves things unchanged and leaks nothing.
#pragma once

#include <cstddef>

namespace TestAllocator {

// Allocations made through operator new since the process started (all threads).
long long Allocations();
// Blocks currently allocated through operator new (all threads).
long long LiveBlocks();
// Size of the last allocation made on the calling thread.
std::size_t LastSize();
// The next operator new on the calling thread throws std::bad_alloc.
void FailNextAllocation();

}  // namespace TestAllocator
