// The operation log in the application object: the queue the library's log texts wait in, the
// organisation-ready flag the drain waits for, and the closing entry the exit writes.

#include "CoreContext.h"
#include "EventDispatch.h"
#include "VelaVideoMonitorApp.h"
#include "corvex/LogicCodes.h"

#include "../../tests/FakeCorvex.h"
#include "../../tests/TempFolder.h"

#include "automation/Automation.h"
#include "ovssqlite/OVSSQLite.h"
#include "users/LogDlg.h"
#include "win/Time.h"
#include "win/Utf.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace {

TEST(AppLog, TheDrainTakesTextsFromTheHeadOfTheQueueAtMostAsManyAsAsked)
{
    // With no log window or database set up, the texts stay in the queue. Three go in; asking for
    // two leaves one, and asking for ten then returns that one instead of waiting for more.
    CVelaVideoMonitorApp app;
    for (const char* text : {"Op=CMS_Login", "Op=RealPlay_Start", "Op=RealPlay_Stop"})
        app.OnCorvexLogText(text);
    std::vector<CString> taken = app.TakeLogTexts(2);
    ASSERT_EQ(taken.size(), 2u);
    EXPECT_EQ(taken[0], L"Op=CMS_Login");
    EXPECT_EQ(taken[1], L"Op=RealPlay_Start");
    taken = app.TakeLogTexts(10);
    ASSERT_EQ(taken.size(), 1u);
    EXPECT_EQ(taken[0], L"Op=RealPlay_Stop");
    EXPECT_TRUE(app.TakeLogTexts(10).empty());
}

TEST(AppLog, TheOrganisationIsReadyForTheLogOnlyAtItsFirstNoticeAfterTheLogin)
{
    FakeCorvex corvex;
    CCoreContext context{FakeCorvexLibrary::For(&corvex)};
    CVelaVideoMonitorApp app;
    // The same notice is sent twice and only the login flag differs between the two, so the flag
    // alone decides whether it counts.
    LogicCommand notice = MakeLogicCommand(LOGIC_CMD_ORGANIZATION_READY);
    notice.value = 1;
    DispatchLogicEvent(notice);
    EXPECT_FALSE(app.organizationReady) << "before the login";
    app.loggedIn = true;
    DispatchLogicEvent(notice);
    EXPECT_TRUE(app.organizationReady);
}

TEST(AppLog, ExitStoresTheLibrarysLastRecordsThenTheClosingEntryAndClosesTheDatabase)
{
    FakeCorvex corvex;
    TempFolder folder;
    CVelaVideoMonitorApp app;
    app.coreContext = new CCoreContext(FakeCorvexLibrary::For(&corvex));  // released by ExitInstance
    ASSERT_TRUE(app.OpenLocalDatabase(folder.Path()));
    app.loggedIn = true;
    app.closing = true;
    // A record is a block of name and value lines. It is left in the queue on purpose: the exit
    // itself has to take it out and store it.
    app.OnCorvexLogText("Time=20140321_153000\nOp=CMS_Logout\nRet=0\n");
    app.ExitInstance();
    EXPECT_EQ(app.database, nullptr);
    EXPECT_TRUE(app.TakeLogTexts(10).empty()) << "what was queued is taken before the closing entry";

    // The exit has closed the application's own handle, so the file is opened afresh to see what
    // really reached it.
    VELA_SQLITE_HANDLE database = nullptr;
    vela_SQLite_Initialize();
    ASSERT_EQ(vela_SQLite_Connect(folder.Native("VSoft_Sqlite.db").c_str(), &database), 0);
    tagLogData query;
    std::memset(&query, 0, sizeof(query));
    // There is room for four rows where two are expected, so a surplus entry would show in the
    // count.
    tagLogData rows[4];
    // The logout's record is stored while the context that names its objects is there, and the
    // closing entry after it.
    ASSERT_EQ(vela_SQLite_SelectLogData(database, &query, 4, rows), 2);
    std::vector<int> types;
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(std::string(FieldText(rows[i].operation)), "Close CMS");
        EXPECT_EQ(rows[i].category, 1);
        types.push_back(rows[i].type);
    }
    // Sorting keeps the check independent of the order in which the rows are returned.
    std::sort(types.begin(), types.end());
    EXPECT_EQ(types, (std::vector<int>{1, 11})) << "the logout's record and the closing entry";
    vela_SQLite_DisConnect(database);
}

// The log window rests while nothing is queued: the library's next text wakes it, and the text
// is in the database at once.
TEST(AppLog, ATextQueuedWhileTheLogWindowRestsIsStoredAsItComes)
{
    PlatformClock::SetTimeZone("UTC");
    PlatformClock::SetVirtual(1395415800000LL);  // 2014-03-21 15:30:00
    FakeCorvex corvex;
    TempFolder folder;
    CCoreContext context{FakeCorvexLibrary::For(&corvex)};
    CVelaVideoMonitorApp app;
    app.coreContext = &context;
    ASSERT_TRUE(app.OpenLocalDatabase(folder.Path()));
    ASSERT_TRUE(app.logDialog->Create(nullptr));
    app.logWindow = app.logDialog->GetSafeHwnd();
    app.loggedIn = true;
    app.organizationReady = true;
    vela::automation::Session ui;
    // The first pump handles what is already waiting, then the clock moves 1000 ms and the second
    // pump delivers the timers that have fallen due.
    auto second = [&] {
        ui.Pump();
        PlatformClock::Advance(1000);
        ui.Pump();
    };
    auto stored = [&] {
        tagLogData query;
        std::memset(&query, 0, sizeof(query));
        tagLogData rows[4];
        return vela_SQLite_SelectLogData(app.database, &query, 4, rows);
    };
    // One second passes before the counting starts, so ticks from the window's start are left out.
    second();
    const vela::automation::TimerTicks drains(app.logWindow, 1);  // the drain's timer
    for (int i = 0; i < 5; ++i)
        second();
    EXPECT_EQ(drains.Count(), 0) << "nothing queued, nothing done";

    // Six virtual seconds have passed since 15:30:00, one before the counter and five after it,
    // which gives the record's time of 15:30:06.
    app.OnCorvexLogText("Time=20140321_153006\nOp=CMS_Login\nRet=0\n");
    ui.Pump();
    // The clock has not moved since the text came, so no timer can have stored it.
    EXPECT_EQ(stored(), 1) << "stored as it comes";
    for (int i = 0; i < 5; ++i)
        second();
    EXPECT_EQ(drains.Count(), 0) << "and nothing left for the timer";

    // The window goes before the database it stores to, and the pointers are cleared because the
    // application object outlives these steps.
    app.logDialog->DestroyWindow();
    app.logWindow = nullptr;
    app.coreContext = nullptr;
    vela_SQLite_DisConnect(app.database);
    app.database = nullptr;
    // The virtual clock belongs to the whole process and would otherwise stay frozen for later
    // tests.
    PlatformClock::SetReal();
}

}  // namespace
