// The alarm centre's four-pane video grid: its set-up, what a click, a double click and a right
// click do, the pane menu 141 brought up to date for the selected pane, and the two pane look-ups
// of the linked videos. The grid is the outside Panelux control, reached by its dispatch ids.

#include "AlarmDlg.h"

#include "alarm/centre/AlarmCentreShared.h"
#include "alarm/centre/RelateWndToolDlg.h"

#include "model/OrganizationCache.h"
#include "panelux/PaneluxGrid.h"

#include <cstring>

namespace {

enum : DISPID {
    kGridMouseUp = -606,  // the grid's own number for its mouse-up event
};

// Command ids of the pane menu's items. UpdateVideoMenu reaches the items by these ids and not by
// position, so deleting one item does not disturb the look-up of the others.
constexpr UINT kVideoMenuTalk = 32821;
constexpr UINT kVideoMenuSendToRemote = 32811;
constexpr UINT kVideoMenuMapToVms = 32797;
constexpr UINT kMenuSendToPlayback = 32847;

}  // namespace

// Each VTS list has to match its handler's parameters, because MFC unpacks the event's arguments
// by that list.
BEGIN_EVENTSINK_MAP(CAlarmDlg, CDialog)
    ON_EVENT(CAlarmDlg, IDC_ALARM_VIDEO_GRID, DISPID_CLICK, CAlarmDlg::OnGridClick, VTS_NONE)
    ON_EVENT(CAlarmDlg, IDC_ALARM_VIDEO_GRID, DISPID_DBLCLICK, CAlarmDlg::OnGridDblClick, VTS_NONE)
    ON_EVENT(CAlarmDlg, IDC_ALARM_VIDEO_GRID, panelux::kGridEventRightClick, CAlarmDlg::OnGridRightClick,
             VTS_I4 VTS_I4 VTS_I4)
    ON_EVENT(CAlarmDlg, IDC_ALARM_VIDEO_GRID, kGridMouseUp, CAlarmDlg::OnGridMouseUp, VTS_I2 VTS_I2 VTS_I4 VTS_I4)
END_EVENTSINK_MAP()

void CAlarmDlg::InitVideoGrid()
{
    panelux::InitFourPaneGrid(videoGrid, this);
}

// Takes the first stream in state 1 of the current pane's window and selects its device and
// channel in the host's views. The menu is refreshed at the end even when the pane has no window
// or no such stream.
void CAlarmDlg::OnGridClick()
{
    const long window = panelux::GridPaneWindow(videoGrid, panelux::GridCurrentPane(videoGrid));
    if (ICorvex* corvex = host.Corvex(); corvex != nullptr && window != 0) {
        LogicStreamInfo* streams = nullptr;
        int count = 0;
        corvex->GetWindowStreams(static_cast<int>(window), &streams, &count);
        for (int i = 0; streams != nullptr && i < count; ++i)
            if (streams[i].state == 1) {
                // The copy takes at most 31 characters into a zeroed array of 32, so id ends in a
                // terminator even when the source field has none.
                char id[32] = {};
                std::memcpy(id, streams[i].deviceId, strnlen(streams[i].deviceId, sizeof id - 1));
                host.SelectDeviceInViews(id, streams[i].channel);
                break;
            }
        // The array comes from GetWindowStreams and is released here. The loop therefore leaves
        // with break and not with return, which would skip this.
        if (streams != nullptr)
            DeleteMemory(streams);
    }
    UpdateVideoMenu();
}

void CAlarmDlg::OnGridRightClick(long, long, long)
{
    // Runs the click's work first, so the views and the menu's items fit the current pane before
    // the menu opens.
    OnGridClick();
    CMenu* menu = videoMenu.GetSubMenu(0);
    if (menu == nullptr)
        return;
    // TrackPopupMenu wants screen coordinates, which GetCursorPos gives; the event's own arguments
    // are not used.
    CPoint cursor;
    ::GetCursorPos(&cursor);
    menu->TrackPopupMenu(TPM_LEFTALIGN, cursor.x, cursor.y, this);
}

void CAlarmDlg::OnGridDblClick()
{
    // Flipped before the call because the new value is the argument: 1 enlarges the pane, 0 goes
    // back to the grid.
    paneEnlarged = paneEnlarged != 0 ? 0 : 1;
    BOOL done = FALSE;
    videoGrid.InvokeHelper(panelux::kGridEnlargeWindow, DISPATCH_METHOD, VT_BOOL, &done, VTS_BOOL, paneEnlarged);
    UpdateVideoMenu();
}

