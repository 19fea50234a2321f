#include "ProgramHeaps.h"

#include <cstdint>
#include <cstdlib>

#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>

namespace {

// The most a thread's heap takes at all: each is writable whole from its start.
constexpr int kHeapGrowthStep = 64 << 20;
// Where the C library's own threshold for mapping a block apart ends as blocks are given back.
constexpr int kMappedApartFrom = 32 << 20;

}  // namespace

void SetUpProgramHeaps(std::size_t startHeapBytes)
{
    // A thread's heap was made writable a few pages at a time as it grew, a system call each time
    // that held every other thread's page faults behind it: a large site's parse on four threads,
    // and the sessions built behind the login, spent more time in those steps than in their work.
    // Heaps now grow in large steps; their pages still count only once written.
    ::mallopt(M_TOP_PAD, kHeapGrowthStep);
    // Setting the step also stops the threshold above which a block is mapped apart from moving up
    // as large blocks are given back: each played frame's pixels would then be fresh pages. Large
    // blocks come from the heaps, as they did once the threshold had moved.
    ::mallopt(M_MMAP_THRESHOLD, kMappedApartFrom);
    // The first write to a fresh page costs a fault (some 25 us on a virtual machine, more than the
    // writing): the start wrote a thousand of its heap's pages one by one before the main window.
    // They are put in by one call while the heap is unused beyond them. The block given back joins
    // the heap's free top, which keeps the growth step, so the pages stay for the next allocations.
    if (startHeapBytes == 0)
        return;
    void* block = std::malloc(startHeapBytes);
    if (block == nullptr)
        return;
    const auto page = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
    const auto at = reinterpret_cast<std::uintptr_t>(block);
    const std::uintptr_t from = (at + page - 1) / page * page;
    const std::uintptr_t to = (at + startHeapBytes) / page * page;
    // An older kernel refuses the advice: the pages then come as they are first written.
    if (to > from)
        ::madvise(reinterpret_cast<void*>(from), to - from, MADV_POPULATE_WRITE);
    std::free(block);
}
