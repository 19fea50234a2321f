/*
 * Implements the FindFirstFile family as a snapshot. StartFind reads the whole folder, keeps the
 * entries that match the pattern, sorts them and stores them in a kernel object behind the
 * returned handle. NextFound then hands them out one at a time, and the W and A functions differ
 * just in how they convert the pattern and fill the result. Files created after the first call do
 * not show up, and FindClose releases the handle.
 */
#include "FilesInternal.h"
#include "win/Utf.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <vector>

using namespace vela_files;

namespace {

struct FoundEntry {
    std::wstring name;
    std::wstring sortKey;  // the name folded, so that sorting folds each name once
    DWORD attributes;
    FILETIME creation, access, write;
    std::uint64_t size;
};

// The index and the entries change together under the lock, so two threads sharing one handle get
// different entries.
class FindObject : public KernelObject {
public:
    std::vector<FoundEntry> entries;
    std::size_t next = 0; // guarded by lock
    std::mutex lock;
};

// Folds character by character and keeps the length; the result serves for sorting and is not
// shown to callers.
std::wstring Folded(const std::wstring& name)
{
    std::wstring folded(name.size(), L'\0');
    std::transform(name.begin(), name.end(), folded.begin(), FoldCase);
    return folded;
}

void FillW(const FoundEntry& entry, WIN32_FIND_DATAW* data)
{
    std::memset(data, 0, sizeof *data);
    data->dwFileAttributes = entry.attributes;
    data->ftCreationTime = entry.creation;
    data->ftLastAccessTime = entry.access;
    data->ftLastWriteTime = entry.write;
    data->nFileSizeHigh = static_cast<DWORD>(entry.size >> 32);
    data->nFileSizeLow = static_cast<DWORD>(entry.size & 0xFFFFFFFFu);
    // Longer names are cut. The memset above has already put the terminator behind the last copied
    // character.
    std::size_t n = std::min<std::size_t>(entry.name.size(), MAX_PATH - 1);
    std::copy_n(entry.name.data(), n, data->cFileName);
}

void FillA(const FoundEntry& entry, WIN32_FIND_DATAA* data)
{
    std::memset(data, 0, sizeof *data);
    data->dwFileAttributes = entry.attributes;
    data->ftCreationTime = entry.creation;
    data->ftLastAccessTime = entry.access;
    data->ftLastWriteTime = entry.write;
    data->nFileSizeHigh = static_cast<DWORD>(entry.size >> 32);
    data->nFileSizeLow = static_cast<DWORD>(entry.size & 0xFFFFFFFFu);
    std::string name = WideToUtf8(entry.name);
    // The limit here is in bytes of UTF-8, not characters, and leaves one byte for the terminator
    // that the memcpy takes along.
    name.resize(Utf8PrefixLength(name, MAX_PATH - 1));
    std::memcpy(data->cFileName, name.c_str(), name.size() + 1);
}

// Starts a search: the entries of the pattern's folder whose names match its last part.
HANDLE StartFind(LPCWSTR pattern, FoundEntry* first)
{
    if (pattern == nullptr || *pattern == 0) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return INVALID_HANDLE_VALUE;
    }
    std::wstring text = pattern;
    // Either separator ends the folder part. "logs\*.txt" splits into "logs\" and "*.txt"; a bare
    // "*.txt" searches the working folder.
    std::size_t slash = text.find_last_of(L"\\/");
    std::wstring folderPart = slash == std::wstring::npos ? std::wstring() : text.substr(0, slash + 1);
    std::wstring namePattern = slash == std::wstring::npos ? text : text.substr(slash + 1);
    // A pattern that ends in a separator names no entry to look for, so it is refused and not
    // taken as "everything".
    if (namePattern.empty()) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return INVALID_HANDLE_VALUE;
    }
    std::string folder = folderPart.empty() ? std::string(".") : NativePath(folderPart.c_str());
    if (folder.empty())
        folder = "/";
    DIR* dir = opendir(folder.c_str());
    if (dir == nullptr) {
        // A missing folder is a path error here; ERROR_FILE_NOT_FOUND is left for a folder without
        // a match.
        SetLastError(errno == ENOENT || errno == ENOTDIR ? ERROR_PATH_NOT_FOUND : ErrorFromErrno(errno));
        return INVALID_HANDLE_VALUE;
    }
    auto object = std::make_shared<FindObject>();
    // Each entry is looked at from the open folder: a folder of hundreds of files would otherwise
    // have its whole path looked up again for every one of them.
    const int folderFd = dirfd(dir);
    while (dirent* entry = readdir(dir)) {
        std::wstring name = Utf8ToWide(entry->d_name);
        if (!WildcardMatch(namePattern, name))
            continue;
        struct stat status;
        // The first call follows links. A link whose target is gone fails there and is then
        // described by the link itself, so it still appears in the listing.
        if (fstatat(folderFd, entry->d_name, &status, 0) != 0 &&
            fstatat(folderFd, entry->d_name, &status, AT_SYMLINK_NOFOLLOW) != 0)
            continue; // vanished meanwhile
        FoundEntry found;
        // The key is made before the name is moved away on the next line.
        found.sortKey = Folded(name);
        found.name = std::move(name);
        found.attributes = AttributesOf(entry->d_name, status);
        found.creation = FileTimeFromTimespec(status.st_ctim);
        found.access = FileTimeFromTimespec(status.st_atim);
        found.write = FileTimeFromTimespec(status.st_mtim);
        found.size = S_ISDIR(status.st_mode) ? 0 : static_cast<std::uint64_t>(status.st_size);
        object->entries.push_back(std::move(found));
    }
    // This also closes folderFd, which belongs to the open folder, so the lookups above have to be
    // finished.
    closedir(dir);
    if (object->entries.empty()) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return INVALID_HANDLE_VALUE;
    }
    // readdir gives entries in no fixed order. Sorting by the folded name makes the order
    // repeatable and independent of case.
    std::sort(object->entries.begin(), object->entries.end(),
              [](const FoundEntry& a, const FoundEntry& b) { return a.sortKey < b.sortKey; });
    *first = std::move(object->entries[0]);
    // Entry 0 has just been moved out to the caller, so the next call starts with entry 1.
    object->next = 1;
    return RegisterKernelObject(std::move(object));
}

