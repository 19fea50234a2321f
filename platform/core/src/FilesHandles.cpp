/*
 * Implements Windows file handles over POSIX descriptors. CreateFileW opens the descriptor and
 * registers a FileObject for it; the other calls look that object up again from the handle, check
 * the access it was opened with and work on its descriptor. A lookup returns a shared pointer, so
 * closing a handle removes it from the table at once, while the descriptor lives on until the last
 * running call lets go. Failures return FALSE or a special value with the last error set, and some
 * calls set it on success too, because their result alone is ambiguous.
 */
#include "FilesInternal.h"
#include "win/Utf.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

using namespace vela_files;

namespace vela_files {

FileObject::~FileObject()
{
    // The descriptor goes with the last user, so a read racing a CloseHandle never meets a
    // descriptor number that was reused meanwhile.
    if (fd >= 0) {
        // The file is removed by the path it was opened with, while the descriptor is still open.
        // That happens when the last handle and the last running call are done with the object,
        // not at the first CloseHandle.
        if (deleteOnClose)
            unlink(path.c_str());
        ::close(fd);
    }
}

// Nothing is closed here, because other threads may still be using the descriptor; the destructor
// does it.
bool FileObject::Close()
{
    return true;
}

}  // namespace vela_files

namespace {

// These two constants are not entries in the handle table. They stand for the running process and
// thread, and closing them succeeds without doing anything.
HANDLE const kCurrentProcess = reinterpret_cast<HANDLE>(static_cast<LONG_PTR>(-1));
HANDLE const kCurrentThread = reinterpret_cast<HANDLE>(static_cast<LONG_PTR>(-2));

// Null means that the handle is unknown or belongs to another kind of object; the last error is
// set by then, so callers just return.
std::shared_ptr<FileObject> FileOf(HANDLE file)
{
    auto object = LookupKernelObjectAs<FileObject>(file);
    if (!object)
        SetLastError(ERROR_INVALID_HANDLE);
    return object;
}

}  // namespace

BOOL CloseHandle(HANDLE handle)
{
    if (handle == kCurrentProcess || handle == kCurrentThread)
        return TRUE;
    // Two failures are told apart: an unknown handle sets ERROR_INVALID_HANDLE, while an object
    // whose own closing failed gives FALSE with no error set here.
    bool closeFailed = false;
    if (!UnregisterKernelHandle(handle, &closeFailed)) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    return closeFailed ? FALSE : TRUE;
}

// Works within the current process alone. The requested access and the inherit flag are ignored,
// so the copy leads to the same object with the same rights and, for files, the same position.
BOOL DuplicateHandle(HANDLE sourceProcess, HANDLE source, HANDLE targetProcess, LPHANDLE target, DWORD, BOOL,
                     DWORD options)
{
    if (sourceProcess != kCurrentProcess || targetProcess != kCurrentProcess) {
        SetLastError(ERROR_NOT_SUPPORTED);
        return FALSE;
    }
    HANDLE copy = DuplicateKernelHandle(source);
    if (copy == nullptr) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    // Without a place to store it nobody could close the copy, so it is released at once.
    if (target)
        *target = copy;
    else
        UnregisterKernelHandle(copy);
    // The source is closed after the copy exists, so the object has a user throughout and is not
    // destroyed in between.
    if (options & DUPLICATE_CLOSE_SOURCE)
        UnregisterKernelHandle(source);
    return TRUE;
}

