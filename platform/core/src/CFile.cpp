/*
 * Wraps Win32 file handles and directory searches in MFC-style classes, and turns system errors
 * into CFileException causes with fixed English texts. CFile::Open reports failure through its
 * return value and an optional exception object, while the reading, writing, seeking and length
 * calls throw through ThrowLastError. The handle and the close-on-delete flag together decide what
 * the destructor does. CFileFind reads one entry ahead: FindFile fetches the first match, and
 * FindNextFile must run once before the getters have an entry to describe.
 */
#include "mfc/CFile.h"

#include <algorithm>
#include <cwchar>

namespace {

struct CauseText {
    int cause;
    const wchar_t* text;
};

// GetErrorMessage searches this table by cause. OsErrorToException never yields removeCurrentDir,
// directoryFull or lockViolation, so those texts appear only when a thrower names the cause
// itself.
constexpr CauseText kCauseTexts[] = {
    {CFileException::none, L"No error occurred."},
    {CFileException::genericException, L"An unspecified error occurred."},
    {CFileException::fileNotFound, L"The file could not be located."},
    {CFileException::badPath, L"All or part of the path is invalid."},
    {CFileException::tooManyOpenFiles, L"The permitted number of open files was exceeded."},
    {CFileException::accessDenied, L"The file could not be accessed."},
    {CFileException::invalidFile, L"There was an attempt to use an invalid file handle."},
    {CFileException::removeCurrentDir, L"The current working directory cannot be removed."},
    {CFileException::directoryFull, L"There are no more directory entries."},
    {CFileException::badSeek, L"There was an error trying to set the file pointer."},
    {CFileException::hardIO, L"There was a hardware error."},
    {CFileException::sharingViolation, L"The file is in use."},
    {CFileException::lockViolation, L"There was an attempt to lock a region that was already locked."},
    {CFileException::diskFull, L"The disk is full."},
    {CFileException::endOfFile, L"The end of file was reached."},
};

// The size counts characters including the terminator. A longer text is cut and still returns
// TRUE: with size 5, "The disk is full." becomes "The " and a NUL.
BOOL CopyMessage(const wchar_t* text, LPWSTR buffer, UINT size)
{
    if (buffer == nullptr || size == 0)
        return FALSE;
    // Size is at least 1 here, so the subtraction cannot wrap round to a huge count.
    std::size_t n = std::min<std::size_t>(std::wcslen(text), size - 1);
    std::wmemcpy(buffer, text, n);
    buffer[n] = 0;
    return TRUE;
}

// Gives the index just past the last slash of either kind: 5 for "C:\a\b.txt", 0 when there is no
// slash, and the full length when the path ends in one.
std::size_t NameStart(const CString& path)
{
    std::wstring_view text(path.GetString(), static_cast<std::size_t>(path.GetLength()));
    std::size_t slash = text.find_last_of(L"\\/");
    return slash == std::wstring_view::npos ? 0 : slash + 1;
}

CString FileNameOf(const CString& path)
{
    return path.Mid(static_cast<int>(NameStart(path)));
}

// The folder is removed first, so a dot in a folder name does not count. Only the last extension
// goes: "a.tar.gz" gives "a.tar", and ".profile" gives an empty title.
CString TitleOf(const CString& path)
{
    CString name = FileNameOf(path);
    int dot = name.ReverseFind(L'.');
    return dot < 0 ? name : name.Left(dot);
}

}  // namespace

BOOL CException::GetErrorMessage(LPWSTR buffer, UINT size, UINT* helpContext) const
{
    if (helpContext)
        *helpContext = 0;
    return CopyMessage(L"An unspecified error occurred.", buffer, size);
}

// Several system errors share one cause, for example an existing file and a denied access both
// become accessDenied. Code that must tell them apart has to look at m_lOsError, which keeps the
// original number.
int CFileException::OsErrorToException(LONG osError)
{
    switch (static_cast<DWORD>(osError)) {
    case ERROR_SUCCESS: return none;
    case ERROR_FILE_NOT_FOUND: return fileNotFound;
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_NAME:
    case ERROR_BAD_PATHNAME:
    case ERROR_FILENAME_EXCED_RANGE: return badPath;
    case ERROR_TOO_MANY_OPEN_FILES: return tooManyOpenFiles;
    case ERROR_ACCESS_DENIED:
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS: return accessDenied;
    case ERROR_INVALID_HANDLE: return invalidFile;
    case ERROR_NEGATIVE_SEEK: return badSeek;
    case ERROR_SHARING_VIOLATION: return sharingViolation;
    case ERROR_DISK_FULL: return diskFull;
    case ERROR_HANDLE_EOF: return endOfFile;
    case ERROR_READ_FAULT:
    case ERROR_WRITE_FAULT: return hardIO;
    default: return genericException;
    }
}