// The shared pointer keeps the search alive until this call ends, even if another thread closes
// the handle meanwhile.
bool NextFound(HANDLE find, FoundEntry* out)
{
    auto object = LookupKernelObjectAs<FindObject>(find);
    if (!object) {
        SetLastError(ERROR_INVALID_HANDLE);
        return false;
    }
    std::lock_guard guard(object->lock);
    if (object->next >= object->entries.size()) {
        // The normal end of a search. The index stays where it is, so further calls give the same
        // answer.
        SetLastError(ERROR_NO_MORE_FILES);
        return false;
    }
    // Each entry is handed out once.
    *out = std::move(object->entries[object->next++]);
    return true;
}

}  // namespace

HANDLE FindFirstFileW(LPCWSTR pattern, LPWIN32_FIND_DATAW data)
{
    FoundEntry first;
    HANDLE find = StartFind(pattern, &first);
    // A null data pointer is accepted; the entry then counts as handed out all the same.
    if (find != INVALID_HANDLE_VALUE && data)
        FillW(first, data);
    return find;
}

BOOL FindNextFileW(HANDLE find, LPWIN32_FIND_DATAW data)
{
    FoundEntry entry;
    if (!NextFound(find, &entry))
        return FALSE;
    if (data)
        FillW(entry, data);
    return TRUE;
}

HANDLE FindFirstFileA(LPCSTR pattern, LPWIN32_FIND_DATAA data)
{
    FoundEntry first;
    HANDLE find = StartFind(pattern ? Utf8ToWide(pattern).c_str() : nullptr, &first);
    if (find != INVALID_HANDLE_VALUE && data)
        FillA(first, data);
    return find;
}

BOOL FindNextFileA(HANDLE find, LPWIN32_FIND_DATAA data)
{
    FoundEntry entry;
    if (!NextFound(find, &entry))
        return FALSE;
    if (data)
        FillA(entry, data);
    return TRUE;
}

BOOL FindClose(HANDLE find)
{
    // The type is checked first, so that a file handle passed here by mistake is refused and stays
    // open.
    if (!LookupKernelObjectAs<FindObject>(find) || !UnregisterKernelHandle(find)) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    return TRUE;
}
