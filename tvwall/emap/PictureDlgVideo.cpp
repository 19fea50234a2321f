// The map's video pane: opening a camera from the map or the tree, closing it, the answers of the
// library for the pane's window, the failure texts, the camera icons of the tree, the pane and
// camera menus, sending to the main view and to playback, "PlayVideo", on-picture PTZ and talk.

#include "PictureDlg.h"

#include "corvex/LogicCommand.h"

#include "model/FLChannel.h"
#include "model/FLDevice.h"
#include "model/OrganizationCache.h"
#include "panelux/PaneluxGrid.h"
#include "win/Time.h"
#include "win/Utf.h"

#include <cstdio>
#include <cstring>

namespace {

constexpr UINT kVideoMenuPtz = 32812;
constexpr UINT kVideoMenuTalk = 32813;
// The send button drops a click that comes less than this many milliseconds after the last
// accepted one.
constexpr ULONGLONG kSendGapMs = 200;

// Indexed by failure kind minus one, so the order is part of the contract with ShowVideoFailure:
// kind 1 is the first text and kind 4 the last. The pop-up keeps a table in the same order and is
// given the same index.
constexpr const wchar_t* kFailureTexts[] = {
    L"Failed to open video!",
    L"You don't have the right to monitor!",
    L"the channel is not existed!",
    L"the stream stop as we not except",
};

}  // namespace

// Builds the one record that starts a stream in a window. The map's pane and the pop-up pass kind
// 2, sending to the main view passes 257. The channel is the zero-based number, and the device id
// is bounded to 32 bytes. Nothing here waits for an answer, so callers record what they opened
// themselves.
void CPictureDlg::PostOpen(long windowId, const char* deviceId, int channel, int stream, long kind, long mode)
{
    LogicCommand record = MakeLogicCommand(LOGIC_CMD_OPEN_VIDEO);
    record.kind = kind;
    record.value = windowId;
    record.channel = channel;
    record.wide32 = stream;
    record.wide40 = mode;
    CopyFixedText(record.deviceId, 32, deviceId);
    host.PostLogicCommand(record);
}

// Marks the pane as taken as soon as an open is asked for, before any answer has come.
// CloseMapVideo later builds its close record from these fields, so they must hold the same
// channel and stream that went to PostOpen. Assigning a fresh value first leaves nothing of the
// previous channel behind.
void CPictureDlg::SetPaneChannel(int stream, const char* deviceId, int channel)
{
    paneChannel = tagMapChannel{};
    paneChannel.channel = channel;
    paneChannel.stream = stream;
    CopyFixedText(paneChannel.deviceId, deviceId);
    paneChannel.open = 1;
}

