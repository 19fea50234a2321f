// Moving the configuration through an export folder: what goes, what stays, and what a refused
// folder leaves untouched.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "ConfigTransfer.h"
#include "TempFolder.h"
#include "ovssqlite/OVSSQLite.h"
#include "platform/core/tests/SaveFaults.h"
#include "win/Utf.h"

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstring>
#include <map>
#include <vector>

namespace {

namespace fs = std::filesystem;

tagLogData NumberedLogRecord(int n)
{
    tagLogData row;
    std::memset(&row, 0, sizeof row);
    std::snprintf(row.time, sizeof row.time, "2026-12-13 10:%02d:%02d", n / 60 % 60, n % 60);
    std::snprintf(row.operation, sizeof row.operation, "row %d", n);
    std::snprintf(row.user, sizeof row.user, "admin");
    row.category = 1;
    row.type = 1;
    return row;
}

// Opens (or makes) a log database with `rows` rows added; the caller disconnects it.
VELA_SQLITE_HANDLE OpenLogDatabase(const std::string& path, int rows)
{
    vela_SQLite_Initialize();
    VELA_SQLITE_HANDLE database = nullptr;
    if (vela_SQLite_Connect(path.c_str(), &database) != 0 || vela_SQLite_CreateTab(database) != 0)
        return nullptr;
    std::vector<tagLogData> data;
    for (int n = 0; n < rows; ++n)
        data.push_back(NumberedLogRecord(n));
    if (rows > 0)
        vela_SQLite_AddLogDataBatch(database, data.data(), rows);
    return database;
}

// The rows of the log database at path, -1 when it cannot be opened or fails its check.
int LogRows(const std::string& path)
{
    if (vela_SQLite_CheckFile(path.c_str()) != 0)
        return -1;
    VELA_SQLITE_HANDLE database = nullptr;
    vela_SQLite_Initialize();
    if (vela_SQLite_Connect(path.c_str(), &database) != 0)
        return -1;
    tagLogData query;
    std::memset(&query, 0, sizeof query);
    std::vector<tagLogData> rows(10000);
    const int count = vela_SQLite_SelectLogData(database, &query, static_cast<int>(rows.size()), rows.data());
    vela_SQLite_DisConnect(database);
    return count;
}

unsigned ModeOf(const fs::path& path)
{
    struct stat status {};
    return ::stat(path.c_str(), &status) == 0 ? status.st_mode & 0777 : 0;
}

// Every file below root by its path from there, with its bytes.
std::map<std::string, std::string> FilesBelow(const fs::path& root)
{
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(root))
        if (entry.is_regular_file())
            files[fs::relative(entry.path(), root).string()] = save_faults::ReadAll(entry.path().string());
    return files;
}

// Each file below a folder with the version it holds, "old", "new" or "other".
std::string Versions(const std::map<std::string, std::string>& files, const std::map<std::string, std::string>& old,
                     const std::map<std::string, std::string>& imported)
{
    std::string versions;
    for (const auto& file : files) {
        const auto in = [&file](const std::map<std::string, std::string>& set) {
            const auto found = set.find(file.first);
            return found != set.end() && found->second == file.second;
        };
        versions += file.first + (in(old) ? " old; " : in(imported) ? " new; " : " other; ");
    }
    return versions;
}

class ConfigTransferTest : public ::testing::Test {
protected:
    // A program folder as an installation has it.
    void FillProgram()
    {
        program.Write("VSoft_Config.ini", "[Login_Info]\nUserName=system\n");
        program.Write("OSqlLite.db", "local db");
        program.Write("VSoft_Sqlite.db", "log db");
        program.Write("admin/xml/Site.xml", "<Site/>");
        program.Write("admin/xml/old/Kept.xml", "sub-folder");
        program.Write("admin/Pic/floor.bmp", "BM");
    }
    static CString Windows(const TempFolder& folder)
    {
        // The folder browser may hand back a path with backslashes and no separator at the end.
        CString path = folder.Path();
        path.Replace(L'/', L'\\');
        return path.Left(path.GetLength() - 1);
    }

    TempFolder program{"-program"};
    TempFolder target{"-target"};
};

