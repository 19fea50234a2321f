#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <limits>
#include <memory>
#include <new>
#include <string>
#include <thread>
#include <vector>

#include "MemoryLimit.h"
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
        {nullptr, 4096, MEM_RESERVE, PAGE_READWRITE},
        {nullptr, 4096, MEM_COMMIT, PAGE_READWRITE},
        {nullptr, 4096, MEM_RESERVE | MEM_COMMIT, PAGE_READONLY},
        {reinterpret_cast<LPVOID>(0x10000), 4096, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE},
    };
    for (const auto& r : refused)
        EXPECT_EQ(VirtualAlloc(r.address, r.bytes, r.type, r.protect), nullptr);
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

namespace {

// The kernel's flags of the mapping that holds the address ("rd wr mr mw me ac hg ..."), empty
// when none holds it.
std::string MappingFlags(const void* address)
{
    std::ifstream smaps("/proc/self/smaps");
    const auto at = reinterpret_cast<std::uintptr_t>(address);
    bool holding = false;
    for (std::string line; std::getline(smaps, line);) {
        unsigned long long from = 0, to = 0;
        if (std::sscanf(line.c_str(), "%llx-%llx ", &from, &to) == 2)
            holding = from <= at && at < to;
        else if (holding && line.rfind("VmFlags:", 0) == 0)
            return line.substr(8);
    }
    return {};
}

bool HugePagesAsked(const std::string& flags) { return flags.find(" hg") != std::string::npos; }

}  // namespace

// A thread about to fill its heap gets huge pages under it, for what it allocates after as well;
// the main thread's heap, shared with the program's start, is left as it is.
TEST(VirtualMemory, HugePagesGoUnderAThreadsOwnHeapOnly)
{
    if (kUnderSanitizer)
        GTEST_SKIP() << "a sanitizer's allocator keeps its own heap";
    EXPECT_FALSE(UseHugePagesForThreadHeap()) << "the main thread";
    auto mainBlock = std::make_unique<char[]>(64);
    EXPECT_FALSE(HugePagesAsked(MappingFlags(mainBlock.get())));

    bool used = false;
    std::vector<std::string> flags;
    std::thread([&] {
        used = UseHugePagesForThreadHeap();
        // Blocks made after the call, spread over megabytes of the heap.
        std::vector<std::unique_ptr<char[]>> blocks;
        for (int i = 0; i < 8 * 1024; ++i)
            blocks.push_back(std::make_unique<char[]>(1000));
        for (std::size_t i = 0; i < blocks.size(); i += 1024)
            flags.push_back(MappingFlags(blocks[i].get()));
        flags.push_back(MappingFlags(blocks.back().get()));
    }).join();
    EXPECT_TRUE(used);
    for (const std::string& f : flags)
        EXPECT_TRUE(HugePagesAsked(f) && f.find(" wr") != std::string::npos) << f;
}
