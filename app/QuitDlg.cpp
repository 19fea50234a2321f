/*
 * Lets the operator lock the screen, change user, quit or switch the all-rights mode from one
 * modal dialog. ShowQuitDialog decides between this dialog and the unlock dialog. The constructor
 * collects the settings, the configuration path and the main window. OnInitDialog then builds the
 * skin and controls, shapes the window, starts a one-shot timer for the fade and applies the
 * rights. Cancel, Lock, LoginIn and LoginOut end the dialog themselves, while Quit and Change save
 * state, write "AutoLogin" and give WM_APP_EXIT to the main window.
 */
#include "QuitDlg.h"

#include "BottomToolDlg.h"
#include "CoreContext.h"
#include "InitLanguage.h"
#include "LocalSetWindow.h"
#include "ManageDlg.h"
#include "ModulePath.h"
#include "SkinBitmaps.h"
#include "Translate.h"
#include "VelaVideoMonitorApp.h"
#include "alarm/engine/AlarmConfigPrompt.h"
#include "res/QuitResources.h"
#include "skin/FadeWnd.h"
#include "skin/SkinDraw.h"
#include "skin/SkinServices.h"

namespace {

constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr UINT_PTR kFadeTimer = 1;

// LoginIn and LoginOut share one place; only one of them shows.
struct QuitDlgButton {
    UINT id;
    const wchar_t* images[4];  // normal, down, over, disabled
};
// CreateTableButtons pairs these rows by index with loginIn and loginOut, so the order here must
// match its targets array.
constexpr QuitDlgButton kQuitDlgButtons[2] = {
    {IDC_QUIT_LOGIN_IN, {L"LoginIn_normal.bmp", L"LoginIn_down.bmp", L"LoginIn_over.bmp", L"LoginIn_disable.bmp"}},
    {IDC_QUIT_LOGIN_OUT, {L"LoginOut_normal.bmp", L"LoginOut_down.bmp", L"LoginOut_over.bmp", L"LoginOut_disable.bmp"}},
};
constexpr RECT kLoginButtonSource{0, 0, 29, 30};
// The place has the size of the source cut: 63 - 34 = 29 wide and 94 - 64 = 30 high. Change both
// together.
constexpr RECT kLoginButtonPlace{34, 64, 63, 94};

LocalSettings* AppSettings()
{
    CVelaVideoMonitorApp* app = GetVelaApp();
    return app != nullptr ? &app->settings : nullptr;
}

// Quit and Change leave the grid and the skin as the next start expects them.
void SaveStateAndReleaseSkin()
{
    // The grid is saved only when the manage dialog is registered and its window exists; otherwise
    // this step is passed over and the skin is still released.
    CCoreContext* context = GetCoreContext();
    if (context != nullptr && context->GetWindow<CManageDlg>() != nullptr &&
        context->GetWindow<CManageDlg>()->GetSafeHwnd() != nullptr)
        context->GetWindow<CManageDlg>()->SaveGridState();
    if (CVelaVideoMonitorApp* app = GetVelaApp())
        ReleaseSkinBitmaps(app->skinBitmaps);
}

void ReapplyToolbarRights()
{
    CCoreContext* context = GetCoreContext();
    if (context != nullptr && context->GetWindow<CBottomToolDlg>() != nullptr)
        context->GetWindow<CBottomToolDlg>()->ApplyUserRights();
}

}  // namespace

