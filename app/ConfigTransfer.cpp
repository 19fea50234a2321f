#include "ConfigTransfer.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <initializer_list>
#include <system_error>
#include <vector>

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

bool Exists(const CString& path)
{
    return GetFileAttributesW(path.GetString()) != INVALID_FILE_ATTRIBUTES;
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

std::string Narrow(const CString& path)
{
    return WideToUtf8(path.GetString());
}

// Sets the file a failed transfer names.
bool Failed(CString* failedFile, const CString& path)
{
    if (failedFile != nullptr)
        *failedFile = path;
    return false;
}

// The copy is written whole and owner-only: the settings hold remembered passwords and the lock
// code's hash, the databases the operation log. A fault leaves the old file. "written" is where
// the bytes go, "target" the file they are for.
bool CopyOne(const CString& from, const CString& written, const CString& target, CString* failedFile)
{
    std::string bytes;
    if (!ReadBytes(from, bytes))
        return Failed(failedFile, from);
    if (!WriteWholeFile(written.GetString(), bytes, WholeFileMode::OwnerOnly))
        return Failed(failedFile, target);
    return true;
}

// A file copied onto itself would be emptied on the way: where the two folders overlap the copy is
// left out, as is a file missing at the source.
bool Skipped(const CString& from, const CString& to)
{
    return !Exists(from) || SameFile(from, to);
}

// The plain files of a folder, by name; sub-folders stay behind.
std::vector<CString> PlainFiles(const CString& folder)
{
    std::vector<CString> names;
    WIN32_FIND_DATAW found{};
    HANDLE search = FindFirstFileW(Join(folder, L"*").GetString(), &found);
    if (search == INVALID_HANDLE_VALUE)
        return names;
    do {
        if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0)
            names.emplace_back(found.cFileName);
    } while (FindNextFileW(search, &found));
    FindClose(search);
    return names;
}

// The administration files, from one layout to the other: "xml" and "Pic" of the export folder are
// "admin\xml" and "admin\Pic" of the program folder.
template <typename Copy>
bool CopyAdministrationFiles(const CString& fromRoot, const CString& toRoot, Copy&& copy)
{
    for (const wchar_t* part : {L"xml", L"Pic"}) {
        const CString from = Join(fromRoot, part);
        const CString to = Join(toRoot, part);
        if (!IsFolder(from) || !EnsureFolder(to))
            continue;
        for (const CString& name : PlainFiles(from))
            if (!copy(Join(from, name), Join(to, name)))
                return false;
    }
    return true;
}

bool OpenMarker(const CString& folder, const wchar_t* mode)
{
    FILE* marker = _wfopen(Join(folder, kMarker).GetString(), mode);
    if (marker == nullptr)
        return false;
    std::fclose(marker);
    return true;
}

// The files an import has written beside their targets. Those not handed on are removed when it
// ends: an import that failed leaves nothing behind.
class ImportStaging {
public:
    explicit ImportStaging(CString* failedFile) : failedFile(failedFile) {}
    ~ImportStaging()
    {
        for (const Staged& file : files)
            DeleteFileW(file.staged.GetString());
    }
    ImportStaging(const ImportStaging&) = delete;
    ImportStaging& operator=(const ImportStaging&) = delete;

    bool Stage(const CString& from, const CString& target)
    {
        if (Skipped(from, target))
            return true;
        const CString staged = target + kStagedSuffix;
        files.push_back({staged, target});
        return CopyOne(from, staged, target, failedFile);
    }
    // The log database is taken through SQLite, which reads what its write-ahead log still holds.
    bool StageDatabase(const CString& from, const CString& target)
    {
        const CString staged = target + kStagedSuffix;
        files.push_back({staged, target});
        return vela_SQLite_SnapshotFile(Narrow(from).c_str(), Narrow(staged).c_str()) == 0 ||
               Failed(failedFile, target);
    }
    // Every staged file but those left for the next start takes its target's place.
    bool Commit(std::initializer_list<CString> keptForTheStart)
    {
        for (const Staged& file : files) {
            if (std::find(keptForTheStart.begin(), keptForTheStart.end(), file.target) != keptForTheStart.end())
                continue;
            if (!MoveFileExW(file.staged.GetString(), file.target.GetString(), MOVEFILE_REPLACE_EXISTING))
                return Failed(failedFile, file.target);
        }
        files.clear();
        return true;
    }

private:
    struct Staged {
        CString staged;
        CString target;
    };
    std::vector<Staged> files;
    CString* failedFile;
};

}  // namespace

