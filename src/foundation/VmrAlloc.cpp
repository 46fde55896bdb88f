#include "vexmar/foundation/VmrAlloc.h"

#include <cstdlib>

#include "memory/MemoryManager.h"

// Each entry point is the C heap call of the same name. A null result goes to
// the memory manager's out-of-memory report, which ends the process; a zero
// size may legitimately give null and is passed back as it is.

namespace {

void* CheckedBlock(void* block, bool wanted) {
  if (block == nullptr && wanted) Port::detail::MemoryManager::OutOfMemory();
  return block;
}

}  // namespace

extern "C" {

void* vmr_malloc(size_t size) { return CheckedBlock(std::malloc(size), size != 0); }

void* vmr_calloc(size_t count, size_t size) {
  return CheckedBlock(std::calloc(count, size), count != 0 && size != 0);
}

void* vmr_realloc(void* ptr, size_t size) { return CheckedBlock(std::realloc(ptr, size), size != 0); }

void vmr_free(void* ptr) { std::free(ptr); }

}  // extern "C"