// Translates the Windows request into open flags, applies the Windows rules that open does not
// know and then registers the descriptor. Share mode, security attributes and template are
// ignored.
HANDLE CreateFileW(LPCWSTR path, DWORD access, DWORD, LPSECURITY_ATTRIBUTES, DWORD disposition,
                   DWORD flagsAndAttributes, HANDLE)
{
    if (path == nullptr || *path == 0) {
        SetLastError(path == nullptr ? ERROR_INVALID_PARAMETER : ERROR_PATH_NOT_FOUND);
        return INVALID_HANDLE_VALUE;
    }
    bool canRead = (access & (GENERIC_READ | GENERIC_ALL | FILE_READ_DATA)) != 0;
    bool canWrite = (access & (GENERIC_WRITE | GENERIC_ALL | FILE_WRITE_DATA | FILE_APPEND_DATA)) != 0;
    int flags = O_CLOEXEC;
    switch (disposition) {
    // O_CREAT with O_EXCL makes the check for an existing file and its creation one step, so two
    // callers cannot both succeed.
    case CREATE_NEW: flags |= O_CREAT | O_EXCL; break;
    case CREATE_ALWAYS: flags |= O_CREAT | O_TRUNC; break;
    case OPEN_EXISTING: break;
    case OPEN_ALWAYS: flags |= O_CREAT; break;
    case TRUNCATE_EXISTING:
        // Emptying a file needs write access in this mode, unlike CREATE_ALWAYS, which is accepted
        // without it.
        if (!canWrite) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return INVALID_HANDLE_VALUE;
        }
        flags |= O_TRUNC;
        break;
    default:
        SetLastError(ERROR_INVALID_PARAMETER);
        return INVALID_HANDLE_VALUE;
    }
    std::string native = NativePath(path);
    struct stat status;
    // Noted before the open, which does not tell whether it created the file. The read-only test
    // and the last error at the end both depend on it.
    bool existed = stat(native.c_str(), &status) == 0;
    if (existed && S_ISDIR(status.st_mode)) {
        // Folders can be opened just for reading, as existing ones and with
        // FILE_FLAG_BACKUP_SEMANTICS, the Windows way to ask for a folder handle.
        if (!(flagsAndAttributes & FILE_FLAG_BACKUP_SEMANTICS) || canWrite || disposition != OPEN_EXISTING) {
            SetLastError(ERROR_ACCESS_DENIED);
            return INVALID_HANDLE_VALUE;
        }
    }
    // Writing to, or truncating, a read-only file is refused as on Windows, root or not.
    if (existed && IsReadOnly(status) && (canWrite || (flags & O_TRUNC)) && disposition != CREATE_NEW) {
        SetLastError(ERROR_ACCESS_DENIED);
        return INVALID_HANDLE_VALUE;
    }
    if (canRead && canWrite)
        flags |= O_RDWR;
    else if (canWrite)
        flags |= O_WRONLY;
    else
        flags |= O_RDONLY;
    if (flagsAndAttributes & FILE_FLAG_WRITE_THROUGH)
        flags |= O_DSYNC;
    if (!canWrite && (flags & O_TRUNC)) {
        // O_TRUNC with O_RDONLY is undefined; CREATE_ALWAYS without write access still empties.
        flags = (flags & ~O_RDONLY) | O_RDWR;
    }
    // The mode of a new file applies to later opens, so a file created as read-only can still be
    // written through this handle.
    mode_t mode = (flagsAndAttributes & FILE_ATTRIBUTE_READONLY) ? 0444 : 0666;
    int fd = open(native.c_str(), flags, mode);
    if (fd < 0) {
        // CREATE_NEW on an existing file ends here, even a read-only one, because the read-only
        // test above lets that case pass. It gets ERROR_FILE_EXISTS, not the ERROR_ALREADY_EXISTS
        // of the general mapping.
        if (errno == EEXIST)
            SetLastError(ERROR_FILE_EXISTS);
        else
            SetLastErrorFromErrno(errno, native);
        return INVALID_HANDLE_VALUE;
    }
    bool deleteOnClose = (flagsAndAttributes & FILE_FLAG_DELETE_ON_CLOSE) != 0;
    // The rights stored are those the caller asked for. When the flags were widened to O_RDWR for
    // truncation, canWrite is still false and WriteFile refuses the handle.
    HANDLE handle = RegisterKernelObject(std::make_shared<FileObject>(fd, native, deleteOnClose, canRead, canWrite));
    // On success the last error tells callers whether the file was there before: CREATE_ALWAYS
    // over an old file returns a valid handle with ERROR_ALREADY_EXISTS. It is set after
    // registering, so that nothing overwrites it.
    bool reportsExisting = existed && (disposition == CREATE_ALWAYS || disposition == OPEN_ALWAYS);
    SetLastError(reportsExisting ? ERROR_ALREADY_EXISTS : ERROR_SUCCESS);
    return handle;
}

