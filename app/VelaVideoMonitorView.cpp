/*
 * Keeps the main dialog stretched over the view and passes window messages on to it. Creating the
 * view creates the dialog; later restored or maximised size messages fit it to the client area and
 * reapply its current layout mode. Requests for the monitor-size layout become a click of the
 * dialog's own toggle, so the dialog holds that state and the view only reads it through
 * fullScreen.
 */
#include "VelaVideoMonitorView.h"

#include "CoreContext.h"
#include "MainFrame.h"
#include "StartupSteps.h"
#include "VelaVideoMonitorApp.h"

#include "win/System.h"

IMPLEMENT_DYNCREATE(CVelaVideoMonitorDoc, CDocument)

BOOL CVelaVideoMonitorDoc::OnNewDocument()
{
    return CDocument::OnNewDocument();
}

IMPLEMENT_DYNCREATE(CVelaVideoMonitorView, CScrollView)

BEGIN_MESSAGE_MAP(CVelaVideoMonitorView, CScrollView)
    ON_WM_CREATE()
    ON_MESSAGE(WM_TOGGLE_MONITOR_LAYOUT, &CVelaVideoMonitorView::OnToggleMonitorLayout)
    ON_WM_SIZE()
    ON_WM_MOUSEWHEEL()
    ON_WM_ERASEBKGND()
    ON_MESSAGE(WM_RESTORE_FROM_FULLSCREEN, &CVelaVideoMonitorView::OnRestoreFromFullScreen)
    ON_MESSAGE(WM_LEAVE_MONITOR_FULLSCREEN, &CVelaVideoMonitorView::OnLeaveMonitorFullScreen)
END_MESSAGE_MAP()

namespace {

// Left or top edge of a centred window: 1280 and 1024 give 128. When the screen is no larger, the
// result is zero or negative and the far edges line up, so 800 and 1024 give -224.
int CentredOffset(int screen, int size)
{
    return screen > size ? (screen - size) / 2 : screen - size;
}

} // namespace

// A part of a step is dropped, not carried to the next notice: 180 gives direction 1 with one
// step, -60 gives direction 2 with none.
void WheelZoomSteps(short delta, int& direction, int& steps)
{
    direction = delta > 0 ? 1 : 2;
    steps = (delta < 0 ? -static_cast<int>(delta) : static_cast<int>(delta)) / 120;
}

// The document template makes the view with no arguments: it hands the program's context on to the
// dialog it holds.
CVelaVideoMonitorView::CVelaVideoMonitorView() : manageDlg(*GetCoreContext())
{}

CVelaVideoMonitorView::~CVelaVideoMonitorView() = default;

int CVelaVideoMonitorView::OnCreate(LPCREATESTRUCT cs)
{
    if (CScrollView::OnCreate(cs) == -1)
        return -1;
    ModifyStyleEx(WS_EX_CLIENTEDGE, 0, 0);
    ShowSplashStep(3);
    // Set before Create, so that the settings are there when the dialog initialises itself.
    if (CVelaVideoMonitorApp* app = GetVelaApp())
        manageDlg.settings = &app->settings;
    // A failed Create still lets the view live, so the handlers below test the dialog's handle
    // before using its window.
    if (manageDlg.Create(IDD_MANAGE, this)) {
        manageDlg.ShowWindow(SW_SHOW);
        manageDlg.MoveWindow(CentredOffset(GetSystemMetrics(SM_CXSCREEN), kFrameWidth),
                             CentredOffset(GetSystemMetrics(SM_CYSCREEN), kFrameHeight), kFrameWidth, kFrameHeight);
    }
    return 0;
}

void CVelaVideoMonitorView::StretchMainDialog()
{
    if (manageDlg.GetSafeHwnd() == nullptr)
        return;
    RECT client{};
    GetClientRect(&client);
    manageDlg.MoveWindow(&client);
}

void CVelaVideoMonitorView::ToggleMainDialogLayout()
{
    // Sent, not posted: the command has been handled when this returns, so a caller can stretch
    // the dialog straight afterwards.
    if (manageDlg.GetSafeHwnd() != nullptr)
        manageDlg.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_LAYOUT_TOGGLE, BN_CLICKED), 0);
}

void CVelaVideoMonitorView::OnSize(UINT type, int cx, int cy)
{
    CScrollView::OnSize(type, cx, cy);
    // A size message can come before the dialog exists, and a minimised view has no area to fill.
    if ((type == SIZE_RESTORED || type == SIZE_MAXIMIZED) && manageDlg.GetSafeHwnd() != nullptr) {
        manageDlg.ShowWindow(SW_SHOW);
        StretchMainDialog();
        manageDlg.SetFullScreenLayout(manageDlg.fullScreen.IsLayout());
    }
}

BOOL CVelaVideoMonitorView::OnMouseWheel(UINT flags, short delta, CPoint point)
{
    int direction = 0, steps = 0;
    WheelZoomSteps(delta, direction, steps);
    if (manageDlg.GetSafeHwnd() != nullptr)
        manageDlg.OnMouseWheelZoom(direction, steps);
    return CScrollView::OnMouseWheel(flags, delta, point);
}

BOOL CVelaVideoMonitorView::OnEraseBkgnd(CDC*)
{
    // TRUE tells Windows the background is done; painting it under the dialog that covers the view
    // would only flicker.
    return TRUE;
}

// The frame has left full screen, through the screen pop-up or otherwise: the pop-up forgets its
// switch and the main view takes its normal layout back.
LRESULT CVelaVideoMonitorView::OnRestoreFromFullScreen(WPARAM, LPARAM)
{
    manageDlg.screenDlg.ClearFullScreen();
    if (manageDlg.GetSafeHwnd() == nullptr)
        return 0;
    if (manageDlg.fullScreen.IsLayout())
        manageDlg.SetFullScreenLayout(false);
    manageDlg.RestoreFromFullScreen();
    StretchMainDialog();
    manageDlg.LayoutRightColumn();
    return 0;
}

LRESULT CVelaVideoMonitorView::OnLeaveMonitorFullScreen(WPARAM, LPARAM)
{
    if (manageDlg.fullScreen.IsDialogOverMonitor())
        ToggleMainDialogLayout();
    StretchMainDialog();
    return 0;
}

// wParam: whether the layout over the monitor is wanted; nothing when it is already so.
LRESULT CVelaVideoMonitorView::OnToggleMonitorLayout(WPARAM wanted, LPARAM)
{
    // The command only flips the layout, so sending it when the state already matches would undo
    // it. Any non-zero wParam counts as wanted.
    if (manageDlg.GetSafeHwnd() != nullptr && manageDlg.fullScreen.IsDialogOverMonitor() != (wanted != 0))
        ToggleMainDialogLayout();
    return 0;
}

void CVelaVideoMonitorView::OnInitialUpdate()
{
    CScrollView::OnInitialUpdate();
    // Small screens start in the monitor-size layout.
    if (GetSystemMetrics(SM_CYSCREEN) <= kFrameHeight)
        ToggleMainDialogLayout();
}

BEGIN_MESSAGE_MAP(CVelaAboutDlg, CDialog)
    ON_BN_CLICKED(145, &CVelaAboutDlg::OnOkButton)
END_MESSAGE_MAP()

CVelaAboutDlg::CVelaAboutDlg(CWnd* parent) : CDialog(177, parent) {}

void CVelaAboutDlg::OnOkButton()
{
    EndDialog(IDOK);
}