TEST_F(ConfigTransferTest, ExportCopiesTheFilesAndPlainAdministrationFilesAndMarksTheFolder)
{
    FillProgram();
    target.Write("VSoft_Config.ini", "an earlier export");
    ASSERT_EQ(ExportConfiguration(program.Path(), Windows(target)), ConfigTransferResult::Done);
    EXPECT_TRUE(fs::exists(target.Native("VelaSoft.ini")));
    EXPECT_EQ(target.Read("VSoft_Config.ini"), "[Login_Info]\nUserName=system\n") << "overwritten";
    EXPECT_EQ(target.Read("OSqlLite.db"), "local db");
    EXPECT_EQ(target.Read("VSoft_Sqlite.db"), "log db");
    EXPECT_EQ(target.Read("xml/Site.xml"), "<Site/>");
    EXPECT_EQ(target.Read("Pic/floor.bmp"), "BM");
    EXPECT_FALSE(fs::exists(target.Native("xml/old"))) << "sub-folders stay behind";

    // Again into the same folder: the marker keeps its content, everything else is written anew.
    target.Write("VelaSoft.ini", "kept");
    program.Write("OSqlLite.db", "newer");
    ASSERT_EQ(ExportConfiguration(program.Path(), target.Path()), ConfigTransferResult::Done);
    EXPECT_EQ(target.Read("VelaSoft.ini"), "kept");
    EXPECT_EQ(target.Read("OSqlLite.db"), "newer");
}

TEST_F(ConfigTransferTest, ExportWithoutAnAdministrationFolderStillSucceeds)
{
    program.Write("VSoft_Config.ini", "settings");
    ASSERT_EQ(ExportConfiguration(program.Path(), target.Path()), ConfigTransferResult::Done);
    EXPECT_EQ(target.Read("VSoft_Config.ini"), "settings");
    EXPECT_FALSE(fs::exists(target.Native("xml")));
    EXPECT_FALSE(fs::exists(target.Native("Pic")));
}

TEST_F(ConfigTransferTest, ImportPutsEverythingBackAndMakesTheAdministrationFolder)
{
    target.Write("VelaSoft.ini", "");
    target.Write("VSoft_Config.ini", "imported settings");
    target.Write("OSqlLite.db", "imported local");
    VELA_SQLITE_HANDLE imported = OpenLogDatabase(target.Native("VSoft_Sqlite.db").string(), 3000);
    ASSERT_NE(imported, nullptr);
    vela_SQLite_DisConnect(imported);
    target.Write("xml/Site.xml", "<Imported/>");
    target.Write("Pic/map.bmp", "BMmap");
    program.Write("OSqlLite.db", "old local");
    // The running program's own database stays open through the import and writes on after it,
    // as the closing entry does.
    VELA_SQLITE_HANDLE running = OpenLogDatabase(program.Native("VSoft_Sqlite.db").string(), 130);
    ASSERT_NE(running, nullptr);
    ASSERT_EQ(ImportConfiguration(Windows(target), program.Path()), ConfigTransferResult::Done);
    const tagLogData closing = NumberedLogRecord(9999);
    vela_SQLite_AddLogData(running, &closing);
    vela_SQLite_DisConnect(running);
    EXPECT_EQ(program.Read("OSqlLite.db"), "imported local");
    EXPECT_EQ(LogRows(program.Native("VSoft_Sqlite.db").string()), 131) << "the swap waits for the next start";
    EXPECT_EQ(program.Read("VSoft_Config.ini"), "") << "so do the settings";

    // The next start takes the imported settings and database, whole.
    EXPECT_TRUE(TakeImportedSettings(program.Path()));
    EXPECT_EQ(program.Read("VSoft_Config.ini"), "imported settings");
    EXPECT_FALSE(TakeImportedSettings(program.Path())) << "taken once";
    EXPECT_TRUE(TakeImportedDatabase(program.Path()));
    EXPECT_EQ(LogRows(program.Native("VSoft_Sqlite.db").string()), 3000);
    EXPECT_FALSE(TakeImportedDatabase(program.Path())) << "taken once";
    EXPECT_EQ(program.Read("admin/xml/Site.xml"), "<Imported/>");
    EXPECT_EQ(program.Read("admin/Pic/map.bmp"), "BMmap");
    EXPECT_FALSE(fs::exists(program.Native("VelaSoft.ini"))) << "the marker is never copied back";
    EXPECT_FALSE(fs::exists(program.Native("VSoft_Sqlite.db.import")));
}

