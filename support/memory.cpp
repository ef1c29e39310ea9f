/*
 * Forwards each request to the C heap, passing its result back unchanged.
 */
#include "memory.h"

#include <cstdlib>

void* mem_alloc(std::size_t size)
{
    return std::malloc(size);
}

void* mem_alloc_zeroed(std::size_t size)
{
    return std::calloc(size, 1);
}

void mem_free(void* block)
{
    std::free(block);
}
