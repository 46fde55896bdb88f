// FastMemRegistry.h
//
// The process-wide list of live block pools, in order of construction, that
// UT_PORT_FASTMEM::report_usage walks.
#pragma once

class UT_PORT_FASTMEM;

namespace Port::detail {

// FastMemRegistry
//
// A PORT_DARRAY_PORT_FSTMEMPTR (step 50) under a mutex of its own. Both are
// made on first use and never destroyed, so the list exists before the first
// pool is constructed and after the last static pool is destroyed, in
// whatever order the units of the process come and go. Any thread; a failed
// lock throws Port_ThrException.
class FastMemRegistry {
 public:
  FastMemRegistry() = delete;

  static void add(UT_PORT_FASTMEM* pool);
  // Removes `pool`; a pool that is not listed changes nothing.
  static void remove(const UT_PORT_FASTMEM* pool);
  // Calls `visit` on every listed pool in order, holding the lock: pools
  // may be constructed or destroyed on other threads meanwhile, and wait.
  static void forEach(void (*visit)(const UT_PORT_FASTMEM& pool));
  // The number of listed pools.
  static long long size();
};

}  // namespace Port::detail
