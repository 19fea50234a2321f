// Reservations of whole pages, remembered by address so that a foreign or repeated release is
// refused instead of unmapping someone else's pages.

#include "win/VirtualMemory.h"

#include <sys/mman.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <mutex>

namespace {

constexpr std::size_t kPopulatePiece = std::size_t{2} << 20;  // a huge page

struct Reservations {
    std::mutex lock;
    std::map<void*, std::size_t> live;  // guarded by lock: address, bytes
};

Reservations& AllReservations()
{
    static Reservations* reservations = new Reservations;
    return *reservations;
}

// The C library gives each further thread heap a reservation of this size at an address aligned to
// it, readable and writable as far as the heap has grown, the rest inaccessible.
constexpr std::uintptr_t kThreadHeapBytes = std::uintptr_t{64} << 20;

// The heap's reservation around `inside`: its mappings, anonymous and without gaps, begin at the
// aligned address below it and end one reservation further, the first of them holding `inside`.
bool IsThreadHeapReservation(std::uintptr_t base, std::uintptr_t inside)
{
    std::FILE* maps = std::fopen("/proc/self/maps", "r");
    if (maps == nullptr)
        return false;
    std::uintptr_t covered = base;  // the reservation is mapped from base up to here
    bool holdsInside = false, foreign = false;
    char line[512];
    while (!foreign && std::fgets(line, sizeof line, maps) != nullptr) {
        unsigned long long from = 0, to = 0, offset = 0, inode = 0;
        char protection[8] = {}, device[16] = {};
        int pathAt = 0;
        if (std::sscanf(line, "%llx-%llx %7s %llx %15s %llu %n", &from, &to, protection, &offset, device, &inode,
                        &pathAt) < 6)
            continue;
        if (to <= base || from >= base + kThreadHeapBytes)
            continue;
        const bool anonymous = inode == 0 && (pathAt == 0 || line[pathAt] == '\n' || line[pathAt] == '\0');
        if (from != covered || !anonymous || protection[3] != 'p')
            foreign = true;
        if (from <= inside && inside < to)
            holdsInside = from == base && protection[0] == 'r' && protection[1] == 'w';
        covered = to;
    }
    std::fclose(maps);
    return !foreign && holdsInside && covered == base + kThreadHeapBytes;
}

}  // namespace

bool UseHugePagesForThreadHeap()
{
#ifdef VELA_SANITIZED
    // A sanitizer's allocator keeps its heap its own way; its guard pages must stay as they are.
    return false;
#else
    void* probe = std::malloc(1);
    if (probe == nullptr)
        return false;
    const auto inside = reinterpret_cast<std::uintptr_t>(probe);
    std::free(probe);
    const std::uintptr_t base = inside & ~(kThreadHeapBytes - 1);
    if (!IsThreadHeapReservation(base, inside))
        return false;
    // A huge page is put in only where its whole span is writable: the heap grows its writable part
    // a few pages at a time, so the reservation is made writable whole (nothing is put in before a
    // write; the library's later growth finds its pages writable already).
    auto* heap = reinterpret_cast<void*>(base);
    return ::mprotect(heap, kThreadHeapBytes, PROT_READ | PROT_WRITE) == 0 &&
           ::madvise(heap, kThreadHeapBytes, MADV_HUGEPAGE) == 0;
#endif
}

LPVOID VirtualAlloc(LPVOID address, SIZE_T bytes, DWORD allocationType, DWORD protect)
{
    if (address != nullptr || bytes == 0 || allocationType != (MEM_RESERVE | MEM_COMMIT) || protect != PAGE_READWRITE)
        return nullptr;
    void* pages = ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (pages == MAP_FAILED)
        return nullptr;
    // Either advice may be refused (no huge pages, an older kernel); the pages then come as they
    // are first written. They are put in a piece at a time: the kernel holds the address space's
    // lock while it puts pages in, and every other thread that maps memory or grows its heap waits
    // for it (a block of tens of megabytes held them a fifth of a second).
    ::madvise(pages, bytes, MADV_HUGEPAGE);
    for (std::size_t at = 0; at < bytes; at += kPopulatePiece)
        ::madvise(static_cast<char*>(pages) + at, std::min(kPopulatePiece, bytes - at), MADV_POPULATE_WRITE);
    Reservations& all = AllReservations();
    std::lock_guard guard(all.lock);
    all.live[pages] = bytes;
    return pages;
}

BOOL VirtualFree(LPVOID address, SIZE_T bytes, DWORD freeType)
{
    if (address == nullptr || bytes != 0 || freeType != MEM_RELEASE)
        return FALSE;
    Reservations& all = AllReservations();
    std::size_t length = 0;
    {
        std::lock_guard guard(all.lock);
        auto it = all.live.find(address);
        if (it == all.live.end())
            return FALSE;
        length = it->second;
        all.live.erase(it);
    }
    ::munmap(address, length);
    return TRUE;
}
