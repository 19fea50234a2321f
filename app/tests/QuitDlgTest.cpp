// The quit dialog as the operator meets it: opened modally, its buttons clicked, the screen behind
// it fading on the virtual clock.

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "CoreContext.h"
#include "ModalAction.h"
#include "ModulePath.h"
#include "QuitDlg.h"
#include "StagedSkinFile.h"
#include "TempFolder.h"
#include "VelaVideoMonitorApp.h"
#include "alarm/engine/AlarmConfigPrompt.h"
#include "automation/Automation.h"
#include "skin/FadeWnd.h"
#include "skin/SkinServices.h"
#include "skin/tests/ProgramSkinBitmaps.h"
#include "win/Profile.h"
#include "win/Time.h"

namespace {

namespace fs = std::filesystem;

// Counts the exit requests the dialog sends to the main window.
struct ExitCounter {
    // Runs once for each test, because the fixture holds an ExitCounter. The window class is
    // registered under a fixed name and not removed afterwards, so later tests create their window
    // from the same class.
    ExitCounter()
    {
        WNDCLASSW windowClass{};
        windowClass.lpfnWndProc = &Proc;
        windowClass.lpszClassName = L"QuitTestMainWindow";
        RegisterClassW(&windowClass);
        window = CreateWindowExW(0, L"QuitTestMainWindow", L"", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr,
                                 nullptr);
        // The count is static and outlives the window, so it has to start again at zero for each
        // test.
        exits = 0;
    }
    ~ExitCounter() { DestroyWindow(window); }
    static LRESULT CALLBACK Proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
    {
        // The request is counted and swallowed: the window stays open, so a second request would
        // be counted too and show up as 2.
        if (message == WM_APP_EXIT) {
            ++exits;
            return 0;
        }
        return DefWindowProcW(hwnd, message, wParam, lParam);
    }
    HWND window = nullptr;
    // Static because Proc is a plain callback that gets no ExitCounter pointer.
    static inline int exits = 0;
};

class QuitDlgTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        PlatformClock::SetVirtual(1700000000000LL, 5000);
        StageSkinFile("quit_config.ini");
        // The text lookup hands back the key itself, so the dialog's texts need no language file
        // here.
        InstallSkinServices(SkinServices{&ProgramSkinBitmap, [](const CString& key) { return key; }});
        // The starting point for each test is an ordinary user with both rights, for whom Change
        // and Quit are enabled. Tests of other rights overwrite these fields before they open the
        // dialog.
        app.settings.userLevel = 1;
        app.settings.allRights = false;
        app.settings.rights.flags[kRightUser] = 1;
        app.settings.rights.flags[kRightExit] = 1;
        // The count is global to the process. A value left above zero would block Quit and Change
        // in later tests, so TearDown clears it as well.
        AlarmConfigPromptCount = 0;
    }
    void TearDown() override
    {
        AlarmConfigPromptCount = 0;
        InstallSkinServices(SkinServices{});
        PlatformClock::SetReal();
    }

    // Runs the dialog modally; the action runs from the dialog's own loop once it is on screen.
    INT_PTR Run(CQuitDlg& dialog, const std::function<void(CQuitDlg&)>& action)
    {
        // Both must be set before DoModal: they send the dialog's AutoLogin write to the temporary
        // ini and its exit request to the counting window.
        dialog.configPath = ini;
        dialog.mainWindow = mainWindow.window;
        // DoModal blocks, so the action is lined up first. The action must also end the dialog, by
        // a button that closes it or by EndDialog, for Run to return.
        ModalAction run(ui, L"Quit", [&](HWND) { action(dialog); });
        return dialog.DoModal();
    }

    // Advancing the clock makes timers due, and the pump then delivers them; both steps are needed
    // before a test looks at the result.
    void RunClock(ULONGLONG ms)
    {
        PlatformClock::Advance(ms);
        ui.Pump();
    }
    CString AutoLogin() const
    {
        // The default is empty, so a key that was never written reads as "" and can be told from a
        // written "0" or "1".
        wchar_t value[16] = {};
        GetPrivateProfileStringW(L"Login_Info", L"AutoLogin", L"", value, 16, ini);
        return value;
    }
    // The handle is tested first, so a control that has no window counts as not shown instead of
    // being asked for its state.
    static bool Shown(CWnd& control) { return control.GetSafeHwnd() != nullptr && control.IsWindowVisible(); }
    static bool Enabled(CWnd& control) { return control.GetSafeHwnd() != nullptr && control.IsWindowEnabled(); }

    TempFolder folder;
    // Built from folder, so it must stay declared after it. Members are destroyed in reverse
    // order, which keeps the folder until the others are gone.
    CString ini = folder.Path() + L"VSoft_Config.ini";
    std::unique_ptr<CCoreContext> context = std::make_unique<CCoreContext>();
    CVelaVideoMonitorApp app;
    ExitCounter mainWindow;
    vela::automation::Session ui;
};

