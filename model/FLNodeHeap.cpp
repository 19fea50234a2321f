#include "model/FLNodeHeap.h"

#include <mutex>
#include <new>

#include "win/VirtualMemory.h"

namespace {

// Under the address sanitizer nodes stay on the general heap, where it sees a node used after its
// delete, or never deleted.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kOwnHeap = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kOwnHeap = false;
#else
constexpr bool kOwnHeap = true;
#endif
#else
constexpr bool kOwnHeap = true;
#endif

constexpr std::size_t kGrain = alignof(std::max_align_t);
// Nodes are a few hundred bytes to a few kilobytes; anything larger is the general heap's.
constexpr std::size_t kLargest = 8192;
// Blocks grow from a small site's few nodes to two huge pages a block.
constexpr std::size_t kFirstBlock = 256 * 1024;
constexpr std::size_t kLargestBlock = 4 * 1024 * 1024;

struct FreePlace {
    FreePlace* next;
};

struct Heap {
    std::mutex lock;
    FreePlace* freeBySize[kLargest / kGrain + 1] = {};  // guarded by lock
    char* unused = nullptr;                             // guarded by lock: the current block's rest
    char* blockEnd = nullptr;                           // guarded by lock
    std::size_t nextBlock = kFirstBlock;                // guarded by lock
};

// Never destroyed: nodes of static objects are deleted after static heaps would be.
Heap& TheHeap()
{
    static Heap* heap = new Heap;
    return *heap;
}

std::size_t Rounded(std::size_t bytes)
{
    return bytes == 0 ? kGrain : (bytes + kGrain - 1) / kGrain * kGrain;
}

}  // namespace

namespace FLNodeHeap {

void* Allocate(std::size_t bytes) noexcept
{
    const std::size_t size = Rounded(bytes);
    if (!kOwnHeap || size > kLargest)
        return ::operator new(bytes, std::nothrow);
    Heap& heap = TheHeap();
    std::lock_guard guard(heap.lock);
    FreePlace*& places = heap.freeBySize[size / kGrain];
    if (places != nullptr) {
        FreePlace* place = places;
        places = place->next;
        return place;
    }
    if (static_cast<std::size_t>(heap.blockEnd - heap.unused) < size) {
        // The old block's rest, smaller than one node, stays unused.
        void* block = VirtualAlloc(nullptr, heap.nextBlock, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
        if (block == nullptr)
            return nullptr;
        heap.unused = static_cast<char*>(block);
        heap.blockEnd = heap.unused + heap.nextBlock;
        if (heap.nextBlock < kLargestBlock)
            heap.nextBlock *= 2;
    }
    void* node = heap.unused;
    heap.unused += size;
    return node;
}

void Free(void* node, std::size_t bytes) noexcept
{
    if (node == nullptr)
        return;
    const std::size_t size = Rounded(bytes);
    if (!kOwnHeap || size > kLargest) {
        ::operator delete(node);
        return;
    }
    Heap& heap = TheHeap();
    std::lock_guard guard(heap.lock);
    FreePlace*& places = heap.freeBySize[size / kGrain];
    places = new (node) FreePlace{places};
}

}  // namespace FLNodeHeap
