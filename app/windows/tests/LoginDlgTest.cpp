// The login dialog driven as the operator drives it: fields typed, buttons clicked, the answer of
// the device-logic library delivered through the dispatcher as event 101.

#include "CoreContext.h"
#include "EventDispatch.h"
#include "LoginDlg.h"
#include "RememberedLogins.h"
#include "SkinBitmaps.h"
#include "VelaVideoMonitorApp.h"
#include "corvex/LogicCodes.h"

#include "../../tests/FakeCorvex.h"
#include "../../tests/TempFolder.h"
#include "automation/Automation.h"
#include "automation/ControlAutomation.h"
#include "devices/BoardControl.h"
#include "serivo/PtyPair.h"
#include "res/StartupResources.h"
#include "skin/SkinServices.h"
#include "win/Controls.h"
#include "win/Dialogs.h"
#include "win/Profile.h"
#include "win/Time.h"
#include "win/Utf.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <utility>

namespace {

namespace fs = std::filesystem;

// Reads a fixed-size text field of a command. The length is bounded by the field, since a full
// field need not end in a zero.
std::string Field(const char* text, std::size_t size)
{
    return std::string(text, strnlen(text, size));
}

// Runs the dialog modally; the action runs once it is on screen, from the dialog's own message
// loop (not from inside a watcher), so that the message boxes it causes are answered.
INT_PTR RunLoginDialog(vela::automation::Session& ui, CLoginDlg& dialog, const std::function<void(CLoginDlg&)>& action)
{
    // The window procedure is a lambda without captures, as Windows takes a plain function
    // pointer, so the action has to reach it through a static. That allows one dialog run at a
    // time.
    static std::function<void()> pending;
    constexpr UINT kRunAction = WM_APP + 77;
    WNDCLASSW actionClass{};
    actionClass.lpfnWndProc = [](HWND window, UINT message, WPARAM wParam, LPARAM lParam) -> LRESULT {
        if (message == kRunAction && pending) {
            // The action is taken out before it runs. It pumps messages itself, and a second
            // posted message arriving then must find nothing to run.
            std::exchange(pending, nullptr)();
            return 0;
        }
        return DefWindowProcW(window, message, wParam, lParam);
    };
    actionClass.lpszClassName = L"LoginTestActions";
    // From the second call on the class exists already and registering it fails; the result is not
    // looked at because the next step needs just the class name.
    RegisterClassW(&actionClass);
    HWND actions =
        CreateWindowExW(0, L"LoginTestActions", L"", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
    // The references held here stay good because DoModal does not return before the dialog has
    // ended.
    pending = [&] { action(dialog); };
    // The title alone could match another window, so the handle is compared as well. The watcher
    // merely posts; the work starts when the dialog's loop picks the message up.
    const int watcher = ui.WhenWindowOpens(L"VideoMonitor", [&](HWND window) {
        if (window == dialog.GetSafeHwnd())
            ::PostMessageW(actions, kRunAction, 0, 0);
    });
    const INT_PTR result = dialog.DoModal();
    ui.RemoveWatcher(watcher);
    // If the dialog ended before its action ran, the action would still refer to locals of this
    // call, so it is dropped.
    pending = nullptr;
    DestroyWindow(actions);
    return result;
}

// Each test has a program folder of its own (the context's), staged with the login skin of the
// built program folder; so tests run side by side never share "VSoft_Config.ini".
void StageLoginTestApp(TempFolder& folder, CVelaVideoMonitorApp& app)
{
    // Prepares one test: resources registered, login skin files copied, bitmaps loaded and the
    // skin services installed. Just the three skin settings files are copied; the bitmaps are read
    // from the built program folder.
    RegisterStartupResources();
    const fs::path interface = folder.Native("Interface");
    fs::create_directories(interface);
    for (const char* name : {"Login_config_C.ini", "Login_config_E.ini", "Login_config_I.ini"})
        fs::copy_file(fs::path(VELA_PROGRAM_DIR) / "Interface" / name, interface / name,
                      fs::copy_options::overwrite_existing);
    LoadSkinBitmaps(CString((std::string(VELA_PROGRAM_DIR) + "/").c_str()), app.skinBitmaps);
    // The installed lookup refers to this application object, so ReleaseLoginTestApp has to run
    // before the object is destroyed. The second service hands its key back unchanged.
    InstallSkinServices(SkinServices{[&app](const CString& name) -> HBITMAP { return app.skinBitmaps.Find(name); },
                                     [](const CString& key) { return key; }});
    deviceListReceived = 0;
    initialDeviceListDone = 0;
}

// What a test's login leaves behind for the whole program: the skin, the local database and the
// first device list's marks.
void ReleaseLoginTestApp(CVelaVideoMonitorApp& app)
{
    // The services go first because their lookup searches the bitmaps that are released next.
    InstallSkinServices(SkinServices{});
    ReleaseSkinBitmaps(app.skinBitmaps);
    // The database may be missing here: the test framework calls TearDown even when an assertion
    // stopped SetUp before the database was opened.
    if (app.database != nullptr) {
        vela_SQLite_DisConnect(app.database);
        vela_SQLite_UnInitialize();
        app.database = nullptr;
    }
    deviceListReceived = 0;
    initialDeviceListDone = 0;
}

// The login against the fake library, which records commands. The outcome of the user check
// travels in the channel of the posted login command, 0 for a good login and 424 for a wrong
// password. A test passes it back through Answer as the value of the login event, and the dialog
// reacts to that event. Nothing is answered unless the test does it, so the waiting state can be
// looked at in between.
class LoginDlgTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        StageLoginTestApp(folder, app);
        // The administration store of the demonstration site.
        fs::create_directories(folder.Native("admin"));
        fs::copy_file(fs::path(VELA_SOURCE_DIR) / "dist/admin/Users.xml", folder.Native("admin/Users.xml"));
        fs::copy_file(fs::path(VELA_SOURCE_DIR) / "dist/admin/Site.xml", folder.Native("admin/Site.xml"));
        context.SetProgramFolder(folder.Path());
        ASSERT_TRUE(app.OpenLocalDatabase(folder.Path()));
        context.SetLocalDatabase(app.database);
        // This step comes last: the administration files, the program folder and the database are
        // in place before it.
        ASSERT_TRUE(context.OpenSetvane());
        ui.AnswerMessageBoxes(IDOK);
    }
    void TearDown() override { ReleaseLoginTestApp(app); }

