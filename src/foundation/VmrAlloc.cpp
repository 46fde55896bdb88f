#include "vexmar/foundation/VmrAlloc.h"

#include <cstdlib>

#include "foundation/AllocationFaults.h"
#include "memory/MemoryManager.h"

// Each entry point is the C heap call of the same name. A null result goes to
// the memory manager's out-of-memory report, which ends the process; a zero
// size may legitimately give null and is passed back as it is.

namespace {

// With fault injection built in, the request the tests want to fail is not
// made and answers as an exhausted heap does.
bool Injected(bool wanted) {
#if defined(PORT_FAULT_INJECTION)
  return wanted && Port::detail::AllocationFaults::ShouldFail();
#else
  (void)wanted;
  return false;
#endif
}

void* CheckedBlock(void* block, bool wanted) {
  if (block == nullptr && wanted) Port::detail::MemoryManager::OutOfMemory();
  return block;
}

}  // namespace

extern "C" {

void* vmr_malloc(size_t size) {
  return CheckedBlock(Injected(size != 0) ? nullptr : std::malloc(size), size != 0);
}

void* vmr_calloc(size_t count, size_t size) {
  const bool wanted = count != 0 && size != 0;
  return CheckedBlock(Injected(wanted) ? nullptr : std::calloc(count, size), wanted);
}

void* vmr_realloc(void* ptr, size_t size) {
  return CheckedBlock(Injected(size != 0) ? nullptr : std::realloc(ptr, size), size != 0);
}

void vmr_free(void* ptr) { std::free(ptr); }

}  // extern "C"
