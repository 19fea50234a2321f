/*
 * Checks how the application object reacts to a device list, to its own exit, to keys seen by the
 * keyboard hook, to a crash text and to a start setting. Each test sets public fields on an
 * application object or writes a settings file, calls the entry point directly, and reads the
 * result from those fields, from the commands the fake library recorded or from the message boxes
 * the automation session answered. The device list marks are program-wide variables, so the first
 * fixture clears them before and after its test.
 */
#include "CoreContext.h"
#include "EventDispatch.h"
#include "MainFrame.h"
#include "VelaVideoMonitorApp.h"
#include "corvex/LogicCodes.h"

#include "../../tests/TempFolder.h"

#include "../../tests/FakeCorvex.h"
#include "automation/Automation.h"
#include "win/Dialogs.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <utility>

namespace {

class AppEventsTest : public ::testing::Test {
protected:
    // A mark left at 1 by an earlier test would make the next device list look like a repeat, and
    // the once-only steps would not run.
    void SetUp() override
    {
        deviceListReceived = 0;
        initialDeviceListDone = 0;
    }
    void TearDown() override
    {
        deviceListReceived = 0;
        initialDeviceListDone = 0;
    }

    FakeCorvex corvex;
    CCoreContext context{FakeCorvexLibrary::For(&corvex)};
};

TEST_F(AppEventsTest, TheFirstDeviceListRunsTheOnceOnlyStepsAndShowsThePendingKeyboardNotice)
{
    CVelaVideoMonitorApp app;
    LogicCommand listChanged = MakeLogicCommand(LOGIC_CMD_DEVICE_LIST_CHANGED);
    app.pendingBoardNotice = 1;
    vela::automation::Session ui;
    ui.AnswerMessageBoxes(IDOK);

    DispatchLogicEvent(listChanged);
    EXPECT_EQ(deviceListReceived, 1);
    EXPECT_EQ(initialDeviceListDone, 1);
    EXPECT_EQ(app.pendingBoardNotice, -1);
    ASSERT_EQ(ui.MessageBoxes().size(), 1u);
    EXPECT_EQ(ui.MessageBoxes()[0].text, L"Board select is not right!");
    EXPECT_EQ(ui.MessageBoxes()[0].caption, L"System Prompt");

    // The notice is set again so that a second run of the steps would show a second box; with -1
    // here the count would prove nothing.
    app.pendingBoardNotice = 1;
    DispatchLogicEvent(listChanged);
    EXPECT_EQ(ui.MessageBoxes().size(), 1u) << "the once-only steps do not run again";
}

} // namespace

namespace {

// ExitInstance releases the context and the translation object itself, so each case makes its own.
class AppExitTest : public ::testing::Test {
protected:
    int LogoutEntries() const
    {
        int count = 0;
        for (const LogicCommand& command : corvex.posted)
            count += command.code == LOGIC_CMD_LOG_LOGOUT;
        return count;
    }
    FakeCorvex corvex;
};

TEST_F(AppExitTest, TheLogoutEntryIsPostedOnlyAfterALogin)
{
    for (bool loggedIn : {false, true}) {
        corvex.posted.clear();
        new CCoreContext(FakeCorvexLibrary::For(&corvex));  // released by ExitInstance
        CVelaVideoMonitorApp app;
        app.loggedIn = loggedIn;
        app.ExitInstance();
        EXPECT_EQ(GetVelaApp(), &app);
        ASSERT_EQ(LogoutEntries(), loggedIn ? 1 : 0) << loggedIn;
        if (loggedIn) {
            // The text is measured within its field, which may be full and have no terminator.
            // Finding the words at position 0 makes this a prefix check, so whatever follows them
            // is free.
            const LogicCommand& entry = corvex.posted.back();
            const std::string text(entry.thirdText, strnlen(entry.thirdText, sizeof(entry.thirdText)));
            EXPECT_EQ(text.rfind("Login out the system", 0), 0u) << text;
        }
    }
}

TEST_F(AppExitTest, EscapeLeavesFullScreenOnlyWhileTheScreenIsUnlocked)
{
    CCoreContext context{FakeCorvexLibrary::For(&corvex)};
    CVelaVideoMonitorApp app;
    auto* frame = new CMainFrame;
    ASSERT_TRUE(frame->LoadFrame(128, WS_OVERLAPPEDWINDOW));
    app.m_pMainWnd = frame;
    app.fullScreenAtLogin = true;
    frame->EnterFullScreen(0, 0, 800, 600);
    // These are the key flags Windows passes to a keyboard hook: repeat count 1 and scan code 1 in
    // both, with bits 30 and 31 set when the key is going up.
    const LPARAM down = 0x00010001;
    const LPARAM up = static_cast<LPARAM>(0xC0010001u);

    app.screenLocked = true;
    KeyboardHookProc(0, VK_ESCAPE, down);
    EXPECT_EQ(frame->fullScreen, 1) << "a locked screen keeps its full screen";
    app.screenLocked = false;
    KeyboardHookProc(0, VK_ESCAPE, up);
    KeyboardHookProc(0, VK_RETURN, down);
    EXPECT_EQ(frame->fullScreen, 1) << "only Escape going down counts";
    KeyboardHookProc(0, VK_ESCAPE, down);
    EXPECT_EQ(frame->fullScreen, 0);

    app.m_pMainWnd = nullptr;
    frame->DestroyWindow();
}

TEST(CrashNotice, ACrashIsToldInAMessageBox)
{
    vela::automation::Session ui;
    ui.AnswerMessageBoxes(IDOK);
    ShowCrashNotice(L"The System program has been abnomal");
    ASSERT_EQ(ui.MessageBoxes().size(), 1u);
    EXPECT_EQ(ui.MessageBoxes()[0].text, L"The System program has been abnomal");
    EXPECT_EQ(ui.MessageBoxes()[0].type & 0xF, static_cast<UINT>(MB_OK));
}

TEST(StartupSettings, TheElectronicMapOpensAtStartOnlyWhenAsked)
{
    TempFolder folder;
    // This check has to come before the first write, while the folder has no settings file.
    EXPECT_FALSE(StartsWithElectronicMap(folder.Path())) << "no file";
    for (const auto& [value, opens] : {std::pair{"0", false}, {"1", true}, {"2", false}, {"x", false}}) {
        folder.Write("EMapInit.ini", std::string("[EMapShow]\nInitMax=") + value + "\n");
        EXPECT_EQ(StartsWithElectronicMap(folder.Path()), opens) << value;
    }
}

} // namespace