// Opens a camera in the pane, or in the pop-up while the map is full screen. The camera is
// resolved first, then the old picture is closed, and after that the checks run in order: known,
// online, listed, granted. A refused open therefore still leaves the pane closed.
void CPictureDlg::OpenCameraVideo(int cameraId, const char* deviceIdText)
{
    COrganizationCache* cache = host.OrganizationCache();
    if (cache == nullptr)
        return;
    CFLDevice* device = deviceIdText != nullptr ? cache->FindDevice(deviceIdText) : nullptr;
    CFLChannel* channel = nullptr;
    std::string deviceId;
    int number = 0;
    // A device that is itself a camera is found by its text id and plays channel 0. Otherwise
    // cameraId is taken as a channel id, and the device is replaced by that channel's parent in
    // the cache.
    if (device != nullptr && device->IsCamera()) {
        deviceId = device->deviceId;
    } else {
        // If no channel has this id, device keeps whatever the text lookup gave, possibly a device
        // that is no camera. The test for a missing channel further down turns that case into
        // failure 3.
        channel = cache->FindChannelById(cameraId);
        if (channel != nullptr)
            device = dynamic_cast<CFLDevice*>(cache->GetParentNode(channel));
        if (channel != nullptr && device != nullptr) {
            deviceId = device->deviceId;
            number = channel->number;
        }
    }
    // While the map is full screen the camera plays in the pop-up above its icon.
    const bool inPopup = mapFullScreen != 0 && popupVideo.GetSafeHwnd() != nullptr;
    if (inPopup)
        PlacePopupOverCamera(CString(std::to_string(cameraId).c_str()));
    // Closing comes before the checks and also when the pop-up is going to play, so the pane and
    // the pop-up do not both hold a map camera.
    CloseMapVideo();
    if (inPopup) {
        // The pop-up already has this very channel on stream 0, so it is left running instead of
        // being closed and opened again.
        if (popupVideo.HasChannel() && !deviceId.empty() && deviceId == popupVideo.DeviceId() &&
            popupVideo.Channel() == number && popupVideo.Stream() == 0)
            return;
        popupVideo.CloseVideo();
    }
    // Either the device is unknown or it has several channels and none of them matched. Kind 3
    // shows the third text, "the channel is not existed!".
    if (device == nullptr || (!device->IsCamera() && channel == nullptr)) {
        ShowVideoFailure(3);
        return;
    }
    if (cache->GetDeviceState(device->deviceId) != 1) {
        ShowVideoFailure(1);
        return;
    }
    // A device that is not listed for the user is passed over without a message, unlike the
    // missing live right below, which is reported as kind 2.
    if (device->rights.Flag(RIGHT_FLAG_LISTED) == 0)
        return;
    // The live right is kept per channel number. It is not asked for a device that is itself a
    // camera.
    if (!device->IsCamera() && !device->rights.IsChannelGranted(RIGHT_BLOCK_LIVE, number)) {
        ShowVideoFailure(2);
        return;
    }
    if (videoPane.GetSafeHwnd() != nullptr) {
        videoPane.InvokeHelper(panelux::kGridSetWindowIdle, DISPATCH_METHOD, VT_EMPTY, nullptr, VTS_I4 VTS_BOOL, 0L,
                               FALSE);
        videoPane.InvokeHelper(panelux::kGridRefreshWindow, DISPATCH_METHOD, VT_EMPTY, nullptr, VTS_I4, 0L);
    }
    if (inPopup) {
        // The pop-up must know its channel before the open is posted: it compares later stream
        // records with these values and needs them to close the stream.
        popupVideo.SetVideoChannel(number, 0, deviceId.c_str());
        PostOpen(popupVideo.GetPaneWindowId(), deviceId.c_str(), number, 0, 2, 2);
        popupVideo.ShowWindow(SW_SHOW);
        return;
    }
    // The order matters: UpdateVideoMenu reads paneChannel, so the channel has to be set before
    // the menu and buttons are brought up to date.
    SetPaneChannel(0, deviceId.c_str(), number);
    PostOpen(PaneWindowId(), deviceId.c_str(), number, 0, 2, 2);
    UpdateVideoMenu();
}

// Stops the pane's stream and puts everything tied to it back to rest: full screen, the tree icon,
// the menu, and PTZ on the picture. With no channel open it posts no record, but the rest of the
// reset still runs, so OpenCameraVideo can call it without asking first.
void CPictureDlg::CloseMapVideo()
{
    // Full screen is left while paneChannel still describes the open channel, since it is emptied
    // a few lines below.
    if (paneFullScreen != 0)
        ToggleVideoFullScreen();
    if (paneChannel.open != 0) {
        // The record is filled from paneChannel before that is cleared. Kind and window are the
        // same as those used for opening in the pane.
        LogicCommand record = MakeLogicCommand(LOGIC_CMD_CLOSE_VIDEO);
        record.kind = 2;
        record.value = PaneWindowId();
        record.channel = paneChannel.channel;
        record.wide32 = paneChannel.stream;
        CopyFixedText(record.deviceId, 128, paneChannel.deviceId);
        SetCameraItemVideoIcon(record, 0);
        host.PostLogicCommand(record);
    }
    paneChannel = tagMapChannel{};
    if (videoMenu.GetSafeHmenu() != nullptr)
        UpdateVideoMenu();
    if (GetSafeHwnd() != nullptr && IsWindowVisible())
        SetFocus();
    panePtz = false;
    if (videoPane.GetSafeHwnd() != nullptr) {
        long on = 0;
        // panePtz has just been cleared, so the grid itself is asked whether its PTZ mode is still
        // on. Otherwise the next camera in this pane could start with the mode of the last one.
        videoPane.InvokeHelper(panelux::kGridIsPtzSimulateMode, DISPATCH_METHOD, VT_I4, &on, VTS_I4, 0L);
        if (on != 0)
            videoPane.InvokeHelper(panelux::kGridSetPtzSimulateMode, DISPATCH_METHOD, VT_EMPTY, nullptr, VTS_I4 VTS_I4,
                                   0L, 0L);
    }
}