TEST_F(QuitDlgTest, TheScreenStartsGreyingAfterOneSecondAndCancelReturns)
{
    CQuitDlg dialog;
    bool noFadeBefore = false;
    HWND fadeWindow = nullptr;
    int greyed = 0;
    const INT_PTR result = Run(dialog, [&](CQuitDlg& d) {
        EXPECT_EQ(context->GetWindow<CQuitDlg>(), &d);
        // 900 ms lies before the one-second mark and the 200 ms that follow reach 1100, so the two
        // looks at fade enclose the moment it starts.
        RunClock(900);
        noFadeBefore = d.fade == nullptr;
        RunClock(200);
        if (d.fade != nullptr)
            fadeWindow = d.fade->GetSafeHwnd();
        // The condition never holds, so the pump runs its full time and the fade gets well past
        // the 40 percent asked for below.
        ui.PumpUntil([] { return false; }, 2500, 50);
        if (d.fade != nullptr)
            greyed = d.fade->percentage;
        RECT own;
        d.GetWindowRect(&own);
        EXPECT_EQ(WindowFromPoint(POINT{(own.left + own.right) / 2, own.top + 10}), d.GetSafeHwnd())
            << "the dialog stays in front of the greying screen";
        if (const char* shots = std::getenv("VELA_SCREENSHOT_DIR")) {
            fs::create_directories(shots);
            EXPECT_TRUE(ui.Screenshot(nullptr, std::string(shots) + "/quit-dialog-over-greying-screen.png"));
        }
        ui.Click(d.skin.cancel.GetSafeHwnd());
    });
    // Cancel also ends the dialog with IDOK, so the result does not tell whether the operator
    // quit; the exit count does.
    EXPECT_EQ(result, IDOK);
    EXPECT_TRUE(noFadeBefore);
    // Asserted first, because IsWindow is false for a null handle as well and the check below
    // would then pass without any fade.
    ASSERT_NE(fadeWindow, nullptr);
    EXPECT_GE(greyed, 40);
    EXPECT_FALSE(IsWindow(fadeWindow)) << "Cancel takes the greyed picture down";
    EXPECT_EQ(ExitCounter::exits, 0);
    EXPECT_EQ(context->GetWindow<CQuitDlg>(), nullptr) << "the slot is empty once the window is gone";
}

TEST_F(QuitDlgTest, ClosingWithinTheFirstSecondStartsNoFade)
{
    const struct {
        const char* button;
    } cases[] = {{"Cancel"}, {"LoginOut"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.button);
        app.settings.allRights = true;  // LoginOut shows only with all rights
        CQuitDlg dialog;
        Run(dialog, [&](CQuitDlg& d) {
            RunClock(500);
            ui.Click((std::string(c.button) == "Cancel" ? d.skin.cancel : d.skin.loginOut).GetSafeHwnd());
        });
        // The clock goes on to 2500 ms with the dialog closed but its object still alive, so a
        // start timer that outlived the window would show in fade.
        RunClock(2000);
        EXPECT_EQ(dialog.fade, nullptr);
    }
}