    INT_PTR Run(CLoginDlg& dialog, const std::function<void(CLoginDlg&)>& action)
    {
        return RunLoginDialog(ui, dialog, action);
    }

    void Fill(CLoginDlg& dialog, const wchar_t* user, const wchar_t* password)
    {
        dialog.skin.userCombo.SetWindowText(user);
        dialog.skin.passwordEdit.SetWindowText(password);
    }
    // The device-logic library's answer to the login command, as the event window hands it on.
    void AnswerLastLogin(CLoginDlg& dialog)
    {
        // With no login posted there is nothing to answer, and the dialog would keep waiting.
        // Ending it with IDABORT lets the test go on and fail on its result.
        if (LoginsPosted() == 0) {
            dialog.EndDialog(IDABORT);
            return;
        }
        // The login is still the newest command at this point, as the requests for the login's
        // settings are posted after the answer.
        Answer(corvex.posted.back().channel);
    }
    static void Answer(int result)
    {
        LogicCommand event = MakeLogicCommand(LOGIC_CMD_LOGIN);
        event.value = result;
        DispatchLogicEvent(event);
    }
    std::vector<std::wstring> Texts() const
    {
        std::vector<std::wstring> texts;
        for (const auto& box : ui.MessageBoxes())
            texts.push_back(box.text);
        return texts;
    }
    // The last login command; the login's settings post their own requests after it.
    LogicCommand LastLogin() const
    {
        // Searches from the newest command backwards, because the time settings may stand behind
        // the login. If there is no login, the empty command returned below fails the caller's
        // field checks.
        for (auto it = corvex.posted.rbegin(); it != corvex.posted.rend(); ++it)
            if (it->code == LOGIC_CMD_LOGIN)
                return *it;
        return LogicCommand{};
    }
    int LoginsPosted() const
    {
        int count = 0;
        for (const LogicCommand& command : corvex.posted)
            count += command.code == LOGIC_CMD_LOGIN;
        return count;
    }

    TempFolder folder;
    FakeCorvex corvex;
    // The context is declared after the fake library it uses and is therefore destroyed before it.
    CCoreContext context{FakeCorvexLibrary::For(&corvex)};
    CVelaVideoMonitorApp app;
    vela::automation::Session ui;
};

