/*
 * Shows part of a source pane magnified, by posting command records through the host and
 * remembering the zoom they describe. StartZoom restarts the present zoom when the channel is
 * unchanged, else it ends the old one and opens the new. A mouse move switches the region off and
 * on again around the cursor, and hiding the window ends the zoom. These paths share the device,
 * channel, source pane and last rectangle; CloseZoomVideo clears them and StopZoom reads them, so
 * StopZoom has to run first.
 */
#include "VideoForRoomDlg.h"

#include <cstring>

#include "corvex/LogicCodes.h"
#include "corvex/LogicCommand.h"
#include "panelux/PaneluxGrid.h"
#include "video/VideoSurface.h"
#include "win/Utf.h"

namespace {

constexpr float kSmallestRoomScale = 2.0f;

}  // namespace

BEGIN_MESSAGE_MAP(CVideoForRoomDlg, CRegionZoomDlg)
ON_WM_SHOWWINDOW()
ON_WM_SETCURSOR()
END_MESSAGE_MAP()

BEGIN_EVENTSINK_MAP(CVideoForRoomDlg, CRegionZoomDlg)
ON_EVENT(CVideoForRoomDlg, IDC_ZOOM_GRID, DISPID_MOUSEMOVE, CVideoForRoomDlg::OnGridMouseMove,
         VTS_I2 VTS_I2 VTS_I4 VTS_I4)
ON_EVENT(CVideoForRoomDlg, IDC_ZOOM_GRID, panelux::kGridEventRightClick, CVideoForRoomDlg::OnGridEvent1,
         VTS_I4 VTS_I4 VTS_I4)
ON_EVENT(CVideoForRoomDlg, IDC_ZOOM_GRID, DISPID_CLICK, CVideoForRoomDlg::OnGridClick, VTS_NONE)
END_EVENTSINK_MAP()

CVideoForRoomDlg::CVideoForRoomDlg() : CRegionZoomDlg(IDC_ZOOM_GRID)
{}

CVideoForRoomDlg::~CVideoForRoomDlg()
{
    FreeRect(lastSwitchRect);
    if (GetSafeHwnd() != nullptr)
        DestroyWindow();
}

BOOL CVideoForRoomDlg::Create(IZoomHost* zoomHost)
{
    host = zoomHost;
    RegisterLivePopupResources();
    if (!CDialog::Create(IDD_ZOOM_WINDOW, nullptr))
        return FALSE;
    ShowWindow(SW_HIDE);
    return TRUE;
}

void CVideoForRoomDlg::FreeRect(std::int32_t& handle)
{
    if (void* block = TakeHeapPart(handle))
        DeleteMemory(block);
}

// False stands for a missing host as well as for a refusal by it; a heap block named in the record
// is then still the caller's.
bool CVideoForRoomDlg::Post(LogicCommand& record)
{
    return host != nullptr && host->PostZoomCommand(record);
}

void CVideoForRoomDlg::StartZoom(const char* device, int width, int height, int zoomChannel, std::int32_t source,
                                 POINT centre, RECT rect)
{
    // Unusable arguments leave a running zoom as it was.
    if (device == nullptr || device[0] == '\0' || zoomChannel < 0 || source == 0)
        return;
    SetFocus();
    scale = kSmallestRoomScale;
    regionWidth = width;
    regionHeight = height;
    Place(source, centre);

    // The source pane is not compared, so the same channel drawn in another pane also takes the
    // short way. After CloseZoomVideo the stored id is empty and cannot match.
    const bool sameChannel =
        std::strncmp(deviceId, device, sizeof deviceId) == 0 && channel == zoomChannel && stream == 0;
    if (sameChannel) {
        sourceWindow = source;
        stream = 0;
        LogicCommand region = MakeLogicCommand(LOGIC_CMD_START_ZOOM);
        region.kind = kZoomWindowKind;
        region.value = sourceWindow;
        region.channel = channel;
        region.part1 = NewRectBlock(rect);
        region.wide32 = stream;
        region.wide40 = ZoomWindowId();
        CopyFixedText(region.deviceId, sizeof deviceId, deviceId);
        // The block comes back with the event 216, whose dispatch frees it; unsent, it is ours.
        if (!Post(region))
            FreeRect(region.part1);
        GridCall(panelux::kGridSetWindowIdle, 0, TRUE);
        RefreshPane();
        return;
    }
    StopZoom(sourceWindow);
    CloseZoomVideo();
    // The library handles requests in order, so the close is done before the new zoom starts.
    CopyFixedText(deviceId, sizeof deviceId, device);
    channel = zoomChannel;
    sourceWindow = source;
    stream = 0;
    scale = kSmallestRoomScale;
    // Set a second time because CloseZoomVideo zeroes the region size when it ends a stored zoom.
    regionWidth = width;
    regionHeight = height;
    PostZoomRegion(rect);
}

