// Geometry of the alarm centre: every control is placed from the window's size so that the video
// area keeps 4:3 as the window grows, and the buttons that switch panels, views and filters.

#include "AlarmDlg.h"

#include "alarm/centre/AlarmSkin.h"
#include "alarm/centre/RelateWndToolDlg.h"

#include <algorithm>

namespace {

// Filter tabs: id, filter value, x of the tab.
constexpr struct {
    // Rows run from left to right on screen, which is not the order of the filter values. Each tab
    // is drawn 59 wide, so a tab begins where the one before it ends (287 + 59 = 346); only the
    // last leaves one pixel, at 701 instead of 700.
    UINT id;
    int filter;
    int x;
} kFilterTabs[] = {{1173, 0, 287}, {1180, 7, 346}, {1174, 3, 405}, {1177, 2, 464},
                   {1175, 1, 523}, {1176, 4, 582}, {1179, 6, 641}, {1178, 5, 701}};

}  // namespace

// Button 1181 is taken straight from the button array, while other ids go through Item. A control
// that is missing or has no window yet is passed over, so the layout may run before all of them
// are created.
void CAlarmDlg::Place(UINT id, int x, int y, int w, int h, bool show, bool repaint)
{
    CWnd* window = id == 1181 ? static_cast<CWnd*>(&buttons[28]) : Item(id);
    if (window == nullptr || window->GetSafeHwnd() == nullptr)
        return;
    // A false show adds no hide flag: the control is moved and keeps whatever visibility it had.
    // Hiding is done through ShowControl.
    UINT flags = SWP_NOZORDER | (show ? SWP_SHOWWINDOW : 0);
    window->SetWindowPos(nullptr, x, y, w, h, flags);
    if (repaint)
        window->Invalidate(TRUE);
}

void CAlarmDlg::ShowControl(UINT id, bool show)
{
    if (CWnd* window = Item(id); window != nullptr && window->GetSafeHwnd() != nullptr)
        window->ShowWindow(show ? SW_SHOW : SW_HIDE);
}

void CAlarmDlg::SetWindowRegion(int width, int height)
{
    // The window owns the region from here on.
    SetWindowRgn(BuildAlarmWindowRegion(width, height), TRUE);
}

void CAlarmDlg::LayoutWindow(int width, int height)
{
    // The region is cut for the new size, so it has to be rebuilt whenever the window is laid out
    // at another one.
    SetWindowRegion(width, height);
    const AlarmLayoutValues v = ComputeAlarmLayoutValues(width, height);
    const int a = v.a;
    const int d = v.d;
    Place(IDC_ALARM_LIST_INFO, 24, 70, 171, 16, true);
    Place(IDC_ALARM_DEVICE_INFO_CAPTION, 291, 70, 371, 16, true);
    Place(IDC_ALARM_DETAIL_CAPTION, 24, height - d - 209, 196, 16, true);
    // The value d raises the top edge and adds to the height by the same amount, so the lower edge
    // stays 16 above the window's bottom: height - d - 188 + d + 172 = height - 16.
    Place(IDC_ALARM_DETAIL, 12, height - d - 188, 250, d + 172, true);
    Place(IDC_ALARM_DEVICE_INFO, 290, 91, width - 304, a + 513, true);
    Place(1099, width - 182, 2, 57, 21, true);
    Place(1100, width - 125, 2, 56, 21, true);
    Place(1098, width - 69, 2, 57, 21, true);
    // Both values must be stored before LayoutAlarmArea runs, because it reads layoutA and not the
    // local copy. LayoutLeftPanel uses the same field later.
    layoutA = a;
    layoutD = d;
    LayoutAlarmArea();
    // From here on the controls are placed without being shown. Which of them is visible depends
    // on the view and is settled by LayoutAlarmArea and ShowRightPanel.
    Place(IDC_ALARM_VIDEO_GRID, 288, 68, width - 300, a + 543, false, true);
    Place(5067, width - 237, 66, 40, 23, false, true);
    Place(5068, width - 195, 66, 54, 23, false, true);
    Place(5069, width - 139, 66, 54, 23, false, true);
    Place(5070, width - 83, 66, 39, 23, false, true);
    Place(5071, width - 42, 66, 30, 23, false, true);
    Place(5072, width - 42, 66, 30, 23, false, true);
    // The alarm video tool bar: 48 high on the grid's lower edge, centred.
    if (relateToolBar != nullptr && relateToolBar->GetSafeHwnd() != nullptr) {
        // At 1024 wide, left is 183 + 288 = 471 and the bar's width is 541 - 183 = 358. Its centre
        // is then 650, the same as the centre of the grid, which runs from 288 to 1012.
        const int left = (width - 658) / 2 + 288;
        relateToolBar->SetWindowPos(nullptr, left, a + 563, (width + 58) / 2 - (width - 658) / 2, kRelateToolHeight,
                                    SWP_NOZORDER | SWP_NOACTIVATE);
        relateToolBar->Invalidate(TRUE);
    }
}

