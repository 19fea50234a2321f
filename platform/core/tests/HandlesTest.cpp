/*
 * Checks the table that lends 32-bit numbers to pointers: PtrToHandle32 stores a pointer and gives
 * a handle, Handle32ToPtr looks it up, and ReleaseHandle32 ends it and gives the pointer back. The
 * table is shared by the whole process, so the tests release what they store, and the threaded one
 * compares the live count with a count taken beforehand instead of with zero.
 */
#include "win/Handles.h"

#include <gtest/gtest.h>

#include <atomic>
#include <set>
#include <thread>
#include <vector>

TEST(Handle32, StoresFindsAndReleases)
{
    int a = 1, b = 2;
    std::uint32_t ha = PtrToHandle32(&a);
    std::uint32_t hb = PtrToHandle32(&b);
    EXPECT_NE(ha, 0u);
    EXPECT_NE(hb, 0u);
    EXPECT_NE(ha, hb);
    EXPECT_EQ(Handle32ToPtrAs<int>(ha), &a);
    EXPECT_EQ(ReleaseHandle32(ha), &a);
    EXPECT_EQ(Handle32ToPtr(ha), nullptr) << "a released handle stands for nothing";
    EXPECT_EQ(ReleaseHandle32(ha), nullptr) << "releasing twice is harmless";
    // The pointer is stored again after its release, so a freed slot may be used again. The old
    // number must still find nothing, or a stale copy of it would reach the new entry.
    std::uint32_t hc = PtrToHandle32(&a);
    EXPECT_NE(hc, ha) << "a reused slot gets a new handle";
    EXPECT_EQ(Handle32ToPtr(ha), nullptr);
    EXPECT_EQ(ReleaseHandle32(hb), &b);
    EXPECT_EQ(ReleaseHandle32(hc), &a);
}

TEST(Handle32, NullAndUnknownHandles)
{
    EXPECT_EQ(PtrToHandle32(nullptr), 0u);
    EXPECT_EQ(Handle32ToPtr(0), nullptr);
    EXPECT_EQ(Handle32ToPtr(0xFFFFFFFFu), nullptr);
    EXPECT_EQ(ReleaseHandle32(0x12345u), nullptr);
}

TEST(Handle32, ManyThreadsGetDistinctHandles)
{
    constexpr int kThreads = 8;
    constexpr int kPerThread = 5000;
    std::vector<std::vector<std::uint32_t>> handles(kThreads);
    // Sized before the threads start and not resized later, because the addresses of its 8 * 5000
    // = 40000 elements are the pointers being stored.
    std::vector<int> values(kThreads * kPerThread);
    std::atomic<int> mismatches{0};
    std::size_t before = LiveHandle32Count();
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < kPerThread; ++i) {
                int* p = &values[t * kPerThread + i];
                std::uint32_t h = PtrToHandle32(p);
                // Each thread appends to its own inner vector and the outer one keeps its size, so
                // the lists need no lock.
                handles[t].push_back(h);
                if (Handle32ToPtr(h) != p)
                    ++mismatches;
                // For i = 0, 3, 6 and so on the handle is given up and taken anew while other
                // threads take theirs. The new handle overwrites the last entry, so each list
                // still ends with 5000 live ones.
                if (i % 3 == 0) {
                    ReleaseHandle32(h);
                    handles[t].back() = PtrToHandle32(p);
                }
            }
        });
    }
    for (auto& thread : threads)
        thread.join();
    EXPECT_EQ(mismatches.load(), 0);
    std::set<std::uint32_t> distinct;
    for (int t = 0; t < kThreads; ++t) {
        for (int i = 0; i < kPerThread; ++i) {
            std::uint32_t h = handles[t][i];
            ASSERT_NE(h, 0u);
            EXPECT_EQ(Handle32ToPtr(h), &values[t * kPerThread + i]);
            distinct.insert(h);
        }
    }
    // A set drops duplicates, so a size below 40000 would mean that two live pointers share a
    // handle.
    EXPECT_EQ(distinct.size(), static_cast<std::size_t>(kThreads * kPerThread));
    EXPECT_EQ(LiveHandle32Count(), before + kThreads * kPerThread);
    for (auto& list : handles)
        for (std::uint32_t h : list)
            ReleaseHandle32(h);
    EXPECT_EQ(LiveHandle32Count(), before);
}
