/*
 * Offers the underscore and wide-character file calls of the Windows C run-time on top of the
 * POSIX ones. They take Windows paths through NativePath and report failure by errno with -1, null
 * or the error number, and do not set the Windows last error themselves. Where POSIX is more
 * permissive than Windows, as with read-only files or existing rename targets, the call checks
 * first and sets EACCES itself.
 */
#include "FilesInternal.h"
#include "win/Utf.h"

#include <cerrno>
#include <unistd.h>

using namespace vela_files;

namespace {

// The C mode text of a C run-time mode: Windows-only letters and the ",ccs=" suffix dropped.
bool CleanMode(const wchar_t* mode, std::string* out, bool* writes)
{
    if (mode == nullptr)
        return false;
    std::wstring text = mode;
    std::size_t comma = text.find(L',');
    if (comma != std::wstring::npos)
        text.resize(comma);
    // Blanks before the comma remain after the cut: "rt, ccs=UTF-8" becomes "rt" and ends as "r",
    // and "rt , ccs=UTF-8" does so too.
    while (!text.empty() && text.back() == L' ')
        text.pop_back();
    if (text.empty() || (text[0] != L'r' && text[0] != L'w' && text[0] != L'a'))
        return false;
    std::string clean(1, static_cast<char>(text[0]));
    bool plus = false;
    for (std::size_t i = 1; i < text.size(); ++i) {
        switch (text[i]) {
        case L'+': plus = true; break;
        case L'x': clean += 'x'; break;
        case L'b': case L't': case L'c': case L'n': case L'S': case L'R': case L'T': case L'D': case L'N': break;
        // An unknown letter is refused, and _wfopen reports it as EINVAL.
        default: return false;
        }
    }
    // The plus may stand anywhere after the first letter, so it is noted and put in second place:
    // "wb+x" collects "wx" and becomes "w+x".
    if (plus)
        clean.insert(1, "+");
    *writes = plus || text[0] != L'r';
    *out = clean;
    return true;
}

// Root could open such a file for writing, so the mode is tested here. Missing files and folders
// pass, which lets fopen create the file or report its own error.
bool RefuseReadOnly(const std::string& native)
{
    struct stat status;
    if (stat(native.c_str(), &status) == 0 && !S_ISDIR(status.st_mode) && IsReadOnly(status)) {
        errno = EACCES;
        return true;
    }
    return false;
}

}  // namespace

FILE* _wfopen(const wchar_t* path, const wchar_t* mode)
{
    std::string cMode;
    bool writes = false;
    if (path == nullptr || !CleanMode(mode, &cMode, &writes)) {
        errno = EINVAL;
        return nullptr;
    }
    std::string native = NativePath(path);
    if (writes && RefuseReadOnly(native))
        return nullptr;
    // "e": close on exec, so started programs do not inherit our files.
    return std::fopen(native.c_str(), (cMode + "e").c_str());
}

int _wfopen_s(FILE** file, const wchar_t* path, const wchar_t* mode)
{
    if (file == nullptr)
        return EINVAL;
    *file = _wfopen(path, mode);
    // On failure *file holds null and the result is the errno that _wfopen left, so nothing may
    // come between the two lines.
    return *file ? 0 : errno;
}

int _access(const char* path, int mode)
{
    // Modes 0, 2, 4 and 6 are accepted. Bit 4, read, asks for no more than that the path exists.
    if (path == nullptr || (mode & ~6) != 0) {
        errno = EINVAL;
        return -1;
    }
    std::string native = NativePath(path);
    struct stat status;
    if (stat(native.c_str(), &status) != 0)
        return -1;
    // Windows checks only the read-only attribute; folders are always writable for this test.
    if ((mode & 2) && !S_ISDIR(status.st_mode) && IsReadOnly(status)) {
        errno = EACCES;
        return -1;
    }
    return 0;
}

int _waccess(const wchar_t* path, int mode)
{
    if (path == nullptr) {
        errno = EINVAL;
        return -1;
    }
    return _access(WideToUtf8(path).c_str(), mode);
}

int _wremove(const wchar_t* path)
{
    if (path == nullptr) {
        errno = EINVAL;
        return -1;
    }
    std::string native = NativePath(path);
    struct stat status;
    if (stat(native.c_str(), &status) != 0)
        return -1;
    // Plain remove() would delete an empty folder as well as a read-only file; both are refused
    // here.
    if (S_ISDIR(status.st_mode) || IsReadOnly(status)) {
        errno = EACCES;
        return -1;
    }
    return unlink(native.c_str());
}

int _wunlink(const wchar_t* path)
{
    return _wremove(path);
}

int _wrename(const wchar_t* oldPath, const wchar_t* newPath)
{
    if (oldPath == nullptr || newPath == nullptr) {
        errno = EINVAL;
        return -1;
    }
    std::string from = NativePath(oldPath);
    std::string to = NativePath(newPath);
    struct stat status;
    if (lstat(from.c_str(), &status) != 0)
        return -1;
    // The C run-time of Windows never replaces an existing target.
    struct stat target;
    // The same device and inode mean the source under another spelling, which may be renamed.
    if (lstat(to.c_str(), &target) == 0 && !(target.st_dev == status.st_dev && target.st_ino == status.st_ino)) {
        errno = EACCES;
        return -1;
    }
    return std::rename(from.c_str(), to.c_str());
}

int _mkdir(const char* path)
{
    if (path == nullptr) {
        errno = EINVAL;
        return -1;
    }
    return mkdir(NativePath(path).c_str(), 0777);
}

int _wmkdir(const wchar_t* path)
{
    if (path == nullptr) {
        errno = EINVAL;
        return -1;
    }
    return mkdir(NativePath(path).c_str(), 0777);
}

int _wrmdir(const wchar_t* path)
{
    if (path == nullptr) {
        errno = EINVAL;
        return -1;
    }
    return rmdir(NativePath(path).c_str());
}
