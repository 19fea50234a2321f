#include "corvex/Corvex.h"
#include "corvex/CorvexSimulator.h"

#include <atomic>
#include <cstdlib>

namespace {
std::atomic<int> liveBlocks{0};
}

void* NewMemory(int size)
{
    if (size < 0)
        return nullptr;
    // Zero-filled, so that a block handed on half-written never carries stale bytes.
    void* block = std::calloc(1, size == 0 ? 1 : static_cast<std::size_t>(size));
    if (block != nullptr)
        liveBlocks.fetch_add(1, std::memory_order_relaxed);
    return block;
}

void DeleteMemory(void* block)
{
    if (block == nullptr)
        return;
    liveBlocks.fetch_sub(1, std::memory_order_relaxed);
    std::free(block);
}

int CorvexLiveMemoryBlocks()
{
    return liveBlocks.load(std::memory_order_relaxed);
}
