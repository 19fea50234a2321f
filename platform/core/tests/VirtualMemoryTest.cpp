#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <limits>
#include <new>
#include <thread>
#include <vector>

#include "win/PageAllocator.h"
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
        {nullptr, 0, MEM_RESERVE, PAGE_READWRITE},
        {nullptr, 4096, MEM_COMMIT, PAGE_READWRITE},
        {nullptr, 4096, MEM_RESERVE | MEM_COMMIT, PAGE_READONLY},
        {reinterpret_cast<LPVOID>(0x10000), 4096, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE},
    };
    for (const auto& r : refused)
        EXPECT_EQ(VirtualAlloc(r.address, r.bytes, r.type, r.protect), nullptr);
}

// A reservation's ranges are committed later, from several threads at once, each read as zeros
// and keeping what is written; a range not inside a live reservation is refused.
TEST(VirtualMemory, ReservedRangesAreCommittedLaterInPieces)
{
    // Under the least block kept when given back, so that it serves no other test's reservation.
    constexpr SIZE_T kPiece = 64 * 1024;
    const SIZE_T bytes = 5 * kPiece + 12345;
    auto* pages = static_cast<unsigned char*>(VirtualAlloc(nullptr, bytes, MEM_RESERVE, PAGE_READWRITE));
    ASSERT_NE(pages, nullptr);
    std::vector<std::thread> committers;
    for (int t = 0; t < 3; ++t)
        committers.emplace_back([&, t] {
            for (SIZE_T at = t * kPiece; at < bytes; at += 3 * kPiece) {
                const SIZE_T piece = std::min(kPiece, bytes - at);
                EXPECT_EQ(VirtualAlloc(pages + at, piece, MEM_COMMIT, PAGE_READWRITE), pages + at);
                for (SIZE_T i = 0; i < piece; i += 4096)
                    EXPECT_EQ(pages[at + i], 0) << "byte " << at + i;
                std::memset(pages + at, 0x40 + t, piece);
            }
        });
    for (std::thread& committer : committers)
        committer.join();
    for (SIZE_T at = 0; at < bytes; at += 4096)
        ASSERT_EQ(pages[at], 0x40 + (at / kPiece) % 3) << "byte " << at;
    // Committed again, from an address off the page, the pages keep what was written.
    EXPECT_EQ(VirtualAlloc(pages + 100, bytes - 100, MEM_COMMIT, PAGE_READWRITE), pages + 100);
    for (SIZE_T at = 0; at < bytes; ++at)
        ASSERT_EQ(pages[at], 0x40 + (at / kPiece) % 3) << "byte " << at;

    const struct {
        unsigned char* address;
        SIZE_T bytes;
    } outside[] = {
        {pages + bytes - 4096, 2 * 4096},  // runs past its end
        {pages - 4096, 4096},              // before it
        {pages + 1024 * kPiece, 4096},     // far after it
    };
    for (const auto& o : outside)
        EXPECT_EQ(VirtualAlloc(o.address, o.bytes, MEM_COMMIT, PAGE_READWRITE), nullptr)
            << o.address - pages << " + " << o.bytes;
    EXPECT_EQ(VirtualAlloc(pages, 4096, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE), nullptr) << "an address to reserve at";
    EXPECT_TRUE(VirtualFree(pages, 0, MEM_RELEASE));
    EXPECT_EQ(VirtualAlloc(pages, 4096, MEM_COMMIT, PAGE_READWRITE), nullptr) << "given back";
}