// The bars 1199, 1201 and 1202 are stacked, and the open panel lies below its own bar while the
// bars after it move to the bottom. Every control here is placed with show set, so the panels that
// do not belong to the mode must be hidden afterwards, as ShowLeftPanel does.
void CAlarmDlg::LayoutLeftPanel()
{
    const int a = layoutA;
    if (CxSkinButton* showSwitch = Button(5676); showSwitch != nullptr && showSwitch->GetSafeHwnd() != nullptr) {
        // In modes 2 and 3 the switch is left as it is. OnPanelButton reads its checked state to
        // choose between modes 0 and 1 when the tree is opened again.
        if (panelMode == 0 || panelMode == 1) {
            showSwitch->checked = panelMode == 1 ? 1 : 0;
            showSwitch->Invalidate(FALSE);
        }
    }
    const int mode = panelMode;
    const bool tree = mode == 0 || mode == 1;
    Place(1199, 10, 87, 256, 26, true);
    if (tree) {
        Place(1201, 10, a + 489, 256, 25, true);
        Place(1202, 10, a + 514, 256, 26, true);
    } else if (mode == 2) {
        Place(1201, 10, 112, 256, 26, true);
        Place(1202, 10, a + 514, 256, 26, true);
    } else {
        Place(1201, 10, 112, 256, 25, true);
        Place(1202, 10, 137, 256, 26, true);
    }
    const int tabY = tree ? 113 : mode == 2 ? 139 : 164;
    Place(1197, 11, tabY, 104, 23, true);
    Place(1198, 115, tabY, 80, 23, true);
    Place(5073, 195, tabY, 70, 23, true);
    // The height is the same in each mode and only the top moves, so the panel ends at the next
    // bar: in the tree modes 137 + a + 352 = a + 489, which is where bar 1201 begins.
    Place(IDC_ALARM_TREE, 12, tree ? 137 : mode == 2 ? 162 : 187, 250, a + 352, true);
    const int listY = tree ? 114 : mode == 2 ? 139 : 164;
    Place(IDC_ALARM_TASK_LIST, 12, listY, 250, a + 375, true);
    Place(IDC_ALARM_PLAN_LIST, 12, listY, 250, a + 375, true);
}

// The layout has to come first, since it makes the tree, both lists and the tab buttons visible.
// They are then hidden together and those of the current mode shown again.
void CAlarmDlg::ShowLeftPanel()
{
    LayoutLeftPanel();
    for (UINT id : {static_cast<UINT>(IDC_ALARM_TREE), static_cast<UINT>(IDC_ALARM_TASK_LIST),
                    static_cast<UINT>(IDC_ALARM_PLAN_LIST), 1197u, 1198u, 5073u})
        ShowControl(id, false);
    switch (panelMode) {
    case 0:
    case 1:
        for (UINT id : {static_cast<UINT>(IDC_ALARM_TREE), 1197u, 1198u, 5073u})
            ShowControl(id, true);
        break;
    case 2:
        ShowControl(IDC_ALARM_TASK_LIST, true);
        break;
    case 3:
        ShowControl(IDC_ALARM_PLAN_LIST, true);
        break;
    default:
        ShowControl(IDC_ALARM_TREE, true);
        break;
    }
}

