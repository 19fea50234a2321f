/*
 * Drives the locked screen and the rights lock through the dialogs an operator would meet. Input
 * hands a message straight to PreTranslateMessage, and a click on a locked screen opens the unlock
 * dialog inside that call, so the call returns after the dialog has closed. For that reason
 * AnswerUnlock has to register its watcher before the step that opens the dialog, and the watcher
 * has to be removed before the next one is set. The same dialog serves two secrets: the login
 * password for the locked screen, and the lock code kept in the settings for UnlockAllRights.
 */
#include "CoreContext.h"
#include "EventDispatch.h"
#include "LocalSetWindow.h"
#include "QuitDlg.h"
#include "VelaVideoMonitorApp.h"
#include "corvex/LogicCodes.h"
#include "corvex/LogicCommand.h"
#include "users/LockCode.h"
#include "users/PasswordDlg.h"

#include "../../tests/FakeCorvex.h"
#include "../../tests/ModalAction.h"
#include "../../tests/StagedSkinFile.h"
#include "../../tests/TempFolder.h"
#include "LocalSetResources.h"
#include "automation/Automation.h"
#include "automation/ControlAutomation.h"
#include "win/Controls.h"
#include "win/Dialogs.h"

#include <gtest/gtest.h>

using namespace vela::automation;

namespace {

// The locked screen of a logged-in operator: a main window that input must not reach, the unlock
// dialog a click brings up, and the password and lock code the dialogs change.
class AppLockTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        app.coreContext = &context;
        app.loginPassword = L"pw";
        // The settings file lies in the test's own folder, because setting a lock code writes to
        // it.
        app.settings.configPath = folder.Path() + L"VSoft_Config.ini";
        app.settings.userLevel = 1;
        main = CreateWindowExW(0, L"Static", L"Main", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 400, 300, nullptr,
                               nullptr, nullptr, nullptr);
        ui.AnswerMessageBoxes(IDOK);
        ui.Pump();
    }
    void TearDown() override { DestroyWindow(main); }

    // TRUE means the application kept the message for itself, so it would not go on to the main
    // window.
    BOOL Input(UINT message, WPARAM wParam = 0)
    {
        MSG msg{};
        msg.hwnd = main;
        msg.message = message;
        msg.wParam = wParam;
        return app.PreTranslateMessage(&msg);
    }
    // Answers the next unlock dialog with the entries, each confirmed with "Ok", then Cancel
    // when it is still open.
    int AnswerUnlock(std::vector<std::wstring> entries)
    {
        // The entries are copied into the watcher, which runs after this method has returned. The
        // returned number is what the caller passes to RemoveWatcher.
        return ui.WhenWindowOpens(L"UnLock", [this, entries](HWND window) {
            ++unlockShown;
            // A click on the locked screen while the dialog is open opens no second one.
            Input(WM_LBUTTONDOWN);
            bool ended = false;
            for (const std::wstring& entry : entries) {
                SetEditText(ui, GetDlgItem(window, IDC_UNLOCK_EDIT), entry);
                ui.Click(GetDlgItem(window, IDC_UNLOCK_OK));
                ui.Pump();
                // Text still in the edit means the entry was accepted; an emptied edit means the
                // dialog asks again. With the first lock code, "code" is entered once and the edit
                // empties, then the second "code" stays and the loop stops. With "wrong" the edit
                // empties, the entries run out and Cancel is clicked.
                if (!ReadText(GetDlgItem(window, IDC_UNLOCK_EDIT)).empty()) {
                    ended = true;
                    break;
                }
            }
            if (!ended)
                ui.Click(GetDlgItem(window, IDC_UNLOCK_CANCEL));
            // An empty message wakes the dialog's loop, so that it can notice that the dialog has
            // ended.
            PostMessageW(window, WM_NULL, 0, 0);
        });
    }

    TempFolder folder;
    FakeCorvex corvex;
    // Members are destroyed in reverse order, so the application goes before the context it points
    // to, and the context before the fake library.
    CCoreContext context{FakeCorvexLibrary::For(&corvex)};
    CVelaVideoMonitorApp app;
    HWND main = nullptr;
    Session ui;
    int unlockShown = 0;
};

}  // namespace

