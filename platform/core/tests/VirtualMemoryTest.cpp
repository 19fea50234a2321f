#include <gtest/gtest.h>

#include <cstring>

#include "win/VirtualMemory.h"

// A reservation committed at once reads zeros and takes writes; asked any other way it is refused,
// and only an address given and not yet given back is released.
TEST(VirtualMemory, CommittedPagesReadZeroAndOnlyTheirAddressIsReleasedOnce)
{
    const SIZE_T bytes = 3 * 1024 * 1024 + 100;
    auto* pages = static_cast<unsigned char*>(VirtualAlloc(nullptr, bytes, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE));
    ASSERT_NE(pages, nullptr);
    for (SIZE_T i = 0; i < bytes; i += 4096)
        ASSERT_EQ(pages[i], 0) << "byte " << i;
    EXPECT_EQ(pages[bytes - 1], 0);
    std::memset(pages, 0x5a, bytes);
    EXPECT_EQ(pages[bytes - 1], 0x5a);

    EXPECT_FALSE(VirtualFree(pages + 4096, 0, MEM_RELEASE)) << "inside the reservation";
    EXPECT_FALSE(VirtualFree(pages, bytes, MEM_RELEASE)) << "a release names no size";
    EXPECT_TRUE(VirtualFree(pages, 0, MEM_RELEASE));
    EXPECT_FALSE(VirtualFree(pages, 0, MEM_RELEASE)) << "given back already";

    const struct {
        LPVOID address;
        SIZE_T bytes;
        DWORD type;
        DWORD protect;
    } refused[] = {
        {nullptr, 0, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE},
        {nullptr, 4096, MEM_RESERVE, PAGE_READWRITE},
        {nullptr, 4096, MEM_COMMIT, PAGE_READWRITE},
        {nullptr, 4096, MEM_RESERVE | MEM_COMMIT, PAGE_READONLY},
        {reinterpret_cast<LPVOID>(0x10000), 4096, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE},
    };
    for (const auto& r : refused)
        EXPECT_EQ(VirtualAlloc(r.address, r.bytes, r.type, r.protect), nullptr);
}
