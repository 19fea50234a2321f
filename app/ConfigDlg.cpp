/*
 * Runs the configuration menu: a skinned modeless dialog whose buttons open settings, log,
 * password and administration pages, or export and import the configuration. A registration made
 * at static initialisation creates it, and OnInitDialog builds the buttons from the skin table.
 * Layout and UpdateRegion then place and shape it by floatingMode, while ApplyUserRights sets
 * which buttons react. Clicks arrive in OnCommand, which hands them to the bottom toolbar if there
 * is one, to ShowAdminPage or to the transfer handlers. The buttons must exist before Layout runs,
 * and floatingMode must be set before it, because painting, shape and dragging read the same
 * field.
 */
#include "ConfigDlg.h"

#include <utility>

#include "BottomToolDlg.h"
#include "ConfigTransfer.h"
#include "CoreContext.h"
#include "LocalSetWindow.h"
#include "LogWindow.h"
#include "ManageDlg.h"
#include "ModulePath.h"
#include "QuitDlg.h"
#include "UserRights.h"
#include "res/ConfigMenuResources.h"
#include "setvane/Setvane.h"
#include "VelaVideoMonitorApp.h"
#include "model/SafeFileName.h"
#include "skin/SkinCorner.h"
#include "skin/SkinServices.h"
#include "skin/SkinTableControls.h"
#include "skin/SkinTables.h"

namespace {

// The background pieces, by their index in the menu's bitmap names.
enum Piece { kPieceBackground, kPieceMiddle, kPieceTop, kPieceBottom, kPieceLeft, kPieceRight };

// Bytes of the rights record the menu reads besides the log's and the local settings'.
constexpr int kRightAdminPages = 24;
constexpr int kRightImportExport = 25;

constexpr int kAdminPageWidth = 800;
constexpr int kAdminPageHeight = 600;

void DrawPiece(CDC& dc, Piece piece, int x, int y, int width, int height, bool stretchFirstRow = false)
{
    DrawSkinPiece(dc.m_hDC, GetConfigMenuBitmap(piece), x, y, width, height, stretchFirstRow);
}

void AddCorners(HRGN region, Piece piece, int first, int y)
{
    AddCornerPairToRegion(region, GetConfigMenuBitmap(piece), first, y);
}

// The main working dialog creates the menu (template 244) with its other panels.
const bool configMenuRegistered = [] {
    // This runs before the program's entry point, so it only hands over the factory. The menu
    // itself is made when the factory is called with a parent and a context.
    RegisterManagePanel(IDD_CONFIG_MENU, [](CWnd* parent, CCoreContext& context) -> std::unique_ptr<CDialog> {
        auto menu = std::make_unique<CConfigDlg>(context);
        // On failure the unique_ptr deletes the half-made menu, and the caller gets null.
        if (!menu->Create(parent))
            return nullptr;
        return menu;
    });
    return true;
}();

}  // namespace

// Turns the user's record into button states. With allRights the flags are ignored and the level
// counts: "system" at level 0 gets import and export but neither the password nor the licence
// entry, while another user at level 0 gets the password entry. Without allRights the level is
// ignored and the flags decide; import and export then need both the name "system" and flag 25.
// The name comparison is case-sensitive.
ConfigMenuRights ComputeConfigMenuRights(const CString& user, bool allRights, int level, const tagUserRights& rights)
{
    ConfigMenuRights out;
    const bool system = user == L"system";
    if (allRights) {
        out.licensedTo = level != 0;
        out.password = level != 0 || !system;
        out.localSetting = out.log = out.pages = true;
        out.importExport = system;
        return out;
    }
    out.localSetting = rights.flags[kRightLocalSetting] != 0;
    out.log = rights.flags[kRightLog] != 0;
    out.pages = rights.flags[kRightAdminPages] != 0;
    out.licensedTo = false;
    out.password = !system;
    out.importExport = system && rights.flags[kRightImportExport] != 0;
    return out;
}

