/*
 * Runs a tool column that stays blank until its full-screen flag is set and passes clicks on to
 * the host interface. Create stores the host and the directory and then makes the window, whose
 * WM_CREATE handler loads the skin. From then on SetFullScreen only records the flag and
 * invalidates; OnPaint reads it to show or hide the buttons and to draw the background. The device
 * list is positioned here, while the TV wall gets only its rectangle from here and is shown by the
 * host.
 */
#include "RightToolDlg.h"

#include "res/LivePopupResources.h"
#include "skin/SkinDraw.h"

namespace {

constexpr int kTvWallWidth = 1024;
constexpr int kTvWallHeight = 768;
// The bottom strip of the main dialog the TV wall leaves free in the normal layout.
constexpr int kTvWallBottomMargin = 52;

// Centred where the room is larger; otherwise shifted back so that it ends on the far edge.
int PlaceAlong(int start, int room, int size)
{
    // With start 0, a room of 1920 and a size of 1024 leave 896 spare, so the result is 448. A
    // room of 800 gives -224, and the window then ends at 800.
    const int spare = room - size;
    return spare > 0 ? start + spare / 2 : start + spare;
}

}  // namespace

RECT TvWallPlacement(bool fullScreenLayout, const RECT& mainScreen, const RECT& mainDialog)
{
    if (!fullScreenLayout)
        return RECT{mainDialog.left, mainDialog.top, mainDialog.right, mainDialog.bottom - kTvWallBottomMargin};
    const int left = PlaceAlong(mainScreen.left, mainScreen.right - mainScreen.left, kTvWallWidth);
    const int top = PlaceAlong(mainScreen.top, mainScreen.bottom - mainScreen.top, kTvWallHeight);
    return RECT{left, top, left + kTvWallWidth, top + kTvWallHeight};
}

void CRightToolBmp::CreateControls()
{
    const CString ini = IniFilePath();
    LoadButton(L"TreeList", L"MainButtons", ini, &tree, IDC_RIGHT_TREE);
    LoadButton(L"PTZControl", L"MainButtons", ini, &ptz, IDC_RIGHT_PTZ);
    LoadButton(L"Task", L"MainButtons", ini, &task, IDC_RIGHT_TASK);
    LoadButton(L"Setting", L"MainButtons", ini, &setting, IDC_RIGHT_SETTING);
}

// The panel buttons need two ranges because their ids lie far apart: 10006 to 10007 and 5016 to
// 5017.
BEGIN_MESSAGE_MAP(CRightToolDlg, CDialog)
ON_WM_CREATE()
ON_WM_PAINT()
ON_WM_ERASEBKGND()
ON_WM_LBUTTONDOWN()
ON_COMMAND_RANGE(IDC_RIGHT_TREE, IDC_RIGHT_PTZ, &CRightToolDlg::OnPanelButton)
ON_COMMAND_RANGE(IDC_RIGHT_TASK, IDC_RIGHT_SETTING, &CRightToolDlg::OnPanelButton)
ON_COMMAND(IDC_RIGHT_NOTIFY, &CRightToolDlg::OnNotifyCommand)
ON_COMMAND(IDC_RIGHT_TV_WALL, &CRightToolDlg::OnTvWallCommand)
ON_COMMAND(IDC_RIGHT_DEVICE_STATE, &CRightToolDlg::OnDeviceStateCommand)
END_MESSAGE_MAP()

CRightToolDlg::CRightToolDlg() = default;

// Destroys the window while the skin and its buttons still exist; members are destructed only
// after this body.
CRightToolDlg::~CRightToolDlg()
{
    if (GetSafeHwnd() != nullptr)
        DestroyWindow();
}

BOOL CRightToolDlg::Create(IRightToolHost* toolHost, CWnd* parent, const CString& directory)
{
    // Both fields must be set before CDialog::Create, because OnCreate runs inside that call and
    // reads the directory.
    host = toolHost;
    applicationDirectory = directory;
    RegisterLivePopupResources();
    if (!CDialog::Create(IDD_RIGHT_TOOL, parent))
        return FALSE;
    ShowWindow(SW_HIDE);
    return TRUE;
}

