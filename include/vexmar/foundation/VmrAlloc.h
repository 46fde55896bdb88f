// VmrAlloc.h
//
// The library's C allocation entry points. Blocks that the library hands to
// C code, and the blocks of its dynamic arrays, come from here so that one
// place decides what happens when memory runs out.
//
//   char* buf = static_cast<char*>(vmr_malloc(64));
//   buf = static_cast<char*>(vmr_realloc(buf, 128));
//   vmr_free(buf);
#pragma once

#include "vexmar/foundation/Export.h"

#include <stddef.h>

#ifdef __cplusplus
extern "C" {
#endif

// vmr_malloc()
//
// Allocates `size` bytes as the C library's malloc does. The caller frees the
// block with vmr_free. Any thread may call it. When the heap has no room the
// memory manager reports that the application has run out of memory and ends
// the process with exit status 19; a zero size may give null.
PORT_API void* vmr_malloc(size_t size);

// vmr_calloc()
//
// Allocates `count` elements of `size` bytes, zero-filled, as the C library's
// calloc does. Freed with vmr_free; any thread. No room (also a count × size
// that overflows) ends the process as vmr_malloc does.
PORT_API void* vmr_calloc(size_t count, size_t size);

// vmr_realloc()
//
// Resizes the block `ptr` to `size` bytes as the C library's realloc does:
// a null `ptr` allocates a new block, a zero size frees it and may give null.
// Any thread. No room ends the process as vmr_malloc does.
PORT_API void* vmr_realloc(void* ptr, size_t size);

// vmr_free()
//
// Releases a block from vmr_malloc, vmr_calloc or vmr_realloc; null does
// nothing. Any thread may call it.
PORT_API void vmr_free(void* ptr);

#ifdef __cplusplus
}
#endif