// Centres a 1024 by 768 box on the monitor in full screen, or a 974 by 718 box on the main window
// otherwise. On a monitor from 0,0 to 1920,1080 that gives 448,156. The left and top edges are
// added, so a monitor that does not start at 0,0 works too. A main window narrower than 974 gives
// a point to the left of it.
POINT AdminPagePlace(bool fullScreen, const RECT& monitor, const RECT& mainWindow)
{
    if (fullScreen) {
        return POINT{monitor.left + (monitor.right - monitor.left - 1024) / 2,
                     monitor.top + (monitor.bottom - monitor.top - 768) / 2};
    }
    return POINT{mainWindow.left + (mainWindow.right - mainWindow.left - 974) / 2,
                 mainWindow.top + (mainWindow.bottom - mainWindow.top - 718) / 2};
}

BEGIN_MESSAGE_MAP(CConfigDlg, CDialog)
ON_WM_PAINT()
ON_WM_ERASEBKGND()
ON_WM_LBUTTONDOWN()
ON_WM_MOVE()
END_MESSAGE_MAP()

CConfigDlg::CConfigDlg(CCoreContext& context) : context(context)
{}

CConfigDlg::~CConfigDlg()
{
    // The window goes while the button members and this class's handlers still exist; the base
    // destructor would come too late for messages sent during destruction.
    if (GetSafeHwnd() != nullptr)
        DestroyWindow();
}

BOOL CConfigDlg::Create(CWnd* parent)
{
    // The resources are registered before CDialog::Create looks up the template. OnInitDialog runs
    // inside that call, so the buttons are there when it succeeds.
    RegisterConfigMenuResources();
    return CDialog::Create(IDD_CONFIG_MENU, parent);
}

// Maps a control id to the member that wraps it, or null for an unknown id. The skin table, the
// rights and the enabling code can thus work with ids alone.
CxSkinButton* CConfigDlg::Button(UINT id)
{
    const std::pair<UINT, CxSkinButton*> buttons[] = {
        {IDC_CONFIG_LOCAL_SETTING, &localSetting},
        {IDC_CONFIG_PASSWORD, &modifyPassword},
        {IDC_CONFIG_LOG, &log},
        {IDC_CONFIG_LICENSED_TO, &licensedTo},
        {IDC_CONFIG_CLOSE, &closeButton},
        {IDC_CONFIG_IMPORT, &importButton},
        {IDC_CONFIG_EXPORT, &exportButton},
    };
    for (const auto& [buttonId, button] : buttons)
        if (buttonId == id)
            return button;
    // The position in kConfigPageButtons is also the index into pages and the page number that
    // ShowAdminPage takes, so the three orders must stay alike.
    for (int page = 0; page < 7; ++page)
        if (kConfigPageButtons[page] == id)
            return &pages[page];
    return nullptr;
}

BOOL CConfigDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    CDC* dc = GetDC();
    const std::span<const tagSkinButtonDesc> entries = ConfigMenuSkinTable().entries;
    // These are lookup keys for the translation, not the text shown. The close button has no
    // entry, so it gets a null caption and a tooltip instead.
    const std::pair<UINT, const wchar_t*> captions[] = {
        {IDC_CONFIG_LOCAL_SETTING, L"LocalSetting"},
        {IDC_CONFIG_IMPORT, L"CImport"},
        {IDC_CONFIG_EXPORT, L"CExport"},
        {IDC_CONFIG_LOG, L"Log"},
        {IDC_CONFIG_PASSWORD, L"Modify Password"},
        {IDC_CONFIG_LICENSED_TO, L"LicensedToUser"},
        {kConfigPageButtons[0], L"Device Config"},
        {kConfigPageButtons[1], L"User Config"},
        {kConfigPageButtons[2], L"EMap Config"},
        {kConfigPageButtons[3], L"System Config"},
        {kConfigPageButtons[4], L"RecPlan Config"},
        {kConfigPageButtons[5], L"AlarmRecPlan Config"},
        {kConfigPageButtons[6], L"NVD Config"},
    };
    // The position in the table is passed along with the id, because the button is created by its
    // entry number while the member and caption are found by id.
    for (std::size_t entry = 0; entry < entries.size(); ++entry) {
        const UINT id = entries[entry].controlId;
        CString caption;
        for (const auto& [captionId, key] : captions)
            if (captionId == id)
                caption = TranslateSkinText(key);
        CreateConfigMenuSkinButton(static_cast<int>(entry), this, dc, Button(id),
                                   caption.IsEmpty() ? nullptr : caption.GetString(), RGB(255, 255, 255));
    }
    closeButton.SetToolTipText(TranslateSkinText(L"Close"));
    title.Create(L"", WS_CHILD | WS_VISIBLE, CRect(7, 7, 59, 20), this, 0xFFFF);
    title.SetTextAndColor(TranslateSkinText(L"Setting"), RGB(255, 255, 255));
    // The device context is shared by the button creation above and is given back after the last
    // use.
    ReleaseDC(dc);
    // Import and export stay off until ApplyUserRights grants them, so a menu without a known user
    // cannot start a transfer.
    for (UINT id : {IDC_CONFIG_IMPORT, IDC_CONFIG_EXPORT})
        Enable(id, false);
    return TRUE;
}

