/*
 * Tests the vela_SQLite C interface against real database files, checking return codes, stored
 * rows and the state of the file itself. The fixture gives a test its own folder, path and open
 * handle; calls go in through that handle, while a raw SQLite connection inspects, alters or locks
 * the same file from outside. The interface keeps one convention throughout: a negative result is
 * a failure, while zero or more means success, a row count or a flag. The tests with a held
 * database measure waiting through counted sleeps, so their order matters: clear the counter, make
 * the calls, then read it.
 */
#include "ovssqlite/OVSSQLite.h"

#include "../src/LogQuerySql.h"
#include "../../core/tests/CopiesTogether.h"
#include "CountedSleeps.h"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

// A null handle means there is no open connection. A test that closes the handle itself must set
// it back to null, or TearDown would disconnect it a second time.
class OVSSQLiteTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Process id plus test name keeps test programs running side by side, and the tests within
        // one program, out of each other's files.
        folder = std::filesystem::temp_directory_path() /
                 ("ovssqlite-" + std::to_string(::getpid()) + "-" +
                  ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Process ids come round again, so a folder left by a run that ended early could still be
        // here. Removing a folder that does not exist is not an error.
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
        path = (folder / "VSoft_Sqlite.db").string();
        // A failed ASSERT here makes GoogleTest skip the test body but still run TearDown, which
        // is why TearDown tests the handle first.
        ASSERT_EQ(vela_SQLite_Initialize(), 0);
        ASSERT_EQ(vela_SQLite_Connect(path.c_str(), &handle), 0);
        ASSERT_NE(handle, nullptr);
        ASSERT_EQ(vela_SQLite_CreateTab(handle), 0);
    }
    void TearDown() override
    {
        if (handle != nullptr)
            vela_SQLite_DisConnect(handle);
        // Comes after the disconnect, so the files are no longer in use when they go.
        std::filesystem::remove_all(folder);
    }
    // Closes and opens the same file, so that what is read next comes from the store and not from
    // the connection. An ASSERT that fails in here leaves this helper, not the test that called
    // it.
    void Reopen()
    {
        ASSERT_EQ(vela_SQLite_DisConnect(handle), 0);
        // Cleared before connecting again: if that fails, TearDown must not see the closed handle.
        handle = nullptr;
        ASSERT_EQ(vela_SQLite_Connect(path.c_str(), &handle), 0);
        ASSERT_EQ(vela_SQLite_CreateTab(handle), 0);
    }

    std::filesystem::path folder;
    std::string path;
    VELA_SQLITE_HANDLE handle = nullptr;
};

// Builds a complete log row; callers vary time, user and object, the rest is fixed so that tests
// can compare it.
tagLogData Row(const char* time, const char* user, const char* objectId, int kind)
{
    tagLogData row;
    // Zeroing leaves the texts not set below, such as rangeBegin and rangeEnd, empty and
    // terminated.
    std::memset(&row, 0, sizeof(row));
    // strcpy checks no length, so the texts passed in must fit their fields with the terminator.
    std::strcpy(row.time, time);
    std::strcpy(row.user, user);
    std::strcpy(row.objectId, objectId);
    std::strcpy(row.operation, "Login");
    // The quote and the SQL words would break a statement put together from the text; a bound
    // value brings them back unchanged, which the log query test compares.
    std::strcpy(row.details, "user=admin'; DROP TABLE operation_log; --");
    row.objectKind = kind;
    row.category = 2;
    row.type = 11;
    row.language = 2;
    return row;
}

} // namespace

TEST_F(OVSSQLiteTest, LocalConfigRecordComesBackByteForByteAfterReopen)
{
    tagLocalConfig record;
    // Nothing is saved yet: that is answered with 0, not with a negative code, and a saved record
    // gives 1 further down.
    EXPECT_EQ(vela_SQLite_SelectLocalConfigData(handle, &record), 0);

    // Fills the record, padding included, with changing bytes: 7, 38, 69 and so on. As 31 is odd,
    // no value repeats within 256 bytes. A record long enough also holds a zero inside (i = 231
    // gives 7168 = 28 * 256), where storing it as text would cut it short.
    for (std::size_t i = 0; i < sizeof(record); ++i)
        reinterpret_cast<unsigned char*>(&record)[i] = static_cast<unsigned char>(i * 31 + 7);
    ASSERT_EQ(vela_SQLite_AddLocalConfigData(handle, &record), 0);
    // Saving a second time must replace what is read back: the comparison below expects the record
    // with this change.
    record.treeLevel = 3;
    ASSERT_EQ(vela_SQLite_AddLocalConfigData(handle, &record), 0);
    Reopen();

    tagLocalConfig back;
    // Cleared so that a match can only come from what the select wrote.
    std::memset(&back, 0, sizeof(back));
    ASSERT_EQ(vela_SQLite_SelectLocalConfigData(handle, &back), 1);
    EXPECT_EQ(std::memcmp(&back, &record, sizeof(record)), 0);
}