void CPictureDlg::OnCloseButton()
{
    CloseMapVideo();
}

// Shows a failure where the user is looking: in the pop-up over a full-screen map, else as text in
// the pane. Kinds run from 1 to 4 and others are ignored, while the pop-up counts from 0. Kind 2,
// for example, becomes index 1, "You don't have the right to monitor!", in both tables.
void CPictureDlg::ShowVideoFailure(int kind)
{
    if (kind < 1 || kind > 4)
        return;
    if (mapFullScreen != 0 && popupVideo.GetSafeHwnd() != nullptr) {
        // Shown, so that the failure is seen over the full-screen map.
        popupVideo.ShowOpenError(kind - 1);
        popupVideo.ShowWindow(SW_SHOW);
        return;
    }
    if (videoPane.GetSafeHwnd() != nullptr)
        videoPane.InvokeHelper(panelux::kGridShowWindowText, DISPATCH_METHOD, VT_EMPTY, nullptr, VTS_I4 VTS_BSTR, 0L,
                               host.Translate(kFailureTexts[kind - 1]).GetString());
    UpdateVideoMenu();
}

// Gives the tree items of one camera the icon for playing or not playing. The loop does not stop
// at the first match, because the same camera can stand in more than one map and each of its items
// has to change.
void CPictureDlg::SetCameraItemVideoIcon(const LogicCommand& record, int open)
{
    COrganizationCache* cache = host.OrganizationCache();
    if (cache == nullptr)
        return;
    // One byte longer than the copied field and zero-filled, so an id that uses all 32 bytes still
    // ends in a terminator.
    char deviceId[33] = {};
    std::memcpy(deviceId, record.deviceId, 32);
    CFLDevice* device = cache->FindDevice(deviceId);
    if (device == nullptr)
        return;
    for (const auto& [item, kind] : itemKinds) {
        if (kind != 2)
            continue;
        // Items of kind 2 carry an XMLCamera pointer as their data. The kind has to be tested
        // before the cast, since map items carry an XMLImage instead.
        auto* camera = reinterpret_cast<XMLCamera*>(mapTree.GetItemData(item));
        if (camera == nullptr || std::strcmp(camera->deviceid, deviceId) != 0)
            continue;
        // For a device with several channels the id alone would match all its cameras, so the
        // channel number is compared too. A device that is itself a camera needs no such test.
        if (!device->IsCamera()) {
            CFLChannel* channel = cache->FindChannelById(std::atoi(camera->id));
            if (channel == nullptr || channel->number != record.channel)
                continue;
        }
        const int image = CameraImage(*camera, 1, open);
        // The same image is set for the normal and the selected state, so selecting the item does
        // not change the icon back.
        mapTree.SetItemImage(item, image, image);
    }
}

// Tells whether the cache knows an active stream for the window. The cache answers 0 for success,
// and window 0 counts as no window. The caller may pass no place for the result, and when the
// answer is false that place is left untouched.
bool CPictureDlg::ActiveLiveStream(long windowId, LogicStreamInfo* found)
{
    COrganizationCache* cache = host.OrganizationCache();
    if (cache == nullptr || windowId == 0)
        return false;
    LogicStreamInfo stream{};
    if (cache->GetWindowActiveStream(static_cast<int>(windowId), &stream) != 0)
        return false;
    if (found != nullptr)
        *found = stream;
    return true;
}