// Sizes come from frameRect while the window is enlarged and are 1024 by 768 otherwise, so
// enlarged and frameRect must be set before this is called. It places the alarm list under the
// panel or over the whole right side; ShowRightPanel is called after it to settle which panel
// controls stay visible.
void CAlarmDlg::LayoutAlarmArea()
{
    const bool isEnlarged = enlarged != 0;
    const int width = isEnlarged ? frameRect.right - frameRect.left : 1024;
    const int height = isEnlarged ? frameRect.bottom - frameRect.top : 768;
    const int a = layoutA;
    ShowControl(1205, false);
    ShowControl(1206, false);
    const bool informationList = tileBoard == 0 && kindView != 2;
    if (largeInfo == 0) {
        ShowControl(IDC_ALARM_VIDEO_GRID, true);
        ShowControl(1203, true);
        if (CWnd* caption = Item(IDC_ALARM_DEVICE_INFO_CAPTION)) {
            if (informationList)
                caption->SetWindowText(host.Translate(L"DeviceInfo"));
            caption->ShowWindow(SW_SHOW);
        }
        if (informationList) {
            ShowControl(IDC_ALARM_DEVICE_INFO, true);
            ShowControl(5071, true);
        } else if (tileBoard != 0 && kindView != 2) {
            ShowControl(5072, true);
        }
        Place(1206, 284, a + 621, width - 291, 9, true, true);
        // The list ends 16 above the window's bottom in both layouts: a + 659 + height - a - 675
        // here, and 99 + height - 115 when it is large.
        Place(IDC_ALARM_LIST, 290, a + 659, width - 304, height - a - 675, true);
        Place(1108, width - 159, a + 631, 74, 28, true);
        Place(1166, width - 85, a + 631, 74, 28, true);
        for (const auto& tab : kFilterTabs)
            Place(tab.id, tab.x, a + 640, 59, 19, true);
    } else {
        for (UINT id : {static_cast<UINT>(IDC_ALARM_VIDEO_GRID), 1203u, 1204u,
                        static_cast<UINT>(IDC_ALARM_DEVICE_INFO_CAPTION), static_cast<UINT>(IDC_ALARM_DEVICE_INFO),
                        5071u, 5072u})
            ShowControl(id, false);
        Place(1205, 284, 63, width - 291, 9, true, true);
        Place(IDC_ALARM_LIST, 290, 99, width - 304, height - 115, true);
        Place(1108, width - 159, 71, 74, 28, true);
        Place(1166, width - 85, 71, 74, 28, true);
        for (const auto& tab : kFilterTabs)
            Place(tab.id, tab.x, 80, 59, 19, true);
    }
}

// An alarm counts as waiting while it is still queued for display or while at least one linked
// video is unfinished.
bool CAlarmDlg::AlarmsWaiting() const
{
    return !displayQueue.empty() || std::any_of(linkedVideos.begin(), linkedVideos.end(),
                                                [](const tagLinkedVideo& video) { return video.finished == 0; });
}

bool CAlarmDlg::ShowsAlarmVideos() const
{
    return videosChosen && AlarmsWaiting();
}

void CAlarmDlg::RefreshRightPanel()
{
    // This compares the wanted state with the one ShowRightPanel last recorded, so repeated calls
    // do not lay out and redraw the panel when nothing has changed.
    if (GetSafeHwnd() == nullptr || (ShowsAlarmVideos() == panelShowsVideos && AlarmsWaiting() == panelShowsSwitch))
        return;
    LayoutAlarmArea();
    ShowRightPanel();
}

