/*
 * Splits a full path into its parts and keeps the split of the running program's own path for the
 * life of the process.
 */
#include "ModulePath.h"

#include "win/Files.h"

#include <mutex>
#include <string>

tagModulePath SplitModulePath(const wchar_t* fullPath)
{
    tagModulePath path;
    if (fullPath == nullptr)
        return path;
    wchar_t drive[_MAX_DRIVE] = {};
    wchar_t directory[_MAX_DIR] = {};
    wchar_t fileName[_MAX_FNAME] = {};
    wchar_t extension[_MAX_EXT] = {};
    // Nothing is stored before the split succeeds, so a failure returns a record with all fields
    // empty.
    if (_wsplitpath_s(fullPath, drive, _MAX_DRIVE, directory, _MAX_DIR, fileName, _MAX_FNAME, extension, _MAX_EXT) != 0)
        return path;
    path.fullPath = fullPath;
    path.drive = drive;
    path.directory = directory;
    path.fileName = fileName;
    path.extension = extension;
    path.folder = path.drive + path.directory;
    return path;
}

tagModulePath GetModulePathInfo(HMODULE)
{
    // Any module names the program's own file here; the first call decides.
    static std::once_flag once;
    static tagModulePath modulePath;
    std::call_once(once, [] {
        wchar_t buffer[MAX_PATH + 1] = {};
        // The buffer's extra element stays zero, so even a truncated path is terminated.
        GetModuleFileNameW(nullptr, buffer, MAX_PATH);
        modulePath = SplitModulePath(buffer);
    });
    return modulePath;
}
