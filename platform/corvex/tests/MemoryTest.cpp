/*
 * Pins what callers of NewMemory and DeleteMemory rely on: zeroed blocks, a non-null block for
 * size 0 and harmless deletion of null.
 */
#include "corvex/Corvex.h"

#include <gtest/gtest.h>

TEST(CorvexMemory, BlocksAreZeroFilledAndNegativeSizesRefused)
{
    auto* block = static_cast<unsigned char*>(NewMemory(64));
    ASSERT_NE(block, nullptr);
    for (int i = 0; i < 64; ++i)
        EXPECT_EQ(block[i], 0) << i;
    DeleteMemory(block);

    void* empty = NewMemory(0);
    EXPECT_NE(empty, nullptr);
    DeleteMemory(empty);

    EXPECT_EQ(NewMemory(-1), nullptr);
    DeleteMemory(nullptr);
}
