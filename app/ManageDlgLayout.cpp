#include "ManageDlg.h"

#include "devices/PtzControlDlg.h"

#include "BottomToolDlg.h"

#include "ConfigDlg.h"
#include "CoreContext.h"
#include "MainFrame.h"
#include "UserRights.h"
#include "devices/DeviceTreeDlg.h"
#include "res/PtzResources.h"
#include "live/MonitorDlg.h"

namespace {

// Panels of the right-column pages: template id and rectangle (left, top, right, bottom) as
// offsets from the dialog's width w and height h; 0 for none.
struct PagePanel {
    UINT templateId;
    int left, top, right, bottom;  // left/right from w, bottom from h
};
constexpr PagePanel kPagePanels[] = {
    {104, -182, 70, -15, -198},  // device tree
    {160, -183, 110, -13, 0},    // PTZ panel: bottom fixed at 610
    {243, -182, 129, -15, -139}, // monitor panel
    {244, -182, 158, -15, -110}, // configuration menu
    {0, 0, 0, 0, 0},             // user defined
    {307, -185, 223, -11, -49},  // device status
};

}  // namespace

namespace {

// The frame that holds the dialog; null while the dialog stands alone.
CMainFrame* HoldingFrame(CWnd* dialog)
{
    return dynamic_cast<CMainFrame*>(dialog->GetParentFrame());
}

// Where the dialog stands while its frame has its normal place. A maximise of the desktop's own
// may have spread the frame, and the dialog in it, over the monitor before the dialog takes the
// monitor: the dialog's place then lies in the frame's normal rectangle, not in the spread one.
RECT NormalDialogRect(const CWnd& dialog, CMainFrame* frame)
{
    RECT rect{};
    dialog.GetWindowRect(&rect);
    WINDOWPLACEMENT placement{};
    placement.length = sizeof placement;
    if (frame == nullptr || !frame->IsZoomed() || !frame->GetWindowPlacement(&placement))
        return rect;
    RECT spread{};
    frame->GetWindowRect(&spread);
    const RECT& normal = placement.rcNormalPosition;
    return RECT{normal.left + (rect.left - spread.left), normal.top + (rect.top - spread.top),
                normal.right - (spread.right - rect.right), normal.bottom - (spread.bottom - rect.bottom)};
}

}  // namespace

// Moves the dialog over a rectangle given in screen coordinates.
void CManageDlg::MoveOverScreenRect(const RECT& screen)
{
    CRect rect(screen);
    if (CWnd* parent = GetParent())
        parent->ScreenToClient(&rect);
    MoveWindow(&rect);
}

void CManageDlg::ToggleDialogFullScreen()
{
    CMainFrame* frame = HoldingFrame(this);
    if (fullScreen.IsDialogOverMonitor()) {
        const RECT back = fullScreen.LeaveDialogOverMonitor();
        // The frame goes back to where it stood before it took the monitor.
        if (frame != nullptr)
            frame->LeaveLayoutPlacement();
        MoveOverScreenRect(back);
        LayoutButtons(1024, 768);
    } else {
        fullScreen.EnterDialogOverMonitor(NormalDialogRect(*this, frame));
        const RECT& monitor = fullScreen.Monitor();
        // The frame takes the monitor first, so that the dialog's place in it is known.
        if (frame != nullptr)
            frame->SetLayoutPlacement(monitor.left, monitor.top, monitor.right, monitor.bottom, TRUE);
        MoveOverScreenRect(monitor);
        LayoutButtons(fullScreen.MonitorWidth(), fullScreen.MonitorHeight());
    }
    if (!fullScreen.IsLayout())
        PlaceGridNormally();
    LayoutRightColumn();
    // Every button moved: none may keep the picture of its old place.
    RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
}

void CManageDlg::RestoreFromFullScreen()
{
    ShowWindow(SW_SHOW);
    CMainFrame* frame = HoldingFrame(this);
    if (fullScreen.IsDialogOverMonitor()) {
        const RECT& monitor = fullScreen.Monitor();
        if (frame != nullptr)
            frame->SetLayoutPlacement(monitor.left, monitor.top, monitor.right, monitor.bottom, FALSE);
        MoveOverScreenRect(monitor);
        LayoutButtons(fullScreen.MonitorWidth(), fullScreen.MonitorHeight());
    } else {
        LayoutButtons(1024, 768);
    }
    RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
}

void CManageDlg::LayoutButtons(int w, int h)
{
    CRect gridRect(14, 39, 14 + 813, 39 + 649);
    if (grid.GetSafeHwnd() != nullptr) {
        grid.GetWindowRect(&gridRect);
        ScreenToClient(&gridRect);
    }
    buttonBar.Layout(gridRect, w, h);
}

void CManageDlg::OnSplitButtonCommand(UINT id)
{
    OnSplitButton(id);
}

