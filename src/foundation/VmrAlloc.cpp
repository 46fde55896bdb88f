#include "vexmar/foundation/VmrAlloc.h"

#include <cstdlib>

// Each entry point is the C heap call of the same name. When the heap has no
// room the out-of-memory handling of the memory manager belongs on the null
// path (it reports and ends the process); until that handler exists the null
// result goes back to the caller, which is also what happens should the
// handler ever return.

extern "C" {

void* vmr_malloc(size_t size) { return std::malloc(size); }

void* vmr_calloc(size_t count, size_t size) { return std::calloc(count, size); }

void* vmr_realloc(void* ptr, size_t size) { return std::realloc(ptr, size); }

void vmr_free(void* ptr) { std::free(ptr); }

}  // extern "C"