void CQuitDlgBMP::CreateControls()
{
    const CString ini = IniFilePath();
    struct ButtonRow {
        const wchar_t* name;
        CxSkinButton* button;
        UINT id;
        const wchar_t* caption;
    };
    // Only Cancel carries its caption on the button. The words for Lock, Change and Quit are
    // separate statics from the table below. LoginIn and LoginOut are absent here because
    // CreateTableButtons makes them.
    const ButtonRow buttons[] = {
        {L"Lock", &lock, IDC_QUIT_LOCK, nullptr},
        {L"Change", &change, IDC_QUIT_CHANGE, nullptr},
        {L"Quit", &quit, IDC_QUIT_QUIT, nullptr},
        {L"Cancel", &cancel, IDC_QUIT_CANCEL, L"Cancel"},
    };
    for (const ButtonRow& row : buttons) {
        LoadButton(row.name, L"MainButtons", ini, row.button, row.id);
        if (row.caption != nullptr)
            row.button->SetCaption(Translate(row.caption));
        row.button->textColor = kWhite;
    }
    struct StaticRow {
        const wchar_t* name;
        CStaticEx* text;
        const wchar_t* key;
    };
    const StaticRow statics[] = {
        {L"Lock", &lockText, L"Lock"},
        {L"Change", &changeText, L"User"},
        {L"Quit", &quitText, L"Quit"},
        {L"License", &licenseText, L"Licensed To"},
    };
    for (const StaticRow& row : statics) {
        LoadStatic(row.name, L"InfoBox", ini, row.text);
        row.text->textColor = kWhite;
        // A static that got no window keeps its colour setting but is given no text.
        if (row.text->GetSafeHwnd() != nullptr)
            row.text->SetText(Translate(row.key));
    }
}

BEGIN_MESSAGE_MAP(CQuitDlg, CDialog)
ON_WM_TIMER()
ON_WM_PAINT()
ON_WM_DESTROY()
ON_COMMAND(IDC_QUIT_LOCK, &CQuitDlg::OnLock)
ON_COMMAND(IDC_QUIT_CHANGE, &CQuitDlg::OnChangeUserButton)
ON_COMMAND(IDC_QUIT_QUIT, &CQuitDlg::OnQuit)
ON_COMMAND(IDC_QUIT_CANCEL, &CQuitDlg::OnCancel)
ON_COMMAND(IDC_QUIT_LOGIN_IN, &CQuitDlg::OnLoginIn)
ON_COMMAND(IDC_QUIT_LOGIN_OUT, &CQuitDlg::OnLoginOut)
END_MESSAGE_MAP()

CQuitDlg::CQuitDlg(CWnd* parent) : CDialog(IDD_QUIT_DLG, parent)
{
    RegisterQuitResources();
    // These three are only defaults: the members are public and read later, so a caller may
    // replace them between construction and DoModal.
    settings = AppSettings();
    if (CCoreContext* context = GetCoreContext())
        configPath = context->ConfigPath();
    if (CWnd* main = AfxGetMainWnd())
        mainWindow = main->GetSafeHwnd();
}

CQuitDlg::~CQuitDlg()
{
    // OnDestroy makes the same call when the window goes. It is repeated here because the object,
    // a local of ShowQuitDialog, is about to end and the context should not keep a pointer to it.
    CCoreContext* context = GetCoreContext();
    if (context != nullptr)
        context->ClearWindow<CQuitDlg>(this);
    // The backgrounds belong to the skin bitmap map, which outlives every showing.
    skin.backgroundUp = skin.backgroundOver = skin.backgroundDown = skin.backgroundDisable = nullptr;
    // Deleting the fade window also takes its window down when Quit or LoginIn/Out left it up.
    fade.reset();
}