TEST_F(LoginDlgTest, FieldRefusalsComeInOrderAndPostNothing)
{
    struct Case {
        const wchar_t* server;
        const wchar_t* user;
        const wchar_t* port;
        const wchar_t* message;
    } cases[] = {
        {L"", L"", L"9000", L"IP must be written!"},
        {L"192.0.2.7", L"", L"70000", L"User Name can't be empty!"},
        {L"192.0.2.7", L"admin", L"70000", L"This port is overload!"},
    };
    for (const Case& c : cases) {
        CLoginDlg dialog;
        // The session collects the boxes of the three rounds, so each round counts from where the
        // last one stopped.
        const std::size_t before = ui.MessageBoxes().size();
        CString portAfter;
        Run(dialog, [&](CLoginDlg& d) {
            d.skin.serverCombo.SetWindowText(c.server);
            d.skin.portEdit.SetWindowText(c.port);
            Fill(d, c.user, L"admin");
            ui.Click(d.skin.ok.GetSafeHwnd());
        ui.Pump();
            // The edit has to be read here, while the dialog's window still exists.
            d.skin.portEdit.GetWindowText(portAfter);
            d.EndDialog(IDCANCEL);
        });
        ASSERT_EQ(ui.MessageBoxes().size(), before + 1) << c.message;
        EXPECT_EQ(ui.MessageBoxes().back().text, c.message);
        EXPECT_EQ(ui.MessageBoxes().back().caption, L"System Prompt");
        EXPECT_EQ(ui.MessageBoxes().back().type & MB_ICONEXCLAMATION, static_cast<UINT>(MB_ICONEXCLAMATION));
        if (std::wstring(c.message) == L"This port is overload!") {
            EXPECT_TRUE(portAfter.IsEmpty()) << "the port edit is cleared";
        }
    }
    EXPECT_EQ(LoginsPosted(), 0);
}

TEST_F(LoginDlgTest, WrongPasswordIsAnsweredWithItsTextAndOkWorksAgain)
{
    CLoginDlg dialog;
    bool okDisabledWhileWaiting = false;
    bool waitCursor = false;
    bool okEnabledAfter = false;
    const INT_PTR result = Run(dialog, [&](CLoginDlg& d) {
        Fill(d, L"admin", L"wrong");
        ui.Click(d.skin.ok.GetSafeHwnd());
        ui.Pump();
        // The waiting state is recorded before the answer is delivered, since the answer enables
        // the button again.
        okDisabledWhileWaiting = !d.skin.ok.IsWindowEnabled();
        // A nonzero reply to WM_SETCURSOR means the dialog set the cursor itself. The message
        // carries the hit area in its low word and the mouse message in its high word.
        waitCursor = d.loginPending == 1 &&
                     d.SendMessage(WM_SETCURSOR, reinterpret_cast<WPARAM>(d.m_hWnd), MAKELPARAM(HTCLIENT, WM_MOUSEMOVE)) != 0;
        AnswerLastLogin(d);
        okEnabledAfter = d.skin.ok.IsWindowEnabled() != FALSE && d.loginPending == 0;
        d.EndDialog(IDCANCEL);
    });
    EXPECT_EQ(result, IDCANCEL);
    EXPECT_TRUE(okDisabledWhileWaiting);
    EXPECT_TRUE(waitCursor);
    EXPECT_TRUE(okEnabledAfter);
    ASSERT_EQ(LoginsPosted(), 1) << "a refused user is still reported through event 101";
    EXPECT_EQ(corvex.posted.back().channel, 424);
    EXPECT_TRUE(corvex.deviceEntries.empty()) << "no device of a refused user is handed on";
    ASSERT_EQ(ui.MessageBoxes().size(), 1u);
    EXPECT_EQ(ui.MessageBoxes()[0].text, L"Password error");
    EXPECT_FALSE(app.loggedIn);
}