BOOL CConfigDlg::PreTranslateMessage(MSG* msg)
{
    // The floating right tool column gives way to the menu.
    if (CManageDlg* manage = context.GetWindow<CManageDlg>())
        manage->HideRightTool();
    // Left to CDialog, Escape and Enter would become the cancel and OK commands and end the
    // dialog, so both are swallowed here.
    if (msg->message == WM_KEYDOWN && (msg->wParam == VK_ESCAPE || msg->wParam == VK_RETURN))
        return TRUE;
    return CDialog::PreTranslateMessage(msg);
}

// Builds the visible outline from two crossed rectangles, which leave a 10 by 10 notch at each
// corner, and then adds the corner shapes of the bitmaps. Docked with extraHeight 0, the
// rectangles run from 0,10 to 167,578 and from 10,0 to 157,588. The floating shape has a fixed
// size and ignores extraHeight.
void CConfigDlg::UpdateRegion(int extraHeight)
{
    HRGN region = ::CreateRectRgn(0, 0, 0, 0);
    if (floatingMode != 0) {
        AddRectToRegion(region, 0, 10, kConfigFloatingWidth, kConfigFloatingHeight - 10);
        AddRectToRegion(region, 10, 0, kConfigFloatingWidth - 10, kConfigFloatingHeight);
        AddCorners(region, kPieceTop, 0, 0);
        AddCorners(region, kPieceBottom, 2, kConfigFloatingHeight - 11);
    } else {
        AddRectToRegion(region, 0, 10, 167, extraHeight + 578);
        AddRectToRegion(region, 10, 0, 157, extraHeight + 588);
        AddCorners(region, kPieceBackground, 0, 0);
        AddCorners(region, kPieceMiddle, 2, extraHeight + 577);
    }
    // From here the system owns the region, so it must not be deleted or used again.
    SetWindowRgn(region, TRUE);
}

// Places the buttons in one column, 28 high and 36 apart. Docked, y0 is 43: the log button sits at
// 7, the local settings at 43, the first page at 223 and the seventh at 439. Floating moves the
// column 23 down and 6 right to make room for the frame. The dialog's own size is not changed
// here; extraHeight goes to the region alone.
void CConfigDlg::Layout(int extraHeight)
{
    UpdateRegion(extraHeight);
    const bool floating = floatingMode != 0;
    const int x = floating ? 18 : 12;
    const int y0 = floating ? 66 : 43;
    title.ShowWindow(floating ? SW_SHOW : SW_HIDE);
    closeButton.ShowWindow(floating ? SW_SHOW : SW_HIDE);
    const std::pair<CxSkinButton*, int> places[] = {
        {&log, y0 - 36},          {&localSetting, y0},         {&importButton, y0 + 36},
        {&exportButton, y0 + 72}, {&modifyPassword, y0 + 108}, {&licensedTo, y0 + 144},
    };
    for (const auto& [button, y] : places)
        button->MoveWindow(x, y, 140, 28);
    for (int page = 0; page < 7; ++page)
        pages[page].MoveWindow(x, y0 + 180 + 36 * page, 140, 28);
    Invalidate(TRUE);
}

