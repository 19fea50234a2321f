#include "users/LogDlg.h"

#include "LogTestHost.h"
#include "platform/sqlite/tests/CountedSleeps.h"

#include "automation/Automation.h"
#include "win/Time.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <algorithm>

#include "win/Threads.h"

#include <sqlite3.h>

namespace {

// The log window made as the main working dialog makes it: hidden, its drain timer running on
// the virtual clock.
class LogIntakeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        PlatformClock::SetTimeZone("UTC");
        PlatformClock::SetVirtual(1395415800000LL);  // 2014-03-21 15:30:00
        ASSERT_TRUE(host.OpenDatabase());
        ASSERT_TRUE(dialog.Create(nullptr));
        host.logWindow = dialog.GetSafeHwnd();
    }
    void TearDown() override
    {
        dialog.DestroyWindow();
        PlatformClock::SetReal();
    }
    // A second: what was posted is handled at once, as on an idle GUI thread, then time moves.
    void Tick()
    {
        ui.Pump();
        PlatformClock::Advance(1000);
        ui.Pump();
    }
    static std::string Record(int number)
    {
        return "Time=20140321_1530" + std::string(number < 10 ? "0" : "") + std::to_string(number) +
               "\nOp=RealPlay_Start\nRet=0\nDevId=100\nChl=1\nText=record " + std::to_string(number) + "\n";
    }
    std::string ErrorFile()
    {
        std::ifstream file(host.folder / "log" / "admin" / "error.txt", std::ios::binary);
        std::stringstream contents;
        contents << file.rdbuf();
        return contents.str();
    }

    LogTestHost host;
    vela::automation::Session ui;
    CLogDlg dialog{host};
};

// The same, with the busy wait's sleeps counted instead of slept: the database is opened in SetUp,
// after the counting layer is in place.
class LogIntakeHeldTest : public LogIntakeTest {
protected:
    CountedSleeps sleeps;
};

}  // namespace

TEST_F(LogIntakeTest, EachTickStoresAtMostTenRecordsInArrivalOrder)
{
    for (int i = 1; i <= 25; ++i)
        host.Queue(Record(i));
    const std::size_t expected[] = {10, 20, 25, 25};
    for (std::size_t stored : expected) {
        Tick();
        EXPECT_EQ(host.StoredRows().size(), stored);
    }
    const std::vector<tagLogData> rows = host.StoredRows();
    for (int i = 0; i < 25; ++i)
        EXPECT_NE(std::string(rows[static_cast<std::size_t>(i)].details).find("record " + std::to_string(i + 1)),
                  std::string::npos)
            << i;
    EXPECT_STREQ(rows[0].operation, "Open video");
    EXPECT_STREQ(rows[0].user, "admin");
    EXPECT_EQ(rows[0].objectKind, 2);
    EXPECT_EQ(rows[0].language, 2);
}

TEST_F(LogIntakeTest, NothingIsStoredBeforeLoginAndTheOrganisation)
{
    host.Queue(Record(1));
    host.Queue(Record(2));
    host.loggedIn = false;
    Tick();
    host.loggedIn = true;
    host.organizationReady = false;
    Tick();
    EXPECT_TRUE(host.StoredRows().empty());
    EXPECT_EQ(host.queue.size(), 2u);
    host.organizationReady = true;
    Tick();
    ASSERT_EQ(host.StoredRows().size(), 2u);
    EXPECT_STREQ(host.StoredRows()[0].time, "2014-03-21 15:30:01");
}

TEST_F(LogIntakeTest, RecordOfAnUnknownDeviceIsStoredAndKeptInTheUsersErrorFile)
{
    const std::string text = "Time=20140321_153000\nOp=RealPlay_Start\nDevId=\xe6\x9c\xaa\xff-7\nChl=1\r\n";
    host.Queue(text);
    Tick();
    ASSERT_EQ(host.StoredRows().size(), 1u);
    EXPECT_STREQ(host.StoredRows()[0].details, "Device\xef\xbc\x9aNothing Channel\xef\xbc\x9aNothing");
    EXPECT_EQ(ErrorFile(), text + "\r\n10.0.0.5admin\r\n");
    host.Queue(text);
    Tick();
    EXPECT_EQ(ErrorFile(), text + "\r\n10.0.0.5admin\r\n" + text + "\r\n10.0.0.5admin\r\n");

    // A user name cannot send the file out of the log folder.
    host.login.userName = L"../evil";
    host.Queue(text);
    Tick();
    EXPECT_TRUE(std::filesystem::exists(host.folder / "log" / ".._evil" / "error.txt"));
    EXPECT_FALSE(std::filesystem::exists(host.folder / "evil"));
}