TEST_F(LoginDlgTest, GoodLoginPostsTheCommandEndsWithOkAndTheDeviceListArrivesThroughTheDispatcher)
{
    CLoginDlg dialog;
    const INT_PTR result = Run(dialog, [&](CLoginDlg& d) {
        d.skin.serverCombo.SetWindowText(L"192.0.2.7");
        Fill(d, L"admin", L"admin");
        ui.Click(d.skin.ok.GetSafeHwnd());
        ui.Pump();
        AnswerLastLogin(d);
    });
    EXPECT_EQ(result, IDOK);
    EXPECT_TRUE(app.loggedIn);
    EXPECT_EQ(app.loginPassword, CString(L"admin"));

    ASSERT_EQ(LoginsPosted(), 1);
    const LogicCommand command = LastLogin();
    const std::vector<LogicCommand> timeSync = corvex.Posted(LOGIC_CMD_TIME_SYNC);
    ASSERT_EQ(timeSync.size(), 1u) << "the login sends the time interval and bound";
    EXPECT_EQ(timeSync[0].value, app.settings.timeInterval);
    EXPECT_EQ(timeSync[0].channel, app.settings.timeBound);
    // The test never types a port, so 9000 is what the dialog offered by itself.
    EXPECT_EQ(command.value, 9000);
    EXPECT_EQ(command.channel, 0);
    EXPECT_EQ(command.wide32, 1);
    EXPECT_EQ(Field(command.deviceId, sizeof(command.deviceId)), "192.0.2.7");
    EXPECT_EQ(Field(command.secondText, sizeof(command.secondText)), "admin");
    // User and password stand one after the other in the same field, each with its terminator.
    // "admin" takes five characters and a zero, so the password begins at offset 6.
    EXPECT_EQ(Field(command.secondText + 6, sizeof(command.secondText) - 6), "admin");
    EXPECT_FALSE(corvex.deviceEntries.empty()) << "the user's devices go to the device-logic library";
    // Each entry carries its own position and the position of the last one. With three devices the
    // entries would be 0, 1 and 2, each naming 2 as the last.
    for (std::size_t i = 0; i < corvex.deviceEntries.size(); ++i) {
        EXPECT_EQ(corvex.deviceEntries[i].index, static_cast<int>(i));
        EXPECT_EQ(corvex.deviceEntries[i].lastIndex, static_cast<int>(corvex.deviceEntries.size()) - 1);
    }
    std::wstring alarmFile;
    ASSERT_TRUE(context.AlarmEngine().GetTaskFilePath(alarmFile));
    EXPECT_TRUE(alarmFile.ends_with(L"192.0.2.7-admin.velaa")) << "the user's own alarm configuration";

    // Then the device list and the states come through the event window's dispatch.
    LogicCommand list = MakeLogicCommand(LOGIC_CMD_DEVICE_LIST_CHANGED);
    DispatchLogicEvent(list);
    EXPECT_EQ(deviceListReceived, 1);
    EXPECT_EQ(initialDeviceListDone, 1);
    LogicCommand online = MakeLogicCommand(LOGIC_CMD_DEVICE_STATE);
    online.value = 1;
    DispatchLogicEvent(online);
    EXPECT_TRUE(ui.MessageBoxes().empty());
}

TEST_F(LoginDlgTest, WithTheControlKeyboardOnTheLoginOpensItsPortOrLeavesTheNotice)
{
    // A pseudo terminal plays the serial device, so opening the port works without a real keyboard
    // attached.
    PtyPair pty("LoginKeyboard");
    ASSERT_TRUE(pty.Ready());
    app.settings.board = 1;
    // The first number is the port; it matches the 3 that PointAt redirects and that PortNumber
    // reports once the port is open.
    const int line[5] = {3, 19200, 2, 8, 0};
    std::copy(line, line + 5, app.settings.serial);
    const struct {
        std::string device;
        bool opens;
    } cases[] = {{pty.slave, true}, {(pty.folder / "no-such-port").string(), false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.device);
        pty.PointAt(3, c.device);
        // -1 means no notice is pending. It is reset for each case, so that what is found
        // afterwards comes from this login.
        app.pendingBoardNotice = -1;
        CLoginDlg dialog;
        Run(dialog, [&](CLoginDlg& d) {
            Fill(d, L"admin", L"admin");
            ui.Click(d.skin.ok.GetSafeHwnd());
            ui.Pump();
            AnswerLastLogin(d);
        });
        CBoardControl* board = CBoardControl::GetInstance();
        EXPECT_EQ(board->PortNumber(), c.opens ? 3 : 0);
        EXPECT_EQ(app.pendingBoardNotice != -1, !c.opens);
        EXPECT_TRUE(ui.MessageBoxes().empty()) << "the notice waits for the main window";
        // The board object is shared by the whole program; deleting it makes the next case start
        // without an open port.
        CBoardControl::DeleteInstance();
    }
    // The first device list shows it.
    LogicCommand list = MakeLogicCommand(LOGIC_CMD_DEVICE_LIST_CHANGED);
    // The case with the missing port has to be the last one: its notice is still pending here, and
    // the device list shows it.
    DispatchLogicEvent(list);
    EXPECT_EQ(Texts(), std::vector<std::wstring>{L"Board select is not right!"});
}

