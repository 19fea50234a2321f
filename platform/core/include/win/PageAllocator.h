#pragma once
// An allocator for the containers of a large site's records: a block of 128 KB or more (what the
// heap would map for itself, a fault per page as it is first written) gets pages of its own
// (VirtualAlloc), put in at once; a smaller block comes from the heap. Reserve what is about to be
// written: every page of a large block is put in.

#include "win/VirtualMemory.h"

#include <cstddef>
#include <limits>
#include <new>

template <class T>
struct PageAllocator {
    using value_type = T;
    static constexpr std::size_t kOwnPages = std::size_t{1} << 17;

    PageAllocator() = default;
    template <class U>
    PageAllocator(const PageAllocator<U>&) noexcept
    {}

    T* allocate(std::size_t count)
    {
        if (count > std::numeric_limits<std::size_t>::max() / sizeof(T))
            throw std::bad_array_new_length();
        const std::size_t bytes = count * sizeof(T);
        if (bytes >= kOwnPages)
            if (void* pages = VirtualAlloc(nullptr, bytes, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE))
                return static_cast<T*>(pages);
        return static_cast<T*>(::operator new(bytes));
    }

    void deallocate(T* block, std::size_t count) noexcept
    {
        // A large block the system refused came from the heap: the release then refuses it too.
        if (count * sizeof(T) >= kOwnPages && VirtualFree(block, 0, MEM_RELEASE))
            return;
        ::operator delete(block);
    }

    template <class U>
    bool operator==(const PageAllocator<U>&) const noexcept
    {
        return true;
    }
};
