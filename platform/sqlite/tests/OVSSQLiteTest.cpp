#include "ovssqlite/OVSSQLite.h"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <string>

namespace {

class OVSSQLiteTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        folder = std::filesystem::temp_directory_path() /
                 ("ovssqlite-" + std::to_string(::getpid()) + "-" +
                  ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
        path = (folder / "VSoft_Sqlite.db").string();
        ASSERT_EQ(vela_SQLite_Initialize(), 0);
        ASSERT_EQ(vela_SQLite_Connect(path.c_str(), &handle), 0);
        ASSERT_NE(handle, nullptr);
        ASSERT_EQ(vela_SQLite_CreateTab(handle), 0);
    }
    void TearDown() override
    {
        if (handle != nullptr)
            vela_SQLite_DisConnect(handle);
        std::filesystem::remove_all(folder);
    }
    void Reopen()
    {
        ASSERT_EQ(vela_SQLite_DisConnect(handle), 0);
        handle = nullptr;
        ASSERT_EQ(vela_SQLite_Connect(path.c_str(), &handle), 0);
        ASSERT_EQ(vela_SQLite_CreateTab(handle), 0);
    }

    std::filesystem::path folder;
    std::string path;
    VELA_SQLITE_HANDLE handle = nullptr;
};

tagLogData Row(const char* time, const char* user, const char* objectId, int kind)
{
    tagLogData row;
    std::memset(&row, 0, sizeof(row));
    std::strcpy(row.time, time);
    std::strcpy(row.user, user);
    std::strcpy(row.objectId, objectId);
    std::strcpy(row.operation, "Login");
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
    EXPECT_EQ(vela_SQLite_SelectLocalConfigData(handle, &record), 0);

    for (std::size_t i = 0; i < sizeof(record); ++i)
        reinterpret_cast<unsigned char*>(&record)[i] = static_cast<unsigned char>(i * 31 + 7);
    ASSERT_EQ(vela_SQLite_AddLocalConfigData(handle, &record), 0);
    record.treeLevel = 3;
    ASSERT_EQ(vela_SQLite_AddLocalConfigData(handle, &record), 0);
    Reopen();

    tagLocalConfig back;
    std::memset(&back, 0, sizeof(back));
    ASSERT_EQ(vela_SQLite_SelectLocalConfigData(handle, &back), 1);
    EXPECT_EQ(std::memcmp(&back, &record, sizeof(record)), 0);
}

TEST_F(OVSSQLiteTest, LastLoginRoundTripsAndUnterminatedTextsStayInTheirFields)
{
    tagLoginData record;
    EXPECT_EQ(vela_SQLite_SelectLoginData(handle, &record), 0);
    std::memset(&record, 'x', sizeof(record));  // no NUL anywhere in the texts
    record.rememberPassword = 1;
    record.autoLogin = 0;
    ASSERT_EQ(vela_SQLite_AddLoginData(handle, &record), 0);

    tagLoginData back;
    std::memset(&back, 0, sizeof(back));
    ASSERT_EQ(vela_SQLite_SelectLoginData(handle, &back), 1);
    EXPECT_EQ(back.rememberPassword, 1);
    EXPECT_EQ(back.autoLogin, 0);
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
    EXPECT_EQ(vela_SQLite_SelectLogData(handle, &query, 0, nullptr), 4);

    std::strcpy(query.rangeBegin, "2024-01-02 00:00:00");
    std::strcpy(query.rangeEnd, "2024-01-04 23:59:59");
    std::strcpy(query.user, "admin");
    EXPECT_EQ(vela_SQLite_SelectLogData(handle, &query, 0, nullptr), 2);

    tagLogData found[2];
    ASSERT_EQ(vela_SQLite_SelectLogData(handle, &query, 1, found), 1);
    EXPECT_STREQ(found[0].time, "2024-01-04 10:00:00");
    EXPECT_EQ(found[0].objectKind, 6);

    std::memset(&query, 0, sizeof(query));
    std::strcpy(query.objectId, "dev1");
    query.objectKind = 2;
    ASSERT_EQ(vela_SQLite_SelectLogData(handle, &query, 2, found), 2);
    EXPECT_STREQ(found[0].time, "2024-01-01 10:00:00");
    EXPECT_STREQ(found[1].time, "2024-01-03 10:00:00");
    EXPECT_STREQ(found[1].user, "guest");
    EXPECT_STREQ(found[0].details, "user=admin'; DROP TABLE operation_log; --");
    EXPECT_EQ(found[0].category, 2);
    EXPECT_EQ(found[0].type, 11);
    EXPECT_EQ(found[0].language, 2);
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
    EXPECT_EQ(vela_SQLite_DelLogRangeData(handle, &range), 2);

    tagLogData query;
    std::memset(&query, 0, sizeof(query));
    tagLogData left[3];
    ASSERT_EQ(vela_SQLite_SelectLogData(handle, &query, 3, left), 1);
    EXPECT_STREQ(left[0].time, "2024-01-03 00:00:00");
}

TEST_F(OVSSQLiteTest, DatabaseUsesWalAndRecordsItsSchemaVersion)
{
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    auto pragma = [&](const char* sql) {
        sqlite3_stmt* statement = nullptr;
        sqlite3_prepare_v2(db, sql, -1, &statement, nullptr);
        std::string value;
        if (sqlite3_step(statement) == SQLITE_ROW)
            value = reinterpret_cast<const char*>(sqlite3_column_text(statement, 0));
        sqlite3_finalize(statement);
        return value;
    };
    EXPECT_EQ(pragma("PRAGMA journal_mode"), "wal");
    EXPECT_EQ(pragma("PRAGMA user_version"), "1");
    sqlite3_close(db);
}

TEST_F(OVSSQLiteTest, NewerSchemaIsRefused)
{
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db, "PRAGMA user_version = 7", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);
    EXPECT_LT(vela_SQLite_CreateTab(handle), 0);
}

namespace {
int noticeCode = 0;
void* noticeUser = nullptr;
void Notice(VELA_SQLITE_HANDLE, int code, int, int, void* user)
{
    noticeCode = code;
    noticeUser = user;
}
} // namespace

TEST_F(OVSSQLiteTest, DisconnectReportsMinusOneThroughTheCallback)
{
    int marker = 0;
    ASSERT_EQ(vela_SQLite_SetMsgCallback(handle, Notice, &marker), 0);
    EXPECT_EQ(vela_SQLite_DisConnect(handle), 0);
    handle = nullptr;
    EXPECT_EQ(noticeCode, -1);
    EXPECT_EQ(noticeUser, &marker);
}

TEST(OVSSQLite, RelativePathsAndMissingArgumentsAreRefused)
{
    VELA_SQLITE_HANDLE handle = reinterpret_cast<VELA_SQLITE_HANDLE>(1);
    EXPECT_LT(vela_SQLite_Connect("VSoft_Sqlite.db", &handle), 0);
    EXPECT_EQ(handle, nullptr);
    EXPECT_LT(vela_SQLite_Connect(nullptr, &handle), 0);
    EXPECT_LT(vela_SQLite_Connect("/tmp/x.db", nullptr), 0);
    tagLoginData login{};
    EXPECT_LT(vela_SQLite_SelectLoginData(nullptr, &login), 0);
    EXPECT_LT(vela_SQLite_AddLogData(nullptr, nullptr), 0);
}