// Brings the pane's menu and buttons in line with the open channel, full screen, PTZ and talk.
// Call it after a change to any of these. Menu items are addressed by position: 0 enters full
// screen, 1 leaves it, 3 is PTZ and 4 is talk. The menu and the buttons may not exist yet, so each
// is tested first.
void CPictureDlg::UpdateVideoMenu()
{
    CMenu* menu = videoMenu.GetSafeHmenu() != nullptr ? videoMenu.GetSubMenu(0) : nullptr;
    if (paneChannel.open == 0) {
        if (menu != nullptr) {
            // The caption goes back to "Start Talk" because the last channel may have left another
            // one. Graying follows the change, since ModifyMenu gives the item a new state along
            // with its text.
            menu->ModifyMenu(4, MF_BYPOSITION | MF_STRING, kVideoMenuTalk, host.Translate(L"Start Talk"));
            for (UINT position = 0; position < 5; ++position)
                menu->EnableMenuItem(position, MF_BYPOSITION | MF_GRAYED);
        }
        if (skin.talk.GetSafeHwnd() != nullptr)
            skin.talk.SetCaption(host.Translate(L"Start Talk"));
        skin.EnableVideoButtons(FALSE);
        return;
    }
    skin.EnableVideoButtons(TRUE);
    if (menu != nullptr) {
        menu->EnableMenuItem(2, MF_BYPOSITION | MF_ENABLED);
        // Of the items for entering and leaving full screen, exactly one is enabled at a time.
        menu->EnableMenuItem(0, MF_BYPOSITION | (paneFullScreen != 0 ? MF_GRAYED : MF_ENABLED));
        menu->EnableMenuItem(1, MF_BYPOSITION | (paneFullScreen != 0 ? MF_ENABLED : MF_GRAYED));
    }
    const long window = PaneWindowId();
    const bool ptzPossible = host.PtzPanelSeesStream(window);
    if (menu != nullptr) {
        menu->EnableMenuItem(3, MF_BYPOSITION | (ptzPossible ? MF_ENABLED : MF_GRAYED));
        // The tick needs both the user's switch and a stream that the PTZ panel can see. panePtz
        // is not changed here, so the tick returns when the stream does.
        menu->CheckMenuItem(kVideoMenuPtz, MF_BYCOMMAND | (ptzPossible && panePtz ? MF_CHECKED : MF_UNCHECKED));
    }
    if (skin.ptz.GetSafeHwnd() != nullptr) {
        skin.ptz.checked = ptzPossible && panePtz ? 1 : 0;
        skin.ptz.EnableWindow(ptzPossible);
        skin.ptz.Invalidate();
    }
    COrganizationCache* cache = host.OrganizationCache();
    CFLDevice* device = cache != nullptr ? cache->FindDevice(paneChannel.deviceId) : nullptr;
    CString caption = host.Translate(L"Start Talk");
    bool talk = device != nullptr && device->rights.Flag(RIGHT_FLAG_TALK) != 0;
    // While a talk is being connected (state 1) the caption says so for whatever device. In state
    // 2 "Close Talk" appears just for the device in this pane. If another device is talking, the
    // caption stays "Start Talk".
    if (talk) {
        const int state = host.MainTalkState();
        if (state == 1)
            caption = host.Translate(L"VoiceTalkConning");
        else if (state == 2 && CStringA(host.MainTalkDeviceId()) == CStringA(paneChannel.deviceId))
            caption = host.Translate(L"Close Talk");
    }
    if (menu != nullptr) {
        menu->ModifyMenu(4, MF_BYPOSITION | MF_STRING, kVideoMenuTalk, caption);
        // This has to come after ModifyMenu, which would otherwise undo the graying.
        menu->EnableMenuItem(4, MF_BYPOSITION | (talk ? MF_ENABLED : MF_GRAYED));
    }
    if (skin.talk.GetSafeHwnd() != nullptr) {
        skin.talk.SetCaption(caption);
        skin.talk.EnableWindow(talk);
        skin.talk.Invalidate();
    }
}

// Sending.

void CPictureDlg::OnSendButton()
{
    const ULONGLONG now = GetTickCount64();
    // anySend lets the first click through, when lastSendAt holds no real time yet. A dropped
    // click does not move lastSendAt: after a send at 1000, a click at 1150 is ignored and one at
    // 1200 passes.
    if (anySend && now - lastSendAt < kSendGapMs)
        return;
    anySend = true;
    lastSendAt = now;
    // A copy is sent, because OnSendToMainView appends digits to the target's device id, and
    // paneChannel must keep the plain id for closing and PTZ.
    menuTarget = paneChannel;
    OnSendToMainView();
}

void CPictureDlg::OnSendMenu()
{
    OnSendToMainView();
}