TEST_F(LoginDlgTest, SavePasswordAndAutoLoginAreCoupled)
{
    CLoginDlg dialog;
    struct Step {
        UINT button;
        int remember, automatic;
    } steps[] = {
        {IDC_LOGIN_AUTO_LOGIN, 1, 1},     // automatic login needs the password
        {IDC_LOGIN_SAVE_PASSWORD, 0, 0},  // no password, no automatic login
        {IDC_LOGIN_SAVE_PASSWORD, 1, 0},
        {IDC_LOGIN_AUTO_LOGIN, 1, 1},
        {IDC_LOGIN_AUTO_LOGIN, 1, 0},
    };
    std::vector<std::pair<int, int>> seen, ticked;
    Run(dialog, [&](CLoginDlg& d) {
        for (const Step& step : steps) {
            ui.Click(::GetDlgItem(d.m_hWnd, static_cast<int>(step.button)));
        ui.Pump();
            seen.emplace_back(d.rememberPassword, d.autoLogin);
            // The values behind the dialog and the ticks on its buttons are kept apart, because
            // one could change without the other.
            ticked.emplace_back(d.skin.savePassword.checked, d.skin.autoLogin.checked);
        }
        d.EndDialog(IDCANCEL);
    });
    ASSERT_EQ(seen.size(), std::size(steps));
    for (std::size_t i = 0; i < seen.size(); ++i) {
        EXPECT_EQ(seen[i], std::make_pair(steps[i].remember, steps[i].automatic)) << "step " << i;
        EXPECT_EQ(ticked[i], seen[i]) << "the buttons show the state, step " << i;
    }
}

TEST_F(LoginDlgTest, RememberedUserWithAChinesePasswordLogsInByItself)
{
    // The literal is split because a hex escape takes in every hex digit that follows; written
    // together, the 9 would become part of the second character.
    const CString chinese = L"\x5BC6\x7801" L"9";
    const CString iniPath = folder.Path() + L"VSoft_Config.ini";
    SaveRememberedLogin(iniPath, app.database, L"operator", chinese, 1, 1);
    // The program's own switch is needed besides the user's remembered mark. The second dialog
    // below shows that nothing starts when it is off.
    app.settings.autoLogin = 1;

    CLoginDlg dialog;
    CString shownUser;
    // The action clicks nothing, so a login found in the fake library afterwards was started by
    // the dialog itself.
    Run(dialog, [&](CLoginDlg& d) {
        d.skin.userCombo.GetWindowText(shownUser);
        d.EndDialog(IDCANCEL);
    });
    EXPECT_EQ(shownUser, CString(L"operator"));
    EXPECT_EQ(dialog.password, chinese) << "the remembered password decodes whole";
    EXPECT_EQ(dialog.rememberPassword, 1);
    EXPECT_EQ(dialog.autoLogin, 1);
    ASSERT_EQ(LoginsPosted(), 1) << "the login started without a click";
    const LogicCommand command = LastLogin();
    EXPECT_EQ(Field(command.secondText, 767), "operator");
    // "operator" and its terminator fill nine characters, so the password begins at offset 9. It
    // is sent as UTF-8: three bytes for each of the two Chinese characters and one for the digit,
    // seven in all.
    EXPECT_EQ(Field(command.secondText + 9, 767 - 9), WideToUtf8(chinese.GetString()));

    // Picking the user in the list fills the remembered password again.
    CLoginDlg second;
    app.settings.autoLogin = 0;
    CString password;
    Run(second, [&](CLoginDlg& d) {
        // The edit is emptied first, so that the password found in it afterwards can come from
        // FillRememberedPassword alone.
        d.skin.passwordEdit.SetWindowText(L"");
        d.FillRememberedPassword(L"operator");
        d.skin.passwordEdit.GetWindowText(password);
        d.EndDialog(IDCANCEL);
    });
    EXPECT_EQ(password, chinese);
    EXPECT_EQ(LoginsPosted(), 1) << "without the program's automatic-login switch nothing starts";
}