// The start reads a log database it is about to make as holding nothing, without waiting for it:
// only when there is none, or only the empty file a start killed while making it left, and no
// imported one is waiting to take its place.
TEST_F(ConfigTransferTest, TheLogDatabaseIsNewOnlyWhenNoneIsThereOrWaitingToBeTaken)
{
    const std::string store = program.Native("VSoft_Sqlite.db").string();
    EXPECT_TRUE(LogDatabaseIsNew(program.Path())) << "none";
    EXPECT_FALSE(fs::exists(store)) << "asking makes nothing";
    program.Write("VSoft_Sqlite.db", "");
    EXPECT_TRUE(LogDatabaseIsNew(program.Path())) << "an empty file";
    fs::remove(store);
    VELA_SQLITE_HANDLE made = OpenLogDatabase(store, 0);
    ASSERT_NE(made, nullptr);
    vela_SQLite_DisConnect(made);
    EXPECT_FALSE(LogDatabaseIsNew(program.Path())) << "a store with no rows is not made again";

    // An import staged by the last run, its database waiting; the program's own is gone.
    VELA_SQLITE_HANDLE imported = OpenLogDatabase(target.Native("VSoft_Sqlite.db").string(), 30);
    ASSERT_NE(imported, nullptr);
    vela_SQLite_DisConnect(imported);
    target.Write("VelaSoft.ini", "");
    VELA_SQLITE_HANDLE running = OpenLogDatabase(store, 0);
    ASSERT_EQ(ImportConfiguration(Windows(target), program.Path()), ConfigTransferResult::Done);
    vela_SQLite_DisConnect(running);
    for (const char* suffix : {"", "-wal", "-shm"})
        fs::remove(store + suffix);
    EXPECT_FALSE(LogDatabaseIsNew(program.Path())) << "an imported one waits";
    TakeImportedSettings(program.Path());
    EXPECT_FALSE(LogDatabaseIsNew(program.Path())) << "still waiting after the settings are taken";
    EXPECT_TRUE(TakeImportedDatabase(program.Path()));
    EXPECT_EQ(LogRows(store), 30);
}

// The database the program has open keeps recent rows in its write-ahead log: the export takes them
// through the connection.
TEST_F(ConfigTransferTest, ExportOfTheOpenDatabaseHoldsEveryRowJustWritten)
{
    program.Write("VSoft_Config.ini", "settings");
    VELA_SQLITE_HANDLE running = OpenLogDatabase(program.Native("VSoft_Sqlite.db").string(), 130);
    ASSERT_NE(running, nullptr);
    tagLocalConfig settings;
    std::memset(&settings, 0, sizeof settings);
    ASSERT_EQ(vela_SQLite_AddLocalConfigData(running, &settings), 0);
    ASSERT_EQ(ExportConfiguration(program.Path(), target.Path(), running), ConfigTransferResult::Done);
    vela_SQLite_DisConnect(running);
    EXPECT_EQ(LogRows(target.Native("VSoft_Sqlite.db").string()), 130);
    VELA_SQLITE_HANDLE exported = nullptr;
    ASSERT_EQ(vela_SQLite_Connect(target.Native("VSoft_Sqlite.db").c_str(), &exported), 0);
    tagLocalConfig read;
    EXPECT_EQ(vela_SQLite_SelectLocalConfigData(exported, &read), 1) << "the settings saved just before";
    vela_SQLite_DisConnect(exported);
}

// A damaged or foreign database refuses the whole import before anything changes.
TEST_F(ConfigTransferTest, ADamagedOrForeignDatabaseRefusesTheImport)
{
    FillProgram();
    VELA_SQLITE_HANDLE good = OpenLogDatabase(target.Native("good.db").string(), 3000);
    ASSERT_NE(good, nullptr);
    vela_SQLite_DisConnect(good);
    const std::string bytes = target.Read("good.db");
    ASSERT_GT(bytes.size(), 8192u);
    const struct {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"truncated", bytes.substr(0, bytes.size() / 2)},
        {"not a database", "\x13\x37 noise, not a database"},
        {"empty", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        target.Write("VelaSoft.ini", "");
        target.Write("VSoft_Config.ini", "imported settings");
        target.Write("VSoft_Sqlite.db", c.bytes);
        EXPECT_EQ(ImportConfiguration(target.Path(), program.Path()), ConfigTransferResult::BadDatabase);
        EXPECT_EQ(program.Read("VSoft_Config.ini"), "[Login_Info]\nUserName=system\n");
        EXPECT_EQ(program.Read("VSoft_Sqlite.db"), "log db");
        EXPECT_FALSE(fs::exists(program.Native("VSoft_Sqlite.db.import")));
        EXPECT_FALSE(fs::exists(program.Native("VSoft_Config.ini.import")));
    }
}

