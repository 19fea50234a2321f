/*
 * Shows a pop-up of skinned buttons for choosing the pane layout or switching full screen, and
 * hides it after a choice or when it loses activation. One table ties each button's skin entry,
 * command id and caption together, and the buttons array follows its order. At start-up the
 * layouts above the host's maximum are disabled. Layout commands go to the host by id, while
 * ToggleFullScreen keeps its own flag and works out which monitor the host should fill.
 */
#include "ScreenDlg.h"

#include "skin/SkinDraw.h"
#include "skin/SkinServices.h"

namespace {

// The index is a layout's position, which is also the offset of its button id within each of the
// two id blocks. A new layout must take the same place here and in both blocks of kEntries.
constexpr int kLayoutPaneCounts[kScreenLayoutCount] = {1, 4, 6, 8, 9, 10, 13, 16, 20, 25, 36, 64, 100};

}  // namespace

// Thirteen layouts, the same thirteen in their W form, then the full-screen button. Ids rise by
// one within each block, which the id arithmetic in ScreenButtonsDisabledBy counts on.
const CScreenDlgBmp::Entry CScreenDlgBmp::kEntries[kScreenButtonCount] = {
    {L"One", 4717, L"OneScreen"},
    {L"Four", 4718, L"FourScreen"},
    {L"Six", 4719, L"SixScreen"},
    {L"Eight", 4720, L"EightScreen"},
    {L"Nine", 4721, L"NineScreen"},
    {L"Ten", 4722, L"TenScreen"},
    {L"Thirteen", 4723, L"ThirteenScreen"},
    {L"Sixteen", 4724, L"SixteenScreen"},
    {L"Twenty", 4725, L"TwentyScreen"},
    {L"TwentyFive", 4726, L"TwentyFiveScreen"},
    {L"ThirtySix", 4727, L"ThirtySixScreen"},
    {L"SixtyFour", 4728, L"SixtyFourScreen"},
    {L"Hundred", 4729, L"HundredScreen"},
    {L"OneW", 4730, nullptr},
    {L"FourW", 4731, nullptr},
    {L"SixW", 4732, nullptr},
    {L"EightW", 4733, nullptr},
    {L"NineW", 4734, nullptr},
    {L"TenW", 4735, nullptr},
    {L"ThirteenW", 4736, nullptr},
    {L"SixteenW", 4737, nullptr},
    {L"TwentyW", 4738, nullptr},
    {L"TwentyFiveW", 4739, nullptr},
    {L"ThirtySixW", 4740, nullptr},
    {L"SixtyFourW", 4741, nullptr},
    {L"HundredW", 4742, nullptr},
    {L"Full", IDC_SCREEN_FULL, nullptr},
};

void CScreenDlgBmp::CreateControls()
{
    const CString ini = IniFilePath();
    for (int i = 0; i < kScreenButtonCount; ++i) {
        const Entry& entry = kEntries[i];
        LoadButton(entry.skinName, L"MainButtons", ini, &buttons[i], entry.id);
        // Rows with a null key get no caption from here, but the text colour is set for them as
        // well.
        if (entry.captionKey != nullptr)
            buttons[i].SetCaption(TranslateSkinText(entry.captionKey));
        buttons[i].textColor = kSkinWhite;
    }
}

// Searches by id because the array is indexed by table row; null for an id outside the table.
CxSkinButton* CScreenDlgBmp::ButtonOf(UINT id)
{
    for (int i = 0; i < kScreenButtonCount; ++i)
        if (kEntries[i].id == id)
            return &buttons[i];
    return nullptr;
}

// For a maximum of 16, positions 8 to 12 (20, 25, 36, 64 and 100 panes) go, giving ten ids, two
// per layout. A maximum of 99 removes only the 100-pane pair.
std::vector<UINT> ScreenButtonsDisabledBy(int maximum)
{
    std::vector<UINT> disabled;
    // Outside 1 to 99 there is no limit to apply: 0 or 100 disables nothing.
    if (maximum < 1 || maximum > 99)
        return disabled;
    // Position 0 (one pane) never goes; 100 panes always does.
    for (int position = 1; position < kScreenLayoutCount; ++position)
        if (kLayoutPaneCounts[position] == 100 || maximum < kLayoutPaneCounts[position]) {
            disabled.push_back(IDC_SCREEN_FIRST + static_cast<UINT>(position));
            disabled.push_back(IDC_SCREEN_FROM_FIRST + static_cast<UINT>(position));
        }
    return disabled;
}