BOOL CFileException::GetErrorMessage(LPWSTR buffer, UINT size, UINT* helpContext) const
{
    if (helpContext)
        *helpContext = 0;
    for (const CauseText& entry : kCauseTexts) {
        if (entry.cause == m_cause)
            return CopyMessage(entry.text, buffer, size);
    }
    // A cause without a table entry falls back to the general text of the base class.
    return CException::GetErrorMessage(buffer, size, helpContext);
}

// Throws a pointer to a heap object, as MFC does. A handler must catch CFileException* and dispose
// of the object itself; a catch by reference to the class does not match.
void AfxThrowFileException(int cause, LONG osError, LPCWSTR fileName)
{
    throw new CFileException(cause, osError, fileName);
}

// The mark for "no file open" is INVALID_HANDLE_VALUE, not a null handle, so tests for an open
// file must compare with this constant.
const HANDLE CFile::hFileNull = INVALID_HANDLE_VALUE;

CFile::CFile() : m_hFile(hFileNull), m_bCloseOnDelete(false) {}

// A handle passed in is not closed by the destructor, because the flag stays false. Close and
// Abort look only at the handle and do close it.
CFile::CFile(HANDLE file) : m_hFile(file), m_bCloseOnDelete(false) {}

// Delegating to the default constructor sets the handle to hFileNull before Open tests it. It also
// means the destructor runs if the throw below happens, and then finds nothing to close.
CFile::CFile(LPCWSTR fileName, UINT openFlags) : CFile()
{
    CFileException error;
    if (!Open(fileName, openFlags, &error))
        AfxThrowFileException(error.m_cause, error.m_lOsError, error.m_strFileName);
}

CFile::~CFile()
{
    // Abort is used because Close can throw, and an exception leaving a destructor ends the
    // program. A caller that needs to know about a failed close must call Close itself.
    if (m_hFile != hFileNull && m_bCloseOnDelete)
        Abort();
}

// On failure the object keeps its earlier state, and error, if given, receives the cause, the
// system number and the path.
BOOL CFile::Open(LPCWSTR fileName, UINT openFlags, CFileException* error)
{
    // An object that already holds a file is refused, since storing a second handle would lose the
    // first one without closing it.
    if (m_hFile != hFileNull || fileName == nullptr) {
        if (error) {
            error->m_cause = CFileException::genericException;
            error->m_lOsError = static_cast<LONG>(ERROR_INVALID_PARAMETER);
            error->m_strFileName = fileName;
        }
        return FALSE;
    }
    DWORD access = 0;
    // The low two bits hold the access mode as one number, not as separate flags. Anything other
    // than modeRead or modeWrite opens for both.
    switch (openFlags & 3) {
    case modeRead: access = GENERIC_READ; break;
    case modeWrite: access = GENERIC_WRITE; break;
    default: access = GENERIC_READ | GENERIC_WRITE; break;
    }
    DWORD disposition = OPEN_EXISTING;
    // modeNoTruncate matters only together with modeCreate: the pair keeps the contents of an
    // existing file, while modeCreate alone empties it.
    if (openFlags & modeCreate)
        disposition = (openFlags & modeNoTruncate) ? OPEN_ALWAYS : CREATE_ALWAYS;
    DWORD flags = FILE_ATTRIBUTE_NORMAL | ((openFlags & osWriteThrough) ? FILE_FLAG_WRITE_THROUGH : 0);
    HANDLE file = CreateFileW(fileName, access, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, disposition, flags, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        if (error) {
            // The error number is taken before any other work, because later calls may overwrite
            // the thread's last error.
            LONG osError = static_cast<LONG>(GetLastError());
            error->m_lOsError = osError;
            error->m_cause = CFileException::OsErrorToException(osError);
            error->m_strFileName = fileName;
        }
        return FALSE;
    }
    // Only a handle opened here is marked for closing by the destructor.
    m_hFile = file;
    m_bCloseOnDelete = true;
    m_strFileName = fileName;
    return TRUE;
}

