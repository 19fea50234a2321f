/*
 * Carries out path-based Windows file calls with POSIX system calls. A call turns its wide path
 * into a native one with NativePath, runs stat, open, rename or the like, and turns a failing
 * errno into a Windows last error, so errno has to be read before another call can change it. The
 * helpers in vela_files for errors, times, attributes and the read-only test also serve the
 * handle, search and C run-time code. Read-only means a mode without write bits; delete, copy and
 * move test it themselves, because unlink and rename go by the permissions of the folder and not
 * of the file.
 */
#include "FilesInternal.h"
#include "win/Utf.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/statvfs.h>
#include <unistd.h>
#include <vector>

using namespace vela_files;

namespace vela_files {

// Several errno values share one Windows code, so the mapping cannot be reversed. ENOENT becomes
// ERROR_FILE_NOT_FOUND here whatever part of the path is missing; SetLastErrorFromErrno refines
// that when it has the path.
DWORD ErrorFromErrno(int error)
{
    switch (error) {
    case 0:
        return ERROR_SUCCESS;
    case ENOENT:
        return ERROR_FILE_NOT_FOUND;
    case ENOTDIR:
        return ERROR_PATH_NOT_FOUND;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:
    case ETXTBSY:
        return ERROR_ACCESS_DENIED;
    case EEXIST:
        return ERROR_ALREADY_EXISTS;
    case ENOTEMPTY:
        return ERROR_DIR_NOT_EMPTY;
    case ENOSPC:
    case EDQUOT:
        return ERROR_DISK_FULL;
    case EMFILE:
    case ENFILE:
        return ERROR_TOO_MANY_OPEN_FILES;
    case ENAMETOOLONG:
        return ERROR_FILENAME_EXCED_RANGE;
    case EBADF:
        return ERROR_INVALID_HANDLE;
    case EINVAL:
        return ERROR_INVALID_PARAMETER;
    case ENOMEM:
        return ERROR_NOT_ENOUGH_MEMORY;
    case EXDEV:
        return ERROR_NOT_SAME_DEVICE;
    case EBUSY:
        return ERROR_SHARING_VIOLATION;
    case ELOOP:
        return ERROR_BAD_PATHNAME;
    case ENOSYS:
    case EOPNOTSUPP:
        return ERROR_NOT_SUPPORTED;
    default:
        return ERROR_INVALID_FUNCTION;
    }
}

// ENOENT does not say whether the last name or a folder above it is missing, while Windows has a
// code for each. For "/a/b/c.txt" the parent "/a/b" is looked up: if it is no folder the code
// becomes ERROR_PATH_NOT_FOUND, otherwise ERROR_FILE_NOT_FOUND stays. The error comes in by value,
// so the stat below may overwrite errno without harm to the result.
void SetLastErrorFromErrno(int error, const std::string& path)
{
    DWORD code = ErrorFromErrno(error);
    if (error == ENOENT && !path.empty()) {
        std::size_t slash = path.find_last_of('/');
        // "name" has the working folder as its parent and "/name" the root; cutting the latter at
        // its slash would leave an empty string that stat rejects.
        std::string parent = slash == std::string::npos ? "." : (slash == 0 ? "/" : path.substr(0, slash));
        struct stat status;
        if (stat(parent.c_str(), &status) != 0 || !S_ISDIR(status.st_mode))
            code = ERROR_PATH_NOT_FOUND;
    }
    SetLastError(code);
}

// 100-ns intervals between 1601-01-01 and 1970-01-01.
constexpr std::int64_t kUnixEpochAsFileTime = 116444736000000000LL;

// A FILETIME counts 100-ns steps from 1601. One second and 500 ns after 1970 give
// 116444736000000000 + 10000000 + 5 = 116444736010000005; a remainder below 100 ns is dropped.
FILETIME FileTimeFromTimespec(const struct timespec& time)
{
    std::int64_t value = kUnixEpochAsFileTime + static_cast<std::int64_t>(time.tv_sec) * 10000000LL + time.tv_nsec / 100;
    // The two halves are unsigned, so a time before 1601 is held at zero; split as it is, it would
    // read as one in the far future.
    if (value < 0)
        value = 0;
    FILETIME out;
    out.dwLowDateTime = static_cast<DWORD>(value & 0xFFFFFFFFu);
    out.dwHighDateTime = static_cast<DWORD>(static_cast<std::uint64_t>(value) >> 32);
    return out;
}

// The reverse of FileTimeFromTimespec, used when times are set through a handle.
struct timespec TimespecFromFileTime(const FILETIME& time)
{
    std::int64_t value = static_cast<std::int64_t>((static_cast<std::uint64_t>(time.dwHighDateTime) << 32) |
                                                   time.dwLowDateTime) -
                         kUnixEpochAsFileTime;
    struct timespec out;
    out.tv_sec = value / 10000000LL;
    out.tv_nsec = (value % 10000000LL) * 100;
    // Division rounds towards zero, so times before 1970 can leave a negative remainder, which
    // timespec does not allow. A value of -1 first gives 0 s and -100 ns, and becomes -1 s and
    // 999999900 ns.
    if (out.tv_nsec < 0) {
        out.tv_nsec += 1000000000L;
        out.tv_sec -= 1;
    }
    return out;
}

// Looks at the mode alone and not at who is asking, so the answer is the same for root, whom the
// write bits do not stop.
bool IsReadOnly(const struct stat& status)
{
    return (status.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0;
}

// The umask() call can read the mask only by setting a new one, which other threads creating files
// would notice. The kernel's status text gives it without that; 022 is the fallback when the file
// or the line is missing.
mode_t ProcessUmask()
{
    std::FILE* status = std::fopen("/proc/self/status", "re");
    if (status == nullptr)
        return 022;
    mode_t mask = 022;
    char line[256];
    while (std::fgets(line, sizeof line, status) != nullptr) {
        unsigned value = 0;
        // The value is octal, and the blank in the format also matches the tab after the colon:
        // "0022" is read as 022, which is 18.
        if (std::sscanf(line, "Umask: %o", &value) == 1) {
            mask = static_cast<mode_t>(value & 0777);
            break;
        }
    }
    std::fclose(status);
    return mask;
}

// Expects the bare name and not a path, because the hidden test looks at its first character.
// ".profile" with mode 0444 gives ARCHIVE, READONLY and HIDDEN together. FILE_ATTRIBUTE_NORMAL is
// returned just when no other bit applies, as for a writable device.
DWORD AttributesOf(std::string_view name, const struct stat& status)
{
    DWORD attributes = 0;
    if (S_ISDIR(status.st_mode))
        attributes |= FILE_ATTRIBUTE_DIRECTORY;
    else if (S_ISREG(status.st_mode))
        attributes |= FILE_ATTRIBUTE_ARCHIVE;
    if (IsReadOnly(status))
        attributes |= FILE_ATTRIBUTE_READONLY;
    // "." fails the length test and ".." the comparison, so neither folder entry counts as hidden.
    if (name.size() > 1 && name[0] == '.' && name != "..")
        attributes |= FILE_ATTRIBUTE_HIDDEN;
    return attributes == 0 ? FILE_ATTRIBUTE_NORMAL : attributes;
}

}  // namespace vela_files

namespace {

// Trailing slashes go first, so "/a/b/" gives "b" and not an empty name. The root "/" does give an
// empty name, which AttributesOf accepts as not hidden.
std::string BaseName(const std::string& path)
{
    std::string trimmed = path;
    while (trimmed.size() > 1 && trimmed.back() == '/')
        trimmed.pop_back();
    std::size_t slash = trimmed.find_last_of('/');
    return slash == std::string::npos ? trimmed : trimmed.substr(slash + 1);
}

// The shared first step of the calls that need an existing path. It follows links, so a link whose
// target is gone counts as missing. On failure the last error is already set and callers just
// return their own failure value.
bool StatPath(LPCWSTR path, std::string* native, struct stat* status)
{
    if (path == nullptr || *path == 0) {
        SetLastError(path == nullptr ? ERROR_INVALID_PARAMETER : ERROR_PATH_NOT_FOUND);
        return false;
    }
    *native = NativePath(path);
    if (stat(native->c_str(), status) != 0) {
        SetLastErrorFromErrno(errno, *native);
        return false;
    }
    return true;
}

void SplitSize(std::uint64_t size, DWORD* high, DWORD* low)
{
    *high = static_cast<DWORD>(size >> 32);
    *low = static_cast<DWORD>(size & 0xFFFFFFFFu);
}

}  // namespace

DWORD GetFileAttributesW(LPCWSTR path)
{
    std::string native;
    struct stat status;
    if (!StatPath(path, &native, &status))
        return INVALID_FILE_ATTRIBUTES;
    return AttributesOf(BaseName(native), status);
}

DWORD GetFileAttributesA(LPCSTR path)
{
    // The converted string is a temporary that lives until the whole call has returned. Keeping
    // its c_str() in a variable first would leave a dangling pointer.
    return GetFileAttributesW(path ? Utf8ToWide(path).c_str() : nullptr);
}

BOOL GetFileAttributesExW(LPCWSTR path, GET_FILEEX_INFO_LEVELS level, LPVOID information)
{
    if (level != GetFileExInfoStandard || information == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    std::string native;
    struct stat status;
    if (!StatPath(path, &native, &status))
        return FALSE;
    auto* data = static_cast<WIN32_FILE_ATTRIBUTE_DATA*>(information);
    data->dwFileAttributes = AttributesOf(BaseName(native), status);
    // The creation field is filled from st_ctim, the time of the last inode change, so a chmod
    // also moves it.
    data->ftCreationTime = FileTimeFromTimespec(status.st_ctim);
    data->ftLastAccessTime = FileTimeFromTimespec(status.st_atim);
    data->ftLastWriteTime = FileTimeFromTimespec(status.st_mtim);
    // A folder's st_size is a detail of the file system, so folders report zero.
    SplitSize(S_ISDIR(status.st_mode) ? 0 : static_cast<std::uint64_t>(status.st_size), &data->nFileSizeHigh,
              &data->nFileSizeLow);
    return TRUE;
}

// Just the read-only bit has an effect; other attributes are accepted and ignored. With mode 0644,
// setting it gives 0444. Clearing it under a mask of 022 adds 0200 and gives 0644 again. A file
// that already has a write bit keeps its mode when the flag is clear.
BOOL SetFileAttributesW(LPCWSTR path, DWORD attributes)
{
    std::string native;
    struct stat status;
    if (!StatPath(path, &native, &status))
        return FALSE;
    mode_t mode = status.st_mode & 07777;
    if (attributes & FILE_ATTRIBUTE_READONLY) {
        mode &= ~static_cast<mode_t>(S_IWUSR | S_IWGRP | S_IWOTH);
    } else if (IsReadOnly(status)) {
        // Give back the write bits the process would give a new file.
        mode |= (S_IWUSR | S_IWGRP | S_IWOTH) & ~ProcessUmask();
        // A mask that takes away all write bits would leave the file read-only although the caller
        // asked for the opposite, so the owner's bit is set in any case.
        mode |= S_IWUSR;
    }
    if (chmod(native.c_str(), mode) != 0) {
        SetLastErrorFromErrno(errno, native);
        return FALSE;
    }
    return TRUE;
}

BOOL PathFileExistsW(LPCWSTR path)
{
    return GetFileAttributesW(path) != INVALID_FILE_ATTRIBUTES;
}

BOOL PathFileExistsA(LPCSTR path)
{
    return GetFileAttributesA(path) != INVALID_FILE_ATTRIBUTES;
}

BOOL PathIsDirectoryW(LPCWSTR path)
{
    DWORD attributes = GetFileAttributesW(path);
    // INVALID_FILE_ATTRIBUTES has all bits set, the directory bit too, so without the first test a
    // missing path would pass as a folder.
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

// Makes one level and no missing parents. The mode 0777 is narrowed by the process mask, and the
// security attributes are ignored.
BOOL CreateDirectoryW(LPCWSTR path, LPSECURITY_ATTRIBUTES)
{
    if (path == nullptr || *path == 0) {
        SetLastError(ERROR_PATH_NOT_FOUND);
        return FALSE;
    }
    std::string native = NativePath(path);
    if (mkdir(native.c_str(), 0777) != 0) {
        // With mkdir, ENOENT speaks of a missing parent and not of the new folder. Passing ENOTDIR
        // instead yields ERROR_PATH_NOT_FOUND without another look at the parent.
        SetLastErrorFromErrno(errno == ENOENT ? ENOTDIR : errno, native);
        return FALSE;
    }
    return TRUE;
}

BOOL CreateDirectoryA(LPCSTR path, LPSECURITY_ATTRIBUTES security)
{
    return CreateDirectoryW(path ? Utf8ToWide(path).c_str() : nullptr, security);
}

BOOL RemoveDirectoryW(LPCWSTR path)
{
    std::string native = NativePath(path);
    if (native.empty()) {
        SetLastError(ERROR_PATH_NOT_FOUND);
        return FALSE;
    }
    if (rmdir(native.c_str()) != 0) {
        // A path that names a file gets ERROR_DIRECTORY, which differs from the general mapping of
        // ENOTDIR. ENOENT is then set again with the path, so that a missing parent is told apart
        // from a missing folder.
        SetLastError(errno == ENOTDIR ? ERROR_DIRECTORY : ErrorFromErrno(errno));
        if (errno == ENOENT)
            SetLastErrorFromErrno(errno, native);
        return FALSE;
    }
    return TRUE;
}

// The checks have to come before unlink, which would remove a read-only file as long as its folder
// is writable. They look at the target of a link, while unlink removes the link itself.
BOOL DeleteFileW(LPCWSTR path)
{
    std::string native;
    struct stat status;
    if (!StatPath(path, &native, &status))
        return FALSE;
    // Windows refuses to delete folders and read-only files here.
    if (S_ISDIR(status.st_mode) || IsReadOnly(status)) {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    if (unlink(native.c_str()) != 0) {
        SetLastErrorFromErrno(errno, native);
        return FALSE;
    }
    return TRUE;
}

BOOL DeleteFileA(LPCSTR path)
{
    return DeleteFileW(path ? Utf8ToWide(path).c_str() : nullptr);
}

namespace {

// Copies until read reports the end. A write may take just part of a block: of 65536 bytes read
// and 40000 written, the inner loop sends the other 25536 from offset 40000. Calls interrupted by
// a signal are repeated.
bool CopyDescriptor(int from, int to)
{
    std::vector<char> buffer(1 << 16);
    for (;;) {
        ssize_t got = read(from, buffer.data(), buffer.size());
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return false;
        if (got == 0)
            return true;
        for (ssize_t done = 0; done < got;) {
            ssize_t put = write(to, buffer.data() + done, static_cast<std::size_t>(got - done));
            if (put < 0 && errno == EINTR)
                continue;
            if (put <= 0)
                return false;
            done += put;
        }
    }
}

// Copies a regular file with its mode and times; a partly written target is removed.
BOOL CopyNative(const std::string& from, const std::string& to, bool failIfExists)
{
    // Source and target are both examined before anything is opened for writing, because O_TRUNC
    // empties the target at once.
    struct stat source;
    if (stat(from.c_str(), &source) != 0) {
        SetLastErrorFromErrno(errno, from);
        return FALSE;
    }
    if (S_ISDIR(source.st_mode)) {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    struct stat target;
    bool targetExisted = stat(to.c_str(), &target) == 0;
    if (targetExisted) {
        if (failIfExists) {
            SetLastError(ERROR_FILE_EXISTS);
            return FALSE;
        }
        // Equal device and inode numbers mean both paths lead to one file, perhaps through a link.
        // Opening it with O_TRUNC would empty the source before it is read.
        if (S_ISDIR(target.st_mode) || IsReadOnly(target) ||
            (target.st_dev == source.st_dev && target.st_ino == source.st_ino)) {
            SetLastError(S_ISDIR(target.st_mode) || IsReadOnly(target) ? ERROR_ACCESS_DENIED : ERROR_SHARING_VIOLATION);
            return FALSE;
        }
    }
    int in = open(from.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0) {
        SetLastErrorFromErrno(errno, from);
        return FALSE;
    }
    // O_EXCL covers the gap between the stat above and this open: a target that appears in between
    // makes open fail with EEXIST and is not overwritten.
    int flags = O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | (failIfExists ? O_EXCL : 0);
    // The owner's write bit is there while the copy runs. A source of mode 0444 is created as 0644
    // and gets 0444 back through fchmod at the end.
    int out = open(to.c_str(), flags, (source.st_mode & 07777) | S_IWUSR);
    if (out < 0) {
        // Saved first, since close may change errno.
        int error = errno;
        close(in);
        if (error == EEXIST)
            SetLastError(ERROR_FILE_EXISTS);
        else
            SetLastErrorFromErrno(error, to);
        return FALSE;
    }
    bool copied = CopyDescriptor(in, out);
    int error = errno;
    if (copied) {
        // The times are set after the last write, which would otherwise move the modification time
        // again. The results are not checked, so a file system that refuses times or modes does
        // not fail the copy.
        struct timespec times[2] = {source.st_atim, source.st_mtim};
        futimens(out, times);
        fchmod(out, source.st_mode & 07777);
    }
    close(in);
    // Some file systems report a failed write as late as close, so that counts as a failed copy
    // too. An earlier error is kept, as it names the first cause.
    if (close(out) != 0 && copied) {
        copied = false;
        error = errno;
    }
    if (!copied) {
        unlink(to.c_str());
        SetLastErrorFromErrno(error, to);
        return FALSE;
    }
    return TRUE;
}

}  // namespace

BOOL CopyFileW(LPCWSTR existing, LPCWSTR target, BOOL failIfExists)
{
    if (existing == nullptr || target == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    return CopyNative(NativePath(existing), NativePath(target), failIfExists != FALSE);
}

// Tries a rename and falls back to copy and delete across file systems. The lstat calls look at a
// link itself, because rename moves the link and not what it points to.
BOOL MoveFileExW(LPCWSTR existing, LPCWSTR target, DWORD flags)
{
    if (existing == nullptr || target == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if (flags & MOVEFILE_DELAY_UNTIL_REBOOT) {
        SetLastError(ERROR_NOT_SUPPORTED);
        return FALSE;
    }
    std::string from = NativePath(existing);
    std::string to = NativePath(target);
    struct stat source;
    if (lstat(from.c_str(), &source) != 0) {
        SetLastErrorFromErrno(errno, from);
        return FALSE;
    }
    struct stat current;
    bool targetExists = lstat(to.c_str(), &current) == 0;
    // A target that is the source itself is not in the way. On a file system that ignores case,
    // renaming "a.txt" to "A.txt" finds the source under the new name and has to go through.
    bool sameEntry = targetExists && current.st_dev == source.st_dev && current.st_ino == source.st_ino;
    if (targetExists && !sameEntry) {
        // Windows replaces only files, and only when asked to.
        if (!(flags & MOVEFILE_REPLACE_EXISTING)) {
            SetLastError(ERROR_ALREADY_EXISTS);
            return FALSE;
        }
        // The rename call would replace a read-only file, or an empty folder with a folder,
        // without complaint, so these cases are refused before it.
        if (S_ISDIR(current.st_mode) || S_ISDIR(source.st_mode) || IsReadOnly(current)) {
            SetLastError(ERROR_ACCESS_DENIED);
            return FALSE;
        }
    }
    if (rename(from.c_str(), to.c_str()) == 0) {
        // sync() writes out pending data of all file systems, so this flag can take long on a busy
        // machine.
        if (flags & MOVEFILE_WRITE_THROUGH)
            sync();
        return TRUE;
    }
    // EXDEV means that the two paths lie on different file systems. Folders are not copied, so
    // moving one there fails with ERROR_NOT_SAME_DEVICE.
    if (errno != EXDEV || !(flags & MOVEFILE_COPY_ALLOWED) || S_ISDIR(source.st_mode)) {
        SetLastErrorFromErrno(errno, to);
        return FALSE;
    }
    // Overwriting is allowed here because the flags were already checked against an existing
    // target above.
    if (!CopyNative(from, to, false))
        return FALSE;
    // The source goes after the copy is complete. If it cannot be removed, the call fails and both
    // files remain.
    if (unlink(from.c_str()) != 0) {
        SetLastErrorFromErrno(errno, from);
        return FALSE;
    }
    return TRUE;
}

BOOL MoveFileW(LPCWSTR existing, LPCWSTR target)
{
    // Without MOVEFILE_REPLACE_EXISTING an existing target makes the move fail.
    return MoveFileExW(existing, target, MOVEFILE_COPY_ALLOWED);
}

namespace {

// The file system that holds the folder (none or "" the working folder); false with the last
// error set when it cannot be asked.
bool StatFileSystem(LPCWSTR folder, struct statvfs& info)
{
    std::string native = (folder == nullptr || *folder == 0) ? std::string(".") : NativePath(folder);
    // An empty native path is taken as the root, since statvfs would reject an empty string.
    if (native.empty())
        native.push_back('/');
    if (statvfs(native.c_str(), &info) != 0) {
        SetLastErrorFromErrno(errno, native);
        return false;
    }
    return true;
}

}  // namespace

BOOL GetDiskFreeSpaceExW(LPCWSTR folder, PULARGE_INTEGER freeToCaller, PULARGE_INTEGER totalBytes,
                         PULARGE_INTEGER totalFreeBytes)
{
    struct statvfs info;
    if (!StatFileSystem(folder, info))
        return FALSE;
    // The block counts are in units of f_frsize; f_bsize steps in just when that is zero. One
    // million blocks of 4096 bytes make 4096000000 bytes.
    std::uint64_t unit = info.f_frsize ? info.f_frsize : info.f_bsize;
    // f_bavail leaves out blocks reserved for root, so this figure can be lower than the total
    // free space, which uses f_bfree.
    if (freeToCaller)
        freeToCaller->QuadPart = unit * info.f_bavail;
    if (totalBytes)
        totalBytes->QuadPart = unit * info.f_blocks;
    if (totalFreeBytes)
        totalFreeBytes->QuadPart = unit * info.f_bfree;
    return TRUE;
}

BOOL GetDiskFreeSpaceW(LPCWSTR root, LPDWORD sectorsPerCluster, LPDWORD bytesPerSector, LPDWORD freeClusters,
                       LPDWORD totalClusters)
{
    struct statvfs info;
    if (!StatFileSystem(root, info))
        return FALSE;
    const std::uint64_t unit = info.f_frsize ? info.f_frsize : info.f_bsize;
    // The results are 32 bits wide, so blocks are grouped until the count fits. 5000000000 blocks
    // give 5000000000 / 4294967295 + 1 = 2 blocks per cluster and so 2500000000 clusters. Smaller
    // file systems get 1. The product of the three figures stays the size, apart from a last
    // partial cluster.
    const std::uint64_t blocksPerCluster = info.f_blocks / 0xFFFFFFFFull + 1;
    if (sectorsPerCluster)
        *sectorsPerCluster = static_cast<DWORD>(blocksPerCluster);
    if (bytesPerSector)
        *bytesPerSector = static_cast<DWORD>(unit);
    if (freeClusters)
        *freeClusters = static_cast<DWORD>(info.f_bavail / blocksPerCluster);
    if (totalClusters)
        *totalClusters = static_cast<DWORD>(info.f_blocks / blocksPerCluster);
    return TRUE;
}

// With a number given, just the name is built and no file is touched. With zero, a free number is
// searched and an empty file is left behind to hold the name. The caller's buffer must have room
// for MAX_PATH characters.
UINT GetTempFileNameW(LPCWSTR folder, LPCWSTR prefix, UINT unique, LPWSTR tempFileName)
{
    if (folder == nullptr || tempFileName == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    std::wstring base = folder;
    if (!base.empty() && base.back() != L'\\' && base.back() != L'/')
        base += L'/';
    std::wstring pre = prefix ? std::wstring(prefix).substr(0, 3) : std::wstring();
    auto nameFor = [&](UINT number) {
        // The number is cut to 16 bits, so four digits and the terminator fit. Folder "/tmp",
        // prefix "report" and number 0x1A2B give "/tmp/rep1A2B.TMP".
        wchar_t hex[8];
        std::swprintf(hex, 8, L"%X", number & 0xFFFFu);
        return base + pre + hex + L".TMP";
    };
    if (unique != 0) {
        std::wstring name = nameFor(unique);
        if (name.size() >= MAX_PATH) {
            SetLastError(ERROR_FILENAME_EXCED_RANGE);
            return 0;
        }
        std::copy(name.begin(), name.end(), tempFileName);
        tempFileName[name.size()] = 0;
        return unique & 0xFFFFu;
    }
    // Process id and a stack address just spread the starting points, so that callers seldom try
    // the same names. What makes a name unique is O_EXCL below.
    UINT start = static_cast<UINT>(getpid() ^ static_cast<UINT>(reinterpret_cast<std::uintptr_t>(&base))) & 0xFFFFu;
    for (UINT i = 0; i < 0x10000u; ++i) {
        UINT number = ((start + i) & 0xFFFFu);
        // Zero is the failure result, so it cannot be handed out as a number.
        if (number == 0)
            continue;
        std::wstring name = nameFor(number);
        if (name.size() >= MAX_PATH) {
            SetLastError(ERROR_FILENAME_EXCED_RANGE);
            return 0;
        }
        std::string native = NativePath(name.c_str());
        int fd = open(native.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0) {
            close(fd);
            std::copy(name.begin(), name.end(), tempFileName);
            tempFileName[name.size()] = 0;
            return number;
        }
        // A taken name is worth another try. Other errors, such as a missing folder, would come
        // back for each number, so the search stops.
        if (errno != EEXIST) {
            SetLastErrorFromErrno(errno, native);
            return 0;
        }
    }
    SetLastError(ERROR_FILE_EXISTS);
    return 0;
}