TEST_F(LogIntakeTest, ClosingEntryStoresWhatIsQueuedThenClosesTheDatabaseAndRestartsOnce)
{
    host.Queue(Record(1));
    host.Queue("Text=no operation line");
    host.closing = true;
    host.restart = true;
    dialog.ProcessLogQueue();
    EXPECT_EQ(host.database, nullptr);
    EXPECT_EQ(host.restarts, 1);
    EXPECT_FALSE(host.restart);
    EXPECT_TRUE(host.queue.empty());

    ASSERT_TRUE(host.OpenDatabase());
    const std::vector<tagLogData> rows = host.StoredRows();
    ASSERT_EQ(rows.size(), 3u);
    const tagLogData& closing = *std::find_if(
        rows.begin(), rows.end(), [](const tagLogData& row) { return std::string(row.operation) == "Close CMS"; });
    EXPECT_EQ(std::count_if(rows.begin(), rows.end(),
                            [](const tagLogData& row) { return std::string(row.operation) == "Open video"; }),
              1);
    EXPECT_STREQ(closing.time, "2014-03-21 15:30:00");
    EXPECT_STREQ(closing.details, "IP:10.0.0.5 Port:9000 and user:admin");
    EXPECT_STREQ(closing.operation, "Close CMS");
    EXPECT_STREQ(closing.result, "Par");
    EXPECT_EQ(closing.category, 1);
    EXPECT_EQ(closing.type, 1);
    EXPECT_EQ(closing.objectKind, 0);
    EXPECT_STREQ(closing.objectId, "");

    // Later records find no database: nothing is stored, disconnected or restarted. The test's own
    // connection is closed first, as the program closes its own before forgetting it.
    vela_SQLite_DisConnect(host.database);
    host.ForgetDatabase();
    host.restart = true;
    host.Queue(Record(2));
    dialog.ProcessLogQueue();
    EXPECT_EQ(host.restarts, 1);
    EXPECT_TRUE(host.restart);
}

TEST_F(LogIntakeTest, ShutDownDropsOperationsOnceTheContextIsGone)
{
    host.Queue(Record(1));
    host.contextGone = true;
    host.closing = true;
    dialog.ProcessLogQueue();
    ASSERT_TRUE(host.OpenDatabase());
    ASSERT_EQ(host.StoredRows().size(), 1u);
    EXPECT_STREQ(host.StoredRows()[0].operation, "Close CMS");
}

TEST_F(LogIntakeTest, DisconnectNoticeThatNeverComesHoldsTheExitFiveSecondsAtMost)
{
    LogTestHost::sendNotice = false;
    host.closing = true;
    host.restart = true;
    struct Exit {
        CLogDlg* dialog;
        std::atomic<bool> done{false};
    } exit{&dialog};
    HANDLE thread = CreateThread(
        nullptr, 0,
        [](LPVOID parameter) -> DWORD {
            auto* exit = static_cast<Exit*>(parameter);
            exit->dialog->ProcessLogQueue();
            exit->done = true;
            return 0;
        },
        &exit, 0, nullptr);
    ASSERT_NE(thread, nullptr);
    EXPECT_FALSE(PlatformClock::AdvanceUntil([&] { return exit.done.load(); }, 100, 4800));
    EXPECT_TRUE(PlatformClock::AdvanceUntil([&] { return exit.done.load(); }, 100, 400));
    WaitForSingleObject(thread, INFINITE);
    CloseHandle(thread);
    LogTestHost::sendNotice = true;
    EXPECT_GE(GetTickCount64(), 5000u);
    EXPECT_EQ(host.restarts, 1);
}

// Another program holding the database (an exclusive transaction of its own) makes every store
// fail: the entries wait, the operator is told once, and everything is stored, in order, once the
// database is free again. The drain tries again each second, so it does not hold the windows for
// the whole busy wait meanwhile.
TEST_F(LogIntakeHeldTest, ALockedDatabaseKeepsTheEntriesTellsOnceAndStoresThemWhenFree)
{
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open((host.folder / "VSoft_Sqlite.db").c_str(), &other), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(other, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
    CountedSleeps::Take();
    for (int i = 1; i <= 3; ++i)
        host.Queue(Record(i));
    Tick();
    host.Queue(Record(4));
    Tick();
    EXPECT_EQ(host.storeFailures.size(), 1u) << "told once while it lasts";
    EXPECT_LE(CountedSleeps::Take(), 2 * 100) << "the drain waited out the busy wait";
    ASSERT_EQ(sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(other);

    host.Queue(Record(5));
    Tick();
    const std::vector<tagLogData> rows = host.StoredRows();
    ASSERT_EQ(rows.size(), 5u) << "nothing lost";
    for (int i = 0; i < 5; ++i)
        EXPECT_NE(std::string(rows[static_cast<std::size_t>(i)].details).find("record " + std::to_string(i + 1)),
                  std::string::npos)
            << i;
    EXPECT_EQ(host.storeFailures.size(), 1u);
}

// With nothing queued the log window rests; the next text wakes it and is stored at once, and the
// window rests again once the queue is empty. Rows the database did not take keep it going, without a new text, until stored.
TEST_F(LogIntakeTest, TheDrainRestsWhileNothingWaitsAndWakesForTheNextText)
{
    Tick();
    const vela::automation::TimerTicks drains(dialog.GetSafeHwnd(), 1);  // the drain's timer
    for (int i = 0; i < 5; ++i)
        Tick();
    EXPECT_EQ(drains.Count(), 0) << "nothing queued, nothing done";

    for (int i = 1; i <= 12; ++i)
        host.Queue(Record(i));
    ui.Pump();
    EXPECT_EQ(host.StoredRows().size(), 10u) << "the first ten at once";
    for (int i = 0; i < 5; ++i)
        Tick();
    EXPECT_EQ(host.StoredRows().size(), 12u);
    EXPECT_EQ(drains.Count(), 1) << "the rest a second on, then rest";

    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open((host.folder / "VSoft_Sqlite.db").c_str(), &other), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(other, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
    host.Queue(Record(13));
    Tick();
    Tick();
    ASSERT_EQ(sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(other);
    Tick();
    EXPECT_EQ(host.StoredRows().size(), 13u) << "stored once the database is free";
    for (int i = 0; i < 5; ++i)
        Tick();
    EXPECT_EQ(drains.Count(), 4);
}
