/*
 * Serves Windows file mappings from mmap. CreateFileMappingW wraps a descriptor, either a
 * duplicate of an open file's or a fresh memfd, in an object reached through a kernel handle, and
 * MapViewOfFile maps ranges of it. One lock guards two tables: names that lead back to live
 * objects, and views keyed by base address. Each view holds its own reference to the object, so a
 * mapping outlives its handles and its descriptor closes with the last reference.
 */
#include "FilesInternal.h"
#include "win/Utf.h"

#include <cerrno>
#include <fcntl.h>
#include <map>
#include <sys/mman.h>
#include <unistd.h>
#include <unordered_map>

using namespace vela_files;

namespace {

// Views must start on this boundary, as on Windows, so code that works here works there.
constexpr std::uint64_t kAllocationGranularity = 65536;

// Close is not overridden, so closing the last handle just drops the registry's reference and
// mapped views go on working.
class MappingObject : public KernelObject {
public:
    MappingObject(int fd, std::uint64_t size, bool writable, bool copyOnWrite, std::wstring name)
        : fd(fd), size(size), writable(writable), copyOnWrite(copyOnWrite), name(std::move(name))
    {
    }
    ~MappingObject() override;

    const int fd;
    // In bytes, fixed at creation and never zero. MapViewOfFile checks ranges against this value,
    // not against the file's current length.
    const std::uint64_t size;
    // True for PAGE_READWRITE alone; without it MapViewOfFile refuses a shared write view.
    const bool writable;
    // Makes every view private, including those opened just for reading.
    const bool copyOnWrite;
    const std::wstring name;
};

struct MappingTables {
    std::mutex lock;
    // Named mappings: a name lives while any handle or view keeps its object. Guarded by lock.
    std::unordered_map<std::wstring, std::weak_ptr<MappingObject>> named;
    // Views by base address, each keeping its mapping object alive. Guarded by lock.
    std::map<std::uintptr_t, std::pair<std::size_t, std::shared_ptr<MappingObject>>> views;
};

MappingTables& Tables()
{
    // Never destroyed, because a named mapping released late in process exit still takes this lock
    // in its destructor.
    static MappingTables* tables = new MappingTables;
    return *tables;
}

MappingObject::~MappingObject()
{
    if (!name.empty()) {
        MappingTables& tables = Tables();
        std::lock_guard guard(tables.lock);
        auto found = tables.named.find(name);
        // This object's own weak pointer has expired by now. An entry that is still live belongs
        // to a newer mapping that took the name while this destructor waited for the lock, and
        // must stay.
        if (found != tables.named.end() && found->second.expired())
            tables.named.erase(found);
    }
    ::close(fd);
}

}  // namespace