// Must directly follow the failed system call, with nothing between that could change the last
// error.
void CFile::ThrowLastError() const
{
    LONG osError = static_cast<LONG>(GetLastError());
    AfxThrowFileException(CFileException::OsErrorToException(osError), osError, m_strFileName);
}

// Returns the bytes actually read, which may be fewer than count near the end of the file and 0 at
// the end. Reaching the end is not an error here.
UINT CFile::Read(void* buffer, UINT count)
{
    if (count == 0)
        return 0;
    DWORD done = 0;
    if (!ReadFile(m_hFile, buffer, count, &done, nullptr))
        ThrowLastError();
    return done;
}

void CFile::Write(const void* buffer, UINT count)
{
    if (count == 0)
        return;
    DWORD done = 0;
    if (!WriteFile(m_hFile, buffer, count, &done, nullptr))
        ThrowLastError();
    // A write that succeeds but stores fewer bytes than asked is reported as a full disk, so a
    // normal return means that all count bytes were accepted.
    if (done < count)
        AfxThrowFileException(CFileException::diskFull, static_cast<LONG>(ERROR_DISK_FULL), m_strFileName);
}

// The from value goes unchanged to SetFilePointerEx, so begin and the other origins of the class
// must equal the Win32 move methods.
ULONGLONG CFile::Seek(LONGLONG offset, UINT from)
{
    LARGE_INTEGER distance;
    distance.QuadPart = offset;
    LARGE_INTEGER position{};
    if (!SetFilePointerEx(m_hFile, distance, &position, from))
        ThrowLastError();
    return static_cast<ULONGLONG>(position.QuadPart);
}

ULONGLONG CFile::GetPosition() const
{
    // Moving by zero from the current place changes nothing but reports the position.
    LARGE_INTEGER zero{};
    LARGE_INTEGER position{};
    if (!SetFilePointerEx(m_hFile, zero, &position, FILE_CURRENT))
        ThrowLastError();
    return static_cast<ULONGLONG>(position.QuadPart);
}

ULONGLONG CFile::GetLength() const
{
    LARGE_INTEGER size{};
    if (!GetFileSizeEx(m_hFile, &size))
        ThrowLastError();
    return static_cast<ULONGLONG>(size.QuadPart);
}

void CFile::SetLength(ULONGLONG length)
{
    // SetEndOfFile cuts or extends at the file pointer, so the pointer has to move to the new
    // length first and is put back afterwards.
    ULONGLONG position = GetPosition();
    Seek(static_cast<LONGLONG>(length), begin);
    if (!SetEndOfFile(m_hFile))
        ThrowLastError();
    // The old position is kept unless it now lies past the end: from 100 with a new length of 40
    // it becomes 40, from 10 it stays 10.
    Seek(static_cast<LONGLONG>(std::min(position, length)), begin);
}

void CFile::Flush()
{
    if (m_hFile != hFileNull && !FlushFileBuffers(m_hFile))
        ThrowLastError();
}

void CFile::Close()
{
    bool failed = false;
    if (m_hFile != hFileNull)
        failed = !CloseHandle(m_hFile);
    // The members are reset before the throw, so even after a failed CloseHandle the object counts
    // as closed and the destructor does not close the same handle again.
    m_hFile = hFileNull;
    m_bCloseOnDelete = false;
    m_strFileName.Empty();
    if (failed)
        ThrowLastError();
}

// Does the work of Close but ignores a failed CloseHandle, which lets the destructor use it.
void CFile::Abort()
{
    if (m_hFile != hFileNull)
        CloseHandle(m_hFile);
    m_hFile = hFileNull;
    m_bCloseOnDelete = false;
    m_strFileName.Empty();
}

CString CFile::GetFileName() const
{
    return FileNameOf(m_strFileName);
}

CString CFile::GetFileTitle() const
{
    return TitleOf(m_strFileName);
}

void CFile::Remove(LPCWSTR fileName)
{
    if (!DeleteFileW(fileName)) {
        LONG osError = static_cast<LONG>(GetLastError());
        AfxThrowFileException(CFileException::OsErrorToException(osError), osError, fileName);
    }
}

void CFile::Rename(LPCWSTR oldName, LPCWSTR newName)
{
    if (!MoveFileW(oldName, newName)) {
        LONG osError = static_cast<LONG>(GetLastError());
        AfxThrowFileException(CFileException::OsErrorToException(osError), osError, oldName);
    }
}

CFileFind::CFileFind() = default;

CFileFind::~CFileFind()
{
    Close();
}

