// Reservations of whole pages, remembered by address so that a foreign or repeated release is
// refused instead of unmapping someone else's pages.

#include "win/VirtualMemory.h"

#include <sys/mman.h>

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <map>
#include <mutex>
#include <vector>

namespace {

constexpr std::size_t kPopulatePiece = std::size_t{2} << 20;  // a huge page

// Pages given back in large blocks are kept a while for the next reservations: pages the process
// has written cost only a clearing, where fresh ones cost a fault each and the system's clearing (a
// large site's login gives back 48 MB of device records just before the organisation's copy takes
// tens of megabytes). Kept pages the system may take back when it runs short (MADV_FREE). A
// reservation of any size takes them: the copy's indexes and the tree's blocks, a megabyte or two
// each, are as fresh as the large ones, and on small pages each page costs its own fault.
constexpr std::size_t kKeptLeast = kPopulatePiece;
constexpr std::size_t kKeptMost = std::size_t{96} << 20;
constexpr auto kKeptFor = std::chrono::seconds(10);

using KeptClock = std::chrono::steady_clock;

struct Kept {
    char* at;
    std::size_t bytes;
    KeptClock::time_point since;
};

struct Reservations {
    std::mutex lock;
    std::map<void*, std::size_t> live;  // guarded by lock: address, bytes
    std::vector<Kept> kept;             // guarded by lock
    std::size_t keptBytes = 0;          // guarded by lock
};

std::size_t PageBytes()
{
    static const std::size_t bytes = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
    return bytes;
}

// Under the lock: kept blocks older than kKeptFor leave the list into `expired`, to be unmapped
// once the lock is left.
void TakeExpired(Reservations& all, std::vector<Kept>& expired)
{
    const auto now = KeptClock::now();
    std::erase_if(all.kept, [&](const Kept& k) {
        if (now - k.since < kKeptFor)
            return false;
        all.keptBytes -= k.bytes;
        expired.push_back(k);
        return true;
    });
}

void Unmap(const std::vector<Kept>& blocks)
{
    for (const Kept& k : blocks)
        ::munmap(k.at, k.bytes);
}

// Under the lock: the start of the smallest kept block of at least `length` bytes (a multiple of
// the page), taken out of the list; what is left of it stays kept when it is large enough, else
// goes into `expired`. Null when none is large enough.
char* TakeKept(Reservations& all, std::size_t length, std::vector<Kept>& expired)
{
    auto best = all.kept.end();
    for (auto it = all.kept.begin(); it != all.kept.end(); ++it)
        if (it->bytes >= length && (best == all.kept.end() || it->bytes < best->bytes))
            best = it;
    if (best == all.kept.end())
        return nullptr;
    char* taken = best->at;
    all.keptBytes -= length;
    best->at += length;
    best->bytes -= length;
    if (best->bytes < kKeptLeast) {
        all.keptBytes -= best->bytes;
        if (best->bytes > 0)
            expired.push_back(*best);
        all.kept.erase(best);
    }
    return taken;
}

Reservations& AllReservations()
{
    static Reservations* reservations = new Reservations;
    return *reservations;
}

}  // namespace

namespace {

// Puts the pages in by a write to each that leaves what it holds as it was (zero on a fresh page;
// a committed page keeps its bytes). A write's fault takes only the lock of its own mapping, where
// the kernel's advice to put pages in holds the whole address space's lock while it works: every
// other thread that maps memory or grows its heap waited for it, and a thread that gives way to the
// start, preempted while it held the lock, kept the start's own thread from making its windows for
// tens of milliseconds. A compare-and-swap of zero with zero, not an addition or an or of zero:
// those a compiler may turn into a plain read, which puts in no page.
void PutIn(char* pages, std::size_t bytes)
{
    const std::uintptr_t page = PageBytes();
    const std::uintptr_t end = reinterpret_cast<std::uintptr_t>(pages) + bytes;
    for (std::uintptr_t at = reinterpret_cast<std::uintptr_t>(pages); at < end; at = (at / page + 1) * page) {
        char zero = 0;
        std::atomic_ref<char>(*reinterpret_cast<char*>(at)).compare_exchange_strong(zero, 0, std::memory_order_relaxed);
    }
}

// A range inside one live reservation: its pages put in.
LPVOID Commit(LPVOID address, std::size_t bytes)
{
    Reservations& all = AllReservations();
    auto* from = static_cast<char*>(address);
    {
        std::lock_guard guard(all.lock);
        auto it = all.live.upper_bound(address);
        if (it == all.live.begin())
            return nullptr;
        --it;
        auto* reserved = static_cast<char*>(it->first);
        if (from + bytes > reserved + it->second)
            return nullptr;
    }
    PutIn(from, bytes);
    return address;
}

}  // namespace

LPVOID VirtualAlloc(LPVOID address, SIZE_T bytes, DWORD allocationType, DWORD protect)
{
    if (bytes == 0 || protect != PAGE_READWRITE)
        return nullptr;
    if (allocationType == MEM_COMMIT && address != nullptr)
        return Commit(address, bytes);
    if (address != nullptr || (allocationType != (MEM_RESERVE | MEM_COMMIT) && allocationType != MEM_RESERVE))
        return nullptr;
    const bool commit = (allocationType & MEM_COMMIT) != 0;
    Reservations& all = AllReservations();
    const std::size_t length = (bytes + PageBytes() - 1) / PageBytes() * PageBytes();
    std::vector<Kept> expired;
    char* reused = nullptr;
    {
        std::lock_guard guard(all.lock);
        TakeExpired(all, expired);
        // Kept pages are cleared as they are taken: only what is committed at once takes them.
        if (commit)
            reused = TakeKept(all, length, expired);
        if (reused != nullptr)
            all.live[reused] = length;
    }
    Unmap(expired);
    if (reused != nullptr) {
        std::memset(reused, 0, length);
        return reused;
    }
    void* pages = ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (pages == MAP_FAILED)
        return nullptr;
    ::madvise(pages, bytes, MADV_HUGEPAGE);
    if (commit)
        PutIn(static_cast<char*>(pages), bytes);
    std::lock_guard guard(all.lock);
    all.live[pages] = bytes;
    return pages;
}

BOOL VirtualFree(LPVOID address, SIZE_T bytes, DWORD freeType)
{
    if (address == nullptr || bytes != 0 || freeType != MEM_RELEASE)
        return FALSE;
    Reservations& all = AllReservations();
    const std::size_t pageBytes = PageBytes();
    std::vector<Kept> expired;
    {
        std::lock_guard guard(all.lock);
        auto it = all.live.find(address);
        if (it == all.live.end())
            return FALSE;
        const std::size_t length = (it->second + pageBytes - 1) / pageBytes * pageBytes;
        all.live.erase(it);
        TakeExpired(all, expired);
        if (length >= kKeptLeast && all.keptBytes + length <= kKeptMost) {
            ::madvise(address, length, MADV_FREE);
            all.kept.push_back({static_cast<char*>(address), length, KeptClock::now()});
            all.keptBytes += length;
        } else {
            expired.push_back({static_cast<char*>(address), length, {}});
        }
    }
    Unmap(expired);
    return TRUE;
}
