/*
 * Draws the skinned login dialog, fills it with the remembered logins, has the user checked and
 * carries the result into the program. OnLogin validates the fields, asks the administration
 * library and posts a login command; the answer comes back to OnLoginResult, which either reports
 * the failure and leaves the dialog open or applies the user's settings and closes it.
 * SaveRememberedUsers is a separate step afterwards and works only after a successful login. The
 * pending flag set between command and answer controls the wait cursor.
 */
#include "LoginDlg.h"
#include "ManageDlg.h"

#include "BottomToolDlg.h"
#include "CoreContext.h"
#include "EventDispatch.h"
#include "InitLanguage.h"
#include "LibraryText.h"
#include "Translate.h"
#include "ModulePath.h"
#include "RememberedLogins.h"
#include "ResultText.h"
#include "VelaVideoMonitorApp.h"
#include "corvex/LogicCommand.h"
#include "devices/BoardControl.h"
#include "devices/UserFavoriteDlg.h"
#include "devices/UserHistoryDlg.h"
#include "users/LogHost.h"

#include "model/SafeFileName.h"
#include "win/Controls.h"
#include "win/PaintPages.h"
#include "win/Profile.h"
#include "win/System.h"
#include "win/Utf.h"

#include <cstring>
#include <functional>
#include <string>
#include <utility>

namespace {

// The administration library's answer when its store's files could not be read.
constexpr int kAdminStoreUnreadable = -11;

constexpr COLORREF kCaptionColor = RGB(179, 179, 179);
// The skin's title band: 44 pixels high, its accent line starting 14 pixels from the left.
constexpr COLORREF kTitleColor = RGB(195, 205, 218);
constexpr int kTitleLeft = 14;
constexpr int kTitleBandHeight = 42;

} // namespace

// Languages without a case of their own use the default file, so every id gets a skin.
const wchar_t* LoginSkinFileName(int languageId)
{
    switch (languageId) {
    case 1:
    case 6:
        return L"Login_config_C.ini";
    case 3:
    case 4:
    case 5:
        return L"Login_config_I.ini";
    default:
        return L"Login_config_E.ini";
    }
}

CString GetLocalHostAddress()
{
    char name[256] = {};
    // One byte is held back because a name cut to fit may come without its terminating zero; the
    // zeroed buffer then supplies it.
    if (gethostname(name, sizeof(name) - 1) != 0)
        return CString();
    hostent* host = gethostbyname(name);
    // Four bytes are read below, so a shorter address is turned down like a missing one.
    if (host == nullptr || host->h_addr_list == nullptr || host->h_addr_list[0] == nullptr || host->h_length < 4)
        return CString();
    // Read as unsigned, so that a byte such as 192 is printed as 192 and not as a negative number.
    const auto* bytes = reinterpret_cast<const unsigned char*>(host->h_addr_list[0]);
    CString text;
    text.Format(L"%u.%u.%u.%u", bytes[0], bytes[1], bytes[2], bytes[3]);
    return text;
}

