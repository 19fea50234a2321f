// Reservations of whole pages, remembered by address so that a foreign or repeated release is
// refused instead of unmapping someone else's pages.

#include "win/VirtualMemory.h"

#include <sys/mman.h>

#include <algorithm>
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

}  // namespace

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