// Appends the channel number plus one to the target's device id, which SendToMainView then takes
// apart. Channel 4 of "ABC" becomes "ABC05". menuTarget has to be filled afresh before each call,
// as the button and both right-click handlers do, or a second pair of digits would be added.
void CPictureDlg::OnSendToMainView()
{
    char channelText[8] = {};
    std::snprintf(channelText, sizeof channelText, "%02d", (menuTarget.channel + 1) % 100);
    const std::size_t length = strnlen(menuTarget.deviceId, sizeof menuTarget.deviceId);
    // Room is needed for two digits and a terminator, and the three bytes copied include that
    // terminator.
    if (length + 2 < sizeof menuTarget.deviceId)
        std::memcpy(menuTarget.deviceId + length, channelText, 3);
    SendToMainView();
}

void CPictureDlg::SendToMainView()
{
    COrganizationCache* cache = host.OrganizationCache();
    if (cache == nullptr)
        return;
    // The target's text is the device id followed by the channel number + 1 in two digits.
    std::string text(menuTarget.deviceId, strnlen(menuTarget.deviceId, sizeof menuTarget.deviceId));
    if (text.size() < 2)
        return;
    // The reverse of the appending step: "ABC05" gives device "ABC" and channel 5 - 1 = 4.
    const std::string deviceId = text.substr(0, text.size() - 2);
    const int number = std::atoi(text.substr(text.size() - 2).c_str()) - 1;
    CFLDevice* device = cache->FindDevice(deviceId.c_str());
    if (device == nullptr || device->rights.Flag(RIGHT_FLAG_LISTED) == 0)
        return;
    int channel = 0;
    if (!device->IsCamera()) {
        CFLChannel* found = cache->FindDeviceChannel(device, number);
        if (found != nullptr && device->rights.IsChannelGranted(RIGHT_BLOCK_LIVE, number))
            channel = found->number;
    }
    // A negative answer means that no main window is free, and then nothing is sent.
    const long window = host.FindFreeMainWindow();
    if (window < 0)
        return;
    PostOpen(window, device->deviceId, channel, menuTarget.stream, 257, 0);
}

// Starts playback of the menu's target, which must still hold the plain device id. A device that
// is itself a camera is named by its device id and checked by one flag. A channel of a larger
// device is named by its channel id as text and checked by its number. Without the right nothing
// happens.
void CPictureDlg::SendToPlayback()
{
    COrganizationCache* cache = host.OrganizationCache();
    CFLDevice* device = cache != nullptr ? cache->FindDevice(menuTarget.deviceId) : nullptr;
    if (device == nullptr)
        return;
    if (device->IsCamera()) {
        if (device->rights.Flag(RIGHT_FLAG_CAMERA_PLAYBACK) == 0)
            return;
        host.PlayChannelAtTime(CString(device->deviceId), 1);
        return;
    }
    CFLChannel* channel = cache->FindDeviceChannel(device, menuTarget.channel);
    if (channel == nullptr || !device->rights.IsChannelGranted(RIGHT_BLOCK_PLAYBACK, menuTarget.channel))
        return;
    CString key;
    key.Format(L"%d", channel->channelId);
    host.PlayChannelAtTime(key, 0);
}

void CPictureDlg::OnSendToPlaybackMenu()
{
    SendToPlayback();
}

// Gathers the playable channels of a map and then of its sub-maps, depth first, into one shared
// list. The limit applies to the whole list across the recursion, so a map's own cameras come
// before those of its sub-maps. Cameras that are offline, unlisted or without the live right are
// skipped and use up no place.
void CPictureDlg::CollectMapChannels(XMLImage* map, std::vector<std::pair<std::string, int>>& channels, int limit)
{
    COrganizationCache* cache = host.OrganizationCache();
    if (map == nullptr || cache == nullptr)
        return;
    // NextCamera takes no position, so the map itself keeps the place in the walk. Finishing the
    // walk before doing anything else keeps the calls below from disturbing it. The sub-maps are
    // listed first for the same reason.
    std::vector<XMLCamera*> cameras;
    for (XMLCamera* camera = map->FirstCamera(); camera != nullptr; camera = map->NextCamera())
        cameras.push_back(camera);
    for (XMLCamera* camera : cameras) {
        if (static_cast<int>(channels.size()) >= limit)
            return;
        CFLDevice* device = cache->FindDevice(camera->deviceid);
        if (device == nullptr || cache->GetDeviceState(camera->deviceid) != 1 ||
            device->rights.Flag(RIGHT_FLAG_LISTED) == 0)
            continue;
        if (device->IsCamera()) {
            channels.emplace_back(device->deviceId, 0);
            continue;
        }
        CFLChannel* channel = cache->FindChannelById(std::atoi(camera->id));
        if (channel != nullptr && device->rights.IsChannelGranted(RIGHT_BLOCK_LIVE, channel->number))
            channels.emplace_back(device->deviceId, channel->number);
    }
    std::vector<XMLImage*> subs;
    for (XMLImage* sub = map->FirstSubMap(); sub != nullptr; sub = map->NextSubMap())
        subs.push_back(sub);
    for (XMLImage* sub : subs)
        CollectMapChannels(sub, channels, limit);
}

