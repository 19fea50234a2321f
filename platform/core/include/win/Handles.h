#pragma once
// Pointers in 32-bit fields. Records that cross a file, the device-logic boundary or a plug-in keep
// 32-bit fields where the original program stored a pointer; on this 64-bit platform such a field
// holds a handle of this one process-wide table instead. Both sides of a boundary use the table.

#include <cstdint>

// Stores a pointer and gives a non-zero handle for it (0 for a null pointer).
std::uint32_t PtrToHandle32(void* pointer);

// The pointer a live handle stands for; nullptr for 0, a released or an unknown handle.
void* Handle32ToPtr(std::uint32_t handle);

template <class T>
T* Handle32ToPtrAs(std::uint32_t handle)
{
    return static_cast<T*>(Handle32ToPtr(handle));
}

// Releases a handle and gives back the pointer it stood for (nullptr when it was not live).
// The owner of the pointer frees it; a released handle is never valid again until reused
// many generations later.
void* ReleaseHandle32(std::uint32_t handle);

// Live handles, for tests and leak reports.
std::size_t LiveHandle32Count();