// Makes the controls in three ways: buttons, combo boxes and labels take their places from the
// skin's ini file, the two edit fields have fixed rectangles, and PlaceMissingControls finally
// repairs what the ini left without a size.
void CLoginInterface::CreateControls()
{
    const CString ini = IniFilePath();
    struct ButtonRow {
        const wchar_t* name;
        CxSkinButton* button;
        UINT id;
        const wchar_t* caption;
    };
    // A null caption marks the tick boxes, whose wording stands in a separate label.
    const ButtonRow buttons[] = {
        {L"Ok", &ok, IDC_LOGIN_OK, L"Ok"},
        {L"Cancel", &cancel, IDC_LOGIN_CANCEL, L"Cancel"},
        {L"SavePassword", &savePassword, IDC_LOGIN_SAVE_PASSWORD, nullptr},
        {L"AutoLogin", &autoLogin, IDC_LOGIN_AUTO_LOGIN, nullptr},
    };
    for (const ButtonRow& row : buttons) {
        LoadButton(row.name, L"MainButtons", ini, row.button, row.id);
        if (row.caption != nullptr) {
            row.button->SetCaption(Translate(row.caption));
            row.button->textColor = kCaptionColor;
        }
    }
    LoadComboBox(&serverCombo, L"ServerIp", L"IPCombo", ini, IDC_LOGIN_SERVER, FALSE);
    LoadComboBox(&userCombo, L"UserName", L"IPCombo", ini, IDC_LOGIN_USER, FALSE);

    struct StaticRow {
        const wchar_t* name;
        CStaticEx* text;
        const wchar_t* key;
    };
    const StaticRow statics[] = {
        {L"StaticIp", &staticIp, L"ServerIP:"},
        {L"UserName", &staticUserName, L"UserName:"},
        {L"Password", &staticPassword, L"Password:"},
        {L"SavePassword", &staticSavePassword, L"SavePassword"},
        {L"AutoLogin", &staticAutoLogin, L"AutoLogin"},
        {L"Port", &staticPort, L"Port:"},
    };
    for (const StaticRow& row : statics) {
        LoadStatic(row.name, L"StaticText", ini, row.text);
        // The label may have been left without a window; then there is nothing to put the text in.
        if (row.text->GetSafeHwnd() != nullptr)
            row.text->SetText(Translate(row.key));
    }

    passwordEdit.CreateEx(0, L"Edit", L"", WS_CHILD | WS_VISIBLE | WS_TABSTOP | ES_PASSWORD | ES_AUTOHSCROLL,
                          CRect(99, 142, 233, 162), owner, IDC_LOGIN_PASSWORD);
    portEdit.CreateEx(0, L"Edit", L"", WS_CHILD | WS_VISIBLE | WS_TABSTOP | ES_NUMBER | ES_AUTOHSCROLL,
                      CRect(284, 94, 324, 108), owner, IDC_LOGIN_PORT);

    const ButtonRow monitorButtons[] = {
        {L"Monitor1", &monitor1, IDC_LOGIN_MONITOR1, nullptr},
        {L"Monitor2", &monitor2, IDC_LOGIN_MONITOR2, nullptr},
        {L"Monitor3", &monitor3, IDC_LOGIN_MONITOR3, nullptr},
        {L"High", &high, IDC_LOGIN_HIGH, nullptr},
    };
    for (const ButtonRow& row : monitorButtons) {
        LoadButton(row.name, L"MainButtons", ini, row.button, row.id);
        row.button->textColor = kCaptionColor;
    }
    const StaticRow monitorStatics[] = {
        {L"MonitorState", &staticMonitorState, L"MonitorState:"},
        {L"Monitor1", &staticMonitor1, L"StaticMonitor1"},
        {L"Monitor2", &staticMonitor2, L"StaticMonitor2"},
        {L"Monitor3", &staticMonitor3, L"StaticMonitor3"},
    };
    for (const StaticRow& row : monitorStatics) {
        LoadStatic(row.name, L"StaticText", ini, row.text);
        if (row.text->GetSafeHwnd() != nullptr)
            row.text->SetText(Translate(row.key));
    }

    // Has to come after the loading above, because it looks at the windows that were made.
    PlaceMissingControls();
    // The port field and its label are hidden but the field still exists: OnInitDialog writes the
    // port there and OnLogin reads it back.
    if (staticPort.GetSafeHwnd() != nullptr)
        staticPort.ShowWindow(SW_HIDE);
    portEdit.ShowWindow(SW_HIDE);
}

void CLoginInterface::PlaceMissingControls()
{
    // The places of the shipped skin: a skin file without a usable place for a control still gives
    // the operator every field and the buttons to log in, plainly drawn where they are missing.
    struct Place {
        CWnd* control;
        CxSkinButton* button;  // its images are cut again for the new place
        RECT rect;
    };
    // The bottom of the two combo boxes has 100 pixels added for the list that drops down; the
    // field itself is 20 pixels high.
    const Place places[] = {
        {&ok, &ok, {186, 195, 260, 221}},
        {&cancel, &cancel, {268, 195, 342, 221}},
        {&savePassword, &savePassword, {99, 171, 113, 185}},
        {&autoLogin, &autoLogin, {222, 171, 236, 185}},
        {&serverCombo, nullptr, {99, 86, 233, 106 + 100}},
        {&userCombo, nullptr, {99, 114, 233, 134 + 100}},
        {&staticIp, nullptr, {14, 88, 96, 103}},
        {&staticUserName, nullptr, {14, 116, 96, 131}},
        {&staticPassword, nullptr, {14, 144, 96, 159}},
        {&staticSavePassword, nullptr, {118, 171, 216, 185}},
        {&staticAutoLogin, nullptr, {241, 171, 342, 185}},
    };
    for (const Place& place : places) {
        // Only existing windows are repaired; one that was never created is passed over.
        if (place.control->GetSafeHwnd() == nullptr)
            continue;
        CRect now;
        place.control->GetWindowRect(&now);
        // Either side being zero counts as unplaced: 0 by 20 is moved, while 134 by 20 stays where
        // the skin put it.
        if (now.Width() > 0 && now.Height() > 0)
            continue;
        const CRect rect(place.rect);
        place.control->MoveWindow(&rect);
        place.control->ShowWindow(SW_SHOW);
        if (place.button != nullptr) {
            // The button's pictures are pieces of the skin, so they have to be cut for the new
            // rectangle.
            CutImages images;
            CutBackgrounds(rect, images);
            place.button->SetBitmaps(&images.up, &images.down, &images.over, &images.disable);
            // Drawn on the plain face: dark text and an edge, so that it reads as a button.
            place.button->textColor = ::GetSysColor(COLOR_BTNTEXT);
            place.button->edge = TRUE;
        }
    }
}