HANDLE CreateFileMappingW(HANDLE file, LPSECURITY_ATTRIBUTES, DWORD protect, DWORD maximumSizeHigh,
                          DWORD maximumSizeLow, LPCWSTR name)
{
    // The protection is in the low byte and the SEC_ flags lie above it: PAGE_READWRITE |
    // SEC_COMMIT is 0x08000004 and leaves 0x04.
    DWORD page = protect & 0xFF;
    if (page != PAGE_READONLY && page != PAGE_READWRITE && page != PAGE_WRITECOPY) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    std::uint64_t requested = (static_cast<std::uint64_t>(maximumSizeHigh) << 32) | maximumSizeLow;
    std::wstring key = name ? name : L"";
    MappingTables& tables = Tables();
    // Held to the end, so that finding the name free and storing the new object are one step and
    // two threads cannot each create the same name.
    std::lock_guard guard(tables.lock);
    if (!key.empty()) {
        auto found = tables.named.find(key);
        if (found != tables.named.end()) {
            if (auto existing = found->second.lock()) {
                HANDLE handle = RegisterKernelObject(existing);
                // Set after registering: the handle is good, and this code is how the caller
                // learns that it got an existing mapping. The size and protection it asked for are
                // not applied.
                SetLastError(ERROR_ALREADY_EXISTS);
                return handle;
            }
        }
    }
    int fd = -1;
    std::uint64_t size = requested;
    bool writable = page == PAGE_READWRITE;
    if (file == INVALID_HANDLE_VALUE) {
        // Memory without a file has no length to fall back on, so the caller must give one.
        if (requested == 0) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return nullptr;
        }
        fd = memfd_create("vela-mapping", MFD_CLOEXEC);
        if (fd < 0 || ftruncate(fd, static_cast<off_t>(requested)) != 0) {
            // Read errno before close, which may overwrite it.
            SetLastErrorFromErrno(errno);
            if (fd >= 0)
                ::close(fd);
            return nullptr;
        }
    } else {
        auto source = LookupKernelObjectAs<FileObject>(file);
        if (!source) {
            SetLastError(ERROR_INVALID_HANDLE);
            return nullptr;
        }
        // Every mapping needs read access. Write access matters to PAGE_READWRITE alone, as
        // changes under PAGE_WRITECOPY stay in private pages.
        if (!source->canRead || (writable && !source->canWrite)) {
            SetLastError(ERROR_ACCESS_DENIED);
            return nullptr;
        }
        struct stat status;
        if (fstat(source->fd, &status) != 0) {
            SetLastErrorFromErrno(errno);
            return nullptr;
        }
        std::uint64_t fileSize = static_cast<std::uint64_t>(status.st_size);
        if (requested == 0)
            size = fileSize;
        // Reached for an empty file with no size given; mmap rejects a length of zero.
        if (size == 0) {
            SetLastError(ERROR_FILE_INVALID);
            return nullptr;
        }
        if (size > fileSize) {
            // Windows grows the file to the mapping's size; a read-only mapping cannot.
            if (!writable) {
                SetLastError(ERROR_NOT_ENOUGH_MEMORY);
                return nullptr;
            }
            if (ftruncate(source->fd, static_cast<off_t>(size)) != 0) {
                SetLastErrorFromErrno(errno);
                return nullptr;
            }
        }
        // The mapping owns a duplicate, so the caller may close the file handle while the mapping
        // lives on.
        fd = fcntl(source->fd, F_DUPFD_CLOEXEC, 0);
        if (fd < 0) {
            SetLastErrorFromErrno(errno);
            return nullptr;
        }
    }
    auto object = std::make_shared<MappingObject>(fd, size, writable, page == PAGE_WRITECOPY, key);
    // Also replaces an expired entry whose object has not yet run its destructor's cleanup.
    if (!key.empty())
        tables.named[key] = object;
    HANDLE handle = RegisterKernelObject(std::move(object));
    // Clears any older code, so that a new mapping cannot be mistaken for ERROR_ALREADY_EXISTS.
    SetLastError(ERROR_SUCCESS);
    return handle;
}

HANDLE OpenFileMappingW(DWORD, BOOL, LPCWSTR name)
{
    if (name == nullptr || *name == 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    MappingTables& tables = Tables();
    std::lock_guard guard(tables.lock);
    auto found = tables.named.find(name);
    // An expired entry counts as no mapping. While a view remains, lock() succeeds even with no
    // handle open, and the object gets a new one.
    std::shared_ptr<MappingObject> existing = found == tables.named.end() ? nullptr : found->second.lock();
    if (!existing) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return nullptr;
    }
    return RegisterKernelObject(existing);
}