// An export folder without its local database must not cost the program its own.
TEST_F(ConfigTransferTest, ImportKeepsTheProgramsDatabaseWhenTheFolderHasNone)
{
    target.Write("VelaSoft.ini", "");
    target.Write("VSoft_Config.ini", "imported settings");
    program.Write("OSqlLite.db", "old local");
    ASSERT_EQ(ImportConfiguration(target.Path(), program.Path()), ConfigTransferResult::Done);
    EXPECT_EQ(program.Read("OSqlLite.db"), "old local");
    EXPECT_EQ(program.Read("VSoft_Config.ini.import"), "imported settings");
}

TEST_F(ConfigTransferTest, RefusedFoldersChangeNothing)
{
    FillProgram();
    target.Write("VSoft_Config.ini", "not an export");

    EXPECT_EQ(ImportConfiguration(target.Path(), program.Path()), ConfigTransferResult::NoMarker)
        << "no marker";
    target.Write("VelaSoft.ini", "");
    fs::permissions(target.Native("VelaSoft.ini"), fs::perms::owner_read, fs::perm_options::replace);
    EXPECT_EQ(ImportConfiguration(target.Path(), program.Path()), ConfigTransferResult::NoMarker)
        << "a marker that may not be written";
    EXPECT_EQ(program.Read("VSoft_Config.ini"), "[Login_Info]\nUserName=system\n");

    EXPECT_EQ(ImportConfiguration(L"", program.Path()), ConfigTransferResult::NoFolder);
    EXPECT_EQ(ExportConfiguration(program.Path(), L""), ConfigTransferResult::NoFolder);

    // The program folder itself: its files would be copied onto themselves.
    program.Write("VelaSoft.ini", "");
    EXPECT_EQ(ExportConfiguration(program.Path(), Windows(program)), ConfigTransferResult::SameFolder);
    EXPECT_EQ(ImportConfiguration(program.Path(), program.Path()), ConfigTransferResult::SameFolder);
    EXPECT_EQ(program.Read("OSqlLite.db"), "local db");
    EXPECT_EQ(program.Read("admin/xml/Site.xml"), "<Site/>");
}

// The administration folder chosen as the export folder: its "xml" is the program's own.
TEST_F(ConfigTransferTest, OverlappingFoldersCopyNoFileOntoItself)
{
    FillProgram();
    fs::remove(program.Native("VSoft_Sqlite.db"));
    VELA_SQLITE_HANDLE log = OpenLogDatabase(program.Native("VSoft_Sqlite.db").string(), 3);
    ASSERT_NE(log, nullptr);
    vela_SQLite_DisConnect(log);
    const CString admin = program.Path() + L"admin";
    ASSERT_EQ(ExportConfiguration(program.Path(), admin), ConfigTransferResult::Done);
    EXPECT_EQ(program.Read("admin/xml/Site.xml"), "<Site/>");
    EXPECT_EQ(program.Read("admin/Pic/floor.bmp"), "BM");
    ASSERT_EQ(ImportConfiguration(admin, program.Path()), ConfigTransferResult::Done);
    EXPECT_EQ(program.Read("admin/xml/Site.xml"), "<Site/>");
    EXPECT_EQ(program.Read("OSqlLite.db"), "local db");
    EXPECT_EQ(LogRows(program.Native("VSoft_Sqlite.db").string()), 3);
}