TEST_F(AppLockTest, ALockedScreenTakesInputOnlyThroughTheUnlockDialog)
{
    app.screenLocked = true;
    EXPECT_TRUE(Input(WM_KEYDOWN, 'A'));
    EXPECT_TRUE(Input(WM_MOUSEMOVE));
    EXPECT_EQ(unlockShown, 0);

    int watcher = AnswerUnlock({L"wrong"});
    EXPECT_TRUE(Input(WM_LBUTTONDOWN));
    ui.RemoveWatcher(watcher);
    EXPECT_EQ(unlockShown, 1);
    EXPECT_TRUE(app.screenLocked) << "Cancel leaves the screen locked";
    EXPECT_FALSE(app.unlockDialogOpen);

    watcher = AnswerUnlock({L"pw"});
    EXPECT_TRUE(Input(WM_LBUTTONDOWN));
    ui.RemoveWatcher(watcher);
    EXPECT_EQ(unlockShown, 2);
    EXPECT_FALSE(app.screenLocked);
    EXPECT_FALSE(Input(WM_KEYDOWN, 'A'));
}

TEST_F(AppLockTest, AfterAPasswordChangeOnlyTheNewPasswordUnlocks)
{
    OpenPasswordDialog();
    ASSERT_NE(context.GetWindow<CPasswordDlg>(), nullptr);
    HWND dialog = context.GetWindow<CPasswordDlg>()->GetSafeHwnd();
    SetEditText(ui, GetDlgItem(dialog, IDC_PASSWORD_OLD), L"pw");
    SetEditText(ui, GetDlgItem(dialog, IDC_PASSWORD_NEW), L"next");
    SetEditText(ui, GetDlgItem(dialog, IDC_PASSWORD_COPY), L"next");
    PressButton(ui, GetDlgItem(dialog, IDC_PASSWORD_OK));
    ui.Pump();
    ASSERT_FALSE(corvex.posted.empty());
    EXPECT_EQ(corvex.posted.back().code, LOGIC_CMD_CHANGE_PASSWORD);
    LogicCommand answer = MakeLogicCommand(LOGIC_CMD_CHANGE_PASSWORD);
    // The test plays the library's part: value 0 reports success, and the new password is expected
    // in the application once this answer has been dispatched.
    answer.value = 0;
    DispatchLogicEvent(answer);
    EXPECT_EQ(app.loginPassword, L"next");

    app.screenLocked = true;
    const int watcher = AnswerUnlock({L"pw", L"next"});
    Input(WM_LBUTTONDOWN);
    ui.RemoveWatcher(watcher);
    EXPECT_FALSE(app.screenLocked);
}

TEST_F(AppLockTest, LoginInSetsTheFirstLockCodeAndThenConfirmsIt)
{
    int watcher = AnswerUnlock({L"code", L"code"});
    UnlockAllRights();
    ui.RemoveWatcher(watcher);
    EXPECT_TRUE(app.settings.allRights);
    EXPECT_FALSE(app.lockCodeMode);
    EXPECT_TRUE(LockCodeMatches(app.settings.lockCode, L"code"));
    wchar_t stored[256] = {};
    GetPrivateProfileStringW(L"Ex", L"License", L"", stored, 256, app.settings.configPath);
    EXPECT_EQ(CString(stored), app.settings.lockCode);

    // The right is taken back by hand so that the next call has to ask. A code is stored by now,
    // so a single matching entry is enough.
    app.settings.allRights = false;
    watcher = AnswerUnlock({L"nope"});
    UnlockAllRights();
    ui.RemoveWatcher(watcher);
    EXPECT_FALSE(app.settings.allRights);
    watcher = AnswerUnlock({L"code"});
    UnlockAllRights();
    ui.RemoveWatcher(watcher);
    EXPECT_TRUE(app.settings.allRights);
}

TEST_F(AppLockTest, LoginInClosesTheQuitDialogBeforeTheUnlockDialogAsks)
{
    StageSkinFile("quit_config.ini");
    HWND quit = nullptr;
    // Starting from true makes the test fail if the look below never runs.
    bool quitShownUnderUnlock = true;
    ModalAction press(ui, L"Quit", [&](HWND window) {
        quit = window;
        ui.Click(GetDlgItem(window, IDC_QUIT_LOGIN_IN));
    });
    const int look = ui.WhenWindowOpens(
        L"UnLock", [&](HWND) { quitShownUnderUnlock = quit != nullptr && IsWindow(quit) && IsWindowVisible(quit); });
    const int answer = AnswerUnlock({L"code", L"code"});
    ShowQuitDialog();
    ui.RemoveWatcher(answer);
    ui.RemoveWatcher(look);
    ASSERT_TRUE(press.Ran()) << "the quit dialog opened";
    EXPECT_EQ(unlockShown, 1);
    EXPECT_FALSE(quitShownUnderUnlock) << "the quit dialog was gone when the unlock dialog asked";
    EXPECT_FALSE(IsWindow(quit));
    EXPECT_TRUE(app.settings.allRights);
}