TEST_F(QuitDlgTest, QuitTwicePostsOneExitAndKeepsTheAutomaticLogin)
{
    // Starts at "0", so the "1" read at the end can only come from the click on Quit.
    WritePrivateProfileStringW(L"Login_Info", L"AutoLogin", L"0", ini);
    CQuitDlg dialog;
    int exitsAfterClicks = -1;
    Run(dialog, [&](CQuitDlg& d) {
        ui.Click(d.skin.quit.GetSafeHwnd());
        ui.Click(d.skin.quit.GetSafeHwnd());
        ui.Pump();
        // Read after the pump, since a posted request reaches the counter only when messages are
        // dispatched.
        exitsAfterClicks = ExitCounter::exits;
        EXPECT_EQ(d.quitting, 1);
        d.EndDialog(IDOK);
    });
    EXPECT_EQ(exitsAfterClicks, 1);
    EXPECT_EQ(AutoLogin(), L"1");
    EXPECT_FALSE(app.restart);
}

TEST_F(QuitDlgTest, ChangeOfUserRestartsWithoutTheAutomaticLogin)
{
    CQuitDlg dialog;
    int exitsRightAfter = -1;
    Run(dialog, [&](CQuitDlg& d) {
        ui.Click(d.skin.change.GetSafeHwnd());
        ui.Pump();
        exitsRightAfter = ExitCounter::exits;
        d.EndDialog(IDOK);
    });
    EXPECT_EQ(exitsRightAfter, 1);
    EXPECT_EQ(AutoLogin(), L"0");
    EXPECT_TRUE(app.restart);
}

TEST_F(QuitDlgTest, AnOpenAlarmConfigurationPromptBlocksQuitAndChange)
{
    // Raising the count stands in for an open prompt; no prompt window is needed.
    AlarmConfigPromptCount = 1;
    CQuitDlg dialog;
    bool stillOpen = false;
    Run(dialog, [&](CQuitDlg& d) {
        ui.Click(d.skin.quit.GetSafeHwnd());
        ui.Click(d.skin.change.GetSafeHwnd());
        ui.Pump();
        stillOpen = d.IsWindowVisible() != FALSE;
        EXPECT_EQ(d.quitting, 0);
        d.EndDialog(IDOK);
    });
    EXPECT_TRUE(stillOpen);
    EXPECT_EQ(ExitCounter::exits, 0);
    // Empty means that neither click wrote the key, so the refusal comes before the ini is
    // touched.
    EXPECT_EQ(AutoLogin(), L"");
    EXPECT_FALSE(app.restart);
    {
        // Ties the count to the real class: a prompt adds one while it lives and takes back only
        // its own, so 1 goes to 2 and returns to 1.
        CAlarmConfigPrompt prompt;
        EXPECT_EQ(AlarmConfigPromptCount, 2);
    }
    EXPECT_EQ(AlarmConfigPromptCount, 1);
}

