/*
 * Finds what a pane plays and which grid holds a window, and lays out the main grid for the
 * normal, maximised and full-screen states. Stream questions turn a pane into its window id and
 * ask the organisation cache, where state 1 marks a playing stream. Window questions try the grids
 * by kind, which lets text reach a pane outside the main grid. The full-screen switch updates the
 * shared fullScreen state first, because the panels and the placing steps read it, and places the
 * tools after the grid.
 */
#include <cstring>

#include "ConfigDlg.h"
#include "CoreContext.h"
#include "InitLanguage.h"
#include "ManageDlg.h"

#include "devices/PtzControlDlg.h"
#include "live/MonitorDlg.h"
#include "video/VideoSurface.h"

namespace {

// Left and top hold for both normal placements; width and height only while the dialog is not
// maximised.
constexpr int kGridLeft = 14;
constexpr int kGridTop = 39;
constexpr int kGridWidth = 813;
constexpr int kGridHeight = 649;

// The pane's playing stream: the first entry with state 1.
bool PlayingStreamOf(COrganizationCache& cache, int windowId, LogicStreamInfo& playing)
{
    std::vector<LogicStreamInfo> streams;
    // Window id 0 means no window, and a non-zero answer from the cache means the query failed.
    if (windowId == 0 || cache.GetWindowStreams(windowId, streams) != 0)
        return false;
    for (const LogicStreamInfo& stream : streams)
        if (stream.state == 1) {
            playing = stream;
            return true;
        }
    return false;
}

}  // namespace

// True for a stream in any state, so a window can have streams here while PlayingStreamOf finds
// none playing.
bool HasWindowStreams(COrganizationCache& cache, int windowId)
{
    std::vector<LogicStreamInfo> streams;
    return windowId != 0 && cache.GetWindowStreams(windowId, streams) == 0 && !streams.empty();
}

// Gives -1 when nothing plays. As a mask, -1 has every bit set, so callers must compare with it
// before testing single bits.
int GetWindowStreamPurpose(COrganizationCache& cache, int windowId)
{
    LogicStreamInfo playing;
    return PlayingStreamOf(cache, windowId, playing) ? playing.purposeMask : -1;
}

bool CManageDlg::HasStreams(int windowId)
{
    return HasWindowStreams(context.OrganizationCache(), windowId);
}

void CManageDlg::OnSplitCommand(UINT id)
{
    OnSplitScreen(id);
}

void CManageDlg::FillDialogWithGrid()
{
    if (grid.GetSafeHwnd() == nullptr)
        return;
    CRect client;
    GetClientRect(&client);
    grid.MoveWindow(&client);
    grid.ArrangeWindows();
}

void CManageDlg::PlaceGridNormally()
{
    if (grid.GetSafeHwnd() == nullptr)
        return;
    // When maximised, fixed margins are taken off: a width of 1920 and a height of 1080 leave 1709
    // by 961.
    const int width = fullScreen.IsMaximised() ? fullScreen.Width() - 211 : kGridWidth;
    const int height = fullScreen.IsMaximised() ? fullScreen.Height() - 119 : kGridHeight;
    grid.MoveWindow(kGridLeft, kGridTop, width, height);
    grid.ArrangeWindows();
    // The grid is then fitted to the size its panes really take. That size is known only after
    // ArrangeWindows, so this move must come last.
    grid.MoveWindow(kGridLeft, kGridTop, grid.GetArrangedWidth(), grid.GetArrangedHeight());
}

void CManageDlg::TranslateScreenMenu()
{
    static const wchar_t* const keys[] = {L"OneScreen",        L"FourScreen",     L"SixScreen",    L"EightScreen",
                                          L"NineScreen",       L"ThirteenScreen", L"SixteenScreen", L"TwentyScreen",
                                          L"TwentyFiveScreen", L"ThirtySixScreen", L"FullScreen"};
    CMenu* sub = screenMenu.GetSubMenu(0);
    if (sub == nullptr)
        return;
    const int count = sub->GetMenuItemCount();
    for (int i = 0; i < count && i < 11; ++i) {
        // ModifyMenu sets the id along with the text, so the present id is read and handed back to
        // keep the command working.
        const UINT id = sub->GetMenuItemID(i);
        sub->ModifyMenu(static_cast<UINT>(i), MF_BYPOSITION | MF_STRING, id,
                        CInitLanguage::GetInstance()->TranslateText(keys[i]));
    }
}

