#include "corvex/Corvex.h"
#include "corvex/CorvexSimulator.h"

#include <atomic>
#include <cstring>
#include <new>

namespace {
std::atomic<int> liveBlocks{0};
}

void* NewMemory(int size)
{
    if (size < 0)
        return nullptr;
    // Zero-filled, so that a block handed on half-written never carries stale bytes. Not calloc
    // (nor malloc and a fill, which the compiler turns into calloc): calloc passes by the
    // allocator's per-thread cache, and the lists asked for per channel, mostly empty, are taken
    // and given back by the thousand.
    const std::size_t bytes = size == 0 ? 1 : static_cast<std::size_t>(size);
    void* block = ::operator new(bytes, std::nothrow);
    if (block != nullptr) {
        std::memset(block, 0, bytes);
        liveBlocks.fetch_add(1, std::memory_order_relaxed);
    }
    return block;
}

void DeleteMemory(void* block)
{
    if (block == nullptr)
        return;
    liveBlocks.fetch_sub(1, std::memory_order_relaxed);
    ::operator delete(block);
}

int CorvexLiveMemoryBlocks()
{
    return liveBlocks.load(std::memory_order_relaxed);
}