// "Change" follows the "User" right and "Quit" the "Exit" right, each by its own byte.
TEST_F(QuitDlgTest, RightsChooseTheButtons)
{
    const struct {
        bool all;
        int level;
        BYTE user;
        BYTE exit;
        BYTE spare;  // the byte after "Exit", which no right uses
        bool loginOutShown;
        bool loginOutEnabled;
        bool changeEnabled;
        bool quitEnabled;
    } cases[] = {
        {true, 0, 0, 0, 0, true, false, true, true},  // the administrator: nothing to give back
        {true, 1, 0, 0, 0, true, true, true, true},   // all rights given: Change and Quit whatever the bytes
        {false, 1, 1, 1, 0, false, false, true, true},   {false, 1, 0, 1, 0, false, false, false, true},
        {false, 1, 1, 0, 0, false, false, true, false},  {false, 1, 0, 0, 1, false, false, false, false},
        {false, 1, 0, 0, 0, false, false, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.all << " level " << c.level << " " << int(c.user) << int(c.exit)
                                        << int(c.spare));
        app.settings.allRights = c.all;
        app.settings.userLevel = c.level;
        app.settings.rights.flags[kRightUser] = c.user;
        app.settings.rights.flags[kRightExit] = c.exit;
        // In the row with only this byte set, Change and Quit must both stay disabled, which
        // catches a right read one byte too far.
        app.settings.rights.flags[kRightExit + 1] = c.spare;
        CQuitDlg dialog;
        Run(dialog, [&](CQuitDlg& d) {
            EXPECT_EQ(Shown(d.skin.loginOut), c.loginOutShown);
            EXPECT_EQ(Shown(d.skin.loginIn), !c.loginOutShown);
            if (c.loginOutShown) {
                EXPECT_EQ(Enabled(d.skin.loginOut), c.loginOutEnabled);
            }
            EXPECT_EQ(Enabled(d.skin.change), c.changeEnabled);
            EXPECT_EQ(Enabled(d.skin.quit), c.quitEnabled);
            EXPECT_TRUE(Shown(d.skin.licenseText));
            d.EndDialog(IDOK);
        });
    }
}

// Rights as they come from files: the operator's shipped file, and a record the rights dialog
// saved with "User" and "Exit" granted. Either way the operator may change the user and quit,
// and quitting asks the main window to close.
TEST_F(QuitDlgTest, AUserWithTheUserAndExitRightsFromAFileMayChangeTheUserAndQuit)
{
    const CString programFolder = VELA_PROGRAM_DIR L"/";
    tagUserRights saved{};
    saved.flags[0] = 1;
    saved.flags[kRightUser] = 1;
    saved.flags[kRightExit] = 1;
    ASSERT_TRUE(SaveUserRights(folder.Path(), L"10.0.0.9", L"night", saved));
    const struct {
        CString folder, server, user;
    } sources[] = {
        {programFolder, L"127.0.0.1", L"operator"},
        {folder.Path(), L"10.0.0.9", L"night"},
    };
    for (const auto& source : sources) {
        SCOPED_TRACE(&source == &sources[0] ? "shipped operator file" : "saved record");
        app.settings.userLevel = 1;
        app.settings.allRights = false;
        // SetUp and the round before leave both rights granted. Without clearing them, a load that
        // read nothing would still pass.
        app.settings.rights = tagUserRights{};
        LoadUserRights(source.folder, source.server, source.user, app.settings);
        ASSERT_EQ(app.settings.rights.flags[kRightExit + 1], 0);
        // The counter's constructor runs once per test, not once per round, so the second source
        // would otherwise end at 2.
        ExitCounter::exits = 0;
        CQuitDlg dialog;
        Run(dialog, [&](CQuitDlg& d) {
            EXPECT_TRUE(Enabled(d.skin.change));
            EXPECT_TRUE(Enabled(d.skin.quit));
            ui.Click(d.skin.quit.GetSafeHwnd());
            ui.Pump();
            d.EndDialog(IDOK);
        });
        EXPECT_EQ(ExitCounter::exits, 1);
    }
}

TEST_F(QuitDlgTest, LoginOutTakesTheGivenRightsBack)
{
    app.settings.allRights = true;
    CQuitDlg dialog;
    // The action calls no EndDialog, as LoginOut closes the dialog itself. It is enabled because
    // SetUp leaves the level at 1; at level 0 it would be shown but disabled.
    Run(dialog, [&](CQuitDlg& d) { ui.Click(d.skin.loginOut.GetSafeHwnd()); });
    EXPECT_FALSE(app.settings.allRights);
    EXPECT_EQ(ExitCounter::exits, 0);
}

}  // namespace
