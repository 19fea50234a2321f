// Pane operations of the main grid reached from the zoom button and the pane menu: the region-zoom
// mode, one pane over the whole monitor, the picture's native ratio, playback of the pane's channel
// and saving panes as favourites.

#include "CoreContext.h"
#include "ManageDeviceTreeHost.h"
#include "ManageDlg.h"
#include "ManageScreenHost.h"
#include "PlaybackWindow.h"
#include "devices/DeviceTreeHost.h"
#include "devices/SelFavFolderDlg.h"
#include "model/FLChannel.h"
#include "model/XmlNames.h"
#include "playback/PlaybackDlg.h"
#include "win/Utf.h"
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
        regionZoom = false;
        SetButtonPressed(IDC_BTN_MULTI, false);
        grid.SetZoomMode(0);
        // Hiding the zoom window ends its zoom where it runs, which may be a pane other than the
        // selected one.
        if (zoomWindow.GetSafeHwnd() != nullptr && zoomWindow.IsWindowVisible()) {
            zoomWindow.ShowWindow(SW_HIDE);
        } else {
            const int source = zoomWindow.SourceWindow();
            zoomWindow.StopZoom(source != 0 ? source : grid.GetWindowHandle(GetSelectedWindow()));
        }
    } else {
        regionZoom = true;
        SetButtonPressed(IDC_BTN_MULTI, true);
        grid.SetZoomMode(1);
    }
    SendMessage(WM_SETCURSOR, reinterpret_cast<WPARAM>(m_hWnd), MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
}

BOOL CManageDlg::OnSetCursor(CWnd* window, UINT hitTest, UINT message)
{
    if (regionZoom) {
        const HWND pane = WindowFromId(grid.GetWindowHandle(GetSelectedWindow()));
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
    if (grid.GetWindowHandle(GetSelectedWindow()) == 0)
        return;
    grid.EnlargeWindow(TRUE);
    if (fullScreen.IsLayout()) {
        grid.EnlargeWindow(FALSE);
        screenDivision.SetPaneEnlarged(false);
        // Through the pop-up while it holds the full screen, so its own mark follows.
        if (screenDlg.fullScreen != 0)
            screenDlg.ToggleFullScreen();
        else if (screenHost != nullptr)
            screenHost->LeaveFullScreen();
        return;
    }
    screenDivision.SetPaneEnlarged(true);
    // The split button's full screen: side panels hidden, the pop-up's toggle, layout 5009.
    OnSplitButton(IDC_SPLIT_FULL);
}

void CManageDlg::ToggleOriginalRatio()
{
    const int windowId = grid.GetWindowHandle(GetSelectedWindow());
    if (windowId == 0)
        return;
    COrganizationCache& cache = context.OrganizationCache();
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
        if (grid.GetOriginalRatio(GetSelectedWindow()) != 0) {
            grid.SetOriginalRatio(GetSelectedWindow(), FALSE, 0, 0);
            continue;
        }
        // The size of the stream the pane plays, main or sub.
        const int mainStream = (stream.stream & 0xFF) != 0 ? 1 : 0;
        int width = 0, height = 0, frameRate = 0;
        if (context.Corvex() == nullptr ||
            context.Corvex()->GetVideoSize(stream.deviceId, channel, mainStream, &width, &height, &frameRate) != 0)
            return;
        grid.SetOriginalRatio(GetSelectedWindow(), TRUE, width, height);
    }
}

namespace {

// The window's first playing stream and its device; false when it plays nothing the organisation knows.
bool PlayingStreamOf(COrganizationCache& cache, int windowId, LogicStreamInfo& playing, CFLDevice*& device)
{
    std::vector<LogicStreamInfo> streams;
    cache.GetWindowStreams(windowId, streams);
    for (const LogicStreamInfo& stream : streams) {
        if (stream.state != 1)
            continue;
        playing = stream;
        device = cache.FindDevice(stream.deviceId);
        return device != nullptr;
    }
    return false;
}

}  // namespace