TEST_F(OVSSQLiteTest, LastLoginRoundTripsAndUnterminatedTextsStayInTheirFields)
{
    tagLoginData record;
    EXPECT_EQ(vela_SQLite_SelectLoginData(handle, &record), 0);
    std::memset(&record, 'x', sizeof(record));  // no NUL anywhere in the texts
    // The memset also filled the two flags with letters, so they get real values before saving.
    record.rememberPassword = 1;
    record.autoLogin = 0;
    ASSERT_EQ(vela_SQLite_AddLoginData(handle, &record), 0);

    tagLoginData back;
    std::memset(&back, 0, sizeof(back));
    ASSERT_EQ(vela_SQLite_SelectLoginData(handle, &back), 1);
    EXPECT_EQ(back.rememberPassword, 1);
    EXPECT_EQ(back.autoLogin, 0);
    // The texts had no end, so they come back cut: 63 and 255 letters, then a terminator. Without
    // the cut, the user name would run on into the fields behind it.
    EXPECT_EQ(std::string(back.userName), std::string(63, 'x'));
    EXPECT_EQ(std::string(back.password), std::string(255, 'x'));
}

TEST_F(OVSSQLiteTest, LogQueriesCountFilterAndHandOutTheNewestRowsOldestFirst)
{
    const tagLogData rows[] = {
        Row("2024-01-01 10:00:00", "admin", "dev1", 2),
        Row("2024-01-02 10:00:00", "admin", "dev2", 2),
        Row("2024-01-03 10:00:00", "guest", "dev1", 2),
        Row("2024-01-04 10:00:00", "admin", "host", 6),
    };
    for (const tagLogData& row : rows)
        ASSERT_EQ(vela_SQLite_AddLogData(handle, &row), 0);

    tagLogData query;
    std::memset(&query, 0, sizeof(query));
    // With room for 0 rows and no buffer the call just counts. A zeroed query has no filled field,
    // so it filters nothing and all 4 rows count.
    EXPECT_EQ(vela_SQLite_SelectLogData(handle, &query, 0, nullptr), 4);

    std::strcpy(query.rangeBegin, "2024-01-02 00:00:00");
    std::strcpy(query.rangeEnd, "2024-01-04 23:59:59");
    std::strcpy(query.user, "admin");
    // The range drops the row of January 1 and the user drops guest's of January 3, leaving dev2
    // and host.
    EXPECT_EQ(vela_SQLite_SelectLogData(handle, &query, 0, nullptr), 2);

    tagLogData found[2];
    // Two rows match but there is room for one: the newest is handed out, and the result is the
    // number of rows written, not the number matching.
    ASSERT_EQ(vela_SQLite_SelectLogData(handle, &query, 1, found), 1);
    EXPECT_STREQ(found[0].time, "2024-01-04 10:00:00");
    EXPECT_EQ(found[0].objectKind, 6);

    // Starts from an empty query again, or the range and user set above would still apply.
    std::memset(&query, 0, sizeof(query));
    std::strcpy(query.objectId, "dev1");
    query.objectKind = 2;
    ASSERT_EQ(vela_SQLite_SelectLogData(handle, &query, 2, found), 2);
    // Both rows fit, and the order is by rising time, although the choice of rows starts from the
    // newest.
    EXPECT_STREQ(found[0].time, "2024-01-01 10:00:00");
    EXPECT_STREQ(found[1].time, "2024-01-03 10:00:00");
    EXPECT_STREQ(found[1].user, "guest");
    EXPECT_STREQ(found[0].details, "user=admin'; DROP TABLE operation_log; --");
    EXPECT_EQ(found[0].category, 2);
    EXPECT_EQ(found[0].type, 11);
    EXPECT_EQ(found[0].language, 2);
    // found was never initialised here, so an empty rangeBegin shows that the select sets this
    // query field too.
    EXPECT_EQ(found[0].rangeBegin[0], '\0');
}