BEGIN_MESSAGE_MAP(CLoginDlg, CDialog)
    ON_WM_PAINT()
    ON_WM_LBUTTONDOWN()
    ON_WM_CTLCOLOR()
    ON_WM_SETCURSOR()
    ON_WM_SIZE()
    ON_BN_CLICKED(IDC_LOGIN_OK, &CLoginDlg::OnLogin)
    ON_BN_CLICKED(IDC_LOGIN_CANCEL, &CLoginDlg::OnCancelButton)
    ON_BN_CLICKED(IDC_LOGIN_SAVE_PASSWORD, &CLoginDlg::OnSavePassword)
    ON_BN_CLICKED(IDC_LOGIN_AUTO_LOGIN, &CLoginDlg::OnAutoLogin)
    ON_BN_CLICKED(IDC_LOGIN_HIGH, &CLoginDlg::OnHigh)
    ON_CONTROL_RANGE(BN_CLICKED, IDC_LOGIN_MONITOR1, IDC_LOGIN_MONITOR3, &CLoginDlg::OnMonitorState)
    ON_CBN_SELCHANGE(IDC_LOGIN_USER, &CLoginDlg::OnUserSelChange)
    ON_CBN_EDITCHANGE(IDC_LOGIN_USER, &CLoginDlg::OnUserEditChange)
    ON_MESSAGE(kShownMessage, &CLoginDlg::OnShown)
    ON_MESSAGE(WM_LOGIN_RESULT, &CLoginDlg::OnLoginResult)
END_MESSAGE_MAP()

CLoginDlg::CLoginDlg(CWnd* parent) : CDialog(IDD_LOGIN, parent) {}

CLoginDlg::~CLoginDlg() = default;

// A control that has no window reads as empty, which OnLogin then treats like an empty field.
CString CLoginDlg::ControlText(CWnd& control) const
{
    CString text;
    if (control.GetSafeHwnd() != nullptr)
        control.GetWindowText(text);
    return text;
}

// The state is kept even when the button has no window; only the redraw depends on it.
void CLoginDlg::ShowTicked(CxSkinButton& button, bool ticked)
{
    button.checked = ticked ? 1 : 0;
    if (button.GetSafeHwnd() != nullptr)
        button.Invalidate(FALSE);
}

void CLoginDlg::ShowMonitorState()
{
    ShowTicked(skin.monitor1, monitorState == 1);
    ShowTicked(skin.monitor2, monitorState == 2);
    // The third button stands for state 0, not 3, matching what OnMonitorState stores.
    ShowTicked(skin.monitor3, monitorState == 0);
}

void CLoginDlg::Refuse(const wchar_t* key)
{
    MessageBox(Translate(key).GetString(), Translate(L"System Prompt").GetString(), MB_ICONEXCLAMATION);
}

