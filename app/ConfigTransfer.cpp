#include "ConfigTransfer.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <initializer_list>
#include <system_error>
#include <utility>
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
// Written in the program folder once every file of an import is staged: only a set it marks is taken.
constexpr const wchar_t* kImportReady = L"VSoft_Import.ready";

std::function<void()> importStepObserver;

void ImportStep()
{
    if (importStepObserver)
        importStepObserver();
}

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
    ImportStaging(const CString& programFolder, CString* failedFile)
        : ready(Join(programFolder, kImportReady)), failedFile(failedFile)
    {
        // A set an earlier import left is not this one's.
        DeleteFileW(ready.GetString());
    }
    ~ImportStaging()
    {
        if (files.empty())
            return;
        DeleteFileW(ready.GetString());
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
        if (!CopyOne(from, staged, target, failedFile))
            return false;
        ImportStep();
        return true;
    }
    // The log database is taken through SQLite, which reads what its write-ahead log still holds.
    bool StageDatabase(const CString& from, const CString& target)
    {
        const CString staged = target + kStagedSuffix;
        files.push_back({staged, target});
        if (vela_SQLite_SnapshotFile(Narrow(from).c_str(), Narrow(staged).c_str()) != 0)
            return Failed(failedFile, target);
        ImportStep();
        return true;
    }
    // The set is marked whole, then every staged file but those left for the next start takes its
    // target's place. A kill from here on leaves a set the next start finishes.
    bool Commit(std::initializer_list<CString> keptForTheStart)
    {
        if (!WriteWholeFile(ready.GetString(), "", WholeFileMode::OwnerOnly))
            return Failed(failedFile, ready);
        ImportStep();
        for (const Staged& file : files) {
            if (std::find(keptForTheStart.begin(), keptForTheStart.end(), file.target) != keptForTheStart.end())
                continue;
            if (!MoveFileExW(file.staged.GetString(), file.target.GetString(), MOVEFILE_REPLACE_EXISTING))
                return Failed(failedFile, file.target);
            ImportStep();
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
    CString ready;
    CString* failedFile;
};

bool EndsWith(const CString& text, const wchar_t* end)
{
    const int length = static_cast<int>(wcslen(end));
    return text.GetLength() >= length && text.Right(length) == end;
}

// What the last run left of an import, staged file by target, the log database last: the program
// folder's three files and whatever the administration folders hold staged.
std::vector<std::pair<CString, CString>> StagedImport(const CString& programFolder)
{
    std::vector<std::pair<CString, CString>> staged;
    const CString admin = Join(programFolder, L"admin");
    for (const wchar_t* part : {L"xml", L"Pic"}) {
        const CString folder = Join(admin, part);
        for (const CString& name : PlainFiles(folder))
            if (EndsWith(name, kStagedSuffix))
                staged.emplace_back(
                    Join(folder, name),
                    Join(folder, name.Left(name.GetLength() - static_cast<int>(wcslen(kStagedSuffix)))));
    }
    for (const wchar_t* name : {kLocalDatabase, kSettingsFile, kLogDatabase}) {
        const CString target = Join(programFolder, name);
        if (Exists(target + kStagedSuffix))
            staged.emplace_back(target + kStagedSuffix, target);
    }
    return staged;
}

// An import is taken whole or not at all. A set marked whole is finished: every staged file but the
// log database (taken when it is opened) takes its target's place. A set without the mark, left by a
// run killed while staging, is removed. True when the set held settings that were taken.
bool SettleStagedImport(const CString& programFolder)
{
    const CString ready = Join(programFolder, kImportReady);
    const CString settings = Join(programFolder, kSettingsFile);
    const bool whole = Exists(ready);
    bool settingsTaken = false;
    for (const auto& [staged, target] : StagedImport(programFolder)) {
        if (!whole)
            DeleteFileW(staged.GetString());
        else if (target != Join(programFolder, kLogDatabase) &&
                 MoveFileExW(staged.GetString(), target.GetString(), MOVEFILE_REPLACE_EXISTING) && target == settings)
            settingsTaken = true;
    }
    return settingsTaken;
}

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
    ImportStaging staging(programFolder, failedFile);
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
    return SettleStagedImport(programFolder);
}

bool TakeImportedDatabase(const CString& programFolder)
{
    SettleStagedImport(programFolder);
    const CString target = Join(programFolder, kLogDatabase);
    const CString staged = target + kStagedSuffix;
    bool taken = false;
    if (!Exists(staged)) {
        // Nothing to take.
    } else if (vela_SQLite_CheckFile(Narrow(staged).c_str()) != 0) {
        std::fprintf(stderr, "OVS200: the imported database %s is damaged and was not taken\n",
                     NativePath(staged.GetString()).c_str());
        DeleteFileW(staged.GetString());
    } else {
        // The old database's write-ahead files belong to it, not to the one taking its place.
        for (const wchar_t* suffix : {L"-wal", L"-shm"})
            DeleteFileW((target + suffix).GetString());
        taken = MoveFileExW(staged.GetString(), target.GetString(), MOVEFILE_REPLACE_EXISTING) != FALSE;
    }
    // The log database is the set's last file: the mark goes with it.
    DeleteFileW(Join(programFolder, kImportReady).GetString());
    return taken;
}

bool LogDatabaseIsNew(const CString& programFolder)
{
    const CString target = Join(programFolder, kLogDatabase);
    return !Exists(target + kStagedSuffix) && vela_SQLite_IsNew(Narrow(target).c_str()) == 1;
}

void ObserveImportSteps(std::function<void()> observer)
{
    importStepObserver = std::move(observer);
}
