#include "model/FLNodeHeap.h"

#include <algorithm>
#include <atomic>
#include <cstddef>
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
// A thread takes fresh room from the blocks this much at a time, and makes its nodes in it
// without the lock: a large site's copy makes its devices on two threads, which took turns on the
// lock for each of a hundred thousand nodes. A thread's rest is at most this much.
constexpr std::size_t kPiece = 64 * 1024;

struct FreePlace {
    FreePlace* next;
};

// Fresh room not handed to a thread yet, noted at its own start.
struct LeftRoom {
    LeftRoom* next;
    char* end;
};

struct Heap {
    std::mutex lock;
    // Written under lock. Read without it only to pass the lock by when a size has no place: a
    // place freed meanwhile is missed once, and fresh room serves instead.
    std::atomic<FreePlace*> freeBySize[kLargest / kGrain + 1] = {};
    std::size_t nextBlock = kFirstBlock;  // guarded by lock
    // guarded by lock: the rests of blocks, and what threads left of their room when they ended
    LeftRoom* left = nullptr;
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

// The fresh room one thread makes its nodes in; what is left of it when the thread ends goes back
// to the heap.
struct ThreadRoom {
    char* unused = nullptr;
    char* end = nullptr;

    ~ThreadRoom()
    {
        if (static_cast<std::size_t>(end - unused) < sizeof(LeftRoom))
            return;
        Heap& heap = TheHeap();
        std::lock_guard guard(heap.lock);
        heap.left = new (unused) LeftRoom{heap.left, end};
    }
};

thread_local ThreadRoom threadRoom;

// Under the heap's lock: the thread's room cut from the start of [at, end), at least `size` bytes;
// what is past it, when it can hold a note, is kept as room left.
void Cut(Heap& heap, ThreadRoom& room, char* at, char* end, std::size_t size)
{
    char* cut = at + std::min<std::size_t>(std::max(kPiece, size), end - at);
    room.unused = at;
    room.end = cut;
    if (static_cast<std::size_t>(end - cut) >= sizeof(LeftRoom))
        heap.left = new (cut) LeftRoom{heap.left, end};
}

// Fresh room of at least `size` bytes for this thread; its old rest, smaller than the node, stays
// unused. False when out of memory.
bool TakeRoom(Heap& heap, ThreadRoom& room, std::size_t size)
{
    std::size_t blockBytes = 0;
    {
        std::lock_guard guard(heap.lock);
        while (heap.left != nullptr) {
            LeftRoom* left = heap.left;
            heap.left = left->next;
            char* at = reinterpret_cast<char*>(left);
            if (char* end = left->end; static_cast<std::size_t>(end - at) >= size) {
                Cut(heap, room, at, end, size);
                return true;
            }
        }
        blockBytes = heap.nextBlock;
        if (heap.nextBlock < kLargestBlock)
            heap.nextBlock *= 2;
    }
    // The block's pages are put in without the lock held: the other threads go on meanwhile.
    auto* block = static_cast<char*>(VirtualAlloc(nullptr, blockBytes, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE));
    if (block == nullptr)
        return false;
    std::lock_guard guard(heap.lock);
    Cut(heap, room, block, block + blockBytes, size);
    return true;
}

}  // namespace

namespace FLNodeHeap {

void* Allocate(std::size_t bytes) noexcept
{
    const std::size_t size = Rounded(bytes);
    if (!kOwnHeap || size > kLargest)
        return ::operator new(bytes, std::nothrow);
    Heap& heap = TheHeap();
    std::atomic<FreePlace*>& places = heap.freeBySize[size / kGrain];
    if (places.load(std::memory_order_relaxed) != nullptr) {
        std::lock_guard guard(heap.lock);
        if (FreePlace* place = places.load(std::memory_order_relaxed)) {
            places.store(place->next, std::memory_order_relaxed);
            return place;
        }
    }
    ThreadRoom& room = threadRoom;
    if (static_cast<std::size_t>(room.end - room.unused) < size && !TakeRoom(heap, room, size))
        return nullptr;
    void* node = room.unused;
    room.unused += size;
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
    std::atomic<FreePlace*>& places = heap.freeBySize[size / kGrain];
    places.store(new (node) FreePlace{places.load(std::memory_order_relaxed)}, std::memory_order_relaxed);
}

}  // namespace FLNodeHeap
