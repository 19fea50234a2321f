// Pane operations of the main grid reached from the zoom button and the pane menu: the region-zoom
// mode, one pane over the whole monitor and the picture's native ratio.

#include "CoreContext.h"
#include "ManageDlg.h"
#include "ManageScreenHost.h"
#include "model/FLDevice.h"
#include "model/OrganizationCache.h"
#include "video/VideoSurface.h"

#include <vector>

namespace {

constexpr UINT IDC_ZOOM_CURSOR = 318;

HCURSOR ZoomCursor()
{
    // The program's magnifier when it ships one; else the cross, so the mode still shows.
    static const HCURSOR cursor = [] {
        HCURSOR own = ::LoadCursorW(AfxGetInstanceHandle(), MAKEINTRESOURCE(IDC_ZOOM_CURSOR));
        return own != nullptr ? own : ::LoadCursorW(nullptr, IDC_CROSS);
    }();
    return cursor;
}

}  // namespace

void CManageDlg::ToggleZoomMode()
{
    if (regionZoom) {
        regionZoom = 0;
        SetButtonPressed(IDC_BTN_MULTI, false);
        grid.SetZoomMode(0);
        // The zoom may run on a pane other than the selected one: end it where it runs.
        const int source = zoomWindow.SourceWindow();
        zoomWindow.StopZoom(source != 0 ? source : grid.GetWindowHandle(selectedWindow));
    } else {
        regionZoom = 1;
        SetButtonPressed(IDC_BTN_MULTI, true);
        grid.SetZoomMode(1);
    }
    SendMessage(WM_SETCURSOR, reinterpret_cast<WPARAM>(m_hWnd), MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
}

BOOL CManageDlg::OnSetCursor(CWnd* window, UINT hitTest, UINT message)
{
    if (regionZoom) {
        const HWND pane = WindowFromId(grid.GetWindowHandle(selectedWindow));
        POINT cursor{};
        RECT rect{};
        if (pane != nullptr && ::GetCursorPos(&cursor) && ::GetWindowRect(pane, &rect) && ::PtInRect(&rect, cursor)) {
            ::SetCursor(ZoomCursor());
            return TRUE;
        }
    }
    return CDialog::OnSetCursor(window, hitTest, message);
}

void CManageDlg::ToggleFullScreenWindow()
{
    if (grid.GetWindowHandle(selectedWindow) == 0)
        return;
    grid.EnlargeWindow(TRUE);
    if (fullScreen) {
        grid.EnlargeWindow(FALSE);
        singlePane = 0;
        // Through the pop-up while it holds the full screen, so its own mark follows.
        if (screenDlg.fullScreen != 0)
            screenDlg.ToggleFullScreen();
        else if (screenHost != nullptr)
            screenHost->LeaveFullScreen();
        return;
    }
    singlePane = 1;
    // The split button's full screen: side panels hidden, the pop-up's toggle, layout 5009.
    OnSplitButton(IDC_SPLIT_FULL);
}

void CManageDlg::ToggleOriginalRatio()
{
    CCoreContext* context = GetCoreContext();
    const int windowId = grid.GetWindowHandle(selectedWindow);
    if (context == nullptr || windowId == 0)
        return;
    COrganizationCache& cache = context->organizationCache;
    std::vector<LogicStreamInfo> streams;
    cache.GetWindowStreams(windowId, streams);
    for (const LogicStreamInfo& stream : streams) {
        if (stream.state != 1)
            continue;
        CFLDevice* device = cache.FindDevice(stream.deviceId);
        if (device == nullptr || cache.GetParentNode(device) == nullptr)
            return;
        int channel = 0;
        if (!device->IsCamera()) {
            CFLChannel* node = cache.FindDeviceChannel(device, stream.channel);
            if (node == nullptr)
                return;
            channel = node->number;
        }
        if (grid.GetOriginalRatio(selectedWindow) != 0) {
            grid.SetOriginalRatio(selectedWindow, FALSE, 0, 0);
            continue;
        }
        // The size of the stream the pane plays, main or sub.
        const int mainStream = (stream.stream & 0xFF) != 0 ? 1 : 0;
        int width = 0, height = 0, frameRate = 0;
        if (context->corvex == nullptr ||
            context->corvex->GetVideoSize(stream.deviceId, channel, mainStream, &width, &height, &frameRate) != 0)
            return;
        grid.SetOriginalRatio(selectedWindow, TRUE, width, height);
    }
}