ConfigTransferResult ExportConfiguration(const CString& programFolder, const CString& exportFolder,
                                         VelaSQLiteConnection* logDatabase, CString* failedFile)
{
    if (exportFolder.IsEmpty())
        return ConfigTransferResult::NoFolder;
    if (SameFile(programFolder, exportFolder))
        return ConfigTransferResult::SameFolder;
    if (!OpenMarker(exportFolder, L"a+b"))
        return ConfigTransferResult::NoMarker;
    SetFileAttributesW(Join(exportFolder, kMarker).GetString(), FILE_ATTRIBUTE_HIDDEN);

    const auto copy = [failedFile](const CString& from, const CString& to) {
        return Skipped(from, to) || CopyOne(from, to, to, failedFile);
    };
    for (const wchar_t* name : {kSettingsFile, kLocalDatabase})
        if (!copy(Join(programFolder, name), Join(exportFolder, name)))
            return ConfigTransferResult::CopyFailed;
    // The open database's file lacks what its write-ahead log still holds: the copy is taken
    // through the connection.
    const CString exportedLog = Join(exportFolder, kLogDatabase);
    if (logDatabase != nullptr) {
        if (vela_SQLite_SnapshotTo(logDatabase, Narrow(exportedLog).c_str()) != 0) {
            Failed(failedFile, exportedLog);
            return ConfigTransferResult::CopyFailed;
        }
    } else if (!copy(Join(programFolder, kLogDatabase), exportedLog)) {
        return ConfigTransferResult::CopyFailed;
    }

    const CString admin = Join(programFolder, L"admin");
    if (IsFolder(admin) && !CopyAdministrationFiles(admin, exportFolder, copy))
        return ConfigTransferResult::CopyFailed;
    return ConfigTransferResult::Done;
}

ConfigTransferResult ImportConfiguration(const CString& importFolder, const CString& programFolder, CString* failedFile)
{
    if (importFolder.IsEmpty())
        return ConfigTransferResult::NoFolder;
    if (SameFile(programFolder, importFolder))
        return ConfigTransferResult::SameFolder;
    // Opened for writing as well: a marker that may not be written refuses the import.
    if (!OpenMarker(importFolder, L"r+b"))
        return ConfigTransferResult::NoMarker;

    // The log database is checked before anything changes: a damaged or foreign one refuses the
    // whole import. Its staged copy is checked again: it is the file the next start takes.
    ImportStaging staging(failedFile);
    const CString importedLog = Join(importFolder, kLogDatabase);
    const CString log = Join(programFolder, kLogDatabase);
    if (!Skipped(importedLog, log)) {
        if (vela_SQLite_CheckFile(Narrow(importedLog).c_str()) != 0)
            return ConfigTransferResult::BadDatabase;
        if (!staging.StageDatabase(importedLog, log))
            return ConfigTransferResult::CopyFailed;
        if (vela_SQLite_CheckFile(Narrow(log + kStagedSuffix).c_str()) != 0)
            return ConfigTransferResult::BadDatabase;
    }
    const CString settings = Join(programFolder, kSettingsFile);
    if (!staging.Stage(Join(importFolder, kSettingsFile), settings) ||
        !staging.Stage(Join(importFolder, kLocalDatabase), Join(programFolder, kLocalDatabase)))
        return ConfigTransferResult::CopyFailed;
    const CString admin = Join(programFolder, L"admin");
    if (EnsureFolder(admin) &&
        !CopyAdministrationFiles(importFolder, admin, [&staging](const CString& from, const CString& to) {
            return staging.Stage(from, to);
        }))
        return ConfigTransferResult::CopyFailed;
    return staging.Commit({settings, log}) ? ConfigTransferResult::Done : ConfigTransferResult::CopyFailed;
}

CString ImportedSettingsPath(const CString& programFolder)
{
    return Join(programFolder, kSettingsFile) + kStagedSuffix;
}

bool TakeImportedSettings(const CString& programFolder)
{
    const CString staged = ImportedSettingsPath(programFolder);
    return Exists(staged) &&
           MoveFileExW(staged.GetString(), Join(programFolder, kSettingsFile).GetString(), MOVEFILE_REPLACE_EXISTING);
}

bool TakeImportedDatabase(const CString& programFolder)
{
    const CString target = Join(programFolder, kLogDatabase);
    const CString staged = target + kStagedSuffix;
    if (!Exists(staged))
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
