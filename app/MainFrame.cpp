#include "MainFrame.h"
#include "users/LockCode.h"

#include "StartupSteps.h"
#include "VelaVideoMonitorApp.h"
#include "skin/ScreenPlaces.h"

#include "win/Profile.h"
#include "win/System.h"

IMPLEMENT_DYNCREATE(CMainFrame, CFrameWnd)

BEGIN_MESSAGE_MAP(CMainFrame, CFrameWnd)
    ON_WM_CREATE()
    ON_WM_GETMINMAXINFO()
    ON_WM_SIZE()
    ON_WM_ERASEBKGND()
    ON_WM_CLOSE()
    ON_MESSAGE(WM_APP_EXIT, &CMainFrame::OnAppExit)
END_MESSAGE_MAP()

namespace {

constexpr DWORD kKeptStyleBits = 0x300A0000;  // minimise, visible, system menu, minimise box


bool CentreOnAMonitor(const RECT& rect)
{
    const POINT centre{(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2};
    return MonitorFromPoint(centre, MONITOR_DEFAULTTONULL) != nullptr;
}

// The screen's size for the maximum position: centred when larger than the frame.
int MaxPosition(int screen, int frame)
{
    return screen > frame ? (screen - frame) / 2 : screen - frame;
}

} // namespace

CString FormatFrameRect(const RECT& rect)
{
    CString text;
    text.Format(L"%x&%x&%x&%x", static_cast<unsigned>(rect.left), static_cast<unsigned>(rect.right),
                static_cast<unsigned>(rect.top), static_cast<unsigned>(rect.bottom));
    return text;
}

CMainFrame::CMainFrame() = default;

CMainFrame::~CMainFrame() = default;

BOOL CMainFrame::PreCreateWindow(CREATESTRUCT& cs)
{
    if (!CFrameWnd::PreCreateWindow(cs))
        return FALSE;
    cs.style &= static_cast<LONG>(kKeptStyleBits);
    // Its skin's maximise button spreads the layout over the screen: the desktop may maximise it too.
    cs.style |= WS_MAXIMIZEBOX;
    return TRUE;
}

int CMainFrame::OnCreate(LPCREATESTRUCT cs)
{
    // The frame takes its edges and its place before the view is made in it: each change resizes the
    // client, and the view lays the whole main dialog out again at every size it is given.
    ModifyStyle(WS_CAPTION, 0, SWP_FRAMECHANGED);
    ModifyStyleEx(WS_EX_CLIENTEDGE, 0, SWP_FRAMECHANGED);
    SetMenu(nullptr);
    PlaceAtStart();
    if (CFrameWnd::OnCreate(cs) == -1)
        return -1;
    ShowSplashStep(9);
    SetWindowText(L"VideoMonitor");
    return 0;
}

void CMainFrame::PlaceAtStart()
{
    CVelaVideoMonitorApp* app = GetVelaApp();
    int x = 0, y = 0;
    bool placed = false;
    if (app != nullptr) {
        if (RECT r{}; NumberedMonitorRect(app->monitors, app->settings.monitors[0] - 1, r)) {
            x = r.left + (r.right - r.left - kFrameWidth) / 2;
            y = r.top + (r.bottom - r.top - kFrameHeight) / 2;
            placed = true;
        }
        if (!placed) {
            const RECT saved{app->settings.mainRect[0], app->settings.mainRect[1], app->settings.mainRect[2],
                             app->settings.mainRect[3]};
            const bool empty = saved.left == saved.right && saved.top == saved.bottom;
            if (!empty && CentreOnAMonitor(saved)) {
                x = saved.left;
                y = saved.top;
                placed = true;
            }
        }
    }
    if (!placed) {
        RECT work{};
        if (!SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0))
            work = RECT{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
        x = work.left + (work.right - work.left - kFrameWidth) / 2;
        y = work.top + (work.bottom - work.top - kFrameHeight) / 2;
    }
    MoveWindow(x, y, kFrameWidth, kFrameHeight, TRUE);
}

void CMainFrame::OnGetMinMaxInfo(MINMAXINFO* info)
{
    if (fullScreen != 0) {
        info->ptMaxSize = POINT{fullScreenRect.right - fullScreenRect.left, fullScreenRect.bottom - fullScreenRect.top};
        info->ptMaxTrackSize = info->ptMaxSize;
    } else if (layout != 0) {
        info->ptMaxSize = POINT{layoutRect.right - layoutRect.left, layoutRect.bottom - layoutRect.top};
        info->ptMaxTrackSize = info->ptMaxSize;
    } else {
        info->ptMaxSize = POINT{kFrameWidth, kFrameHeight};
        info->ptMaxTrackSize = info->ptMaxSize;
        info->ptMaxPosition = POINT{MaxPosition(GetSystemMetrics(SM_CXSCREEN), kFrameWidth),
                                    MaxPosition(GetSystemMetrics(SM_CYSCREEN), kFrameHeight)};
    }
    CFrameWnd::OnGetMinMaxInfo(info);
}

void CMainFrame::OnSize(UINT type, int cx, int cy)
{
    CFrameWnd::OnSize(type, cx, cy);
    // The program maximises the frame only when it takes the monitor-size layout, and restores it
    // when it leaves it; a maximise or restore of the desktop's own (a window manager's) is told
    // to the view, which takes or leaves the layout as the maximise button does.
    if (fullScreen != 0)
        return;
    if ((type == SIZE_MAXIMIZED && layout == 0) || (type == SIZE_RESTORED && layout != 0 && !IsZoomed()))
        if (CView* view = GetActiveView())
            view->PostMessage(WM_TOGGLE_MONITOR_LAYOUT, type == SIZE_MAXIMIZED ? 1 : 0, 0);
}

BOOL CMainFrame::OnEraseBkgnd(CDC*)
{
    return TRUE;
}

void CMainFrame::OnClose()
{
    // The system close command is ignored: the program ends only through WM_APP_EXIT.
}

BOOL CMainFrame::PreTranslateMessage(MSG* msg)
{
    // Escape and Enter never reach a dialog inside the frame, so none closes on them.
    if (msg->message == WM_KEYDOWN && (msg->wParam == VK_ESCAPE || msg->wParam == VK_RETURN)) {
        if (fullScreen != 0)
            LeaveFullScreen();
        else if (layout != 0)
            SendToActiveView(WM_LEAVE_MONITOR_FULLSCREEN);
        return TRUE;
    }
    return CFrameWnd::PreTranslateMessage(msg);
}

void CMainFrame::SendToActiveView(UINT message)
{
    if (CView* view = GetActiveView())
        view->SendMessage(message, 0, 0);
}

void CMainFrame::EnterFullScreen(int left, int top, int right, int bottom)
{
    fullScreenPlacement.length = sizeof(WINDOWPLACEMENT);
    GetWindowPlacement(&fullScreenPlacement);
    fullScreenRect = RECT{left, top, right, bottom};
    fullScreen = 1;
    WINDOWPLACEMENT placement{};
    placement.length = sizeof(placement);
    placement.showCmd = SW_SHOWNORMAL;
    placement.rcNormalPosition = fullScreenRect;
    SetWindowPlacement(&placement);
}

void CMainFrame::LeaveFullScreen()
{
    if (fullScreen == 0)
        return;
    SendToActiveView(WM_RESTORE_FROM_FULLSCREEN);
    fullScreen = 0;
    SetWindowPlacement(&fullScreenPlacement);
}

void CMainFrame::SetLayoutPlacement(int left, int top, int right, int bottom, BOOL save)
{
    if (save) {
        layoutPlacement.length = sizeof(WINDOWPLACEMENT);
        GetWindowPlacement(&layoutPlacement);
        // Maximised by the desktop, the frame takes the layout as it is; leaving it gives back
        // the normal frame, not the maximised one.
        if (layoutPlacement.showCmd == SW_SHOWMAXIMIZED)
            layoutPlacement.showCmd = SW_SHOWNORMAL;
    }
    layoutRect = RECT{left, top, right, bottom};
    layout = 1;
    // Maximised, to the layout's size (the frame's maximum size): a window manager then knows the
    // frame as maximised, and its restore gives back the frame's own place and size.
    WINDOWPLACEMENT placement{};
    placement.length = sizeof(placement);
    placement.showCmd = SW_SHOWMAXIMIZED;
    placement.rcNormalPosition = layoutPlacement.rcNormalPosition;
    SetWindowPlacement(&placement);
}

void CMainFrame::LeaveLayoutPlacement()
{
    if (layout == 0)
        return;
    layout = 0;
    SetWindowPlacement(&layoutPlacement);
}

void CMainFrame::NotifyLeaveLayout()
{
    SendToActiveView(WM_LEAVE_MONITOR_FULLSCREEN);
}

LRESULT CMainFrame::OnAppExit(WPARAM, LPARAM)
{
    RECT rect{};
    if (layout != 0)
        rect = layoutPlacement.rcNormalPosition;
    else if (fullScreen != 0)
        rect = fullScreenPlacement.rcNormalPosition;
    else
        GetWindowRect(&rect);

    CVelaVideoMonitorApp* app = GetVelaApp();
    if (app != nullptr) {
        app->settings.mainRect[0] = rect.left;
        app->settings.mainRect[1] = rect.top;
        app->settings.mainRect[2] = rect.right;
        app->settings.mainRect[3] = rect.bottom;
        const CString& file = app->settings.configPath;
        WritePrivateProfileStringW(L"Ex", L"Rect", FormatFrameRect(rect).GetString(), file.GetString());
        // An old code is written hashed; a value of no known form stays as it was.
        WriteLockCode(file, app->settings.lockCode);
        app->closing = true;
    }
    CFrameWnd::OnClose();
    return 0;
}
