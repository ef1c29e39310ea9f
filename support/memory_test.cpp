#include "memory.h"

#include <gtest/gtest.h>

namespace {

TEST(Memory, ZeroedBlockIsZeroAndNullFreeIsHarmless)
{
    // A block filled and just freed is what an allocation of the same size
    // most likely gets back, so a zeroed allocation that skips the zeroing
    // shows here; the sanitizers fill fresh blocks with nonzero bytes anyway.
    constexpr std::size_t SIZE = 256;
    unsigned char* scratch = static_cast<unsigned char*>(mem_alloc(SIZE));
    ASSERT_NE(nullptr, scratch);
    for (std::size_t i = 0; i < SIZE; ++i)
        scratch[i] = 0xA5;
    mem_free(scratch);

    unsigned char* block = static_cast<unsigned char*>(mem_alloc_zeroed(SIZE));
    ASSERT_NE(nullptr, block);
    for (std::size_t i = 0; i < SIZE; ++i)
        ASSERT_EQ(0, block[i]) << "at " << i;
    mem_free(block);

    mem_free(NULL);
}

}  // namespace