// The chosen folder's database may still have its newest rows in its write-ahead log: its program
// is still running, or was killed. The import takes them through SQLite, not the main file's bytes.
TEST_F(ConfigTransferTest, ImportTakesTheRowsStillInTheFoldersWriteAheadLog)
{
    const std::string imported = target.Native("VSoft_Sqlite.db").string();
    struct Case {
        const char* what;
        bool killed;
    };
    for (const Case c : {Case{"its program still running", false}, Case{"its program killed", true}}) {
        SCOPED_TRACE(c.what);
        for (const char* suffix : {"", "-wal", "-shm"})
            fs::remove(imported + suffix);
        target.Write("VelaSoft.ini", "");
        VELA_SQLITE_HANDLE running = nullptr;
        if (c.killed) {
            const pid_t child = ::fork();
            if (child == 0)
                ::_exit(OpenLogDatabase(imported, 3000) != nullptr ? 0 : 1);
            int status = 0;
            ASSERT_EQ(::waitpid(child, &status, 0), child);
            ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        } else {
            running = OpenLogDatabase(imported, 3000);
            ASSERT_NE(running, nullptr);
        }
        ASSERT_GT(fs::file_size(imported + "-wal"), fs::file_size(imported)) << "the rows are in the log";

        ASSERT_EQ(ImportConfiguration(target.Path(), program.Path()), ConfigTransferResult::Done);
        if (running != nullptr)
            vela_SQLite_DisConnect(running);
        ASSERT_TRUE(TakeImportedDatabase(program.Path()));
        EXPECT_EQ(LogRows(program.Native("VSoft_Sqlite.db").string()), 3000);
    }
}

// A full disk fails the import at whichever file it meets: the failure names that file, and the
// program's files stay as they were, byte for byte, with nothing staged left beside them.
TEST_F(ConfigTransferTest, AnImportOntoAFullDiskNamesTheFileAndChangesNothing)
{
    target.Write("VelaSoft.ini", "");
    target.Write("VSoft_Config.ini", "[Ex]\r\nLicense=imported\r\n");
    target.Write("OSqlLite.db", std::string(100000, 'i'));
    target.Write("xml/Site.xml", "<Imported/>");
    VELA_SQLITE_HANDLE imported = OpenLogDatabase(target.Native("VSoft_Sqlite.db").string(), 3000);
    ASSERT_NE(imported, nullptr);
    vela_SQLite_DisConnect(imported);
    const CString from = target.Path();

    const int outcome = save_faults::OnFullDisk([&](const std::string& folder, const std::function<bool()>& fill) {
        const fs::path root = fs::path(folder) / "program";
        auto write = [&root](const std::string& name, const std::string& bytes) {
            fs::create_directories((root / name).parent_path());
            std::ofstream(root / name, std::ios::binary) << bytes;
        };
        write("VSoft_Config.ini", "[Ex]\r\nLicense=own\r\n");
        write("OSqlLite.db", "own local");
        write("admin/xml/Site.xml", "<Own/>");
        VELA_SQLITE_HANDLE own = OpenLogDatabase((root / "VSoft_Sqlite.db").string(), 5);
        if (own == nullptr)
            return 10;
        vela_SQLite_DisConnect(own);
        const auto before = FilesBelow(root);
        if (!fill())
            return save_faults::kFullDiskNoRoom;
        CString failed;
        const CString programFolder = CString(Utf8ToWide(root.string() + "/").c_str());
        if (ImportConfiguration(from, programFolder, &failed) != ConfigTransferResult::CopyFailed)
            return 1;
        if (failed.IsEmpty() || WideToUtf8(failed.GetString()).find("VSoft_Sqlite.db") == std::string::npos)
            return 2;
        return FilesBelow(root) == before ? save_faults::kFullDiskPassed : 3;
    });
    EXPECT_EQ(outcome, save_faults::kFullDiskPassed)
        << "1 reported no copy failure, 2 named no file or another, 3 changed or left files in the program folder";
}