TEST_F(LoginDlgTest, OverlongNamesAndPasswordsAreRefusedBeforeAnythingIsPosted)
{
    CLoginDlg dialog;
    Run(dialog, [&](CLoginDlg& d) {
        // The user name is a valid one, which leaves the password of 128 characters as the reason
        // for the refusal.
        Fill(d, L"admin", std::wstring(128, L'p').c_str());
        ui.Click(d.skin.ok.GetSafeHwnd());
        ui.Pump();
        d.EndDialog(IDCANCEL);
    });
    EXPECT_EQ(LoginsPosted(), 0);
    EXPECT_EQ(ui.MessageBoxes().size(), 1u);
}

TEST_F(LoginDlgTest, EnterLogsInAsOkDoesAndCancelEndsTheDialog)
{
    CLoginDlg dialog;
    const INT_PTR result = Run(dialog, [&](CLoginDlg& d) {
        Fill(d, L"admin", L"admin");
        d.skin.passwordEdit.SetFocus();
        ui.PressKey(VK_RETURN);
        ui.Pump();
        EXPECT_EQ(LoginsPosted(), 1);
        // Cancel is clicked while the login is still unanswered; the dialog ends at once and the
        // application does not count as logged in.
        ui.Click(d.skin.cancel.GetSafeHwnd());
        ui.Pump();
    });
    EXPECT_EQ(result, IDCANCEL);
    EXPECT_FALSE(app.loggedIn);
}

// A garbled skin file still gives the operator the fields and the Ok button, at the shipped skin's
// places, and the login goes through.
TEST_F(LoginDlgTest, AGarbledSkinFileStillGivesEveryFieldAndTheOkButton)
{
    // The files staged by SetUp are overwritten before the dialog is made, so it meets the garbage
    // at its first read.
    const fs::path interface = folder.Native("Interface");
    for (const char* name : {"Login_config_C.ini", "Login_config_E.ini", "Login_config_I.ini"})
        std::ofstream(interface / name, std::ios::binary | std::ios::trunc) << "\x01\xfe[MainSettings\n=\n\xff\xfe garbage";
    CLoginDlg dialog;
    bool loginAsked = false;
    const INT_PTR result = Run(dialog, [&](CLoginDlg& d) {
        CRect window;
        d.GetWindowRect(&window);
        EXPECT_GT(window.Width(), 0);
        EXPECT_GT(window.Height(), 0);
        for (CWnd* control : {static_cast<CWnd*>(&d.skin.ok), static_cast<CWnd*>(&d.skin.cancel),
                              static_cast<CWnd*>(&d.skin.userCombo), static_cast<CWnd*>(&d.skin.passwordEdit)}) {
            CRect rect;
            control->GetWindowRect(&rect);
            EXPECT_TRUE(control->IsWindowVisible());
            EXPECT_GT(rect.Width(), 0);
            EXPECT_GT(rect.Height(), 0);
        }
        // A picture is taken just when the environment names a folder for it. The redraw before it
        // paints the dialog and its children at once instead of at a later message.
        if (const char* folder = std::getenv("VELA_SCREENSHOT_DIR")) {
            fs::create_directories(folder);
            d.RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
            ui.Screenshot(d.GetSafeHwnd(), std::string(folder) + "/login-garbled-skin.png");
        }
        Fill(d, L"admin", L"admin");
        ui.Click(d.skin.ok.GetSafeHwnd());
        ui.Pump();
        // This is read before the dialog is ended. No answer is delivered, so a pending login
        // shows that the click got through.
        loginAsked = d.loginPending == 1;
        d.EndDialog(IDCANCEL);
    });
    EXPECT_EQ(result, IDCANCEL);
    EXPECT_TRUE(loginAsked) << "the Ok button sent the login";
}

} // namespace

