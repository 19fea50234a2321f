#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <sys/resource.h>
#include <unistd.h>

#include "ProgramHeaps.h"

namespace {

long PageFaultsSoFar()
{
    rusage use{};
    ::getrusage(RUSAGE_SELF, &use);
    return use.ru_minflt + use.ru_majflt;
}

// The start's way of using its heap: many small blocks, each written once made. Ends the (fresh)
// process with 0 when the page faults taken meet `fewEnough`, telling their count.
[[noreturn]] void WriteSmallBlocksAfterSetUp(std::size_t startHeapBytes, bool (*fewEnough)(long))
{
    SetUpProgramHeaps(startHeapBytes);
    const long before = PageFaultsSoFar();
    constexpr std::size_t kBlock = 200;
    for (std::size_t written = 0; written < 3u << 20; written += kBlock) {
        void* block = std::malloc(kBlock);
        std::memset(block, 0x5a, kBlock);
    }
    const long faults = PageFaultsSoFar() - before;
    std::fprintf(stderr, "page faults: %ld\n", faults);
    ::_exit(fewEnough(faults) ? 0 : 1);
}

}  // namespace

// Three megabytes of small blocks written right after the set-up find their pages in: each fresh
// page written otherwise costs the start a fault. Without the pages put in, the same writes fault
// once a page (the measure sees them). Each case runs in a fresh process: the heap's set-up is the
// program's, once, before anything else uses the heap.
TEST(ProgramHeaps, TheStartsFirstBlocksFindTheirPagesIn)
{
#ifdef VELA_SANITIZED
    GTEST_SKIP() << "a sanitizer's allocator takes the place of the C library's heap";
#endif
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(WriteSmallBlocksAfterSetUp(kStartHeapBytes, [](long faults) { return faults < 16; }),
                ::testing::ExitedWithCode(0), "");
    EXPECT_EXIT(WriteSmallBlocksAfterSetUp(0, [](long faults) { return faults > 500; }), ::testing::ExitedWithCode(0),
                "");
}