BOOL CQuitDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    if (CCoreContext* context = GetCoreContext())
        context->SetWindow<CQuitDlg>(this);
    CInitLanguage::GetInstance()->TranslateDialog(m_hWnd);
    skin.LoadSkin(this, L"\\Interface\\quit_config.ini", L"\\Interface", GetModulePathInfo().folder, 0);
    CreateTableButtons();

    ModifyStyle(WS_CAPTION, 0);
    int width = 0;
    int height = 0;
    skin.GetMainWindowSize(width, height);
    // Without a usable size from the skin the dialog keeps the size its template gave it.
    if (width <= 0 || height <= 0) {
        CRect own;
        GetWindowRect(&own);
        width = own.Width();
        height = own.Height();
    }
    // Sized, shaped and centred before it shows: shown first, it stood for a moment at the screen's
    // corner, where a click meant for it went past.
    SetWindowPos(&CWnd::wndTopMost, 0, 0, width, height, SWP_NOMOVE);
    CRgn region;
    // The region is built from the magenta mask colour. Windows owns a region once SetWindowRgn
    // has taken it, so it is detached from the CRgn, whose destructor would otherwise delete it.
    if (skin.CreateMaskRegion(RGB(255, 0, 255), region))
        SetWindowRgn(static_cast<HRGN>(region.Detach()), TRUE);
    CenterWindow();
    ShowWindow(SW_SHOW);

    // The first tick starts the fade and OnTimer kills the timer at once, so it serves a single
    // time.
    SetTimer(kFadeTimer, 1000, nullptr);
    ApplyRights();
    return TRUE;
}

void CQuitDlg::CreateTableButtons()
{
    CxSkinButton* targets[2] = {&skin.loginIn, &skin.loginOut};
    CDC* dc = GetDC();
    for (int i = 0; i < 2; ++i) {
        const QuitDlgButton& row = kQuitDlgButtons[i];
        CxSkinButton& button = *targets[i];
        // Both buttons are created visible in the same rectangle; ApplyRights, called later in
        // OnInitDialog, hides one of them. A button that fails to be created is skipped, and the
        // other is still tried.
        if (!button.Create(L"", WS_CHILD | WS_VISIBLE | BS_OWNERDRAW, kLoginButtonPlace, this, row.id))
            continue;
        CBitmap images[4];
        for (int k = 0; k < 4; ++k) {
            HBITMAP cut = nullptr;
            if (HBITMAP bitmap = FindSkinBitmap(row.images[k]))
                CutSkinBitmapRect(kLoginButtonSource, dc, bitmap, cut);
            // A picture missing from the skin, or a cut that failed, leaves this CBitmap without a
            // handle; the remaining states are still loaded.
            if (cut != nullptr)
                images[k].Attach(cut);
        }
        // The arguments follow the order of QuitDlgButton::images: normal, down, over, disabled.
        button.SetBitmaps(&images[0], &images[1], &images[2], &images[3]);
        button.SetCaption(L"");
        button.textColor = kWhite;
    }
    ReleaseDC(dc);
}

void CQuitDlg::ApplyRights()
{
    // Null settings count as not having all rights, so LoginIn shows. Inside the branch for all
    // rights the settings therefore cannot be null.
    const bool all = settings != nullptr && settings->allRights;
    auto show = [](CxSkinButton& button, bool on) {
        // ApplyRights also runs when a button could not be created, so each helper checks for a
        // window first.
        if (button.GetSafeHwnd() != nullptr)
            button.ShowWindow(on ? SW_SHOW : SW_HIDE);
    };
    auto enable = [](CxSkinButton& button, bool on) {
        if (button.GetSafeHwnd() != nullptr)
            button.EnableWindow(on ? TRUE : FALSE);
    };
    show(skin.loginOut, all);
    show(skin.loginIn, !all);
    if (all) {
        enable(skin.change, true);
        enable(skin.quit, true);
        // Level 0 has every right by itself: there is nothing to give back.
        enable(skin.loginOut, settings->userLevel != 0);
    } else {
        // Without settings nothing is withheld and both buttons are enabled. Otherwise any
        // non-zero byte grants the right: flags[25] decides Change and flags[26] decides Quit.
        auto may = [&](int right) { return settings == nullptr || settings->rights.flags[right] != 0; };
        enable(skin.change, may(kRightUser));
        enable(skin.quit, may(kRightExit));
    }
}

