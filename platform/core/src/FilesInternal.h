#pragma once
// Shared insides of the file, path, profile and process code.

#include "KernelObject.h"
#include "win/Files.h"

#include <string>
#include <string_view>
#include <sys/stat.h>

namespace vela_files {

// The Win32 code of an errno value.
DWORD ErrorFromErrno(int error);
// Sets the last error from errno; ENOENT becomes ERROR_PATH_NOT_FOUND when the parent folder is
// missing too, as Windows tells the two apart.
void SetLastErrorFromErrno(int error, const std::string& path = {});

FILETIME FileTimeFromTimespec(const struct timespec& time);
struct timespec TimespecFromFileTime(const FILETIME& time);

DWORD AttributesOf(std::string_view name, const struct stat& status);
bool IsReadOnly(const struct stat& status);

// The process's umask, read without setting it: setting it even for an instant would give a file
// another thread creates meanwhile the wrong mode.
mode_t ProcessUmask();

// Name comparison without case: ASCII, Latin-1, Latin Extended-A, Greek and Cyrillic letters.
wchar_t FoldCase(wchar_t c);
bool EqualNoCase(std::wstring_view a, std::wstring_view b);
// '*' any run, '?' one character, without case; "*.*" matches every name.
bool WildcardMatch(std::wstring_view pattern, std::wstring_view name);
// A Windows path's native form settled on the text alone (separators, drive, "." and ".."), as
// NativePath gives it for a path that exists as written; NativePath also looks for missing parts
// without case.
std::string NormalisePath(std::string path);

// Copies text into a caller's buffer with the GetCurrentDirectory rules: the length without the
// NUL when it fits, otherwise the size needed with the NUL and nothing copied.
DWORD CopyOutPath(const std::wstring& text, DWORD size, LPWSTR buffer);

class FileObject : public KernelObject {
public:
    FileObject(int fd, std::string path, bool deleteOnClose, bool canRead, bool canWrite)
        : fd(fd), path(std::move(path)), deleteOnClose(deleteOnClose), canRead(canRead), canWrite(canWrite)
    {
    }
    ~FileObject() override;
    bool Close() override;

    int fd;
    const std::string path;
    const bool deleteOnClose;
    const bool canRead;
    const bool canWrite;
};

}  // namespace vela_files
