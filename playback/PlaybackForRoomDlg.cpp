/*
 * Drives the magnified view of a playing recording by sending switch-on, switch-off and retarget
 * requests through the post callback. StartZoom stores the device, channel and source pane, and
 * mouse moves and hiding then work from that stored state. A switch-off repeats the rectangle of
 * the last switch-on, so lastSwitchRect may change only after the old zoom has been switched off.
 */
#include "PlaybackForRoomDlg.h"

#include "corvex/LogicCodes.h"
#include "corvex/LogicCommand.h"
#include "panelux/PaneluxGrid.h"
#include "res/PlaybackResources.h"
#include "video/VideoSurface.h"
#include "win/User.h"

#include <cstring>

BEGIN_MESSAGE_MAP(CPlaybackForRoomDlg, CRegionZoomDlg)
ON_WM_SHOWWINDOW()
END_MESSAGE_MAP()

BEGIN_EVENTSINK_MAP(CPlaybackForRoomDlg, CRegionZoomDlg)
ON_EVENT(CPlaybackForRoomDlg, IDC_PLAYBACK_ZOOM_GRID, DISPID_MOUSEMOVE, CPlaybackForRoomDlg::OnGridMouseMove,
         VTS_I2 VTS_I2 VTS_I4 VTS_I4)
ON_EVENT(CPlaybackForRoomDlg, IDC_PLAYBACK_ZOOM_GRID, panelux::kGridEventRightClick, CPlaybackForRoomDlg::OnGridEvent1,
         VTS_I4 VTS_I4 VTS_I4)
ON_EVENT(CPlaybackForRoomDlg, IDC_PLAYBACK_ZOOM_GRID, DISPID_CLICK, CPlaybackForRoomDlg::OnGridClick, VTS_NONE)
ON_EVENT(CPlaybackForRoomDlg, IDC_PLAYBACK_ZOOM_GRID, panelux::kGridEvent10, CPlaybackForRoomDlg::OnGridEvent10,
         VTS_I2 VTS_I4)
END_EVENTSINK_MAP()

CPlaybackForRoomDlg::CPlaybackForRoomDlg() : CRegionZoomDlg(IDC_PLAYBACK_ZOOM_GRID)
{}

CPlaybackForRoomDlg::~CPlaybackForRoomDlg()
{
    if (GetSafeHwnd() != nullptr)
        DestroyWindow();
}

BOOL CPlaybackForRoomDlg::Create(PostRequest postRequest)
{
    post = std::move(postRequest);
    RegisterPlaybackResources();
    if (!CDialog::Create(IDD_PLAYBACK_ZOOM, nullptr))
        return FALSE;
    ShowWindow(SW_HIDE);
    return TRUE;
}

BOOL CPlaybackForRoomDlg::OnInitDialog()
{
    return CRegionZoomDlg::OnInitDialog();
}

// A missing callback counts as a refusal. Once the request is accepted, its block must not be
// touched here again.
void CPlaybackForRoomDlg::Send(LogicCommand& record)
{
    // Unsent, the block is still ours.
    if (!post || !post(record))
        if (void* block = TakeHeapPart(record.part1))
            DeleteMemory(block);
}

void CPlaybackForRoomDlg::SendSwitch(std::int32_t source, const RECT& rect, bool on)
{
    LogicCommand request = MakeLogicCommand(LOGIC_CMD_ROOM_PLAYBACK);
    request.value = source;
    request.channel = HostPaneId();
    request.part1 = NewRectBlock(rect);
    request.wide40 = on ? 1 : 0;
    CopyFixedText(request.deviceId, sizeof request.deviceId, deviceId);
    Send(request);
}

// Ignores a call without device, channel or source. The same device and channel as before are only
// retargeted, without a switch-off; anything else ends the old zoom and starts a new one.
void CPlaybackForRoomDlg::StartZoom(int width, int height, const char* device, int zoomChannel, std::int32_t source,
                                    POINT centre, RECT rect)
{
    if (device == nullptr || device[0] == '\0' || zoomChannel < 0 || source == 0)
        return;
    SetFocus();
    scale = 2.0f;
    regionWidth = width;
    regionHeight = height;
    Place(source, centre);

    if (std::strncmp(deviceId, device, sizeof deviceId) == 0 && channel == zoomChannel) {
        sourceWindow = source;
        channel = zoomChannel;
        LogicCommand region = MakeLogicCommand(LOGIC_CMD_RETARGET_PLAYBACK);
        region.value = HostPaneId();
        region.channel = channel;
        region.part1 = NewRectBlock(rect);
        CopyFixedText(region.deviceId, sizeof region.deviceId, deviceId);
        // The block comes back with the event 518, whose dispatch frees it.
        Send(region);
        return;
    }
    // The library handles requests in order: the switch-off is done before the new zoom starts.
    StopZoom(sourceWindow);
    CopyFixedText(deviceId, sizeof deviceId, device);
    channel = zoomChannel;
    sourceWindow = source;
    SendSwitch(sourceWindow, rect, true);
    lastSwitchRect = rect;
}

// The stored source and rectangle are left alone, so the next mouse move can switch the zoom on
// again.
void CPlaybackForRoomDlg::StopZoom(std::int32_t source)
{
    if (source == 0)
        return;
    SendSwitch(source, lastSwitchRect, false);
}

void CPlaybackForRoomDlg::OnZoomMouseMove()
{
    TakeFocus();
    if (sourceWindow == 0)
        return;
    const POINT box = BoxCentreAtCursor();
    Place(sourceWindow, box);
    // Must come before lastSwitchRect is replaced, since the switch-off sends the old rectangle.
    StopZoom(sourceWindow);
    POINT client = box;
    ::ScreenToClient(WindowFromId(sourceWindow), &client);
    // The box is centred on the cursor point: centre 100,80 with a region of 60 by 40 gives 70,60
    // to 130,100.
    const RECT rect{client.x - regionWidth / 2, client.y - regionHeight / 2, client.x + regionWidth / 2,
                    client.y + regionHeight / 2};
    SendSwitch(sourceWindow, rect, true);
    lastSwitchRect = rect;
}

// A failed result still returns TRUE, as the reply was for this pane, but leaves the pane's
// display as it is.
BOOL CPlaybackForRoomDlg::OnPlaybackReply(std::int32_t windowId, int result, bool stopped)
{
    const std::int32_t pane = HostPaneId();
    if (pane == 0 || pane != windowId)
        return FALSE;
    if (result == 0) {
        GridCall(panelux::kGridSetWindowIdle, 0, stopped ? TRUE : FALSE);
        if (stopped)
            RefreshPane();
    }
    return TRUE;
}

void CPlaybackForRoomDlg::OnShowWindow(BOOL show, UINT status)
{
    // Hiding ends the zoom, so the library does not go on drawing into a pane nobody sees.
    if (!show)
        StopZoom(sourceWindow);
    CDialog::OnShowWindow(show, status);
}