// The channel becomes -1 when nothing plays, but the id buffer is then left untouched, so callers
// must clear it first. It must have room for the stream's whole deviceId field, including the
// terminator.
void CManageDlg::GetWindowChannel(int index, char* deviceIdOut, int* channelOut)
{
    if (channelOut != nullptr)
        *channelOut = -1;
    if (deviceIdOut == nullptr)
        return;
    LogicStreamInfo playing;
    if (!PlayingStreamOf(context.OrganizationCache(), grid.GetWindowHandle(index), playing))
        return;
    const std::size_t length = strnlen(playing.deviceId, sizeof playing.deviceId - 1);
    std::memcpy(deviceIdOut, playing.deviceId, length);
    deviceIdOut[length] = '\0';
    if (channelOut != nullptr)
        *channelOut = playing.channel;
}

int CManageDlg::CountWindowsShowingChannel(const char* deviceId, int channel)
{
    if (deviceId == nullptr)
        return 0;
    std::vector<LogicStreamInfo> streams;
    if (context.OrganizationCache().GetChannelStreams(deviceId, channel, 1, streams) != 0)
        return 0;
    int count = 0;
    for (const LogicStreamInfo& stream : streams) {
        // The mask must be exactly 1 or 4; a combined value such as 5 is not counted.
        if (stream.state != 1 || (stream.purposeMask != 1 && stream.purposeMask != 4))
            continue;
        for (int i = 0; i < 100; ++i)
            if (grid.GetWindowHandle(i) == stream.windowId)
                ++count;
    }
    return count;
}

GridLocation CManageDlg::FindGridOfWindow(int windowId)
{
    // The main grid, the map window's pane, the alarm centre's grid, the map's pop-up video, then
    // the zoom window: the first that knows the window.
    GridLocation location;
    if (windowId == 0)
        return location;
    for (const int kind : {1, 2, 3, 4}) {
        CPaneluxctrl1 target = GridOfKind(kind);
        // A negative index means that this grid does not know the window.
        const int index = target.GetSafeHwnd() != nullptr ? target.GetWindowIndex(windowId) : -1;
        if (index >= 0) {
            location.kind = kind;
            location.index = index;
            return location;
        }
    }
    // Id 0 was turned away above, so a zoom window whose id is 0 cannot match here.
    if (windowId == zoomWindow.ZoomWindowId()) {
        location.kind = 5;
        location.index = 0;
    }
    return location;
}

void CManageDlg::ShowTextInWindow(int windowId, LPCTSTR text)
{
    if (text == nullptr)
        return;
    const GridLocation location = FindGridOfWindow(windowId);
    CPaneluxctrl1 target = GridOfKind(location.kind);
    // The handle is compared again, so the text is shown only if that index really holds this
    // window.
    if (target.GetSafeHwnd() != nullptr && target.GetWindowHandle(location.index) == windowId)
        target.ShowWindowText(location.index, text);
}

// Leaving the layout restores the grid's normal place before the right column and the tools are
// placed.
void CManageDlg::SetFullScreenLayout(bool on)
{
    fullScreen.SetLayout(on);
    rightTool.SetFullScreen(fullScreen.IsLayout());
    if (ptzPanel != nullptr)
        ptzPanel->SetSkinMode(on ? 1 : 0);
    if (auto* monitor = dynamic_cast<CMonitorDlg*>(Panel(IDD_MONITOR_DIALOG)))
        monitor->framed = fullScreen.IsLayout();
    if (auto* config = dynamic_cast<CConfigDlg*>(Panel(244)))
        config->floatingMode = fullScreen.IsLayout();
    if (!on) {
        if (grid.GetSafeHwnd() != nullptr)
            PlaceGridNormally();
        LayoutRightColumn();
        PlaceBottomTool();
        PlaceRightTool();
        return;
    }
    if (grid.GetSafeHwnd() != nullptr) {
        // The size is the difference of the edges, since a monitor need not start at 0: left 1920
        // and right 3840 give a width of 1920.
        const RECT& m = fullScreen.Monitor();
        grid.SetWindowPos(&CWnd::wndNoTopMost, 0, 0, m.right - m.left, m.bottom - m.top, SWP_SHOWWINDOW);
        grid.MoveWindow(0, 0, m.right - m.left, m.bottom - m.top);
    }
    // The docked page panel lies under the grid now; hidden, the right tool column's buttons can
    // show it over the grid.
    for (auto& [templateId, panel] : panels)
        if (panel != nullptr && panel->GetSafeHwnd() != nullptr)
            panel->ShowWindow(SW_HIDE);
    // Over the grid, which has just come to the top of its siblings.
    PlaceBottomTool();
    PlaceRightTool();
}