BOOL CLoginDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    CInitLanguage* language = CInitLanguage::GetInstance();
    language->TranslateDialog(m_hWnd);
    CCoreContext* context = GetCoreContext();
    context->SetLoginWindow(m_hWnd);
    // Gives the dialog its own taskbar button.
    ModifyStyleEx(0, WS_EX_APPWINDOW);

    // The server field is filled with this machine's address. When it cannot be found, the value
    // the dialog already had remains.
    const CString hostAddress = GetLocalHostAddress();
    if (!hostAddress.IsEmpty())
        serverAddress = hostAddress;

    const CString folder = ProgramFolder();
    skin.LoadSkin(this, SkinFile(CString()), L"\\Interface", folder, 0);
    // Without a usable window size in the skin file the dialog takes the shipped skin's size.
    CRect client;
    GetClientRect(&client);
    if (client.Width() <= 0 || client.Height() <= 0)
        MoveWindow(0, 0, 356, 310);

    if (skin.CreateMaskRegion(RGB(255, 0, 255), windowRegion) && windowRegion.GetSafeHandle() != nullptr) {
        // The window keeps its own copy: the region object stays ours.
        HRGN copy = CreateRectRgn(0, 0, 0, 0);
        CombineRgn(copy, static_cast<HRGN>(windowRegion.GetSafeHandle()), nullptr, RGN_COPY);
        SetWindowRgn(copy, TRUE);
    }

    loginIniPath = folder + L"VSoft_Config.ini";
    CVelaVideoMonitorApp* app = GetVelaApp();
    // Without an application there is no database handle, and the loader gets null in its place.
    const RememberedLoginState remembered =
        LoadRememberedLogins(loginIniPath, app != nullptr ? app->database : nullptr);
    rememberPassword = remembered.rememberPassword;
    autoLogin = remembered.autoLogin;
    // The name is replaced only when something was actually remembered; otherwise the dialog's own
    // value stands.
    if (remembered.loadFlag || remembered.haveRecord)
        userName = remembered.userName;
    password = remembered.password;
    if (remembered.haveState)
        monitorState = remembered.monitorState;
    // Maps each user name to its encoded password; FillRememberedPassword looks names up here when
    // the user changes.
    rememberedUsers = remembered.rememberedUsers;
    if (skin.userCombo.GetSafeHwnd() != nullptr) {
        for (const CString& item : remembered.comboItems)
            skin.userCombo.SendMessage(CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item.GetString()));
        // A remembered entry is selected from the list; without one, the name is just written into
        // the field.
        if (remembered.comboSelection >= 0)
            skin.userCombo.SendMessage(CB_SETCURSEL, static_cast<WPARAM>(remembered.comboSelection));
        else if (!userName.IsEmpty())
            skin.userCombo.SetWindowText(userName.GetString());
    }

    if (skin.serverCombo.GetSafeHwnd() != nullptr) {
        skin.serverCombo.SendMessage(CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(serverAddress.GetString()));
        skin.serverCombo.SendMessage(CB_SETCURSEL, 0);
        // The server cannot be changed in the dialog: the combo box holds the single entry added
        // above.
        skin.serverCombo.EnableWindow(FALSE);
    }
    skin.passwordEdit.SetWindowText(password.GetString());

    ShowTicked(skin.savePassword, rememberPassword != 0);
    ShowTicked(skin.autoLogin, autoLogin != 0);

    CString portText;
    portText.Format(L"%d", port);
    skin.portEdit.SetWindowText(portText.GetString());
    skin.portEdit.EnableWindow(FALSE);

    // The default value marks a missing entry, so that a stored 0, the third button's state, is
    // told apart from none. A stored state overrides the remembered one taken above.
    const UINT storedState = GetPrivateProfileIntW(L"Login_Info", L"State", static_cast<INT>(0x7FFFFFFF),
                                                   loginIniPath.GetString());
    if (storedState != 0x7FFFFFFF)
        monitorState = static_cast<int>(storedState);
    ShowMonitorState();

    SetWindowText(L"VideoMonitor");
    HICON icon = LoadIconW(GetModuleHandleForResources(), MAKEINTRESOURCEW(128));
    SetIcon(icon, TRUE);
    SetIcon(icon, FALSE);

    // Taken after the first paint, which the modal loop gives before any message.
    PostMessage(kShownMessage);
    // Automatic login needs both remembered ticks and the local setting; the load flag starts a
    // login without them.
    const bool automatic = rememberPassword != 0 && autoLogin != 0 && app != nullptr && app->settings.autoLogin == 1;
    if (automatic || remembered.loadFlag)
        OnLogin();
    return TRUE;
}

LRESULT CLoginDlg::OnShown(WPARAM, LPARAM)
{
    if (CVelaVideoMonitorApp* app = GetVelaApp())
        app->LoginDialogShown(*this);
    return 0;
}

BOOL CLoginDlg::PreTranslateMessage(MSG* msg)
{
    // Enter logs in from whichever control has the focus, and the key goes no further.
    if (msg->message == WM_KEYDOWN && msg->wParam == VK_RETURN) {
        OnLogin();
        return TRUE;
    }
    return CDialog::PreTranslateMessage(msg);
}