void CManageDlg::PlaybackSelectedChannel()
{
    LogicStreamInfo stream{};
    CFLDevice* device = nullptr;
    if (!PlayingStreamOf(context.OrganizationCache(), grid.GetWindowHandle(GetSelectedWindow()), stream, device))
        return;
    // A camera is played as a device, a recorder's channel by its channel id.
    CString key;
    int deviceFlag = 1;
    if (device->IsCamera()) {
        key = Utf8ToWide(FieldText(device->deviceId, sizeof device->deviceId)).c_str();
    } else {
        CFLChannel* channel = context.OrganizationCache().FindDeviceChannel(device, stream.channel);
        if (channel == nullptr)
            return;
        key.Format(L"%d", channel->channelId);
        deviceFlag = 0;
    }
    if (!OpenPlaybackModule(context))
        return;
    if (CPlaybackDlg* playback = context.GetWindow<CPlaybackDlg>())
        playback->PlayChannelAtTime(key, deviceFlag, 0);
}

bool CManageDlg::CanPlaybackWindow(int windowId)
{
    LogicStreamInfo stream{};
    CFLDevice* device = nullptr;
    if (windowId == 0 || !PlayingStreamOf(context.OrganizationCache(), windowId, stream, device))
        return false;
    if (deviceTreeHost != nullptr && !deviceTreeHost->HasUserRight(USER_RIGHT_PLAYBACK))
        return false;
    if (device->rights.Flag(RIGHT_FLAG_CAMERA_PLAYBACK) == 0)
        return false;
    return device->IsCamera() || device->rights.IsChannelGranted(RIGHT_BLOCK_PLAYBACK, stream.channel);
}

void CManageDlg::SaveSelectedToFavorite()
{
    if (favoriteChooser == nullptr) {
        auto chooser = std::make_unique<CSelFavFolderDlg>();
        if (!chooser->Create(this))
            return;
        chooser->SetFavoritePage(context.GetWindow<CUserFavoriteDlg>());
        chooser->SetLiveGrid(this);
        favoriteChooser = std::move(chooser);
    }
    // The channel's name is proposed, the device's when the channel is not known.
    CString proposed;
    LogicStreamInfo stream{};
    CFLDevice* device = nullptr;
    if (PlayingStreamOf(context.OrganizationCache(), grid.GetWindowHandle(GetSelectedWindow()), stream, device)) {
        CFLChannel* channel = context.OrganizationCache().FindDeviceChannel(device, stream.channel);
        const char* name = channel != nullptr ? channel->name : device->name;
        proposed = Utf8ToWide(FieldText(name, 32)).c_str();
    }
    favoriteChooser->SetFavoritePage(context.GetWindow<CUserFavoriteDlg>());
    favoriteChooser->InitForAdd(1, 0, nullptr, proposed);
    CRect area;
    if (fullScreen.IsLayout() || fullScreen.IsDialogOverMonitor())
        area = CRect(fullScreen.Monitor());
    else
        GetWindowRect(&area);
    favoriteChooser->ShowCentred(area);
}

namespace {

// The device and channel number a map knows the window's playing camera by: a camera as channel 0.
bool MapCameraOf(COrganizationCache& cache, int windowId, std::string& deviceId, int& channel)
{
    LogicStreamInfo stream{};
    CFLDevice* device = nullptr;
    if (windowId == 0 || !PlayingStreamOf(cache, windowId, stream, device))
        return false;
    deviceId = FieldText(device->deviceId, sizeof device->deviceId);
    channel = device->IsCamera() ? 0 : stream.channel;
    return true;
}

}  // namespace

bool CManageDlg::IsWindowOnMap(int windowId)
{
    std::string deviceId;
    int channel = 0;
    return deviceTreeHost != nullptr && MapCameraOf(context.OrganizationCache(), windowId, deviceId, channel) &&
           deviceTreeHost->FindCameraOnMaps(deviceId.c_str(), channel);
}

void CManageDlg::LocateSelectedOnMap()
{
    std::string deviceId;
    int channel = 0;
    if (deviceTreeHost != nullptr &&
        MapCameraOf(context.OrganizationCache(), grid.GetWindowHandle(GetSelectedWindow()), deviceId, channel))
        deviceTreeHost->GoToCamera(deviceId.c_str(), channel);
}