HANDLE CreateFileA(LPCSTR path, DWORD access, DWORD shareMode, LPSECURITY_ATTRIBUTES security, DWORD disposition,
                   DWORD flagsAndAttributes, HANDLE templateFile)
{
    return CreateFileW(path ? Utf8ToWide(path).c_str() : nullptr, access, shareMode, security, disposition,
                       flagsAndAttributes, templateFile);
}

// Lends the descriptor, which the object still owns: the caller must not close it and may use it
// just while the handle stays open. A handle that is no file gives -1 and sets no last error here.
int FileHandleDescriptor(HANDLE file)
{
    auto object = LookupKernelObjectAs<FileObject>(file);
    return object ? object->fd : -1;
}

// Reads on until the buffer is full or the data ends, so a short count with TRUE means the end was
// reached. The count is zeroed first, so that early failures leave a defined value.
BOOL ReadFile(HANDLE file, LPVOID buffer, DWORD toRead, LPDWORD read, LPOVERLAPPED overlapped)
{
    if (read)
        *read = 0;
    auto object = FileOf(file);
    if (!object)
        return FALSE;
    if (!object->canRead) {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    if (buffer == nullptr && toRead != 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // The offset comes in two halves: OffsetHigh 1 and Offset 16 make 4294967296 + 16 =
    // 4294967312.
    off_t offset = overlapped ? static_cast<off_t>((static_cast<std::uint64_t>(overlapped->OffsetHigh) << 32) |
                                                   overlapped->Offset)
                              : 0;
    DWORD done = 0;
    auto* bytes = static_cast<char*>(buffer);
    while (done < toRead) {
        // pread takes its own offset and leaves the file position alone, so reads with an
        // OVERLAPPED do not disturb one another. Without it, read starts at the position and
        // advances it.
        ssize_t got = overlapped ? pread(object->fd, bytes + done, toRead - done, offset + done)
                                 : ::read(object->fd, bytes + done, toRead - done);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0) {
            // Bytes from earlier rounds are already in the buffer, so their count is reported
            // despite the failure.
            if (read)
                *read = done;
            SetLastErrorFromErrno(errno);
            return FALSE;
        }
        if (got == 0)
            break;
        done += static_cast<DWORD>(got);
    }
    if (read)
        *read = done;
    if (overlapped) {
        overlapped->Internal = 0;
        overlapped->InternalHigh = done;
        // At the end of the file the two ways differ: a plain read returns TRUE with a count of
        // zero, a read with an OVERLAPPED fails with ERROR_HANDLE_EOF.
        if (done == 0 && toRead != 0) {
            SetLastError(ERROR_HANDLE_EOF);
            return FALSE;
        }
    }
    return TRUE;
}

// The counterpart of ReadFile with the same handling of offsets and interrupted calls. TRUE means
// that the whole buffer was accepted.
BOOL WriteFile(HANDLE file, LPCVOID buffer, DWORD toWrite, LPDWORD written, LPOVERLAPPED overlapped)
{
    if (written)
        *written = 0;
    auto object = FileOf(file);
    if (!object)
        return FALSE;
    if (!object->canWrite) {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    if (buffer == nullptr && toWrite != 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    off_t offset = overlapped ? static_cast<off_t>((static_cast<std::uint64_t>(overlapped->OffsetHigh) << 32) |
                                                   overlapped->Offset)
                              : 0;
    DWORD done = 0;
    const auto* bytes = static_cast<const char*>(buffer);
    while (done < toWrite) {
        ssize_t put = overlapped ? pwrite(object->fd, bytes + done, toWrite - done, offset + done)
                                 : ::write(object->fd, bytes + done, toWrite - done);
        if (put < 0 && errno == EINTR)
            continue;
        // A write that accepts nothing would keep the loop running for ever, so zero ends it and
        // is reported as a full disk.
        if (put <= 0) {
            if (written)
                *written = done;
            SetLastErrorFromErrno(put < 0 ? errno : ENOSPC);
            return FALSE;
        }
        done += static_cast<DWORD>(put);
    }
    if (written)
        *written = done;
    if (overlapped) {
        overlapped->Internal = 0;
        overlapped->InternalHigh = done;
    }
    return TRUE;
}

namespace {

// Works out the absolute target itself, so that a position before the start gets
// ERROR_NEGATIVE_SEEK; lseek would just say EINVAL. From the end of a 100-byte file, a distance of
// -120 gives -20 and is refused.
bool Seek(HANDLE file, std::int64_t distance, DWORD method, std::int64_t* position)
{
    auto object = FileOf(file);
    if (!object)
        return false;
    int whence = method == FILE_BEGIN ? SEEK_SET : method == FILE_CURRENT ? SEEK_CUR : method == FILE_END ? SEEK_END : -1;
    if (whence < 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return false;
    }
    // The start needs no query; for the other two origins lseek with distance 0 returns the origin
    // as an offset. A descriptor that cannot seek, such as a pipe, fails here.
    off_t base = whence == SEEK_SET ? 0 : lseek(object->fd, 0, whence);
    if (base < 0) {
        SetLastErrorFromErrno(errno);
        return false;
    }
    // Targets beyond the end are allowed; the file does not grow until something is written there.
    std::int64_t target = static_cast<std::int64_t>(base) + distance;
    if (target < 0) {
        SetLastError(ERROR_NEGATIVE_SEEK);
        return false;
    }
    off_t result = lseek(object->fd, static_cast<off_t>(target), SEEK_SET);
    if (result < 0) {
        SetLastErrorFromErrno(errno);
        return false;
    }
    *position = result;
    return true;
}

}  // namespace

DWORD SetFilePointer(HANDLE file, LONG distance, PLONG distanceHigh, DWORD method)
{
    // With a high half, the low half has to be taken as unsigned, or its sign would spill into the
    // upper bits. High -1 and low -10 join to 0xFFFFFFFFFFFFFFF6, which is -10; high 1 and low 0
    // are 4294967296. Without a high half, the distance is a plain signed 32-bit number.
    std::int64_t move = distanceHigh ? static_cast<std::int64_t>((static_cast<std::uint64_t>(
                                                                      static_cast<DWORD>(*distanceHigh))
                                                                  << 32) |
                                                                 static_cast<DWORD>(distance))
                                     : static_cast<std::int64_t>(distance);
    std::int64_t position = 0;
    if (!Seek(file, move, method, &position))
        return INVALID_SET_FILE_POINTER;
    if (distanceHigh) {
        *distanceHigh = static_cast<LONG>(static_cast<std::uint64_t>(position) >> 32);
    } else if (position > 0xFFFFFFFELL) {
        // A position a 32-bit result cannot carry fails without moving, as on Windows.
        SetLastError(ERROR_INVALID_PARAMETER);
        return INVALID_SET_FILE_POINTER;
    }
    // A low half of 0xFFFFFFFF looks just like INVALID_SET_FILE_POINTER, so callers tell success
    // by the cleared last error.
    SetLastError(ERROR_SUCCESS);
    return static_cast<DWORD>(position & 0xFFFFFFFFu);
}

BOOL SetFilePointerEx(HANDLE file, LARGE_INTEGER distance, PLARGE_INTEGER newPosition, DWORD method)
{
    std::int64_t position = 0;
    if (!Seek(file, distance.QuadPart, method, &position))
        return FALSE;
    if (newPosition)
        newPosition->QuadPart = position;
    return TRUE;
}

BOOL GetFileSizeEx(HANDLE file, PLARGE_INTEGER size)
{
    auto object = FileOf(file);
    if (!object)
        return FALSE;
    struct stat status;
    if (fstat(object->fd, &status) != 0) {
        SetLastErrorFromErrno(errno);
        return FALSE;
    }
    if (size)
        size->QuadPart = status.st_size;
    return TRUE;
}

// Splits the size in two: 5368709120 bytes give a high half of 1 and a result of 1073741824.
// Callers that pass no sizeHigh see the low 32 bits alone.
DWORD GetFileSize(HANDLE file, LPDWORD sizeHigh)
{
    LARGE_INTEGER size;
    if (!GetFileSizeEx(file, &size))
        return INVALID_FILE_SIZE;
    if (sizeHigh)
        *sizeHigh = static_cast<DWORD>(static_cast<std::uint64_t>(size.QuadPart) >> 32);
    // A file whose low half is 0xFFFFFFFF returns the same value as a failure, so the last error
    // is cleared to tell them apart.
    SetLastError(ERROR_SUCCESS);
    return static_cast<DWORD>(size.QuadPart & 0xFFFFFFFF);
}

// Cuts or extends the file at the current position, so the caller moves the pointer there first.
// Added space reads as zeros.
BOOL SetEndOfFile(HANDLE file)
{
    auto object = FileOf(file);
    if (!object)
        return FALSE;
    if (!object->canWrite) {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    off_t position = lseek(object->fd, 0, SEEK_CUR);
    if (position < 0 || ftruncate(object->fd, position) != 0) {
        SetLastErrorFromErrno(errno);
        return FALSE;
    }
    return TRUE;
}

BOOL FlushFileBuffers(HANDLE file)
{
    auto object = FileOf(file);
    if (!object)
        return FALSE;
    // fsync answers EINVAL for descriptors that have nothing to sync, such as pipes; that counts
    // as success.
    if (fsync(object->fd) != 0 && errno != EINVAL) {
        SetLastErrorFromErrno(errno);
        return FALSE;
    }
    return TRUE;
}

BOOL GetFileTime(HANDLE file, LPFILETIME creation, LPFILETIME lastAccess, LPFILETIME lastWrite)
{
    auto object = FileOf(file);
    if (!object)
        return FALSE;
    struct stat status;
    if (fstat(object->fd, &status) != 0) {
        SetLastErrorFromErrno(errno);
        return FALSE;
    }
    // Each of the three pointers may be null. As in the path calls, the creation time is the inode
    // change time.
    if (creation)
        *creation = FileTimeFromTimespec(status.st_ctim);
    if (lastAccess)
        *lastAccess = FileTimeFromTimespec(status.st_atim);
    if (lastWrite)
        *lastWrite = FileTimeFromTimespec(status.st_mtim);
    return TRUE;
}

// The creation time is ignored, since POSIX has no call to set it. UTIME_OMIT leaves the time of a
// null argument as it is, and the array order is fixed by futimens: access first, then
// modification.
BOOL SetFileTime(HANDLE file, const FILETIME*, const FILETIME* lastAccess, const FILETIME* lastWrite)
{
    auto object = FileOf(file);
    if (!object)
        return FALSE;
    struct timespec times[2];
    times[0] = lastAccess ? TimespecFromFileTime(*lastAccess) : timespec{0, UTIME_OMIT};
    times[1] = lastWrite ? TimespecFromFileTime(*lastWrite) : timespec{0, UTIME_OMIT};
    if (futimens(object->fd, times) != 0) {
        SetLastErrorFromErrno(errno);
        return FALSE;
    }
    return TRUE;
}