void CAlarmDlg::ShowRightPanel()
{
    const bool videos = ShowsAlarmVideos();
    // Both states are recorded before the early return for the large list. Otherwise
    // RefreshRightPanel would see a difference on every call while the list is large.
    panelShowsVideos = videos;
    panelShowsSwitch = AlarmsWaiting();
    if (largeInfo != 0)
        return;
    for (UINT id : {static_cast<UINT>(IDC_ALARM_VIDEO_GRID), static_cast<UINT>(IDC_ALARM_DEVICE_INFO), 5071u, 5072u,
                    static_cast<UINT>(IDC_ALARM_DEVICE_INFO_CAPTION), 1203u, 1204u})
        ShowControl(id, false);
    // The page buttons belong to the device alarm board and show only with it.
    for (UINT id : {5067u, 5068u, 5069u, 5070u})
        ShowControl(id, tileBoard != 0);
    // While alarms wait with their videos, one button goes from the videos to the information view
    // and the other back.
    if (panelShowsSwitch)
        ShowControl(videos ? 1204u : 1203u, true);
    // The video view ends here, so the information controls stay hidden and the tool bar is left
    // as it is; only the information view below hides that bar.
    if (videos) {
        ShowControl(IDC_ALARM_VIDEO_GRID, true);
        LayoutAlarmBoard();
        return;
    }
    const bool informationList = tileBoard == 0 && kindView != 2;
    if (informationList) {
        ShowControl(IDC_ALARM_DEVICE_INFO, true);
        ShowControl(5071, true);
    } else if (tileBoard != 0 && kindView != 2) {
        ShowControl(5072, true);
    }
    if (CWnd* caption = Item(IDC_ALARM_DEVICE_INFO_CAPTION)) {
        if (informationList)
            caption->SetWindowText(host.Translate(L"DeviceInfo"));
        caption->ShowWindow(SW_SHOW);
    }
    if (relateToolBar != nullptr && relateToolBar->GetSafeHwnd() != nullptr && relateToolBar->IsWindowVisible())
        relateToolBar->ShowWindow(SW_HIDE);
    LayoutAlarmBoard();
}

// The enlarged flag and frameRect are changed before LayoutWindow, because LayoutAlarmArea takes
// its size from them and not from the arguments.
void CAlarmDlg::OnEnlargeButton()
{
    if (enlarged == 0) {
        enlarged = 1;
        // The rectangle must be read before the window is resized; it is what the second press
        // restores.
        GetWindowRect(&savedRect);
        CRect window(savedRect);
        // The monitor is the one under the window's centre. If the centre lies on none, the result
        // is null and the primary screen's size at the origin is used.
        HMONITOR monitor = ::MonitorFromPoint(window.CenterPoint(), MONITOR_DEFAULTTONULL);
        if (monitor == nullptr) {
            frameRect = RECT{0, 0, ::GetSystemMetrics(SM_CXSCREEN), ::GetSystemMetrics(SM_CYSCREEN)};
        } else {
            MONITORINFO info{};
            info.cbSize = sizeof info;
            if (::GetMonitorInfoW(monitor, &info))
                frameRect = info.rcMonitor;
        }
        SetWindowPos(nullptr, frameRect.left, frameRect.top, frameRect.right - frameRect.left,
                     frameRect.bottom - frameRect.top, SWP_NOZORDER);
        LayoutWindow(frameRect.right - frameRect.left, frameRect.bottom - frameRect.top);
    } else {
        enlarged = 0;
        // A width of zero means no rectangle was saved, and the window is then placed at 1024 by
        // 768 over the main view.
        if (savedRect.right - savedRect.left != 0) {
            SetWindowPos(nullptr, savedRect.left, savedRect.top, savedRect.right - savedRect.left,
                         savedRect.bottom - savedRect.top, SWP_NOZORDER | SWP_SHOWWINDOW);
            LayoutWindow(savedRect.right - savedRect.left, savedRect.bottom - savedRect.top);
        } else {
            RECT area{};
            bool fullScreen = false;
            host.MainViewRect(area, fullScreen);
            int dx = area.right - area.left - 1024;
            int dy = area.bottom - area.top - 768;
            // Only a positive difference is halved. A main view of 1920 by 1080 gives 448 and 156,
            // which centres the window; one narrower than 1024 leaves dx negative, which aligns
            // the right edges.
            if (dx > 0)
                dx /= 2;
            if (dy > 0)
                dy /= 2;
            SetWindowPos(nullptr, area.left + dx, area.top + dy, 1024, 768, SWP_NOZORDER);
            LayoutWindow(1024, 768);
        }
    }
    ShowLeftPanel();
    ShowRightPanel();
    Invalidate(FALSE);
}