// Plays the camera or the whole map that was last right-clicked, spread over the free panes of the
// main view. It does nothing if the item is no longer among the known ones.
void CPictureDlg::OnPlayVideo()
{
    auto found = itemKinds.find(lastRightClicked);
    if (lastRightClicked == nullptr || found == itemKinds.end())
        return;
    int selected = 0;
    int firstVisible = 0;
    int paneCount = 0;
    host.MainPanes(selected, firstVisible, paneCount);
    // Filling starts at the selected pane, or at the first visible one if the selection lies
    // before it, and runs to the last visible pane. With firstVisible 4, paneCount 9 and selected
    // 6, first is 6 and count is 9 - 6 + 4 = 7, which covers panes 6 to 12.
    const int first = selected > firstVisible ? selected : firstVisible;
    const int count = std::max(0, paneCount - first + firstVisible);
    std::vector<std::pair<std::string, int>> channels;
    if (found->second == 2) {
        auto* camera = reinterpret_cast<XMLCamera*>(mapTree.GetItemData(lastRightClicked));
        XMLImage single;
        COrganizationCache* cache = host.OrganizationCache();
        CFLDevice* device = cache != nullptr ? cache->FindDevice(camera->deviceid) : nullptr;
        if (device == nullptr || cache->GetDeviceState(camera->deviceid) != 1)
            return;
        if (device->IsCamera()) {
            channels.emplace_back(device->deviceId, 0);
        } else if (CFLChannel* channel = cache->FindChannelById(std::atoi(camera->id));
                   channel != nullptr && device->rights.IsChannelGranted(RIGHT_BLOCK_LIVE, channel->number)) {
            channels.emplace_back(device->deviceId, channel->number);
        }
    } else if (found->second == 1) {
        CollectMapChannels(reinterpret_cast<XMLImage*>(mapTree.GetItemData(lastRightClicked)), channels, count);
    }
    int pane = first;
    const int end = first + count;
    for (const auto& [deviceId, channel] : channels) {
        // Busy panes are stepped over, not replaced. Channels left when the panes run out are
        // dropped.
        while (pane < end && host.MainWindowBusy(host.MainPaneWindow(pane)))
            ++pane;
        if (pane >= end)
            return;
        host.OpenInMainWindow(host.MainPaneWindow(pane), deviceId.c_str(), channel);
        // Moving on by hand keeps the next channel out of this pane even if it does not count as
        // busy yet.
        ++pane;
    }
}

void CPictureDlg::OnPlayVideoMenu()
{
    OnPlayVideo();
}

// Makes the clicked camera the target of the map's camera menu. The target is filled before the
// menu opens because the commands read it. Stream stays at its reset value, and channel is 0 for a
// device that is itself a camera. An unknown device gets no menu.
void CPictureDlg::OnMapCameraRightClicked(LPCTSTR deviceIdText, long, long cameraId)
{
    COrganizationCache* cache = host.OrganizationCache();
    const CStringA deviceId(deviceIdText);
    CFLDevice* device = cache != nullptr ? cache->FindDevice(deviceId.GetString()) : nullptr;
    if (device == nullptr)
        return;
    int number = 0;
    if (!device->IsCamera())
        if (CFLChannel* channel = cache->FindChannelById(static_cast<int>(cameraId)))
            number = channel->number;
    menuTarget = tagMapChannel{};
    CopyFixedText(menuTarget.deviceId, deviceId.GetString());
    menuTarget.channel = number;
    CPoint cursor;
    ::GetCursorPos(&cursor);
    if (CMenu* popup = cameraMenu.GetSubMenu(0))
        popup->TrackPopupMenu(TPM_LEFTALIGN, cursor.x, cursor.y, this);
}