void CConfigDlg::Enable(UINT id, bool on)
{
    CxSkinButton* button = Button(id);
    // An id without a button, or a button whose window is not created, is passed over, so rights
    // can be applied at any time.
    if (button != nullptr && button->GetSafeHwnd() != nullptr)
        button->EnableWindow(on ? TRUE : FALSE);
}

void CConfigDlg::ApplyUserRights()
{
    CManageDlg* manage = context.GetWindow<CManageDlg>();
    // Without the main working dialog or its settings the buttons keep their present state.
    if (manage != nullptr && manage->settings != nullptr)
        ApplyUserRights(*manage->settings);
}

void CConfigDlg::ApplyUserRights(const LocalSettings& settings)
{
    // Must run again after a change of user or rights, since the result is not kept and the
    // buttons hold the state.
    const ConfigMenuRights rights =
        ComputeConfigMenuRights(settings.userName, settings.allRights, settings.userLevel, settings.rights);
    Enable(IDC_CONFIG_LOCAL_SETTING, rights.localSetting);
    Enable(IDC_CONFIG_LOG, rights.log);
    for (UINT id : kConfigPageButtons)
        Enable(id, rights.pages);
    Enable(IDC_CONFIG_LICENSED_TO, rights.licensedTo);
    Enable(IDC_CONFIG_PASSWORD, rights.password);
    Enable(IDC_CONFIG_IMPORT, rights.importExport);
    Enable(IDC_CONFIG_EXPORT, rights.importExport);
}