// A large block given back serves the next reservations, each cleared, its rest kept for the one
// after; each is given back on its own, once.
TEST(VirtualMemory, PagesGivenBackServeTheNextReservationsCleared)
{
    constexpr SIZE_T kMb = 1024 * 1024;
    auto* first =
        static_cast<unsigned char*>(VirtualAlloc(nullptr, 16 * kMb, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE));
    ASSERT_NE(first, nullptr);
    std::memset(first, 0x5a, 16 * kMb);
    ASSERT_TRUE(VirtualFree(first, 0, MEM_RELEASE));

    // Sizes off the page, as a tree's texts ask.
    const SIZE_T sizes[] = {5 * kMb + 123, 6 * kMb + 4000};
    std::vector<unsigned char*> taken;
    for (SIZE_T size : sizes) {
        auto* pages =
            static_cast<unsigned char*>(VirtualAlloc(nullptr, size, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE));
        ASSERT_NE(pages, nullptr);
        EXPECT_TRUE(pages >= first && pages + size <= first + 16 * kMb) << "the block given back serves it";
        for (SIZE_T i = 0; i < size; i += 512)
            ASSERT_EQ(pages[i], 0) << "byte " << i << " of " << size;
        EXPECT_EQ(pages[size - 1], 0);
        std::memset(pages, 0x33, size);
        taken.push_back(pages);
    }
    EXPECT_NE(taken[0], taken[1]);
    EXPECT_TRUE(taken[1] >= taken[0] + sizes[0] || taken[0] >= taken[1] + sizes[1]) << "the two do not overlap";
    for (unsigned char* pages : taken) {
        EXPECT_TRUE(VirtualFree(pages, 0, MEM_RELEASE));
        EXPECT_FALSE(VirtualFree(pages, 0, MEM_RELEASE));
    }
}

// Reservations smaller than the least block kept take pages given back too, cleared.
TEST(VirtualMemory, SmallReservationsTakePagesGivenBack)
{
    constexpr SIZE_T kKept = 2 * 1024 * 1024;  // the least a block given back is kept for
    for (const SIZE_T size : {SIZE_T{96 * 1024 + 10}, SIZE_T{1024 * 1024 + 100}}) {
        auto* given = static_cast<unsigned char*>(VirtualAlloc(nullptr, kKept, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE));
        ASSERT_NE(given, nullptr);
        std::memset(given, 0x5a, kKept);
        ASSERT_TRUE(VirtualFree(given, 0, MEM_RELEASE));

        auto* pages = static_cast<unsigned char*>(VirtualAlloc(nullptr, size, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE));
        ASSERT_NE(pages, nullptr);
        EXPECT_TRUE(pages >= given && pages + size <= given + kKept) << size << " bytes: the block given back serves it";
        for (SIZE_T i = 0; i < size; i += 512)
            ASSERT_EQ(pages[i], 0) << "byte " << i << " of " << size;
        EXPECT_EQ(pages[size - 1], 0);
        std::memset(pages, 0x33, size);
        EXPECT_TRUE(VirtualFree(pages, 0, MEM_RELEASE));
        EXPECT_FALSE(VirtualFree(pages, 0, MEM_RELEASE));
    }
}

// A container's large blocks are pages of their own, its small ones the heap's, and the contents
// move whole from one to the other as it grows.
TEST(PageAllocator, LargeBlocksArePagesOfTheirOwnAndSmallOnesTheHeaps)
{
    PageAllocator<std::uint64_t> allocator;
    const std::size_t large = PageAllocator<std::uint64_t>::kOwnPages / sizeof(std::uint64_t);
    std::uint64_t* pages = allocator.allocate(large);
    pages[large - 1] = 7;
    EXPECT_TRUE(VirtualFree(pages, 0, MEM_RELEASE)) << "its own pages";
    std::uint64_t* small = allocator.allocate(large - 1);
    EXPECT_FALSE(VirtualFree(small, 0, MEM_RELEASE)) << "the heap's";
    allocator.deallocate(small, large - 1);

    std::vector<std::uint64_t, PageAllocator<std::uint64_t>> values;
    for (std::uint64_t i = 0; i < 3 * large; ++i)
        values.push_back(i * 3);
    for (std::uint64_t i = 0; i < 3 * large; ++i)
        ASSERT_EQ(values[i], i * 3) << i;
    values.clear();
    values.shrink_to_fit();
    EXPECT_EQ(values.capacity(), 0u);
    EXPECT_THROW(static_cast<void>(allocator.allocate(std::numeric_limits<std::size_t>::max() / 4)),
                 std::bad_array_new_length);
}