// Clears the flags too, so the getters return empty results afterwards. Calling it twice does no
// harm, as the handle is null the second time.
void CFileFind::Close()
{
    if (search && search != INVALID_HANDLE_VALUE)
        FindClose(search);
    search = nullptr;
    hasFound = hasNext = false;
    root.Empty();
}

// Success means that a first match is waiting in next, not yet in found. A null name searches for
// "*.*" in the current directory.
BOOL CFileFind::FindFile(LPCWSTR name, DWORD)
{
    Close();
    CString pattern = name ? CString(name) : CString(L"*.*");
    std::size_t start = NameStart(pattern);
    separator = (start > 0 && pattern[static_cast<int>(start) - 1] == L'/') ? L'/' : L'\\';
    // The root is kept without its last slash: "C:\dir\*.txt" gives "C:\dir". GetFilePath puts the
    // slash back.
    root = start > 0 ? pattern.Left(static_cast<int>(start) - 1) : CString();
    // For a pattern such as "\*.txt" the cut would leave nothing and lose the root directory, so
    // the slash itself is kept.
    if (start == 1)
        root = pattern.Left(1);
    search = FindFirstFileW(pattern, &next);
    if (search == INVALID_HANDLE_VALUE) {
        search = nullptr;
        root.Empty();
        return FALSE;
    }
    hasNext = true;
    return TRUE;
}

// Moves the waiting entry into found and fetches another. FALSE may still come with a valid entry:
// with two matches the first call returns TRUE and the second FALSE, and both fill found. A loop
// must therefore handle the entry before it tests the result.
BOOL CFileFind::FindNextFile()
{
    if (!hasNext)
        return FALSE;
    found = next;
    hasFound = true;
    hasNext = FindNextFileW(search, &next) != FALSE;
    return hasNext ? TRUE : FALSE;
}

CString CFileFind::GetFileName() const
{
    return hasFound ? CString(found.cFileName) : CString();
}

CString CFileFind::GetFilePath() const
{
    if (!hasFound)
        return CString();
    if (root.IsEmpty())
        return CString(found.cFileName);
    CString path = root;
    // The root is not empty here, so the index is valid. A root that is a lone slash gets no
    // second one.
    wchar_t last = path[path.GetLength() - 1];
    if (last != L'\\' && last != L'/')
        path += separator;
    return path + found.cFileName;
}

CString CFileFind::GetFileTitle() const
{
    return hasFound ? TitleOf(CString(found.cFileName)) : CString();
}

ULONGLONG CFileFind::GetLength() const
{
    // The high half is widened before the shift, as shifting a 32-bit value by 32 is undefined.
    // High 1 and low 5 give 4294967301.
    return hasFound ? (static_cast<ULONGLONG>(found.nFileSizeHigh) << 32) | found.nFileSizeLow : 0;
}

// The time getters leave the caller's variable untouched when they return FALSE.
BOOL CFileFind::GetLastWriteTime(FILETIME* time) const
{
    if (!hasFound || time == nullptr)
        return FALSE;
    *time = found.ftLastWriteTime;
    return TRUE;
}

BOOL CFileFind::GetLastWriteTime(CTime& time) const
{
    if (!hasFound)
        return FALSE;
    time = CTime(found.ftLastWriteTime);
    return TRUE;
}

BOOL CFileFind::GetCreationTime(FILETIME* time) const
{
    if (!hasFound || time == nullptr)
        return FALSE;
    *time = found.ftCreationTime;
    return TRUE;
}

BOOL CFileFind::GetCreationTime(CTime& time) const
{
    if (!hasFound)
        return FALSE;
    time = CTime(found.ftCreationTime);
    return TRUE;
}

BOOL CFileFind::GetLastAccessTime(FILETIME* time) const
{
    if (!hasFound || time == nullptr)
        return FALSE;
    *time = found.ftLastAccessTime;
    return TRUE;
}

BOOL CFileFind::GetLastAccessTime(CTime& time) const
{
    if (!hasFound)
        return FALSE;
    time = CTime(found.ftLastAccessTime);
    return TRUE;
}

// One shared bit is enough; the entry need not have all attributes of the mask.
BOOL CFileFind::MatchesMask(DWORD mask) const
{
    return hasFound && (found.dwFileAttributes & mask) != 0;
}

BOOL CFileFind::IsDots() const
{
    return hasFound && (std::wcscmp(found.cFileName, L".") == 0 || std::wcscmp(found.cFileName, L"..") == 0);
}