TEST_F(OVSSQLiteTest, DeletingARangeRemovesOnlyRowsInsideIt)
{
    for (const char* time : {"2024-01-01 00:00:00", "2024-01-02 00:00:00", "2024-01-03 00:00:00"}) {
        const tagLogData row = Row(time, "admin", "dev", 2);
        ASSERT_EQ(vela_SQLite_AddLogData(handle, &row), 0);
    }
    tagLogData range;
    std::memset(&range, 0, sizeof(range));
    std::strcpy(range.rangeBegin, "2024-01-01 00:00:00");
    std::strcpy(range.rangeEnd, "2024-01-02 00:00:00");
    // Both ends belong to the range: the rows lying exactly on rangeBegin and rangeEnd go, so 2
    // are deleted and January 3 stays.
    EXPECT_EQ(vela_SQLite_DelLogRangeData(handle, &range), 2);

    tagLogData query;
    std::memset(&query, 0, sizeof(query));
    tagLogData left[3];
    // The buffer has room for 3, so a row that wrongly survived would show in the count.
    ASSERT_EQ(vela_SQLite_SelectLogData(handle, &query, 3, left), 1);
    EXPECT_STREQ(left[0].time, "2024-01-03 00:00:00");
}

TEST_F(OVSSQLiteTest, DatabaseUsesWalAndRecordsItsSchemaVersion)
{
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    // Returns the first column of the first row as text. If preparing fails, the statement is
    // null, the step yields no row and the empty result fails the comparison.
    auto pragma = [&](const char* sql) {
        sqlite3_stmt* statement = nullptr;
        sqlite3_prepare_v2(db, sql, -1, &statement, nullptr);
        std::string value;
        if (sqlite3_step(statement) == SQLITE_ROW)
            value = reinterpret_cast<const char*>(sqlite3_column_text(statement, 0));
        // The text belongs to the statement, so it has been copied into value before this releases
        // it.
        sqlite3_finalize(statement);
        return value;
    };
    // WAL mode is recorded in the database file, so a separate connection sees it as well.
    EXPECT_EQ(pragma("PRAGMA journal_mode"), "wal");
    EXPECT_EQ(pragma("PRAGMA user_version"), "2");
    sqlite3_close(db);
}