void CConfigDlg::ShowAdminPage(int page)
{
    // Page numbers are the positions 0 to 6 of the page buttons; anything else is dropped before
    // popups are hidden.
    if (page < 0 || page > 6)
        return;
    context.HidePopupWindows();
    CManageDlg* manage = context.GetWindow<CManageDlg>();
    CBottomToolDlg* toolbar = context.GetWindow<CBottomToolDlg>();
    // Either the toolbar's flag or the working dialog's layout is enough to place the page by the
    // monitor rather than by the main window.
    const bool fullScreen =
        (toolbar != nullptr && toolbar->fullScreen != 0) || (manage != nullptr && manage->fullScreen.IsLayout());
    // The primary screen stands in for both rectangles until better ones are found, so the page
    // has a place even without the working dialog.
    RECT monitor{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    RECT mainWindow = monitor;
    if (manage != nullptr) {
        // A rectangle without width holds no monitor, and the primary screen is kept.
        if (manage->fullScreen.Monitor().right > manage->fullScreen.Monitor().left)
            monitor = manage->fullScreen.Monitor();
        if (manage->GetSafeHwnd() != nullptr) {
            CRect rect;
            manage->GetWindowRect(&rect);
            mainWindow = rect;
        }
    }
    const POINT at = AdminPagePlace(fullScreen, monitor, mainWindow);
    const int shown = Vela_Config_Show(context.SetvaneHandle(), at.x, at.y, kAdminPageWidth, kAdminPageHeight, page);
    // The library's notice 9 lowers the flag when the page closes; a page that did not open sends
    // none, so the flag is raised only for a page that is shown.
    if (shown == 0 && page >= VELA_CONFIG_PAGE_RECORD_PLAN)
        context.SetRecordPlanEditing(true);
}

BOOL CConfigDlg::OnCommand(WPARAM wParam, LPARAM lParam)
{
    // The id alone is used; the notification code in the high word is not looked at.
    const UINT id = LOWORD(wParam);
    CBottomToolDlg* toolbar = context.GetWindow<CBottomToolDlg>();
    switch (id) {
    case IDC_CONFIG_LOCAL_SETTING:
        // When the toolbar exists its own handler does the work, so the menu and the toolbar act
        // alike. The direct path below serves a program without it and hides the popups itself.
        // Password and log follow the same pattern.
        if (toolbar != nullptr) {
            toolbar->OnLocalSettings();
        } else {
            context.HidePopupWindows();
            OpenLocalSettings();
        }
        return TRUE;
    case IDC_CONFIG_PASSWORD:
        if (toolbar != nullptr) {
            toolbar->OnChangePassword();
        } else {
            context.HidePopupWindows();
            OpenPasswordDialog();
        }
        return TRUE;
    case IDC_CONFIG_LOG:
        if (toolbar != nullptr) {
            toolbar->OnShowLog();
        } else {
            context.HidePopupWindows();
            OpenLogWindow();
        }
        return TRUE;
    case IDC_CONFIG_LICENSED_TO:
        context.HidePopupWindows();
        RunLicensedToDialog();
        return TRUE;
    case IDC_CONFIG_CLOSE:
        // The menu is hidden, not destroyed, so its buttons and their enabled states are still
        // there when it is shown again.
        ShowWindow(SW_HIDE);
        return TRUE;
    case IDC_CONFIG_EXPORT:
        OnExportConfig();
        return TRUE;
    case IDC_CONFIG_IMPORT:
        OnImportConfig();
        return TRUE;
    default:
        break;
    }
    // Ids that are neither a fixed entry nor a page button go on to the base class.
    for (int page = 0; page < 7; ++page)
        if (kConfigPageButtons[page] == id) {
            ShowAdminPage(page);
            return TRUE;
        }
    return CDialog::OnCommand(wParam, lParam);
}

// Returns false when the user cancels, and folder then keeps its old value.
bool CConfigDlg::ChooseFolder(CString& folder)
{
    wchar_t name[MAX_PATH] = {};
    BROWSEINFOW info{};
    info.hwndOwner = GetSafeHwnd();
    info.pszDisplayName = name;
    info.lpszTitle = L"";
    // Limits the choice to file system folders, since other shell items have no path to convert
    // below.
    info.ulFlags = BIF_NEWDIALOGSTYLE | BIF_RETURNONLYFSDIRS;
    PIDLIST_ABSOLUTE chosen = SHBrowseForFolderW(&info);
    if (chosen == nullptr)
        return false;
    wchar_t path[MAX_PATH] = {};
    SHGetPathFromIDListW(chosen, path);
    // The shell allocated the item list and leaves it to the caller to free, which can be done
    // once the path is taken.
    CoTaskMemFree(chosen);
    folder = path;
    return true;
}

CString CConfigDlg::ProgramFolder() const
{
    // A non-empty programFolder takes the place of the module's folder, for export and import
    // alike.
    return programFolder.IsEmpty() ? GetModulePathInfo().folder : programFolder;
}

void CConfigDlg::Prompt(const wchar_t* text)
{
    SkinPrompt(this, text, MB_OK | MB_ICONEXCLAMATION);
}

void CConfigDlg::PromptFailure(const wchar_t* text, const CString& failedFile)
{
    // The file that could not be copied follows the failure on a line of its own.
    CString shown = TranslateSkinText(text);
    // The path is added after the translation, since the lookup needs the bare key.
    if (!failedFile.IsEmpty())
        shown += L"\n" + ShownPath(failedFile);
    ::MessageBoxW(GetSafeHwnd(), shown.GetString(), TranslateSkinText(L"System Prompt").GetString(),
                  MB_OK | MB_ICONEXCLAMATION);
}

void CConfigDlg::OnExportConfig()
{
    // A cancelled choice ends without a prompt, as it does for the import.
    CString folder;
    if (!ChooseFolder(folder))
        return;
    CString failedFile;
    // The program folder is the source here; the import passes the two folders the other way
    // round.
    if (ExportConfiguration(ProgramFolder(), folder, context.LocalDatabase(), &failedFile) !=
        ConfigTransferResult::Done) {
        PromptFailure(L"Failed to export config file!", failedFile);
        return;
    }
    Prompt(L"Success to export config file!");
}

void CConfigDlg::OnImportConfig()
{
    CString folder;
    if (!ChooseFolder(folder))
        return;
    CString failedFile;
    if (ImportConfiguration(folder, ProgramFolder(), &failedFile) != ConfigTransferResult::Done) {
        PromptFailure(L"Failed to import config file!", failedFile);
        return;
    }
    Prompt(L"Success to import config file!");
    // The imported settings hold the login to use: the next start logs in with it at once. They
    // wait for that start beside the program's own, which this run still writes as it exits.
    const CString configPath =
        !context.ConfigPath().IsEmpty() ? context.ConfigPath() : ProgramFolder() + L"VSoft_Config.ini";
    const CString staged = ImportedSettingsPath(ProgramFolder());
    // If the import left a staged settings file, the login values go there; otherwise they go into
    // the configuration file in use.
    const CString nextStart = GetFileAttributesW(staged.GetString()) != INVALID_FILE_ATTRIBUTES ? staged : configPath;
    CString state;
    const CVelaVideoMonitorApp* app = GetVelaApp();
    // The current monitor state is carried into the next start, or 0 when there is no application
    // object.
    state.Format(L"%d", app != nullptr ? app->MonitorStateChoice() : 0);
    // The login values have to be written before ChangeUserAndRestart is called, because the next
    // start reads them.
    WritePrivateProfileStringW(L"Login_Info", L"Load", L"1", nextStart.GetString());
    WritePrivateProfileStringW(L"Login_Info", L"State", state.GetString(), nextStart.GetString());
    WritePrivateProfileStringW(L"Login_Info", L"AutoLogin", L"0", nextStart.GetString());
    CWnd* main = AfxGetMainWnd();
    // The restart is given the path of the configuration in use even when the values above went
    // into the staged file.
    ChangeUserAndRestart(configPath, main != nullptr ? main->GetSafeHwnd() : nullptr);
}

BOOL CConfigDlg::OnEraseBkgnd(CDC*)
{
    // Reports the background as done so that nothing is cleared before OnPaint draws the bitmaps,
    // which avoids flicker.
    return TRUE;
}

void CConfigDlg::OnPaint()
{
    CPaintDC dc(this);
    CRect window;
    GetWindowRect(&window);
    const int h = window.Height();
    if (floatingMode != 0) {
        DrawPiece(dc, kPieceBackground, 6, 23, 167, 474);
        // Reaches from 463 down to h - 11, where the bottom piece begins. The background ends at
        // 497, so the strip covers its last 34 rows and must be drawn after it.
        DrawPiece(dc, kPieceMiddle, 6, 463, 167, h - 474, true);
        DrawPiece(dc, kPieceTop, 0, 0, 182, 23);
        DrawPiece(dc, kPieceBottom, 0, h - 11, 182, 11);
        // The side pieces run from 23 to 531, which meets the bottom piece when h is 542.
        DrawPiece(dc, kPieceLeft, 0, 23, 6, 508);
        DrawPiece(dc, kPieceRight, 173, 23, 9, 508);
    } else {
        DrawPiece(dc, kPieceBackground, 0, 0, 167, 474);
        // The docked menu has no frame: this strip starts at 440, over the background's last 34
        // rows, and takes up whatever height the window has.
        DrawPiece(dc, kPieceMiddle, 0, 440, 167, h - 440, true);
    }
}

void CConfigDlg::OnLButtonDown(UINT flags, CPoint point)
{
    if (floatingMode != 0) {
        CPoint screen = point;
        ClientToScreen(&screen);
        // Posing as a click on the caption lets the system drag a window that has no title bar.
        // That message takes screen coordinates, hence the conversion, and the call returns when
        // the drag is over. Docked, the menu stays where it is.
        SendMessage(WM_NCLBUTTONDOWN, HTCAPTION, MAKELPARAM(screen.x, screen.y));
    }
    CDialog::OnLButtonDown(flags, point);
}

void CConfigDlg::OnMove(int x, int y)
{
    // The drag begun in OnLButtonDown also ends up here, so the bitmaps are drawn afresh at the
    // new place.
    Invalidate(TRUE);
    CDialog::OnMove(x, y);
}
