// Heap blocks.
//
// Part of the support library for its completeness: the tools allocate
// nothing, and only the lists and the tests call these.
//
// Thin layers over the runtime's malloc, calloc and free, so that every block
// the support library hands out or takes back passes through one place. They
// add nothing: no bookkeeping, no messages, no exit on failure. A null block
// means the heap could not supply one, and what follows is the caller's call.
#ifndef SUPPORT_MEMORY_H
#define SUPPORT_MEMORY_H

#include <cstddef>

// A block of `size` bytes with undefined contents, or NULL. The caller owns
// it and gives it back with mem_free.
void* mem_alloc(std::size_t size);

// A block of `size` bytes, every one zero, or NULL. Owned as for mem_alloc.
void* mem_alloc_zeroed(std::size_t size);

// Gives back a block from mem_alloc or mem_alloc_zeroed; NULL does nothing.
void mem_free(void* block);

#endif