// Gathers three facts about the current pane: whether its window has streams, the talk state and
// the device of its first stream in state 1. From these it sets the menu's items and the tool
// bar's talk button together. Without a current pane or a menu both stay as they were.
void CAlarmDlg::UpdateVideoMenu()
{
    const long pane = panelux::GridCurrentPane(videoGrid);
    CMenu* menu = videoMenu.GetSubMenu(0);
    if (pane == -1 || menu == nullptr)
        return;
    const long window = panelux::GridPaneWindow(videoGrid, pane);
    bool enable = true;
    int talk = 0;
    CFLDevice* device = nullptr;
    if (window != 0) {
        std::vector<LogicStreamInfo> streams;
        COrganizationCache* cache = host.OrganizationCache();
        // Without a cache the list stays empty, which greys the items and skips the loop below;
        // inside that loop cache is therefore not null.
        if (cache != nullptr)
            cache->GetWindowStreams(static_cast<int>(window), streams);
        if (streams.empty())
            enable = false;
        for (const LogicStreamInfo& stream : streams)
            if (stream.state == 1) {
                char id[32] = {};
                std::memcpy(id, stream.deviceId, strnlen(stream.deviceId, sizeof id - 1));
                talk = host.MainTalkState(id);
                device = cache->FindDevice(id);
                break;
            }
    }
    // The first pass removes the item for good; later passes find nothing to delete.
    menu->DeleteMenu(kVideoMenuMapToVms, MF_BYCOMMAND);
    menu->ModifyMenu(kVideoMenuSendToRemote, MF_BYCOMMAND | MF_STRING, kVideoMenuSendToRemote,
                     host.Translate(L"send_to_remote"));
    menu->ModifyMenu(kMenuSendToPlayback, MF_BYCOMMAND | MF_STRING, kMenuSendToPlayback,
                     host.Translate(L"send_to_playback"));
    // Has to follow ModifyMenu, which resets the item's state along with its text: MF_STRING
    // without a grey flag leaves it enabled.
    menu->EnableMenuItem(kMenuSendToPlayback, MF_BYCOMMAND | (enable ? MF_ENABLED : MF_GRAYED));
    // The tool bar's talk button follows the same states, latched while the pane's device talks.
    CxSkinButton* talkButton = relateToolBar != nullptr && relateToolBar->skin.talk.GetSafeHwnd() != nullptr
                                   ? &relateToolBar->skin.talk
                                   : nullptr;
    auto setTalkButton = [talkButton](bool latched, bool enabled) {
        if (talkButton == nullptr)
            return;
        talkButton->checked = latched ? 1 : 0;
        talkButton->Invalidate();
        talkButton->EnableWindow(enabled);
    };
    // Tested before the talk state, so for such a device the item reads "Start Talk" and is greyed
    // whatever talk holds.
    if (device != nullptr && device->extraNumber2 == 0) {
        menu->ModifyMenu(kVideoMenuTalk, MF_BYCOMMAND | MF_STRING, kVideoMenuTalk, host.Translate(L"Start Talk"));
        menu->EnableMenuItem(kVideoMenuTalk, MF_BYCOMMAND | MF_GRAYED);
        setTalkButton(false, false);
        return;
    }
    if (talk == 1) {
        menu->ModifyMenu(kVideoMenuTalk, MF_BYCOMMAND | MF_STRING, kVideoMenuTalk, host.Translate(L"VoiceTalkConning"));
        menu->EnableMenuItem(kVideoMenuTalk, MF_BYCOMMAND | MF_GRAYED);
        setTalkButton(false, false);
        return;
    }
    // Here talk is 0 or above 1. With talk 2 and streams present the item reads "Close Talk" and
    // the button is latched and enabled; with talk 0 it reads "Start Talk" and the button is up.
    menu->ModifyMenu(kVideoMenuTalk, MF_BYCOMMAND | MF_STRING, kVideoMenuTalk,
                     host.Translate(talk > 1 ? L"Close Talk" : L"Start Talk"));
    menu->EnableMenuItem(kVideoMenuTalk, MF_BYCOMMAND | (enable ? MF_ENABLED : MF_GRAYED));
    setTalkButton(talk > 1, enable);
}

// Returns the window of a pane that can take one more video of the given alarm, or 0. pane counts
// from 1, while the grid's panes count from 0, so pane 3 asks for grid pane 2. With no linked
// videos yet the pane's window is returned at once, whatever it shows.
long CAlarmDlg::FindFreePaneForLinkedVideo(const char* deviceId, int channel, int alarmType, int value,
                                           const char* timeText, int pane)
{
    if (linkedVideos.empty())
        return panelux::GridPaneWindow(videoGrid, pane - 1);
    // Only the first record is compared, so the list is taken to hold the videos of one alarm at a
    // time. A different device, channel, type, value or time gives 0.
    const tagLinkedVideo& first = linkedVideos.front();
    if (deviceId == nullptr || timeText == nullptr || std::strncmp(first.devid, deviceId, sizeof first.devid) != 0 ||
        first.channel != channel || first.alarmType != alarmType || first.value != value ||
        std::strncmp(first.timeText, timeText, sizeof first.timeText) != 0)
        return 0;
    const long window = panelux::GridPaneWindow(videoGrid, pane - 1);
    if (window == 0)
        return 0;
    std::vector<LogicStreamInfo> streams;
    if (COrganizationCache* cache = host.OrganizationCache())
        cache->GetWindowStreams(static_cast<int>(window), streams);
    if (!streams.empty())
        return 0;
    // A window already given to a linked video counts as taken even while the cache reports no
    // stream in it.
    for (const tagLinkedVideo& video : linkedVideos)
        if (video.window == window)
            return 0;
    return window;
}

// The result counts from 0, unlike the pane argument of FindFreePaneForLinkedVideo; -1 means that
// no pane has this window.
int CAlarmDlg::FindPaneByWindowHandle(long window)
{
    for (int pane = 0; pane < 4; ++pane)
        if (panelux::GridPaneWindow(videoGrid, pane) == window)
            return pane;
    return -1;
}