int CRightToolDlg::OnCreate(LPCREATESTRUCT cs)
{
    if (CDialog::OnCreate(cs) == -1)
        return -1;
    skin.LoadSkin(this, L"\\Interface\\right_config.ini", L"\\Interface", applicationDirectory, 0);
    skin.SetMaskRegionWhenShown(*this, kSkinMaskColor);
    // Nothing shows until the full-screen layout asks for it.
    ShowButtons(false);
    return 0;
}

BOOL CRightToolDlg::PreTranslateMessage(MSG* msg)
{
    if (msg->message == WM_KEYDOWN && (msg->wParam == VK_RETURN || msg->wParam == VK_ESCAPE))
        return TRUE;
    return CDialog::PreTranslateMessage(msg);
}

void CRightToolDlg::SetFullScreen(int on)
{
    fullScreen = on ? 1 : 0;
    if (GetSafeHwnd() != nullptr)
        Invalidate(FALSE);
}

void CRightToolDlg::ShowButtons(bool show)
{
    // Buttons already in the wanted state are skipped, so repeated calls from OnPaint don't set
    // off further repaints.
    for (CxSkinButton* button : {&skin.tree, &skin.ptz, &skin.task, &skin.setting})
        if (button->GetSafeHwnd() != nullptr && (button->IsWindowVisible() != FALSE) != show)
            button->ShowWindow(show ? SW_SHOW : SW_HIDE);
}

void CRightToolDlg::OnPaint()
{
    // Constructed even when nothing is drawn: it validates the update region, without which
    // WM_PAINT would keep coming.
    CPaintDC dc(this);
    ShowButtons(fullScreen != 0);
    if (fullScreen != 0)
        skin.DrawBackground(&dc);
}

BOOL CRightToolDlg::OnEraseBkgnd(CDC*)
{
    return TRUE;
}

void CRightToolDlg::OnLButtonDown(UINT flags, CPoint point)
{
    // PtInRect leaves out the right and bottom edges, so x 5 to 28 and y 2 to 25 count as hits.
    if (host != nullptr && ::PtInRect(&kRightToolKeypadArea, point) && host->RemoteSetting() != L"0")
        host->ShowRemoteKeypad();
    CDialog::OnLButtonDown(flags, point);
}

void CRightToolDlg::OnPanelButton(UINT id)
{
    if (host != nullptr)
        host->ShowPanel(id);
}

void CRightToolDlg::OnNotifyCommand()
{
    if (host != nullptr)
        host->NotifyMainDialog();
}

void CRightToolDlg::OnTvWallCommand()
{
    ShowTvWall();
}

void CRightToolDlg::OnDeviceStateCommand()
{
    ShowDeviceState();
}

void CRightToolDlg::ShowDeviceState()
{
    CWnd* window = host != nullptr ? host->DeviceStateWindow() : nullptr;
    if (window == nullptr || window->GetSafeHwnd() == nullptr)
        return;
    host->HidePopupWindows();
    CRect over;
    if (CWnd* parent = GetParent())
        parent->GetWindowRect(&over);
    CRect own;
    window->GetWindowRect(&own);
    window->SetWindowPos(&CWnd::wndTop, over.left + (over.Width() - own.Width()) / 2,
                         over.top + (over.Height() - own.Height()) / 2, 0, 0, SWP_NOSIZE | SWP_SHOWWINDOW);
}

void CRightToolDlg::ShowTvWall()
{
    if (host == nullptr || !host->IsLoggedIn())
        return;
    CRect dialog;
    if (CWnd* parent = GetParent())
        parent->GetWindowRect(&dialog);
    host->ShowTvWallAt(TvWallPlacement(fullScreen != 0 || host->DialogFullScreen(), host->MainScreenRect(), dialog));
}
