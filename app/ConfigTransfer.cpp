#include "ConfigTransfer.h"

#include <cstdio>
#include <filesystem>
#include <system_error>

#include "win/Files.h"

namespace {

constexpr const wchar_t* kMarker = L"VelaSoft.ini";
constexpr const wchar_t* kSettingsFile = L"VSoft_Config.ini";
constexpr const wchar_t* kLocalDatabase = L"OSqlLite.db";
constexpr const wchar_t* kLogDatabase = L"VSoft_Sqlite.db";

CString Join(const CString& folder, const wchar_t* name)
{
    CString path = folder;
    if (!path.IsEmpty() && path.Right(1) != L"\\" && path.Right(1) != L"/")
        path += L"\\";
    return path + name;
}

bool IsFolder(const CString& path)
{
    const DWORD attributes = GetFileAttributesW(path.GetString());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

bool EnsureFolder(const CString& path)
{
    if (!IsFolder(path))
        CreateDirectoryW(path.GetString(), nullptr);
    return IsFolder(path);
}

bool SameFile(const CString& a, const CString& b)
{
    std::error_code error;
    return std::filesystem::equivalent(NativePath(a.GetString()), NativePath(b.GetString()), error);
}

// A file copied onto itself would be emptied on the way: where the two folders overlap the copy is
// left out.
void CopyOne(const CString& from, const CString& to)
{
    if (!SameFile(from, to))
        CopyFileW(from.GetString(), to.GetString(), FALSE);
}

void CopyPlainFiles(const CString& fromFolder, const CString& toFolder)
{
    WIN32_FIND_DATAW found{};
    HANDLE search = FindFirstFileW(Join(fromFolder, L"*").GetString(), &found);
    if (search == INVALID_HANDLE_VALUE)
        return;
    do {
        if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0)
            CopyOne(Join(fromFolder, found.cFileName), Join(toFolder, found.cFileName));
    } while (FindNextFileW(search, &found));
    FindClose(search);
}

// The database is replaced whole or not at all: copied beside the old one first, then renamed over
// it, so a source that cannot be read leaves the program's own database in place.
void ReplaceFile(const CString& from, const CString& to)
{
    if (SameFile(from, to))
        return;
    const CString staged = to + L".import";
    if (CopyFileW(from.GetString(), staged.GetString(), FALSE))
        if (!MoveFileExW(staged.GetString(), to.GetString(), MOVEFILE_REPLACE_EXISTING))
            DeleteFileW(staged.GetString());
}

bool OpenMarker(const CString& folder, const wchar_t* mode)
{
    FILE* marker = _wfopen(Join(folder, kMarker).GetString(), mode);
    if (marker == nullptr)
        return false;
    std::fclose(marker);
    return true;
}

}  // namespace

ConfigTransferResult ExportConfiguration(const CString& programFolder, const CString& exportFolder)
{
    if (exportFolder.IsEmpty())
        return ConfigTransferResult::NoFolder;
    if (SameFile(programFolder, exportFolder))
        return ConfigTransferResult::SameFolder;
    if (!OpenMarker(exportFolder, L"a+b"))
        return ConfigTransferResult::NoMarker;
    SetFileAttributesW(Join(exportFolder, kMarker).GetString(), FILE_ATTRIBUTE_HIDDEN);

    for (const wchar_t* name : {kSettingsFile, kLocalDatabase, kLogDatabase})
        CopyOne(Join(programFolder, name), Join(exportFolder, name));

    const CString admin = Join(programFolder, L"admin");
    if (IsFolder(admin)) {
        for (const wchar_t* part : {L"xml", L"Pic"}) {
            const CString from = Join(admin, part);
            const CString to = Join(exportFolder, part);
            if (IsFolder(from) && EnsureFolder(to))
                CopyPlainFiles(from, to);
        }
    }
    return ConfigTransferResult::Done;
}

ConfigTransferResult ImportConfiguration(const CString& importFolder, const CString& programFolder)
{
    if (importFolder.IsEmpty())
        return ConfigTransferResult::NoFolder;
    if (SameFile(programFolder, importFolder))
        return ConfigTransferResult::SameFolder;
    // Opened for writing as well: a marker that may not be written refuses the import.
    if (!OpenMarker(importFolder, L"r+b"))
        return ConfigTransferResult::NoMarker;

    CopyOne(Join(importFolder, kSettingsFile), Join(programFolder, kSettingsFile));
    ReplaceFile(Join(importFolder, kLocalDatabase), Join(programFolder, kLocalDatabase));
    CopyOne(Join(importFolder, kLogDatabase), Join(programFolder, kLogDatabase));

    const CString admin = Join(programFolder, L"admin");
    if (EnsureFolder(admin)) {
        for (const wchar_t* part : {L"xml", L"Pic"}) {
            const CString from = Join(importFolder, part);
            const CString to = Join(admin, part);
            if (IsFolder(from) && EnsureFolder(to))
                CopyPlainFiles(from, to);
        }
    }
    return ConfigTransferResult::Done;
}