// The mode follows from the id: 1199 gives 0, 1201 gives 2 and 1202 gives 3. For 1199 the armed
// switch can turn 0 into 1.
void CAlarmDlg::OnPanelButton(UINT id)
{
    int mode = static_cast<int>(id) - 1199;
    if (mode == panelMode)
        return;
    if (id == 1199) {
        CxSkinButton* showSwitch = Button(5676);
        if (showSwitch != nullptr && showSwitch->checked != 0)
            mode = 1;
    }
    panelMode = mode;
    largeInfo = 0;
    // SendMessage returns only after the handler has run, so its work is done before the reload
    // and the layout below.
    if (mode == 0 || mode == 1)
        SendMessage(WM_ALARM_DEVICE_LIST_CHANGED);
    else
        kindView = 0;
    if (ReloadTasksAndPlans() == 0)
        RebuildDeviceList();
    ShowLeftPanel();
    LayoutAlarmArea();
    ShowRightPanel();
}

void CAlarmDlg::SelectKindView(int view)
{
    if (view == kindView)
        return;
    kindView = view;
    largeInfo = 0;
    SendMessage(WM_ALARM_DEVICE_LIST_CHANGED);
    RebuildDeviceList();
    LayoutAlarmArea();
    ShowRightPanel();
}

void CAlarmDlg::OnOrderButton(UINT id)
{
    if (id == 1187)
        OnOrderByTree();
    else if (id == 1188)
        OnOrderByName();
    else
        OnOrderByState();
}

// Button 1206 makes the alarm list large and the other id makes it small again. LayoutAlarmArea
// shows just the one that leads to the opposite state.
void CAlarmDlg::OnInfoButton(UINT id)
{
    const int flag = id == 1206 ? 1 : 0;
    if (flag == largeInfo)
        return;
    largeInfo = flag;
    LayoutAlarmArea();
    ShowRightPanel();
}

void CAlarmDlg::OnFilterTab(UINT id)
{
    for (const auto& tab : kFilterTabs)
        if (tab.id == id && tab.filter != alarmFilter)
            FilterAlarmList(tab.filter);
}

// The switch value doubles as the panel mode, 0 or 1. With the task or plan list open only the
// switch changes, and OnPanelButton applies it when the tree is next opened.
void CAlarmDlg::OnToggleArmedOnlyView()
{
    armedOnlySwitch = armedOnlySwitch != 0 ? 0 : 1;
    if (CxSkinButton* showSwitch = Button(5676)) {
        showSwitch->checked = armedOnlySwitch;
        showSwitch->Invalidate(FALSE);
    }
    if (panelMode != 0 && panelMode != 1)
        return;
    panelMode = armedOnlySwitch;
    SendMessage(WM_ALARM_DEVICE_LIST_CHANGED);
    if (ReloadTasksAndPlans() == 0)
        RebuildDeviceList();
    ShowLeftPanel();
    LayoutAlarmArea();
    ShowRightPanel();
}