void CVideoForRoomDlg::StopZoom(std::int32_t source)
{
    if (source == 0)
        return;
    LogicCommand off = MakeLogicCommand(LOGIC_CMD_UPDATE_ZOOM);
    off.value = source;
    // In this command the channel field carries the zoom window's id and value the source pane;
    // wide40 is 0 for off and 1 for on.
    off.channel = ZoomWindowId();
    off.part1 = lastSwitchRect;
    off.wide32 = stream;
    off.wide40 = 0;
    CopyFixedText(off.deviceId, sizeof deviceId, deviceId);
    Post(off);
}

void CVideoForRoomDlg::CloseZoomVideo()
{
    // The close is posted when a zoom is stored, while the reset further down runs regardless, so
    // a second call posts nothing.
    if (deviceId[0] != '\0' && channel >= 0 && sourceWindow != 0) {
        LogicCommand close = MakeLogicCommand(LOGIC_CMD_CLOSE_VIDEO);
        close.kind = kZoomWindowKind;
        close.value = ZoomWindowId();
        close.channel = channel;
        close.wide32 = stream;
        CopyFixedText(close.deviceId, sizeof deviceId, deviceId);
        Post(close);
        scale = kSmallestRoomScale;
        regionWidth = 0;
        regionHeight = 0;
    }
    // The zoom has ended: its last rectangle is no longer passed anywhere.
    FreeRect(lastSwitchRect);
    channel = 0;
    sourceWindow = 0;
    stream = 0;
    std::memset(deviceId, 0, sizeof deviceId);
}

void CVideoForRoomDlg::OnZoomMouseMove()
{
    if (::GetFocus() != m_hWnd)
        SetFocus();
    POINT cursor{};
    ::GetCursorPos(&cursor);
    Place(sourceWindow, BoxCentreAt(cursor));
    // Goes out before the new region, while lastSwitchRect still holds the previous rectangle.
    StopZoom(sourceWindow);
    if (sourceWindow == 0)
        return;
    // A region of 200 by 100 with the cursor at client point (400, 300) runs from (300, 250) to
    // (500, 350). The halves are whole numbers, so a width of 201 gives a rectangle 200 wide.
    POINT client = cursor;
    ::ScreenToClient(WindowFromId(sourceWindow), &client);
    // Centred on the raw cursor, not on the box pushed inside the pane.
    const RECT rect{client.x - regionWidth / 2, client.y - regionHeight / 2, client.x + regionWidth / 2,
                    client.y + regionHeight / 2};
    PostZoomRegion(rect);
}

void CVideoForRoomDlg::OnShowWindow(BOOL show, UINT status)
{
    if (!show) {
        StopZoom(sourceWindow);
        CloseZoomVideo();
    }
    CDialog::OnShowWindow(show, status);
}

BOOL CVideoForRoomDlg::OnSetCursor(CWnd* window, UINT hitTest, UINT message)
{
    if (IsWindowVisible()) {
        ::SetCursor(::LoadCursorW(nullptr, IDC_HAND));
        return TRUE;
    }
    return CDialog::OnSetCursor(window, hitTest, message);
}

void CVideoForRoomDlg::PostZoomRegion(const RECT& rect)
{
    LogicCommand on = MakeLogicCommand(LOGIC_CMD_UPDATE_ZOOM);
    on.value = sourceWindow;
    on.channel = ZoomWindowId();
    on.part1 = NewRectBlock(rect);
    on.wide32 = stream;
    on.wide40 = 1;
    CopyFixedText(on.deviceId, sizeof deviceId, deviceId);
    Post(on);
    // The older block is freed after the post, and the new one is kept even when the post failed,
    // so that the next move or the end of the zoom frees it.
    FreeRect(lastSwitchRect);
    lastSwitchRect = on.part1;
}