BEGIN_MESSAGE_MAP(CScreenDlg, CDialog)
ON_WM_PAINT()
ON_WM_ERASEBKGND()
ON_WM_ACTIVATE()
ON_COMMAND_RANGE(IDC_SCREEN_FIRST, IDC_SCREEN_LAST_LAYOUT, &CScreenDlg::OnLayoutCommand)
ON_COMMAND(IDC_SCREEN_FULL, &CScreenDlg::OnFullCommand)
END_MESSAGE_MAP()

CScreenDlg::CScreenDlg() = default;

CScreenDlg::~CScreenDlg()
{
    if (GetSafeHwnd() != nullptr)
        DestroyWindow();
}

BOOL CScreenDlg::Create(IScreenHost* screenHost, CWnd* owner, const CString& directory)
{
    // Set before the window is created, because OnInitDialog runs during creation and needs both
    // the host's maximum and the directory.
    host = screenHost;
    applicationDirectory = directory;
    RegisterLivePopupResources();
    if (!CDialog::Create(IDD_SCREEN_POPUP, owner))
        return FALSE;
    ShowWindow(SW_HIDE);
    return TRUE;
}

BOOL CScreenDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    TranslateSkinDialog(this);
    skin.LoadSkin(this, L"\\Interface\\Screen_config.ini", L"\\Interface", applicationDirectory, 0);
    skin.SetMaskRegionWhenShown(*this, kSkinMaskColor);
    // Comes after LoadSkin, since buttons that have no window yet are passed over.
    EnableLayoutButtons();
    return TRUE;
}

void CScreenDlg::EnableLayoutButtons()
{
    if (host == nullptr)
        return;
    for (UINT id : ScreenButtonsDisabledBy(host->MaxScreen()))
        if (CxSkinButton* button = skin.ButtonOf(id); button != nullptr && button->GetSafeHwnd() != nullptr)
            button->EnableWindow(FALSE);
}

void CScreenDlg::OnPaint()
{
    CPaintDC dc(this);
    skin.DrawBackground(&dc);
}

BOOL CScreenDlg::OnEraseBkgnd(CDC*)
{
    return TRUE;
}

void CScreenDlg::OnActivate(UINT state, CWnd* other, BOOL minimized)
{
    // A click elsewhere deactivates the pop-up, which closes it as a menu would.
    if (state == WA_INACTIVE)
        ShowWindow(SW_HIDE);
    CDialog::OnActivate(state, other, minimized);
}

void CScreenDlg::OnLayoutCommand(UINT id)
{
    OnSplitScreen(id);
}

void CScreenDlg::OnFullCommand()
{
    ToggleFullScreen();
}

void CScreenDlg::OnSplitScreen(UINT id)
{
    if (host != nullptr)
        host->OnSplitScreen(id);
    layoutChosen = 1;
    if (GetSafeHwnd() != nullptr)
        ShowWindow(SW_HIDE);
}

void CScreenDlg::ToggleFullScreen()
{
    if (fullScreen != 0) {
        // The flag changes before the host is called, here and on entering, so code the host runs
        // already sees the new state. Leaving clears it even without a host; entering without one
        // changes nothing.
        fullScreen = 0;
        if (host != nullptr)
            host->LeaveFullScreen();
    } else if (host != nullptr) {
        fullScreen = 1;
        RECT screen = host->MainScreenRect();
        RECT main{};
        if (CWnd* window = host->ScreenMainWindow(); window != nullptr && window->GetSafeHwnd() != nullptr)
            window->GetWindowRect(&main);
        // The window's centre picks the monitor: one spanning 1920 to 3840 has its centre at 2880.
        // Without a main window the rectangle is all zero, and the point (0, 0) lies on the
        // primary monitor.
        const POINT centre{main.left + (main.right - main.left) / 2, main.top + (main.bottom - main.top) / 2};
        if (HMONITOR monitor = ::MonitorFromPoint(centre, MONITOR_DEFAULTTONULL)) {
            MONITORINFO info{};
            // GetMonitorInfoW requires the size to be filled in beforehand. If the call fails, the
            // host's own screen rectangle stays in use.
            info.cbSize = sizeof info;
            if (::GetMonitorInfoW(monitor, &info))
                screen = info.rcMonitor;
        } else {
            // The centre lies on no monitor, so the primary screen's full size is used.
            screen = RECT{0, 0, ::GetSystemMetrics(SM_CXSCREEN), ::GetSystemMetrics(SM_CYSCREEN)};
        }
        host->EnterFullScreen(screen);
    }
    if (GetSafeHwnd() != nullptr)
        ShowWindow(SW_HIDE);
}
