#include "ConfigTransfer.h"

#include <cstdio>
#include <filesystem>
#include <system_error>

#include "ovssqlite/OVSSQLite.h"
#include "win/Files.h"
#include "win/Utf.h"
#include "win/WholeFile.h"

namespace {

constexpr const wchar_t* kMarker = L"VelaSoft.ini";
constexpr const wchar_t* kSettingsFile = L"VSoft_Config.ini";
constexpr const wchar_t* kLocalDatabase = L"OSqlLite.db";
constexpr const wchar_t* kLogDatabase = L"VSoft_Sqlite.db";
constexpr const wchar_t* kStagedSuffix = L".import";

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

bool ReadBytes(const CString& path, std::string& bytes)
{
    std::FILE* file = _wfopen(path.GetString(), L"rb");
    if (file == nullptr)
        return false;
    bytes.clear();
    char chunk[65536];
    std::size_t got;
    while ((got = std::fread(chunk, 1, sizeof chunk, file)) > 0)
        bytes.append(chunk, got);
    const bool read = std::ferror(file) == 0;
    std::fclose(file);
    return read;
}

// A file copied onto itself would be emptied on the way: where the two folders overlap the copy is
// left out. The copy is written whole: a fault leaves the old file.
bool CopyOne(const CString& from, const CString& to)
{
    if (SameFile(from, to))
        return true;
    std::string bytes;
    return ReadBytes(from, bytes) && WriteWholeFile(to.GetString(), bytes);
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

std::string Narrow(const CString& path)
{
    return WideToUtf8(path.GetString());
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

ConfigTransferResult ExportConfiguration(const CString& programFolder, const CString& exportFolder,
                                         VelaSQLiteConnection* logDatabase)
{
    if (exportFolder.IsEmpty())
        return ConfigTransferResult::NoFolder;
    if (SameFile(programFolder, exportFolder))
        return ConfigTransferResult::SameFolder;
    if (!OpenMarker(exportFolder, L"a+b"))
        return ConfigTransferResult::NoMarker;
    SetFileAttributesW(Join(exportFolder, kMarker).GetString(), FILE_ATTRIBUTE_HIDDEN);

    for (const wchar_t* name : {kSettingsFile, kLocalDatabase})
        CopyOne(Join(programFolder, name), Join(exportFolder, name));
    // The open database's file lacks what its write-ahead log still holds: the copy is taken
    // through the connection.
    if (logDatabase != nullptr) {
        if (vela_SQLite_SnapshotTo(logDatabase, Narrow(Join(exportFolder, kLogDatabase)).c_str()) != 0)
            return ConfigTransferResult::DatabaseFailed;
    } else {
        CopyOne(Join(programFolder, kLogDatabase), Join(exportFolder, kLogDatabase));
    }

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

    // The log database is checked before anything changes: a damaged or foreign one refuses the
    // whole import. It is staged, not copied over the open one: this run's connection would write
    // its closing entry and its log pages over the imported file.
    const CString importedLog = Join(importFolder, kLogDatabase);
    const bool hasLog = GetFileAttributesW(importedLog.GetString()) != INVALID_FILE_ATTRIBUTES;
    if (hasLog && vela_SQLite_CheckFile(Narrow(importedLog).c_str()) != 0)
        return ConfigTransferResult::BadDatabase;

    CopyOne(Join(importFolder, kSettingsFile), Join(programFolder, kSettingsFile));
    CopyOne(Join(importFolder, kLocalDatabase), Join(programFolder, kLocalDatabase));
    if (hasLog && !SameFile(importedLog, Join(programFolder, kLogDatabase)))
        CopyOne(importedLog, Join(programFolder, kLogDatabase) + kStagedSuffix);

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

bool TakeImportedDatabase(const CString& programFolder)
{
    const CString target = Join(programFolder, kLogDatabase);
    const CString staged = target + kStagedSuffix;
    if (GetFileAttributesW(staged.GetString()) == INVALID_FILE_ATTRIBUTES)
        return false;
    if (vela_SQLite_CheckFile(Narrow(staged).c_str()) != 0) {
        std::fprintf(stderr, "OVS200: the imported database %s is damaged and was not taken\n",
                     NativePath(staged.GetString()).c_str());
        DeleteFileW(staged.GetString());
        return false;
    }
    // The old database's write-ahead files belong to it, not to the one taking its place.
    for (const wchar_t* suffix : {L"-wal", L"-shm"})
        DeleteFileW((target + suffix).GetString());
    return MoveFileExW(staged.GetString(), target.GetString(), MOVEFILE_REPLACE_EXISTING) != FALSE;
}