void CQuitDlg::OnTimer(UINT_PTR id)
{
    if (id != kFadeTimer) {
        CDialog::OnTimer(id);
        return;
    }
    KillTimer(kFadeTimer);
    if (fade == nullptr) {
        fade = std::make_unique<CFadeWnd>();
        fade->StartFade();
        // The dialog stays in front of the picture that greys behind it.
        SetWindowPos(&CWnd::wndTopMost, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    }
}

void CQuitDlg::OnPaint()
{
    CPaintDC dc(this);
    skin.DrawBackground(&dc);
}

void CQuitDlg::OnDestroy()
{
    KillTimer(kFadeTimer);
    CCoreContext* context = GetCoreContext();
    if (context != nullptr)
        context->ClearWindow<CQuitDlg>(this);
    CDialog::OnDestroy();
}

void CQuitDlg::CloseFade()
{
    // Only the window goes here; the CFadeWnd object stays in fade until the destructor resets it.
    if (fade != nullptr && fade->GetSafeHwnd() != nullptr)
        fade->DestroyWindow();
}

void CQuitDlg::OnCancel()
{
    // Cancelling also ends with IDOK, so DoModal's result does not tell the buttons apart.
    // ShowQuitDialog reads unlockAfterClose instead.
    CloseFade();
    EndDialog(IDOK);
}

void CQuitDlg::OnLock()
{
    // From now on ShowQuitDialog opens the unlock dialog in place of this one.
    if (CVelaVideoMonitorApp* app = GetVelaApp())
        app->screenLocked = true;
    CloseFade();
    EndDialog(IDOK);
}

void CQuitDlg::OnQuit()
{
    // Quitting is refused while an alarm configuration prompt is counted, and a second press does
    // nothing once the exit has been asked for. The prompt check stands here because QuitProgram
    // has none of its own, unlike ChangeUserAndRestart.
    if (AlarmConfigPromptCount != 0 || quitting == 1)
        return;
    QuitProgram(configPath, mainWindow);
    quitting = 1;
}

void QuitProgram(const CString& configPath, HWND mainWindow)
{
    SaveStateAndReleaseSkin();
    WritePrivateProfileStringW(L"Login_Info", L"AutoLogin", L"1", configPath);
    // The message is posted, so this returns before the main window handles it and OnQuit can
    // still set quitting.
    if (mainWindow != nullptr)
        ::PostMessageW(mainWindow, WM_APP_EXIT, 0, 0);
}

void CQuitDlg::OnChangeUserButton()
{
    ChangeUserAndRestart(configPath, mainWindow);
}

void CQuitDlg::OnLoginIn()
{
    CloseFade();
    // Only noted here; ShowQuitDialog acts on it after DoModal has returned.
    unlockAfterClose = true;
    EndDialog(IDOK);
}

void CQuitDlg::OnLoginOut()
{
    // EndDialog only asks the modal loop to finish, so the members can still be used below. The
    // flag is cleared before the toolbar applies the rights again.
    EndDialog(IDOK);
    if (settings != nullptr)
        settings->allRights = false;
    ReapplyToolbarRights();
}

void ChangeUserAndRestart(const CString& configPath, HWND mainWindow)
{
    if (AlarmConfigPromptCount != 0)
        return;
    SaveStateAndReleaseSkin();
    WritePrivateProfileStringW(L"Login_Info", L"AutoLogin", L"0", configPath);
    // Set before the exit message, because SendMessageW returns only after the main window has
    // handled it; a later assignment would come after that handling.
    if (CVelaVideoMonitorApp* app = GetVelaApp())
        app->restart = true;
    if (mainWindow != nullptr)
        ::SendMessageW(mainWindow, WM_APP_EXIT, 0, 0);
}

void ShowQuitDialog()
{
    CVelaVideoMonitorApp* app = GetVelaApp();
    if (app != nullptr && app->screenLocked) {
        app->unlockDialogOpen = true;
        RunUnlockDialog(false);
        return;
    }
    // The dialog object outlives its window, which is why its flag can be read after DoModal.
    CQuitDlg dialog;
    dialog.DoModal();
    // The unlock dialog must not open over a quit dialog that is still on the screen.
    if (dialog.unlockAfterClose)
        UnlockAllRights();
}