// Selects the row of what is really playing, taken from the window's active stream and not from
// paneChannel, so a pane whose open failed selects nothing.
void CPictureDlg::OnPaneClick()
{
    LogicStreamInfo stream{};
    if (ActiveLiveStream(PaneWindowId(), &stream))
        host.SelectDeviceRow(std::string(FieldText(stream.deviceId)).c_str(), stream.channel);
}

void CPictureDlg::OnPaneRightClick(long, long, long)
{
    OnPaneClick();
    // The pane's menu shares its send and playback commands with the camera menu, so the open
    // channel becomes their target here.
    menuTarget = paneChannel;
    CPoint cursor;
    ::GetCursorPos(&cursor);
    if (CMenu* popup = videoMenu.GetSubMenu(0))
        popup->TrackPopupMenu(TPM_LEFTALIGN, cursor.x, cursor.y, this);
}

// PTZ and talk.

void CPictureDlg::OnTogglePtz()
{
    panePtz = !panePtz;
    SendPtzCommand(11, panePtz ? 1 : 0);
    UpdateVideoMenu();
}

void CPictureDlg::OnPtzMenu()
{
    OnTogglePtz();
}

// Command 11 is handled locally: it switches the grid's PTZ mode and sends nothing to the device.
// The other commands go out as a move record for the open channel, with value as the speed that
// the gesture gave.
void CPictureDlg::SendPtzCommand(int command, int value)
{
    if (command == 11) {
        if (videoPane.GetSafeHwnd() == nullptr)
            return;
        videoPane.InvokeHelper(panelux::kGridSetPtzSimulateMode, DISPATCH_METHOD, VT_EMPTY, nullptr, VTS_I4 VTS_I4, 0L,
                               static_cast<long>(value));
        // The speed matters once the mode is on, so it is read from the host at each switching on
        // and not when switching off.
        if (value != 0)
            videoPane.InvokeHelper(panelux::kGridSetPtzSimulateSpeed, DISPATCH_METHOD, VT_EMPTY, nullptr, VTS_I4,
                                   static_cast<long>(host.PtzSpeed()));
        videoPane.SetFocus();
        return;
    }
    if (paneChannel.open == 0)
        return;
    LogicCommand record = MakeLogicCommand(LOGIC_CMD_PTZ_MOVE);
    record.value = command;
    record.channel = paneChannel.channel;
    record.wide32 = value;
    CopyFixedText(record.deviceId, 32, paneChannel.deviceId);
    host.PostLogicCommand(record);
}

void CPictureDlg::OnPanePtzGesture(long index, short command, short speed)
{
    // An index of -1 means that no pane is selected, and the user is told so.
    if (index == -1) {
        MessageBox(host.Translate(L"please select a monitor wnd first !"), host.Translate(L"System Prompt"),
                   MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    if (ActiveLiveStream(PaneWindowId()))
        SendPtzCommand(command, speed);
}

// The wheel works the lens when a channel is open, PTZ is switched on and a stream is running.
// TRUE is returned in each case, so the message goes no further from here.
BOOL CPictureDlg::OnMouseWheel(UINT, short delta, CPoint)
{
    if (paneChannel.open == 0 || !panePtz || !ActiveLiveStream(PaneWindowId()))
        return TRUE;
    LogicCommand record = MakeLogicCommand(LOGIC_CMD_PTZ_LENS);
    // Forward gives 1 and backward 2, and the amount is counted in whole notches of 120: a delta
    // of -240 gives value 2 with 2 steps.
    record.value = delta > 0 ? 1 : 2;
    record.channel = paneChannel.channel;
    record.wide32 = 1;
    record.wide40 = std::abs(delta) / 120;
    CopyFixedText(record.deviceId, 32, paneChannel.deviceId);
    host.PostLogicCommand(record);
    return TRUE;
}

// The talk belongs to the host and not to this pane, so the alarm centre's menu is refreshed
// together with the pane's own.
void CPictureDlg::OnMapTalk()
{
    host.ToggleTalkForWindow(PaneWindowId());
    host.UpdateAlarmCentreVideoMenu();
    UpdateVideoMenu();
}

void CPictureDlg::OnTalkMenu()
{
    OnMapTalk();
}