// A kill at any moment of an import, while it stages files or while it moves them into place: the
// next start finds the program's files all as they were or all imported, byte for byte, with nothing
// staged left beside them.
TEST_F(ConfigTransferTest, AnImportKilledAtAnyStepLeavesTheOldFilesOrTheNewOnes)
{
    target.Write("VelaSoft.ini", "");
    target.Write("VSoft_Config.ini", "[Ex]\r\nLicense=imported\r\n");
    target.Write("OSqlLite.db", "imported local");
    target.Write("xml/Site.xml", "<Imported/>");
    target.Write("xml/Plan.xml", "<ImportedPlan/>");
    target.Write("Pic/map.bmp", "BMmap");
    VELA_SQLITE_HANDLE imported = OpenLogDatabase(target.Native("VSoft_Sqlite.db").string(), 30);
    ASSERT_NE(imported, nullptr);
    vela_SQLite_DisConnect(imported);

    const auto oldProgram = [this] {
        fs::remove_all(program.Native());
        FillProgram();
    };
    // The import runs in a child killed after its k-th step (a file staged or moved); true when it
    // ended before that.
    const auto importKilledAfter = [this](int k) {
        const pid_t child = ::fork();
        if (child == 0) {
            int steps = 0;
            ObserveImportSteps([&steps, k] {
                if (++steps == k)
                    ::raise(SIGKILL);
            });
            ::_exit(ImportConfiguration(target.Path(), program.Path()) == ConfigTransferResult::Done ? 0 : 1);
        }
        int status = 0;
        ::waitpid(child, &status, 0);
        return WIFEXITED(status) && WEXITSTATUS(status) == 0;
    };
    // The next start, as the program makes it.
    const auto start = [this] {
        TakeImportedSettings(program.Path());
        TakeImportedDatabase(program.Path());
        return FilesBelow(program.Native());
    };

    oldProgram();
    const auto before = FilesBelow(program.Native());
    ASSERT_TRUE(importKilledAfter(0));
    const auto after = start();
    ASSERT_EQ(after.at("VSoft_Config.ini"), "[Ex]\r\nLicense=imported\r\n");
    ASSERT_EQ(after.at("admin/xml/Plan.xml"), "<ImportedPlan/>");
    ASSERT_EQ(LogRows(program.Native("VSoft_Sqlite.db").string()), 30);
    std::vector<std::string> names, expected{"admin/Pic/map.bmp", "admin/xml/Plan.xml"};
    for (const auto& [name, bytes] : after)
        names.push_back(name);
    for (const auto& [name, bytes] : before)
        expected.push_back(name);
    std::sort(expected.begin(), expected.end());
    ASSERT_EQ(names, expected) << "nothing staged and no mark left";

    int steps = 1;
    for (;; ++steps) {
        SCOPED_TRACE("killed after step " + std::to_string(steps));
        oldProgram();
        const bool ended = importKilledAfter(steps);
        const auto taken = start();
        EXPECT_TRUE(taken == before || taken == after) << "half taken: " << Versions(taken, before, after);
        if (ended || steps == 50)
            break;
    }
    EXPECT_GT(steps, 6) << "every file staged, then moved into place";
}

// The settings hold remembered passwords and the lock code's hash, the databases the operation log:
// whatever the umask, every copy is the owner's alone, as are the files the log database makes.
TEST_F(ConfigTransferTest, ExportedAndImportedFilesAreOwnerOnly)
{
    const mode_t umaskBefore = ::umask(022);
    program.Write("VSoft_Config.ini", "[Login_Info]\nUserName=system\n");
    program.Write("OSqlLite.db", "local db");
    program.Write("admin/xml/Site.xml", "<Site/>");
    VELA_SQLITE_HANDLE running = OpenLogDatabase(program.Native("VSoft_Sqlite.db").string(), 10);
    ASSERT_NE(running, nullptr);
    ASSERT_EQ(ExportConfiguration(program.Path(), target.Path(), running), ConfigTransferResult::Done);
    vela_SQLite_DisConnect(running);
    for (const char* name : {"VSoft_Config.ini", "OSqlLite.db", "VSoft_Sqlite.db", "xml/Site.xml"})
        EXPECT_EQ(ModeOf(target.Native(name)), 0600u) << "exported " << name;

    ASSERT_EQ(ImportConfiguration(target.Path(), program.Path()), ConfigTransferResult::Done);
    ASSERT_TRUE(TakeImportedSettings(program.Path()));
    ASSERT_TRUE(TakeImportedDatabase(program.Path()));
    running = OpenLogDatabase(program.Native("VSoft_Sqlite.db").string(), 1);
    ASSERT_NE(running, nullptr);
    for (const char* name :
         {"VSoft_Config.ini", "OSqlLite.db", "VSoft_Sqlite.db", "VSoft_Sqlite.db-wal", "VSoft_Sqlite.db-shm"})
        EXPECT_EQ(ModeOf(program.Native(name)), 0600u) << "imported " << name;
    vela_SQLite_DisConnect(running);
    ::umask(umaskBefore);
}

}  // namespace