// Takes the fields over into the members first, so every later step and OnLoginResult use the same
// values. Each refusal returns before anything is posted, which leaves the dialog open for another
// try.
void CLoginDlg::OnLogin()
{
    userName = ControlText(skin.userCombo);
    password = ControlText(skin.passwordEdit);
    serverAddress = ControlText(skin.serverCombo);
    port = _wtoi(ControlText(skin.portEdit).GetString());

    if (serverAddress.IsEmpty()) {
        Refuse(L"IP must be written!");
        return;
    }
    if (userName.IsEmpty()) {
        Refuse(L"User Name can't be empty!");
        return;
    }
    if (port > 65535) {
        Refuse(L"This port is overload!");
        skin.portEdit.SetWindowText(L"");
        return;
    }
    // Names and passwords the store cannot keep whole would come back changed at the next start.
    if (const wchar_t* refusal = RememberedLoginRefusal(userName, password)) {
        Refuse(refusal);
        return;
    }

    CVelaVideoMonitorApp* app = GetVelaApp();
    // The user is checked by the administration library, which the start opens behind this dialog.
    if (app != nullptr && !app->CompleteStart()) {
        // A start that failed for good closes the dialog; one that is merely unfinished leaves it
        // open for another attempt.
        if (app->StartFailed())
            EndDialog(IDCANCEL);
        return;
    }
    // The main window is drawn whole as soon as the login is answered: the memory it is drawn on
    // is made ready meanwhile, beside the checks of the user.
    if (app != nullptr && app->m_pMainWnd != nullptr)
        if (std::function<void()> write = PaintPagesWriter(app->m_pMainWnd->GetSafeHwnd()))
            mainWindowPages = std::jthread(std::move(write));
    CCoreContext* context = GetCoreContext();
    // The library takes byte strings, so name and password are converted once and used for both
    // the check and the command.
    const std::string name = LibraryText(userName);
    const std::string secret = LibraryText(password);
    int result = Vela_Config_IsCheckUser(context->SetvaneHandle(), name.c_str(), secret.c_str());
    if (result == kAdminStoreUnreadable) {
        // Nobody can be checked: say which file is at fault instead of calling the user unknown.
        char file[1024] = {};
        Vela_Config_GetUnreadableFile(context->SetvaneHandle(), file, sizeof file);
        const CString text = Translate(L"The administration store cannot be read:") + L" " + Utf8ToWide(file).c_str();
        MessageBox(text.GetString(), Translate(L"System Prompt").GetString(), MB_ICONEXCLAMATION);
        return;
    }
    // The library's own negative answers become the result codes of the program's messages. The
    // order is not parallel: -8 gives 426 and -7 gives 425. Other answers, 0 among them, pass
    // unchanged.
    switch (result) {
    case -10:
        result = 423;
        break;
    case -9:
        result = 424;
        break;
    case -8:
        result = 426;
        break;
    case -7:
        result = 425;
        break;
    default:
        break;
    }
    // Only an accepted user is made the login user; the library then returns that user's device
    // records and level.
    if (result == 0) {
        BYTE* records = nullptr;
        int count = 0;
        int level = -1;
        Vela_Config_SetLoginUser(context->SetvaneHandle(), name.c_str(), &records, &count, &level);
        if (context->Corvex() != nullptr && records != nullptr) {
            // The records lie back to back, and of each only the login part is handed over, with
            // its index and the last index. Three records go out as 0, 1 and 2, each with 2.
            for (int i = 0; i < count; ++i)
                context->Corvex()->SetDeviceEntry(records + static_cast<std::size_t>(i) * sizeof(AdminDeviceRecord) +
                                                      offsetof(AdminDeviceRecord, login),
                                                  i, count - 1, 0, 0);
        }
        // The library allocated the records, so it also frees them, and only after the loop has
        // read them.
        Vela_Config_FreeBuffer(context->SetvaneHandle(), records, count);
        if (app != nullptr)
            app->settings.userLevel = level;
    }

    // The command is posted even when the check failed: it carries the check's result in
    // `channel`, and the outcome is handled in OnLoginResult alone.
    LogicCommand command = MakeLogicCommand(LOGIC_CMD_LOGIN);
    command.value = port;
    command.channel = result;
    command.wide32 = 1;  // the words 1 and 0 at 32 and 36
    CopyFixedText(command.deviceId, 256, LibraryText(serverAddress));
    // The user name, a zero byte, then the password: at most 766 bytes together.
    constexpr std::size_t kNamesMax = 766;
    CopyFixedText(command.secondText, kNamesMax, name);
    // The length is measured in the copied field, so a shortened name still has its password right
    // behind it. With "admin" it is 5, the zero stands at 5 and the password begins at 6.
    const std::size_t nameLength = std::strlen(command.secondText);
    CopyFixedText(command.secondText + nameLength + 1, kNamesMax - nameLength, secret);

    // From here until OnLoginResult clears the flag, OnSetCursor shows the wait cursor.
    loginPending = 1;
    skin.ok.EnableWindow(FALSE);
    if (app != nullptr)
        app->loginPassword = password;
    if (context->Corvex() == nullptr) {
        // Without the device-logic library no answer would ever come.
        OnLoginResult(static_cast<WPARAM>(-1), 0);
        // OnLoginResult has already dealt with the failure, and there is no library to post to.
        return;
    }
    context->Corvex()->PostCommand(&command);
}