LPVOID MapViewOfFile(HANDLE mapping, DWORD access, DWORD offsetHigh, DWORD offsetLow, SIZE_T bytes)
{
    auto object = LookupKernelObjectAs<MappingObject>(mapping);
    if (!object) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    std::uint64_t offset = (static_cast<std::uint64_t>(offsetHigh) << 32) | offsetLow;
    if (offset % kAllocationGranularity != 0) {
        SetLastError(ERROR_MAPPED_ALIGNMENT);
        return nullptr;
    }
    // The first test keeps size - offset from wrapping below zero. With size 100000 and offset
    // 65536, 34464 bytes remain: asking for 40000 fails, and 0 means all 34464. Offset equal to
    // size with 0 bytes would be an empty view.
    if (offset > object->size || (bytes != 0 && bytes > object->size - offset) ||
        (bytes == 0 && offset == object->size)) {
        SetLastError(ERROR_ACCESS_DENIED);
        return nullptr;
    }
    // FILE_MAP_ALL_ACCESS contains the copy bit on Windows, so that exact mask is taken as shared
    // writing instead.
    bool copy = (access & FILE_MAP_COPY) && access != FILE_MAP_ALL_ACCESS;
    bool write = copy || (access & FILE_MAP_WRITE) != 0;
    if (write && !copy && !object->writable) {
        SetLastError(ERROR_ACCESS_DENIED);
        return nullptr;
    }
    std::size_t length = bytes != 0 ? bytes : static_cast<std::size_t>(object->size - offset);
    int protection = PROT_READ | (write ? PROT_WRITE : 0);
    int flags = (copy || object->copyOnWrite) ? MAP_PRIVATE : MAP_SHARED;
    void* address = mmap(nullptr, length, protection, flags, object->fd, static_cast<off_t>(offset));
    if (address == MAP_FAILED) {
        SetLastErrorFromErrno(errno);
        return nullptr;
    }
    MappingTables& tables = Tables();
    std::lock_guard guard(tables.lock);
    tables.views[reinterpret_cast<std::uintptr_t>(address)] = {length, std::move(object)};
    return address;
}

BOOL UnmapViewOfFile(LPCVOID address)
{
    std::shared_ptr<MappingObject> keep; // released after the lock, as it may take the lock itself
    std::size_t length = 0;
    {
        MappingTables& tables = Tables();
        std::lock_guard guard(tables.lock);
        auto found = tables.views.find(reinterpret_cast<std::uintptr_t>(address));
        if (found == tables.views.end()) {
            SetLastError(ERROR_INVALID_ADDRESS);
            return FALSE;
        }
        length = found->second.first;
        keep = std::move(found->second.second);
        // Erased before munmap: once the range is unmapped, another thread's mmap may receive the
        // same address and record its own view there.
        tables.views.erase(found);
    }
    munmap(const_cast<void*>(address), length);
    return TRUE;
}

BOOL FlushViewOfFile(LPCVOID address, SIZE_T bytes)
{
    std::uintptr_t base = 0;
    std::size_t length = 0;
    {
        MappingTables& tables = Tables();
        std::lock_guard guard(tables.lock);
        // The address may lie inside a view. upper_bound gives the first base above it, so the
        // entry before is the only view that can contain it; the length check below decides
        // whether it does.
        auto found = tables.views.upper_bound(reinterpret_cast<std::uintptr_t>(address));
        if (found == tables.views.begin()) {
            SetLastError(ERROR_INVALID_ADDRESS);
            return FALSE;
        }
        --found;
        base = found->first;
        length = found->second.first;
    }
    std::uintptr_t start = reinterpret_cast<std::uintptr_t>(address);
    if (start >= base + length) {
        SetLastError(ERROR_INVALID_ADDRESS);
        return FALSE;
    }
    std::uintptr_t page = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
    // msync needs a page-aligned start. With 4096-byte pages, flushing 100 bytes at offset 5000 of
    // a 10000-byte view syncs offsets 4096 to 5100.
    std::uintptr_t alignedStart = start & ~(page - 1);
    std::uintptr_t end = bytes == 0 ? base + length : std::min<std::uintptr_t>(start + bytes, base + length);
    if (msync(reinterpret_cast<void*>(alignedStart), end - alignedStart, MS_SYNC) != 0) {
        SetLastErrorFromErrno(errno);
        return FALSE;
    }
    return TRUE;
}
