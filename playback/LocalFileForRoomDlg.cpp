/*
 * Shows a magnified part of a playing picture by telling the media player which rectangle of a
 * port to draw into this window's pane. StartZoom sets the region's size and first place, mouse
 * moves shift it, and switching off or hiding ends it. The port, the last region and the source
 * window are kept between calls, because StopZoom needs them to take the old region off before
 * another replaces it.
 */
#include "LocalFileForRoomDlg.h"

#include "panelux/PaneluxGrid.h"
#include "res/PlaybackResources.h"
#include "velamplayer/VelaMPlayer.h"
#include "video/VideoSurface.h"
#include "win/User.h"

namespace {

// The player's answer is not looked at: the window keeps its state whatever it does.
void SetPlayerRegion(long port, std::int32_t window, const RECT& rect, int flag)
{
    if (CVelaMPlayer* player = CVelaMPlayer::Instance(false))
        player->SetWndRect(port, WindowFromId(window), &rect, flag);
}

}  // namespace

BEGIN_MESSAGE_MAP(CLocalFileForRoomDlg, CRegionZoomDlg)
ON_WM_SHOWWINDOW()
END_MESSAGE_MAP()

BEGIN_EVENTSINK_MAP(CLocalFileForRoomDlg, CRegionZoomDlg)
ON_EVENT(CLocalFileForRoomDlg, IDC_LOCAL_FILE_ZOOM_GRID, DISPID_MOUSEMOVE, CLocalFileForRoomDlg::OnGridMouseMove,
         VTS_I2 VTS_I2 VTS_I4 VTS_I4)
ON_EVENT(CLocalFileForRoomDlg, IDC_LOCAL_FILE_ZOOM_GRID, panelux::kGridEventRightClick,
         CLocalFileForRoomDlg::OnGridEvent1, VTS_I4 VTS_I4 VTS_I4)
ON_EVENT(CLocalFileForRoomDlg, IDC_LOCAL_FILE_ZOOM_GRID, DISPID_CLICK, CLocalFileForRoomDlg::OnGridClick, VTS_NONE)
ON_EVENT(CLocalFileForRoomDlg, IDC_LOCAL_FILE_ZOOM_GRID, panelux::kGridEvent10, CLocalFileForRoomDlg::OnGridEvent10,
         VTS_I2 VTS_I4)
END_EVENTSINK_MAP()

CLocalFileForRoomDlg::CLocalFileForRoomDlg() : CRegionZoomDlg(IDC_LOCAL_FILE_ZOOM_GRID)
{}

// Destroyed here so that messages sent meanwhile still go through this class's message map; in a
// base destructor they would reach only the base's.
CLocalFileForRoomDlg::~CLocalFileForRoomDlg()
{
    if (GetSafeHwnd() != nullptr)
        DestroyWindow();
}

BOOL CLocalFileForRoomDlg::Create()
{
    RegisterPlaybackResources();
    if (!CDialog::Create(IDD_LOCAL_FILE_ZOOM, nullptr))
        return FALSE;
    ShowWindow(SW_HIDE);
    return TRUE;
}

void CLocalFileForRoomDlg::StopZoom(std::int32_t source)
{
    // Before the first region there is nothing to take off.
    if (source == 0 || !lastRegion)
        return;
    SetPlayerRegion(port, source, *lastRegion, 0);
}

void CLocalFileForRoomDlg::ShowZoomRegion(const RECT& rect, int flag, std::int32_t source, long zoomPort)
{
    sourceWindow = source;
    SetPlayerRegion(zoomPort, HostPaneId(), rect, flag);
    lastRegion = rect;
}

void CLocalFileForRoomDlg::StartZoom(long zoomPort, int width, int height, std::int32_t source, POINT centre, RECT rect)
{
    if (source == 0)
        return;
    SetFocus();
    scale = 2.0f;
    regionWidth = width;
    regionHeight = height;
    Place(source, centre);
    int flag = 0;
    // StopZoom works on the stored port, so the new one is stored only at the end; stored earlier,
    // the old port would keep its region.
    if (zoomPort != port) {
        // The player's calls are done when they return: the old port is off before the new starts.
        StopZoom(sourceWindow);
        flag = 1;
    }
    ShowZoomRegion(rect, flag, source, zoomPort);
    port = zoomPort;
}

void CLocalFileForRoomDlg::OnZoomMouseMove()
{
    TakeFocus();
    if (sourceWindow == 0)
        return;
    const POINT box = BoxCentreAtCursor();
    Place(sourceWindow, box);
    StopZoom(sourceWindow);
    POINT client = box;
    ::ScreenToClient(WindowFromId(sourceWindow), &client);
    // The cursor's place is the centre: at (200, 150) with a size of 100 by 60 the region runs
    // from (150, 120) to (250, 180). An odd size loses one pixel to the halving.
    const RECT region{client.x - regionWidth / 2, client.y - regionHeight / 2, client.x + regionWidth / 2,
                      client.y + regionHeight / 2};
    SetPlayerRegion(port, HostPaneId(), region, 1);
    lastRegion = region;
}

void CLocalFileForRoomDlg::OnSwitchOff()
{
    StopZoom(sourceWindow);
    ShowWindow(SW_HIDE);
}

void CLocalFileForRoomDlg::OnShowWindow(BOOL show, UINT status)
{
    // StopZoom must run before sourceWindow is cleared, as it returns early for 0. The cleared
    // window then makes later mouse moves do nothing until StartZoom.
    if (!show) {
        StopZoom(sourceWindow);
        scale = 2.0f;
        sourceWindow = 0;
        regionWidth = 0;
        regionHeight = 0;
    }
    CDialog::OnShowWindow(show, status);
}