// Ends a login attempt. Any result but zero gives the buttons back, reports the code and keeps the
// dialog; zero sets up the program for the user and closes the dialog with IDOK.
LRESULT CLoginDlg::OnLoginResult(WPARAM wParam, LPARAM)
{
    const int result = static_cast<int>(wParam);
    if (result != 0) {
        skin.ok.EnableWindow(TRUE);
        skin.cancel.EnableWindow(TRUE);
        // Lowered before the message box, so the wait cursor is no longer forced while it is open.
        loginPending = 0;
        ShowResultCodeMessage(m_hWnd, result);
        // Makes the cursor change back at once, without waiting for the mouse to move.
        SendMessage(WM_SETCURSOR, reinterpret_cast<WPARAM>(m_hWnd), MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
        return 0;
    }
    // From here on the program knows who is logged in, whatever becomes of this dialog.
    if (CVelaVideoMonitorApp* app = GetVelaApp())
        app->SetLogin(serverAddress, userName);
    ApplyUserSettings();
    // Only noted here; SaveRememberedUsers does the writing once it is called.
    loginToRemember = true;
    CCoreContext* context = GetCoreContext();
    // The alarm centre's import and export build the same name from the same safe parts.
    context->AlarmEngine().SetConfigName(
        (SafeFileNamePart(serverAddress) + L"-" + SafeFileNamePart(userName)).GetString());
    // Posted after the configuration name is set, so the engine knows the new user's name before
    // it is told to load the tree.
    context->AlarmEngine().PostCommand(ALARM_CMD_LOAD_TREE, 0, 0);
    if (context->GetWindow<CUserFavoriteDlg>() != nullptr)
        context->GetWindow<CUserFavoriteDlg>()->LoadFavorites(ProgramFolder(), userName, serverAddress);
    if (context->GetWindow<CUserHistoryDlg>() != nullptr)
        context->GetWindow<CUserHistoryDlg>()->LoadHistory(ProgramFolder(), userName, serverAddress);
    loginPending = 0;
    if (CVelaVideoMonitorApp* app = GetVelaApp()) {
        // The main view starts over its monitor when the local settings ask for it.
        const CString& start = app->settings.startFullScreen;
        // An empty text and "0" both mean no; any other text switches to full screen.
        if (!start.IsEmpty() && start != L"0" && context->GetWindow<CScreenDlg>() != nullptr) {
            context->GetWindow<CScreenDlg>()->ToggleFullScreen();
            app->fullScreenAtLogin = true;
        }
        app->loggedIn = true;
        // These loads build their file names from the login, so they have to come after SetLogin.
        app->LoadVmsServers();
        app->LoadVmsPlan();
        OpenControlKeyboard(*app);
    }
    // Waits for the writer that OnLogin started, so it is finished before the dialog ends and the
    // main window is shown.
    if (mainWindowPages.joinable())
        mainWindowPages.join();
    EndDialog(IDOK);
    // The main window is shown and painted as soon as the dialog's loop returns: the records the
    // site sent behind this answer wait until then. At a large site the first of them fills every
    // device tree, which takes longer than the main window's whole first paint.
    context->MessageWindow().EndTurn();
    return 0;
}

// With an empty folder, as OnInitDialog passes it, the result is a path relative to the program's
// folder, which goes to LoadSkin separately.
CString CLoginDlg::SkinFile(const CString& programFolder)
{
    return programFolder + L"\\Interface\\" + LoginSkinFileName(CInitLanguage::GetInstance()->GetLanguageId());
}

CString CLoginDlg::ProgramFolder()
{
    const CCoreContext* context = GetCoreContext();
    // The context's folder is preferred; the module's own path serves while there is no context or
    // its folder is empty.
    return context != nullptr && !context->ProgramFolder().IsEmpty() ? context->ProgramFolder()
                                                                     : GetModulePathInfo().folder;
}

void CLoginDlg::OpenControlKeyboard(CVelaVideoMonitorApp& app)
{
    // Zero means no control keyboard is set up, so no port is opened and no notice is raised.
    if (app.settings.board == 0)
        return;
    const int* line = app.settings.serial;
    // The notice waits for the main window: the first device list shows it.
    if (CBoardControl::GetInstance()->OpenPort(line[0], line[1], line[2], line[3], line[4]) != 0)
        app.pendingBoardNotice = 1;
}

// Hands the stored settings to the windows and the library that use them. Each target is tested by
// itself, so a missing window or library skips only its own part.
void CLoginDlg::ApplyUserSettings()
{
    CVelaVideoMonitorApp* app = GetVelaApp();
    if (app == nullptr)
        return;
    CCoreContext* context = GetCoreContext();
    // A reference, not a copy: changes that LoadUserRights makes to the settings are visible
    // through it.
    const LocalSettings& s = app->settings;
    if (context->GetWindow<CManageDlg>() != nullptr)
        context->GetWindow<CManageDlg>()->ApplyOsdStyle(static_cast<long>(s.osdTextColor),
                                                        static_cast<long>(s.osdBkColor), s.osdTextSize, s.osdPosition,
                                                        s.osdDisabled);
    SendIntervalAndBound(context->Corvex(), s.timeInterval, s.timeBound);
    // The rights are loaded before the bottom toolbar is told to apply them; the other way round
    // it would work with the previous ones.
    LoadUserRights(ProgramFolder(), serverAddress, userName, app->settings);
    if (context->GetWindow<CBottomToolDlg>() != nullptr)
        context->GetWindow<CBottomToolDlg>()->ApplyUserRights();
    if (context->Corvex() != nullptr)
        context->Corvex()->SetFaceDatabase(s.faceAddress.GetString(), s.facePort, s.faceName.GetString(),
                                           s.faceUser.GetString(), s.facePassword.GetString(), s.facePath.GetString(),
                                           s.maxFaceSize, s.minFaceSize, s.faceConfidence, s.eyeConfidence);
}

void CLoginDlg::SaveRememberedUsers()
{
    // Lowers the note while reading it, so one successful login is saved once, however often this
    // is called.
    if (!std::exchange(loginToRemember, false))
        return;
    CVelaVideoMonitorApp* app = GetVelaApp();
    VELA_SQLITE_HANDLE database = app != nullptr ? app->database : nullptr;
    // The main window is up: a database another program holds must not freeze it for the whole
    // busy wait. A record it does not take now goes to the log's drain, which tries it again with
    // every drain and a last time before the closing entry.
    vela_SQLite_SetRetriedWrites(database, 1);
    // Gives back the login record when the database did not take it, and nothing when it was
    // stored.
    std::optional<tagLoginData> unstored =
        SaveRememberedLogin(loginIniPath, database, userName, password, rememberPassword, autoLogin);
    // Switched back straight after the save, so the setting covers this one write only.
    vela_SQLite_SetRetriedWrites(database, 0);
    if (app == nullptr)
        return;
    // A newer login's record replaces one still waiting.
    app->unstoredLoginRecord = unstored;
    // Wakes the log window when a record is waiting; without that window the record simply stays
    // with the application.
    if (const HWND window = app->logWindow; unstored && window != nullptr)
        ::PostMessageW(window, WM_LOG_TEXTS_QUEUED, 0, 0);
}

void CLoginDlg::OnCancelButton()
{
    EndDialog(IDCANCEL);
}

void CLoginDlg::OnSavePassword()
{
    rememberPassword = rememberPassword != 0 ? 0 : 1;
    ShowTicked(skin.savePassword, rememberPassword != 0);
    // An automatic login needs the password, so giving up the one clears the other as well.
    if (rememberPassword == 0) {
        autoLogin = 0;
        ShowTicked(skin.autoLogin, false);
    }
}

void CLoginDlg::OnAutoLogin()
{
    autoLogin = autoLogin != 0 ? 0 : 1;
    ShowTicked(skin.autoLogin, autoLogin != 0);
    // The counterpart of OnSavePassword: ticking automatic login also ticks the saved password,
    // while unticking it leaves that alone.
    if (autoLogin == 1) {
        rememberPassword = 1;
        ShowTicked(skin.savePassword, true);
    }
}

void CLoginDlg::OnMonitorState(UINT id)
{
    monitorState = id == IDC_LOGIN_MONITOR1 ? 1 : id == IDC_LOGIN_MONITOR2 ? 2 : 0;
    ShowMonitorState();
    CString value;
    value.Format(L"%d", monitorState);
    // Written at the click and not at the login, so the choice is kept even when the dialog is
    // cancelled. OnInitDialog reads the same entry.
    WritePrivateProfileStringW(L"Login_Info", L"State", value.GetString(), loginIniPath.GetString());
}

void CLoginDlg::OnHigh()
{
    // Has to be cleared before the resize: OnSize would otherwise put the dialog back to its
    // normal height and centre it.
    recentreOnSize = 0;
    expanded = expanded != 0 ? 0 : 1;
    SetWindowPos(nullptr, 0, 0, kLoginWidth, expanded != 0 ? kLoginExpandedHeight : kLoginHeight,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// Looks the name up among the remembered users and returns true only when a password was filled
// in. An unknown name changes nothing; a known one without a password empties the field and clears
// the tick.
bool CLoginDlg::FillRememberedPassword(const CString& name)
{
    const auto found = rememberedUsers.find(name);
    if (found == rememberedUsers.end())
        return false;
    if (!found->second.IsEmpty()) {
        password = DecodePassword(found->second);
        skin.passwordEdit.SetWindowText(password.GetString());
        rememberPassword = 1;
        ShowTicked(skin.savePassword, true);
        return true;
    }
    skin.passwordEdit.SetWindowText(L"");
    rememberPassword = 0;
    ShowTicked(skin.savePassword, false);
    return false;
}

void CLoginDlg::OnUserSelChange()
{
    const int selected = static_cast<int>(skin.userCombo.SendMessage(CB_GETCURSEL));
    if (selected >= 0) {
        const int length = static_cast<int>(skin.userCombo.SendMessage(CB_GETLBTEXTLEN, selected));
        // One character more than the text for the terminating zero. A failed length query gives a
        // negative number, which counts as 0 and leaves room for the zero alone.
        std::wstring text(static_cast<std::size_t>(length > 0 ? length : 0) + 1, L'\0');
        skin.userCombo.SendMessage(CB_GETLBTEXT, selected, reinterpret_cast<LPARAM>(text.data()));
        FillRememberedPassword(CString(text.c_str()));
    }
    // Notes that the password field follows a selection, so that the next typed change of the name
    // empties it.
    passwordFromMemory = 1;
}

void CLoginDlg::OnUserEditChange()
{
    if (passwordFromMemory == 1) {
        skin.passwordEdit.SetWindowText(L"");
        passwordFromMemory = 0;
    }
    // Runs on each change while typing, so a password appears as soon as the name matches a
    // remembered one and goes again with the next letter.
    if (!FillRememberedPassword(ControlText(skin.userCombo)))
        skin.passwordEdit.SetWindowText(L"");
}

LOGFONTW CLoginDlg::TitleFont()
{
    LOGFONTW font{};
    // A negative height asks for the size of the characters themselves, not of the line cell.
    font.lfHeight = -15;
    font.lfWeight = FW_BOLD;
    font.lfCharSet = DEFAULT_CHARSET;
    wcscpy(font.lfFaceName, L"DejaVu Sans");
    return font;
}

void CLoginDlg::OnPaint()
{
    CPaintDC dc(this);
    skin.DrawBackground(&dc);
    // The window has no frame: its caption goes into the skin's title band.
    if (titleFont.GetSafeHandle() == nullptr) {
        const LOGFONTW font = TitleFont();
        titleFont.CreateFontIndirect(&font);
    }
    CString caption;
    GetWindowText(caption);
    CFont* oldFont = dc.SelectObject(&titleFont);
    dc.SetBkMode(TRANSPARENT);
    dc.SetTextColor(kTitleColor);
    CRect band(kTitleLeft, 0, kLoginWidth - kTitleLeft, kTitleBandHeight);
    dc.DrawText(caption, band, DT_SINGLELINE | DT_VCENTER | DT_LEFT | DT_NOPREFIX | DT_END_ELLIPSIS);
    // The old font goes back in before the device context ends, so the member font is not left
    // selected in it.
    dc.SelectObject(oldFont);
}

void CLoginDlg::OnLButtonDown(UINT flags, CPoint point)
{
    CDialog::OnLButtonDown(flags, point);
    CPoint screen = point;
    ClientToScreen(&screen);
    // The click is passed on as one on a caption, so the system lets the frameless window be
    // dragged by its face.
    SendMessage(WM_NCLBUTTONDOWN, static_cast<WPARAM>(HTCAPTION), MAKELPARAM(screen.x, screen.y));
}

HBRUSH CLoginDlg::OnCtlColor(CDC* dc, CWnd* wnd, UINT ctlColor)
{
    HBRUSH brush = CDialog::OnCtlColor(dc, wnd, ctlColor);
    CVelaVideoMonitorApp* app = GetVelaApp();
    // Without the application's brush the default colours remain; text and background colour are
    // changed only together with it.
    if (app == nullptr || app->loginBrush == nullptr)
        return brush;
    dc->SetTextColor(kCaptionColor);
    dc->SetBkColor(app->settings.loginColor);
    return app->loginBrush;
}

BOOL CLoginDlg::OnSetCursor(CWnd* wnd, UINT hitTest, UINT message)
{
    if (loginPending == 1) {
        SetCursor(LoadCursorW(nullptr, IDC_WAIT));
        // TRUE ends the handling, so the control under the mouse cannot set its own cursor.
        return TRUE;
    }
    return CDialog::OnSetCursor(wnd, hitTest, message);
}

void CLoginDlg::OnSize(UINT type, int cx, int cy)
{
    CDialog::OnSize(type, cx, cy);
    // OnHigh clears this flag, after which size changes are left as they are.
    if (recentreOnSize != 1)
        return;
    RECT work{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    // Half of what the screen leaves over goes to each side, always reckoned with the normal, not
    // the expanded, height.
    const int x = work.left + (work.right - work.left - kLoginWidth) / 2;
    const int y = work.top + (work.bottom - work.top - kLoginHeight) / 2;
    // Sizing to the same size sends no second WM_SIZE, so this does not recurse.
    SetWindowPos(nullptr, x, y, kLoginWidth, kLoginHeight, SWP_NOZORDER | SWP_NOACTIVATE);
}