void CManageDlg::OnSplitButton(UINT id)
{
    if (id != IDC_SPLIT_FULL) {
        screenDivision.OnSplitButton(id);
        return;
    }
    for (auto& [templateId, panel] : panels)
        if (panel->GetSafeHwnd() != nullptr && templateId != 104)
            panel->ShowWindow(SW_HIDE);
    screenDlg.ToggleFullScreen();
    OnSplitScreen(IDC_SPLIT_FULL);
}

void CManageDlg::OnRightPageCommand(UINT id)
{
    OnRightPage(id);
}

void CManageDlg::OnRightPage(UINT id)
{
    const int page = static_cast<int>(id) - static_cast<int>(IDC_PAGE_CHANNELS);
    if (page < 0 || page > 5 || page == rightPage)
        return;
    // The Settings page follows the right of its button, however it is asked for.
    if (page == 3 && !UserMay(settings, kRightSetting))
        return;
    rightPage = page;
    LayoutRightColumn();
}

void CManageDlg::LayoutRightColumn()
{
    const bool full = fullScreen.IsDialogOverMonitor();
    const int w = full ? fullScreen.MonitorWidth() : 1024;
    const int h = full ? fullScreen.MonitorHeight() : 768;
    buttonBar.LayoutPages(w, h, rightPage);
    if (rightPage == 1 && ptzPanel != nullptr)
        ptzPanel->MakeWindow();
    for (int page = 0; page < 6; ++page) {
        const PagePanel& spec = kPagePanels[page];
        CDialog* panel = spec.templateId != 0 ? Panel(spec.templateId) : nullptr;
        if (panel == nullptr || panel->GetSafeHwnd() == nullptr)
            continue;
        if (page != rightPage) {
            panel->ShowWindow(SW_HIDE);
            continue;
        }
        if (page == 0 && deviceTree != nullptr)
            deviceTree->ResizePanel(h - 768);
        const int bottom = page == 1 ? 610 : h + spec.bottom;
        panel->MoveWindow(w + spec.left, spec.top, spec.right - spec.left, bottom - spec.top);
        if (page == 1 && ptzPanel != nullptr) {
            ptzPanel->RefreshForSelectedWindow();
            ptzPanel->LayoutButtons();
            // While the panel steers, the running task holds still.
            if (!panel->IsWindowVisible() && bottomTool != nullptr && bottomTool->GetSafeHwnd() != nullptr)
                bottomTool->SendMessage(WM_TASK_HOLD_PTZ, reinterpret_cast<WPARAM>(ptzPanel), 0);
        }
        if (auto* monitor = dynamic_cast<CMonitorDlg*>(panel))
            monitor->LayoutPanel(h - 768);
        if (auto* config = dynamic_cast<CConfigDlg*>(panel))
            config->Layout(h - 768);
        // The same panel floats as a pop-up beside the full-screen column; docked it is not one.
        context.ForgetPopupWindow(panel->GetSafeHwnd());
        panel->ShowWindow(SW_SHOW);
    }
    // The "UserDefined" page has no panel: it shows the 66x67 last-relate button instead.
    if (CWnd* button = ButtonWindow(IDC_BTN_LAST_RELATE)) {
        if (rightPage == 4) {
            button->MoveWindow(w - 167, 200, 66, 67);
            button->ShowWindow(SW_SHOW);
        } else {
            button->ShowWindow(SW_HIDE);
        }
    }
}

void CManageDlg::HighlightSplitButton(int count)
{
    buttonBar.HighlightSplit(count);
    if (bottomTool != nullptr && bottomTool->GetSafeHwnd() != nullptr)
        bottomTool->HighlightSplitButton(count);
}

void CManageDlg::ShowBottomButtons(bool show)
{
    buttonBar.ShowBottomButtons(show);
}

void CManageDlg::ShowSidePanel(UINT templateId)
{
    if (templateId == IDD_PTZ_CONTROL && ptzPanel != nullptr)
        ptzPanel->MakeWindow();
    CDialog* panel = Panel(templateId);
    if (panel == nullptr || panel->GetSafeHwnd() == nullptr || panel->IsWindowVisible())
        return;
    context.HidePopupWindows();
    const int w = fullScreen.IsDialogOverMonitor() ? fullScreen.MonitorWidth() : 1024;
    const int height = templateId == 244 ? kConfigFloatingHeight : 509;
    // Beside the right tool column: where it stands in the full-screen layout, else where its
    // room is.
    int columnLeft = w - 184;
    if (fullScreen.IsLayout() && rightTool.GetSafeHwnd() != nullptr) {
        CRect column;
        rightTool.GetWindowRect(&column);
        ScreenToClient(&column);
        columnLeft = column.left;
    }
    // The running-tasks panel floats framed; laying it out refreshes its lists from the plan.
    if (auto* monitor = dynamic_cast<CMonitorDlg*>(panel))
        monitor->LayoutPanel(0);
    if (auto* config = dynamic_cast<CConfigDlg*>(panel))
        config->Layout(0);
    panel->MoveWindow(columnLeft - 187, 43, 182, height);
    panel->ShowWindow(SW_SHOW);
    panel->BringWindowToTop();
    context.RegisterPopupWindow(panel->GetSafeHwnd());
}