TEST_F(OVSSQLiteTest, NewerSchemaIsRefused)
{
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    // Any version above the current 2 would do. It is changed behind the open connection, so
    // CreateTab has to read it from the file when called.
    ASSERT_EQ(sqlite3_exec(db, "PRAGMA user_version = 7", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);
    EXPECT_LT(vela_SQLite_CreateTab(handle), 0);
}

namespace {
int noticeCode = 0;
void* noticeUser = nullptr;
// A plain function cannot capture anything, so it leaves what it was told in the two variables
// above for the test to read.
void Notice(VELA_SQLITE_HANDLE, int code, int, int, void* user)
{
    noticeCode = code;
    noticeUser = user;
}
} // namespace

TEST_F(OVSSQLiteTest, DisconnectReportsMinusOneThroughTheCallback)
{
    int marker = 0;
    // Only the address of marker matters: it must come back as the user pointer.
    ASSERT_EQ(vela_SQLite_SetMsgCallback(handle, Notice, &marker), 0);
    EXPECT_EQ(vela_SQLite_DisConnect(handle), 0);
    // Already disconnected, so TearDown has to leave it alone.
    handle = nullptr;
    EXPECT_EQ(noticeCode, -1);
    EXPECT_EQ(noticeUser, &marker);
}

TEST(OVSSQLite, RelativePathsAndMissingArgumentsAreRefused)
{
    // Starts as a non-null value, so the null check below proves that a refused connect clears it.
    VELA_SQLITE_HANDLE handle = reinterpret_cast<VELA_SQLITE_HANDLE>(1);
    EXPECT_LT(vela_SQLite_Connect("VSoft_Sqlite.db", &handle), 0);
    EXPECT_EQ(handle, nullptr);
    EXPECT_LT(vela_SQLite_Connect(nullptr, &handle), 0);
    EXPECT_LT(vela_SQLite_Connect("/tmp/x.db", nullptr), 0);
    tagLoginData login{};
    EXPECT_LT(vela_SQLite_SelectLoginData(nullptr, &login), 0);
    EXPECT_LT(vela_SQLite_AddLogData(nullptr, nullptr), 0);
}

namespace {

// A second connection of the test's own, straight on SQLite.
class RawDatabase {
public:
    // SQLite sets db even when opening fails, short of running out of memory; a failed open then
    // shows up in the first statement run.
    explicit RawDatabase(const std::string& path) { sqlite3_open(path.c_str(), &db); }
    // Closing rolls back a transaction still open, so a test that stops early while holding the
    // database lets go of it before TearDown runs.
    ~RawDatabase() { sqlite3_close(db); }
    bool Exec(const char* sql) { return sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK; }
    // Gives the first value as text, so a count of three is "3". No row, a NULL and a statement
    // that cannot be prepared all give an empty string.
    std::string Single(const std::string& sql)
    {
        sqlite3_stmt* statement = nullptr;
        sqlite3_prepare_v2(db, sql.c_str(), -1, &statement, nullptr);
        std::string value;
        if (sqlite3_step(statement) == SQLITE_ROW && sqlite3_column_text(statement, 0) != nullptr)
            value = reinterpret_cast<const char*>(sqlite3_column_text(statement, 0));
        sqlite3_finalize(statement);
        return value;
    }
    // Every detail line of the plan, one after the other.
    std::string Plan(const std::string& sql)
    {
        sqlite3_stmt* statement = nullptr;
        // Planning does not run the query, so its numbered parameters can stay unbound. The
        // returned message holds no index name, so a search for one fails and prints the SQL.
        if (sqlite3_prepare_v2(db, ("EXPLAIN QUERY PLAN " + sql).c_str(), -1, &statement, nullptr) != SQLITE_OK)
            return "cannot prepare: " + sql;
        std::string plan;
        // Column 3 of EXPLAIN QUERY PLAN is the readable detail.
        while (sqlite3_step(statement) == SQLITE_ROW)
            plan += std::string(reinterpret_cast<const char*>(sqlite3_column_text(statement, 3))) + "\n";
        sqlite3_finalize(statement);
        return plan;
    }
    sqlite3* db = nullptr;
};

}  // namespace

// A new store comes whole from the connection, made under a name of its own and renamed into
// place; what an interrupted start left under that name is replaced, and nothing stays beside it.
TEST_F(OVSSQLiteTest, ANewStoreIsMadeWholeAsideAndTakesItsPlace)
{
    // A folder of its own, so the listing further down sees nothing but this store's files.
    const std::string fresh = (folder / "fresh" / "VSoft_Sqlite.db").string();
    std::filesystem::create_directories(folder / "fresh");
    for (const char* leftover : {".VSoft_Sqlite.db.new", ".VSoft_Sqlite.db.new-wal"})
        std::ofstream(folder / "fresh" / leftover) << "half a store";
    VELA_SQLITE_HANDLE other = nullptr;
    // CreateTab is not called until the end, so the tables and the version found below can only
    // come from connecting.
    ASSERT_EQ(vela_SQLite_Connect(fresh.c_str(), &other), 0);
    {
        RawDatabase raw(fresh);
        EXPECT_EQ(raw.Single("PRAGMA journal_mode"), "wal");
        EXPECT_EQ(raw.Single("PRAGMA user_version"), "2");
        EXPECT_EQ(raw.Single("SELECT COUNT(*) FROM sqlite_master WHERE type = 'table' AND name IN "
                             "('local_config', 'last_login', 'operation_log')"),
                  "3");
    }
    // Exactly read and write for the owner: any further permission bit fails the comparison.
    EXPECT_EQ(std::filesystem::status(fresh).permissions() & std::filesystem::perms::all,
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    // rfind from position 0 matches only at the start of the name, so this catches the temporary
    // file and the companions named after it, such as its -wal.
    for (const auto& entry : std::filesystem::directory_iterator(folder / "fresh"))
        EXPECT_EQ(entry.path().filename().string().rfind(".VSoft_Sqlite.db.new", 0), std::string::npos) << entry.path();
    EXPECT_EQ(vela_SQLite_CreateTab(other), 0);
    EXPECT_EQ(vela_SQLite_DisConnect(other), 0);
}

// Whether the connection would make the store, told without writing: a missing file and the empty
// one a maker left are new, a made store is not, rows or none.
TEST_F(OVSSQLiteTest, AStoreIsNewUntilItIsMade)
{
    const std::string fresh = (folder / "fresh.db").string();
    EXPECT_EQ(vela_SQLite_IsNew(fresh.c_str()), 1) << "no file";
    // Opening a missing file with SQLite's defaults and writing would create it, so the question
    // must be answered without leaving one.
    EXPECT_FALSE(std::filesystem::exists(fresh)) << "asking makes nothing";
    std::ofstream(fresh).close();
    EXPECT_EQ(vela_SQLite_IsNew(fresh.c_str()), 1) << "an empty file";
    VELA_SQLITE_HANDLE other = nullptr;
    ASSERT_EQ(vela_SQLite_Connect(fresh.c_str(), &other), 0);
    EXPECT_EQ(vela_SQLite_IsNew(fresh.c_str()), 0) << "made, no rows";
    EXPECT_EQ(vela_SQLite_DisConnect(other), 0);
    EXPECT_EQ(vela_SQLite_IsNew(path.c_str()), 0);
    // A null path is answered "not new" here, not with a negative code as in the other calls.
    EXPECT_EQ(vela_SQLite_IsNew(nullptr), 0);
}

// Copies of the program started together on a fresh folder (a double click twice) connect at
// once: they share one store, every row each of them writes is in it, and the store is sound. A
// copy left on the empty file the store replaced would write into a file nobody reads again.
TEST_F(OVSSQLiteTest, CopiesStartedTogetherOnAFreshFolderShareOneStore)
{
    // Which copy comes first changes from run to run, so one round proves little; each round gets
    // a fresh folder to make the race happen again.
    constexpr int kRounds = 12;
    // The list of ids expected at the end of the round names these four copies, so the two must
    // change together.
    constexpr int kCopies = 4;
    for (int round = 0; round < kRounds; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        const auto fresh = folder / ("together-" + std::to_string(round));
        std::filesystem::create_directories(fresh);
        const std::string store = (fresh / "VSoft_Sqlite.db").string();
        const bool stored = copies_together::Run(kCopies, [&store](int copy) {
            VELA_SQLITE_HANDLE own = nullptr;
            const std::string id = "copy" + std::to_string(copy);
            const tagLogData row = Row("2024-01-01 00:00:00", "admin", id.c_str(), 2);
            // The steps stop at the first that fails, and the copy then reports false. Each copy
            // uses a handle of its own.
            return vela_SQLite_Initialize() == 0 && vela_SQLite_Connect(store.c_str(), &own) == 0 &&
                   vela_SQLite_CreateTab(own) == 0 && vela_SQLite_AddLogData(own, &row) == 0 &&
                   vela_SQLite_DisConnect(own) == 0;
        });
        EXPECT_TRUE(stored) << "a copy could not store its row";
        RawDatabase raw(store);
        EXPECT_EQ(raw.Single("PRAGMA integrity_check"), "ok");
        // group_concat joins rows as they arrive; the sorted inner query makes the text the same
        // whichever copy wrote first. A lost or doubled row changes it.
        EXPECT_EQ(raw.Single("SELECT group_concat(object_id, ' ') FROM (SELECT object_id FROM operation_log "
                             "ORDER BY object_id)"),
                  "copy0 copy1 copy2 copy3");
    }
}

TEST_F(OVSSQLiteTest, BatchStoresEveryRowOrNone)
{
    tagLogData rows[3] = {Row("2024-01-01 00:00:00", "admin", "a", 2), Row("2024-01-01 00:00:01", "admin", "b", 2),
                          Row("2024-01-01 00:00:02", "admin", "c", 2)};
    // A batch returns the number of rows stored, whereas AddLogData returns 0 on success.
    EXPECT_EQ(vela_SQLite_AddLogDataBatch(handle, rows, 3), 3);

    // A row the database refuses in the middle of a batch takes the rows before it back with it.
    RawDatabase raw(path);
    // RAISE(ABORT) undoes just the refused insert and leaves the transaction open, so the batch
    // itself has to roll back the rows before it.
    ASSERT_TRUE(raw.Exec("CREATE TRIGGER refuse BEFORE INSERT ON operation_log WHEN NEW.object_id = 'bad'"
                         " BEGIN SELECT RAISE(ABORT, 'refused'); END"));
    std::strcpy(rows[1].objectId, "bad");
    EXPECT_LT(vela_SQLite_AddLogDataBatch(handle, rows, 3), 0);
    // Still the 3 of the first batch; a 4 would mean that row "a" of the failed one had stayed.
    EXPECT_EQ(raw.Single("SELECT COUNT(*) FROM operation_log"), "3");

    // The cached statements carry nothing of the failed batch into the next one.
    std::strcpy(rows[1].objectId, "b2");
    EXPECT_EQ(vela_SQLite_AddLogDataBatch(handle, rows, 3), 3);
    const tagLogData single = Row("2024-01-02 00:00:00", "guest", "d", 2);
    EXPECT_EQ(vela_SQLite_AddLogData(handle, &single), 0);
    // 3 from the first batch, 3 from the repeated one and the single row make 7.
    EXPECT_EQ(raw.Single("SELECT COUNT(*) FROM operation_log"), "7");
    EXPECT_EQ(raw.Single("SELECT user_name FROM operation_log WHERE object_id = 'd'"), "guest");

    // An empty batch succeeds with 0 rows, while a null array with a positive count and a negative
    // count are refused.
    EXPECT_EQ(vela_SQLite_AddLogDataBatch(handle, rows, 0), 0);
    EXPECT_LT(vela_SQLite_AddLogDataBatch(handle, nullptr, 2), 0);
    EXPECT_LT(vela_SQLite_AddLogDataBatch(handle, rows, -1), 0);
}

TEST_F(OVSSQLiteTest, VersionOneDatabaseIsUpgradedInPlaceWithItsRows)
{
    // Disconnected before its files are removed. The -wal and -shm files go too, because a
    // leftover log must not be taken for part of the new database of the same name.
    vela_SQLite_DisConnect(handle);
    handle = nullptr;
    std::filesystem::remove(path);
    std::filesystem::remove(path + "-wal");
    std::filesystem::remove(path + "-shm");
    {
        // The block closes this connection before the interface opens the file.
        RawDatabase raw(path);
        // The old layout has the time index alone and version 1. sqlite3_exec runs the statements
        // in order, so the version is set last.
        ASSERT_TRUE(raw.Exec(
            "CREATE TABLE operation_log (id INTEGER PRIMARY KEY AUTOINCREMENT, time TEXT NOT NULL,"
            " details TEXT NOT NULL, operation TEXT NOT NULL, result TEXT NOT NULL, category INTEGER NOT NULL,"
            " type INTEGER NOT NULL, object_id TEXT NOT NULL, object_kind INTEGER NOT NULL,"
            " user_name TEXT NOT NULL, language INTEGER NOT NULL);"
            "CREATE INDEX operation_log_time ON operation_log (time);"
            "INSERT INTO operation_log (time, details, operation, result, category, type, object_id, object_kind,"
            " user_name, language) VALUES ('2014-03-21 15:30:00', 'd', 'Open video', 'Par', 2, 12, '100', 2,"
            " 'admin', 2);"
            "PRAGMA user_version = 1;"));
    }
    ASSERT_EQ(vela_SQLite_Connect(path.c_str(), &handle), 0);
    ASSERT_EQ(vela_SQLite_CreateTab(handle), 0);

    tagLogData query;
    std::memset(&query, 0, sizeof(query));
    std::strcpy(query.user, "admin");
    tagLogData found[1];
    // Finding the row by its user shows that the upgrade kept the table's contents and did not
    // start afresh.
    ASSERT_EQ(vela_SQLite_SelectLogData(handle, &query, 1, found), 1);
    EXPECT_STREQ(found[0].operation, "Open video");
    RawDatabase raw(path);
    EXPECT_EQ(raw.Single("PRAGMA user_version"), "2");
    EXPECT_EQ(raw.Single("SELECT name FROM sqlite_master WHERE name = 'operation_log_user_time'"),
              "operation_log_user_time");
}

TEST_F(OVSSQLiteTest, LogQueriesOfTheWindowUseTheIndexes)
{
    tagLogData query;
    std::memset(&query, 0, sizeof(query));
    std::strcpy(query.rangeBegin, "2024-01-02 00:00:00");
    std::strcpy(query.rangeEnd, "2024-01-02 23:59:59");
    query.language = 2;
    RawDatabase raw(path);
    // Without a user the time index narrows the range.
    for (LogQueryShape shape : {LogQueryShape::Count, LogQueryShape::NewestRows})
        EXPECT_NE(raw.Plan(BuildLogQuerySql(query, shape)).find("INDEX operation_log_time"), std::string::npos)
            << raw.Plan(BuildLogQuerySql(query, shape));

    std::strcpy(query.user, "admin");
    for (LogQueryShape shape : {LogQueryShape::Count, LogQueryShape::NewestRows}) {
        const std::string plan = raw.Plan(BuildLogQuerySql(query, shape));
        // The user is matched exactly first and the time range then narrows within that user. The
        // plan prints > and < for the query's >= and <= as well.
        EXPECT_NE(plan.find("INDEX operation_log_user_time (user_name=? AND time>? AND time<?)"), std::string::npos)
            << plan;
        // SCAN would mean walking the whole table or an index instead of searching.
        EXPECT_EQ(plan.find("SCAN operation_log"), std::string::npos) << plan;
    }
    // Only the filled fields are named, so a device filter adds its own terms.
    std::strcpy(query.objectId, "100");
    query.objectKind = 2;
    // Parameters are numbered in the order of the filled fields, so values must be bound in that
    // same order. Category and type are left at 0 and add no term.
    EXPECT_EQ(BuildLogQuerySql(query, LogQueryShape::Count),
              "SELECT COUNT(*) FROM operation_log WHERE time >= ?1 AND time <= ?2 AND user_name = ?3"
              " AND object_id = ?4 AND object_kind = ?5 AND language = ?6");
}

namespace {

// A log row and a login to write while another program holds the database, with the busy wait's
// sleeps counted instead of slept (the connection is opened again once the counting is in place).
class OVSSQLiteHeldTest : public OVSSQLiteTest {
protected:
    void SetUp() override
    {
        OVSSQLiteTest::SetUp();
        Reopen();
        std::memset(&login, 0, sizeof(login));
        std::strcpy(login.userName, "admin");
    }

    // Built with the fixture, before SetUp connects, and destroyed after TearDown has
    // disconnected; a connection keeps the layer that was the default when it was opened.
    CountedSleeps sleeps;
    const tagLogData row = Row("2024-01-01 00:00:00", "admin", "a", 2);
    tagLoginData login;
};

}  // namespace

// Another program holding the database: the first write waits the whole busy wait and fails; a
// caller retrying while it lasts is not held that long again; once a write gets through the whole
// wait is back.
TEST_F(OVSSQLiteHeldTest, WritesToADatabaseHeldElsewhereWaitInFullOnceThenBriefly)
{
    RawDatabase other(path);

    // In WAL mode this takes the write lock but still lets other connections read.
    ASSERT_TRUE(other.Exec("BEGIN EXCLUSIVE"));
    // Throws away what was counted during setup, so the next Take covers the write alone.
    sleeps.Take();
    EXPECT_LT(vela_SQLite_AddLogData(handle, &row), 0);
    // At least 4.9 seconds asked for, none of them really slept.
    EXPECT_GE(sleeps.Take(), 4900);
    EXPECT_LT(vela_SQLite_AddLogDataBatch(handle, &row, 1), 0);
    EXPECT_LT(vela_SQLite_AddLoginData(handle, &login), 0);
    EXPECT_LT(vela_SQLite_AddLogData(handle, &row), 0);
    // The limit is for the three writes together, 300 ms. They use three different calls, so the
    // short wait belongs to the connection and not to one function.
    EXPECT_LE(sleeps.Take(), 3 * 100);
    ASSERT_TRUE(other.Exec("COMMIT"));

    // This success is what brings the whole wait back for the batch below.
    EXPECT_EQ(vela_SQLite_AddLoginData(handle, &login), 0);
    ASSERT_TRUE(other.Exec("BEGIN EXCLUSIVE"));
    sleeps.Take();
    EXPECT_LT(vela_SQLite_AddLogDataBatch(handle, &row, 1), 0);
    EXPECT_GE(sleeps.Take(), 4900);
    ASSERT_TRUE(other.Exec("ROLLBACK"));
    // The four failed log writes left no row behind; only the login got through.
    EXPECT_EQ(other.Single("SELECT COUNT(*) FROM operation_log"), "0");
}

// Writes their caller tries again (the log's drain, the login's record once the main window is up)
// wait only briefly for a database another program holds; their failing leaves the whole wait to
// the writes that follow them, and the whole wait comes back to the caller when it asks.
TEST_F(OVSSQLiteHeldTest, WritesTriedAgainByTheirCallerWaitBrieflyAndLeaveOthersTheWholeWait)
{
    RawDatabase other(path);

    ASSERT_TRUE(other.Exec("BEGIN EXCLUSIVE"));
    // Set before the first failure, so that even the first write is short.
    ASSERT_EQ(vela_SQLite_SetRetriedWrites(handle, 1), 0);
    sleeps.Take();
    EXPECT_LT(vela_SQLite_AddLoginData(handle, &login), 0);
    EXPECT_LT(vela_SQLite_AddLogDataBatch(handle, &row, 1), 0);
    // Two writes, at most 200 ms together; without the setting the first alone would take the
    // whole wait.
    EXPECT_LE(sleeps.Take(), 2 * 100);
    ASSERT_EQ(vela_SQLite_SetRetriedWrites(handle, 0), 0);
    EXPECT_LT(vela_SQLite_AddLogData(handle, &row), 0);
    // Two failures came just before, yet this write waits in full: failures of retried writes do
    // not shorten later ones.
    EXPECT_GE(sleeps.Take(), 4900);
    ASSERT_TRUE(other.Exec("COMMIT"));

    // Once the database is free the retried write gets through, whole.
    ASSERT_EQ(vela_SQLite_SetRetriedWrites(handle, 1), 0);
    EXPECT_EQ(vela_SQLite_AddLoginData(handle, &login), 0);
    EXPECT_EQ(vela_SQLite_AddLogDataBatch(handle, &row, 1), 1);
    ASSERT_EQ(vela_SQLite_SetRetriedWrites(handle, 0), 0);
    EXPECT_EQ(other.Single("SELECT user_name FROM last_login"), "admin");
    // Just the row of the last batch: the attempts made while the database was held stored
    // nothing.
    EXPECT_EQ(other.Single("SELECT COUNT(*) FROM operation_log"), "1");
    EXPECT_LT(vela_SQLite_SetRetriedWrites(nullptr, 1), 0);
}

// Every start checks the store: one another program holds is not waited for when it already has
// all it needs; one that lacks a table, an index or its version still gets them, waiting for the
// lock as any write does, and gets them once the other program lets go.
TEST_F(OVSSQLiteHeldTest, TheStoresCheckWaitsForAHeldDatabaseOnlyWhenSomethingIsMissing)
{
    struct Case {
        const char* name;
        const char* change;  // made to the store before it is held
        // Chooses the expectation: true means failing after the whole wait, false means succeeding
        // without any.
        bool missing;
    } const cases[] = {
        {"current", "", false},
        {"an older version", "DROP INDEX operation_log_user_time; PRAGMA user_version = 1", true},
        {"an index added without a version step", "DROP INDEX operation_log_kind_time", true},
        {"a table", "DROP TABLE last_login", true},
        {"current again", "", false},
    };
    // Three tables and four indexes, each name once, so a whole store gives 7.
    const std::string schema = "SELECT COUNT(*) FROM sqlite_master WHERE name IN ('local_config', 'last_login',"
                               " 'operation_log', 'operation_log_time', 'operation_log_user_time',"
                               " 'operation_log_object_time', 'operation_log_kind_time')";
    // The cases share one store. Each ends with a CreateTab that repairs it, so the next starts
    // from a whole store, and the last case checks that a repaired one counts as current.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RawDatabase other(path);
        // Runs before the lock is taken and commits, so the check sees the changed store even
        // while it is held.
        ASSERT_TRUE(other.Exec(c.change));
        ASSERT_TRUE(other.Exec("BEGIN EXCLUSIVE"));
        sleeps.Take();
        if (c.missing) {
            EXPECT_LT(vela_SQLite_CreateTab(handle), 0);
            EXPECT_GE(sleeps.Take(), 4900) << "a store missing something waits for the lock as any write";
        } else {
            // Looking at the schema needs only reading, which the held write lock allows, so no
            // sleep at all is expected.
            EXPECT_EQ(vela_SQLite_CreateTab(handle), 0);
            EXPECT_EQ(sleeps.Take(), 0) << "a current store was waited for";
        }
        ASSERT_TRUE(other.Exec("COMMIT"));
        EXPECT_EQ(vela_SQLite_CreateTab(handle), 0);
        EXPECT_EQ(other.Single(schema), "7");
        EXPECT_EQ(other.Single("PRAGMA user_version"), "2");
    }
}