namespace {

// The login dialog on the simulated demonstration site, its answers reaching the program as they
// do in the program: through the library's callback into the event window, drained by the dialog's
// own message loop.
class LoginDlgSite : public ::testing::Test {
protected:
    void SetUp() override
    {
        StageLoginTestApp(folder, app);
        const fs::path admin = folder.Native("admin");
        fs::create_directories(admin);
        for (const char* name : {"Site.xml", "Users.xml"})
            fs::copy_file(fs::path(VELA_SOURCE_DIR) / "dist/admin" / name, admin / name);
        // The simulator's settings are written before the library is pointed at this folder.
        std::ofstream(admin / "Simulator.ini") << "[Site]\nLively=0\nLoginDelay=0\nConnectDelay=200\n";

        // The context is made here with its default library instead of the fake one, and is held
        // by pointer so that TearDown can choose the moment it goes.
        context = std::make_unique<CCoreContext>();
        ASSERT_NE(context->Corvex(), nullptr);
        app.coreContext = context.get();
        context->Corvex()->SetAdminDataPath(admin.string().c_str());
        context->SetProgramFolder(folder.Path());
        ASSERT_TRUE(app.OpenLocalDatabase(folder.Path()));
        context->SetLocalDatabase(app.database);
        ASSERT_TRUE(context->OpenSetvane());
        // The event window as the program makes it: a child of the main frame, made hidden.
        frame.Attach(CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 1024, 768, nullptr, nullptr, nullptr, nullptr));
        ASSERT_TRUE(context->CreateMsgWnd(&frame));
        ui.AnswerMessageBoxes(IDOK);
    }
    // Takes things down from the inside out: the event window before its parent frame, then the
    // context, then the database the context was given. The checks for null cover a SetUp that
    // stopped halfway. Detach leaves the frame object without a handle, so the window is destroyed
    // once.
    void TearDown() override
    {
        PlatformClock::SetReal();
        if (context != nullptr && context->MessageWindow().GetSafeHwnd() != nullptr)
            context->MessageWindow().DestroyWindow();
        if (frame.GetSafeHwnd() != nullptr)
            DestroyWindow(frame.Detach());
        app.coreContext = nullptr;
        context.reset();
        ReleaseLoginTestApp(app);
    }

    INT_PTR Run(CLoginDlg& dialog, const std::function<void(CLoginDlg&)>& action)
    {
        return RunLoginDialog(ui, dialog, action);
    }

    TempFolder folder;
    CVelaVideoMonitorApp app;
    std::unique_ptr<CCoreContext> context;
    CWnd frame;
    vela::automation::Session ui;
};

// The site sends its organisation and device list right behind its answer to the login. At a large
// site filling the trees from them takes longer than the main window's whole first paint, which the
// program does once the dialog's loop has returned: so they wait until then, and follow at the
// next message.
TEST_F(LoginDlgSite, TheSitesRecordsBehindTheLoginsAnswerWaitUntilTheDialogsLoopHasReturned)
{
    CLoginDlg dialog;
    const INT_PTR result = Run(dialog, [&](CLoginDlg& d) {
        // From here a drain's turn ends by its handlers alone, never because the clock moved.
        PlatformClock::SetVirtual(1'700'000'000'000LL);
        vela::automation::SetEditText(ui, d.skin.userCombo.GetSafeHwnd(), L"admin");
        vela::automation::SetEditText(ui, d.skin.passwordEdit.GetSafeHwnd(), L"admin");
        // No answer is given by hand in this test. The dialog can end with IDOK because its own
        // loop drains the login's answer from the event window's queue.
        vela::automation::PressButton(ui, d.skin.ok.GetSafeHwnd());
        // The site answers on its own thread: all it sends at once is queued before the loop drains.
        ASSERT_TRUE(PlatformClock::Settle());
        EXPECT_GE(context->MessageWindow().GetQueuedCount(), 5) << "answer, maps, organisation, device list, walls";
    });
    EXPECT_EQ(result, IDOK);
    EXPECT_TRUE(app.loggedIn);
    // This has to be checked before the pump below, which is what lets the waiting records
    // through.
    EXPECT_EQ(deviceListReceived, 0) << "the site's device list waits for the code after the dialog";
    ui.Pump();  // the clock does not move: the drain's timer does not tick
    EXPECT_EQ(deviceListReceived, 1);
    EXPECT_EQ(initialDeviceListDone, 1);
}

}  // namespace
