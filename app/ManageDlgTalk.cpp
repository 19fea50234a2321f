// The program's one voice talk, the sound of a pane, and the status marks the grids draw on their
// panes (alarm, recording, talk).

#include "BottomToolDlg.h"
#include "CoreContext.h"
#include "InitLanguage.h"
#include "Translate.h"
#include "ManageDlg.h"
#include "corvex/LogicCodes.h"
#include "corvex/LogicCommand.h"
#include "model/FLDevice.h"
#include "model/OrganizationCache.h"
#include "model/TNLVMSOperate.h"
#include "alarm/centre/AlarmDlg.h"
#include "tvwall/emap/PictureDlg.h"
#include "win/Utf.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>

namespace {

// Reads at most 32 characters, so an id field filled to its last byte without a terminator is
// still read within bounds. A null pointer gives an empty view.
std::string_view DeviceIdText(const char* deviceId)
{
    return deviceId != nullptr ? std::string_view(deviceId, strnlen(deviceId, 32)) : std::string_view();
}

// The compare runs over the whole stored field and ends early at a terminator, so an id that fills
// the field needs none. After the talk has been zeroed its id is empty, and a non-empty id no
// longer matches it.
bool SameTalkDevice(const tagTalkState& talk, const char* deviceId)
{
    return deviceId != nullptr && std::strncmp(talk.deviceId, deviceId, sizeof talk.deviceId) == 0;
}

}  // namespace

// Gives 8 for any talkRecord setting other than "0", and 7 otherwise, also when there are no
// settings. OnTalkResult and UpdateWindowStatusMarks compare the result with 8 to decide whether
// to call RecordTalk, so the number is both the mark drawn and the switch for recording.
int CManageDlg::TalkMarkValue() const
{
    // The talk marks tell whether the talk is being recorded.
    return settings != nullptr && settings->talkRecord != L"0" ? 8 : 7;
}

// Kind 1 is this view's own grid, 2 the map's pane, 3 the alarm centre's grid and 4 the map's
// popup. Any other kind, or a window that has not been created, gives a wrapper around a null
// handle, so callers test GetSafeHwnd before they draw.
CPaneluxctrl1 CManageDlg::GridOfKind(int gridKind)
{
    if (gridKind == 1)
        return CPaneluxctrl1(grid.GetSafeHwnd());
    CWnd* control = nullptr;
    if (CPictureDlg* map = context.GetWindow<CPictureDlg>(); map != nullptr && map->GetSafeHwnd() != nullptr)
        control = gridKind == 2 ? &map->videoPane : gridKind == 4 ? &map->popupVideo.grid : nullptr;
    if (CAlarmDlg* centre = context.GetWindow<CAlarmDlg>();
        gridKind == 3 && centre != nullptr && centre->GetSafeHwnd() != nullptr)
        control = &centre->videoGrid;
    return CPaneluxctrl1(control != nullptr ? control->GetSafeHwnd() : nullptr);
}

// The message is posted, not sent, so the tool handles it after the current work has returned and
// sees the talk state as it is by then. Without a tool window the message is dropped.
void CManageDlg::PostToBottomTool(UINT message)
{
    if (bottomTool != nullptr && bottomTool->GetSafeHwnd() != nullptr)
        bottomTool->PostMessage(message, reinterpret_cast<WPARAM>(this), 0);
}

// Sets one status mark on the panes that play the channel, whichever grid they belong to.
// anyPlaying is only ever set to true, so the caller must start it at false.
void CManageDlg::MarkChannelPanes(const char* deviceId, int channel, int kind, int value, bool* anyPlaying)
{
    std::vector<LogicStreamInfo> streams;
    context.OrganizationCache().GetChannelStreams(deviceId, channel, ORG_STREAM_ANY, streams);
    for (const LogicStreamInfo& stream : streams) {
        if (stream.state != 1)
            continue;
        // Set before the pane is looked up, so a playing stream counts even when its window lies
        // in no grid that GridOfKind can reach.
        if (anyPlaying != nullptr)
            *anyPlaying = true;
        const GridLocation location = FindGridOfWindow(stream.windowId);
        if (CPaneluxctrl1 target = GridOfKind(location.kind); target.GetSafeHwnd() != nullptr)
            target.SetWindowStatus(stream.windowId, kind, value, TRUE);
    }
}

void CManageDlg::OnVoiceTalk()
{
    ToggleTalkForWindow(grid.GetWindowHandle(GetSelectedWindow()));
    UpdateTalkItemsElsewhere();
}

// The talk belongs to the whole program, so a change made from one pane alters the talk item in
// the menus of the alarm centre, the map and the map's popup as well. Windows that are not created
// are passed over.
void CManageDlg::UpdateTalkItemsElsewhere()
{
    if (CAlarmDlg* centre = context.GetWindow<CAlarmDlg>(); centre != nullptr && centre->GetSafeHwnd() != nullptr)
        centre->UpdateVideoMenu();
    if (CPictureDlg* map = context.GetWindow<CPictureDlg>(); map != nullptr && map->GetSafeHwnd() != nullptr) {
        map->UpdateVideoMenu();
        if (map->popupVideo.GetSafeHwnd() != nullptr)
            map->popupVideo.UpdateVideoMenu();
    }
    UpdateWindowToolBar();
}

// Window 0 stands for no pane, and a pane without an active stream names no device, so both leave
// the talk untouched.
void CManageDlg::ToggleTalkForWindow(int windowId)
{
    if (windowId == 0)
        return;
    LogicStreamInfo playing{};
    if (context.OrganizationCache().GetWindowActiveStream(windowId, &playing) != 0)
        return;
    ToggleTalk(std::string(FieldText(playing.deviceId)).c_str(), playing.channel, windowId);
}

// Posts a start or stop request and returns 1 for a start, -1 otherwise. The outcome arrives later
// in OnTalkResult; until then a start leaves the state at opening and a stop leaves it zeroed. For
// example, while device A talks on channel 2, a toggle for device B, channel 0 posts a stop for A,
// then a start for B with kind 1, and returns 1.
int CManageDlg::ToggleTalk(const char* deviceId, int channel, int windowId)
{
    // Without a device there is nothing to toggle, and nothing of the running talk changes.
    if (deviceId == nullptr || *deviceId == '\0')
        return -1;
    COrganizationCache& cache = context.OrganizationCache();
    const bool taskPane = grid.GetWindowState(windowId) == 2;
    int result = -1;
    LogicCommand request = MakeLogicCommand(0);
    int talkChannel = channel;
    int deviceLevel = 1;
    if (SameTalkDevice(talk, deviceId)) {
        // A toggle of the talking device ends its talk; a channel talk ends as a channel talk, so
        // that the library is never handed a request without a code.
        request.code = LOGIC_CMD_STOP_TALK;
        // The stop has to name the channel the talk was opened on, not the one asked for. If a
        // channel talk runs on channel 3 and the toggle comes from a pane showing channel 5 of the
        // same device, channel 3 is stopped.
        if (!talk.wholeDevice) {
            deviceLevel = 0;
            talkChannel = talk.channel;
        }
        if (taskPane)
            PostToBottomTool(WM_TALK_STOPPED);
    } else {
        // A talk with another device is stopped before the new one is requested. Its kind, channel
        // and id must be read here, because the state is zeroed further down.
        if (talk.state == kTalkTalking) {
            LogicCommand stop = MakeLogicCommand(LOGIC_CMD_STOP_TALK);
            stop.kind = talk.wholeDevice ? 1 : 0;
            stop.channel = talk.channel;
            // One byte longer than a 32-character id and zeroed, so the copy is terminated even
            // when the stored field is full.
            char talkDevice[33] = {};
            std::memcpy(talkDevice, talk.deviceId, sizeof talk.deviceId);
            if (CFLDevice* device = cache.FindDevice(talkDevice))
                stop.wide32 = DeviceKindNumber(device->protocol);
            CopyFixedText(stop.deviceId, std::string_view(talkDevice));
            if (context.Corvex() != nullptr)
                context.Corvex()->PostCommand(&stop);
            if (taskPane)
                PostToBottomTool(WM_TALK_STOPPED);
        }
        // The talk takes the channel's sound.
        if (context.IsSoundOpen(deviceId, channel, SOUND_LIVE))
            context.CloseSound(SOUND_LIVE, deviceId, channel);
        request.code = LOGIC_CMD_START_TALK;
        // Remembers the pane the talk was started from; CheckTalkChannel ends the talk when it is
        // called with this window.
        talkWindowId = windowId;
        if (taskPane)
            PostToBottomTool(WM_TALK_STARTED);
        result = 1;
    }
    // Cleared only after both branches have read the old talk. On a start the device id stays
    // empty until OnTalkResult stores it, so only the opening state marks the request in progress.
    std::memset(&talk, 0, sizeof talk);
    if (request.code == LOGIC_CMD_START_TALK)
        talk.state = kTalkOpening;
    if (CFLDevice* device = cache.FindDevice(deviceId))
        request.wide32 = DeviceKindNumber(device->protocol);
    request.kind = deviceLevel;
    request.channel = talkChannel;
    CopyFixedText(request.deviceId, DeviceIdText(deviceId));
    if (context.Corvex() != nullptr)
        context.Corvex()->PostCommand(&request);
    return result;
}

// Opening is answered before the device is compared, because no id is stored yet; meanwhile every
// device and channel reads as opening. After that, channel -1 asks about a talk with the whole
// device and a number about a channel talk: during a whole-device talk, -1 gives the state and
// channel 2 gives 0.
int CManageDlg::GetTalkState(const char* deviceId, int channel)
{
    if (talk.state == kTalkOpening)
        return kTalkOpening;
    if (!SameTalkDevice(talk, deviceId))
        return 0;
    if ((channel == -1 && talk.wholeDevice) || (!talk.wholeDevice && channel == talk.channel))
        return talk.state;
    return 0;
}

// Settles the talk from the library's answer. A successful start stores device and channel, a
// failed start clears everything, a successful stop clears the state and the marks, and a failed
// stop puts back the state that was cleared when the stop was posted. The menus are refreshed in
// all four cases.
void CManageDlg::OnTalkResult(int deviceLevel, bool started, bool ok, const char* deviceId, int channel)
{
    if (deviceId == nullptr)
        return;
    const int mark = TalkMarkValue();
    if (started && ok) {
        talk.state = kTalkTalking;
        // Zeroed first because the copy brings no terminator; a shorter id would otherwise keep
        // the tail of the previous one.
        std::memset(talk.deviceId, 0, sizeof talk.deviceId);
        std::memcpy(talk.deviceId, deviceId, DeviceIdText(deviceId).size());
        talk.channel = channel;
        talk.wholeDevice = deviceLevel != 0;
        // A talk with the whole device takes the sound of any other channel.
        if (deviceLevel != 0)
            context.StopCurrentSound();
        bool playing = false;
        MarkChannelPanes(deviceId, channel, 4, mark, &playing);
        if (mark == 8)
            RecordTalk(deviceId, channel, playing);
    } else if (started) {
        std::memset(&talk, 0, sizeof talk);
        talkWindowId = 0;
        PostToBottomTool(WM_TALK_STOPPED);
    } else if (ok) {
        // A new talk being opened keeps its state and its pane.
        if (talk.state != kTalkOpening) {
            // When ToggleTalk moves the talk from device A to B, the stop result of A can arrive
            // while B is opening. Clearing then would lose B's state and the pane remembered for
            // it.
            std::memset(&talk, 0, sizeof talk);
            talkWindowId = 0;
        }
        MarkChannelPanes(deviceId, channel, 6, mark, nullptr);
        ICorvex* corvex = context.Corvex();
        // The channel counts as shown when either of its streams, 1 or 0, is open in the library.
        const bool shown = corvex != nullptr && (corvex->IsChannelStreamOpen(deviceId, channel, 1) ||
                                                 corvex->IsChannelStreamOpen(deviceId, channel, 0));
        LogicCommand video = MakeLogicCommand(shown ? LOGIC_CMD_TALK_WITH_VIDEO : LOGIC_CMD_TALK_NO_VIDEO);
        video.value = channel;
        CopyFixedText(video.deviceId, DeviceIdText(deviceId));
        context.PostLogicCommand(video);
    } else {
        // The stop failed: the talk goes on.
        talk.state = kTalkTalking;
        // ToggleTalk and CheckTalkChannel zero the state as soon as they post the stop, so it has
        // to be rebuilt from the arguments. They leave talkWindowId alone on a stop, so it needs
        // no repair here.
        std::memset(talk.deviceId, 0, sizeof talk.deviceId);
        std::memcpy(talk.deviceId, deviceId, DeviceIdText(deviceId).size());
        talk.channel = channel;
        talk.wholeDevice = deviceLevel != 0;
        PostToBottomTool(WM_TALK_STARTED);
    }
    UpdateTalkItemsElsewhere();
    if (ok == 0)
        return;
    // The platform servers learn that the talk started (6) or stopped (7).
    CTNLVMSOperate* operation = new CTNLVMSOperate;
    operation->sendType = started != 0 ? 6 : 7;
    if (operation->BuildXml() && context.Corvex() != nullptr) {
        const char* text = operation->GetXmlText();
        const std::size_t size = std::strlen(text) + 1;
        if (void* block = NewMemory(static_cast<int>(size))) {
            // The posted command carries its own copy of the text, terminator included, because
            // the operation is released at the end of this method.
            std::memcpy(block, text, size);
            LogicCommand notice = MakeLogicCommand(LOGIC_CMD_VMS_TALK);
            AttachHeapPart(notice.part1, block);
            context.Corvex()->PostCommand(&notice);
        }
    }
    operation->Release();
}

// Ends the running talk when its reason to go on has gone: a channel talk whose channel plays in
// no pane, a whole-device talk whose device state is 0, a forced end, or the pane it was started
// from. A windowId of 0 skips the pane test.
void CManageDlg::CheckTalkChannel(bool force, int windowId)
{
    if (talk.state != kTalkTalking)
        return;
    COrganizationCache& cache = context.OrganizationCache();
    char deviceId[33] = {};
    std::memcpy(deviceId, talk.deviceId, sizeof talk.deviceId);
    std::vector<LogicStreamInfo> streams;
    cache.GetChannelStreams(deviceId, talk.channel, ORG_STREAM_ANY, streams);
    const bool shown =
        std::any_of(streams.begin(), streams.end(), [](const LogicStreamInfo& s) { return s.state == 1; });
    const bool online = !talk.wholeDevice || cache.GetDeviceState(deviceId) != 0;
    // A whole-device talk outlives its pictures but not its pane. Started from window 7, it is
    // stopped by a call with window 7, while a call with window 9 leaves it running as long as the
    // device state is not 0.
    if ((!shown && !talk.wholeDevice) || force || !online || (windowId != 0 && windowId == talkWindowId)) {
        LogicCommand stop = MakeLogicCommand(LOGIC_CMD_STOP_TALK);
        if (talk.wholeDevice)
            stop.kind = 1;
        else
            stop.channel = talk.channel;
        if (CFLDevice* device = cache.FindDevice(deviceId)) {
            const std::string_view protocol(device->protocol, strnlen(device->protocol, sizeof device->protocol));
            stop.wide32 = protocol == "hik" || protocol == "kvhk" ? 1 : 0;
        }
        CopyFixedText(stop.deviceId, std::string_view(deviceId));
        if (context.Corvex() != nullptr)
            context.Corvex()->PostCommand(&stop);
        // The state is dropped without waiting for the result; OnTalkResult restores it if the
        // stop fails.
        std::memset(&talk, 0, sizeof talk);
        return;
    }
    ICorvex* corvex = context.Corvex();
    // Only a whole-device talk can get here with shown false, since a channel talk was stopped
    // above. The command goes out when the talk is being recorded and the library still has a
    // stream of the channel open.
    if (!shown && TalkMarkValue() == 8 && corvex != nullptr &&
        (corvex->IsChannelStreamOpen(deviceId, talk.channel, 1) ||
         corvex->IsChannelStreamOpen(deviceId, talk.channel, 0))) {
        LogicCommand video = MakeLogicCommand(LOGIC_CMD_TALK_WITH_VIDEO);
        video.value = talk.channel;
        video.wide40 = 1;
        CopyFixedText(video.deviceId, std::string_view(deviceId));
        context.PostLogicCommand(video);
    }
}

bool CManageDlg::MayTalkTo(const char* deviceId)
{
    CFLDevice* device = deviceId != nullptr ? context.OrganizationCache().FindDevice(deviceId) : nullptr;
    return device != nullptr && device->rights.flags[10] != 0;
}

// Gives the pane menu its audio check mark and the text and state of its talk item. Without the
// talk right the item reads StartVoiceTalk and is grayed; while a talk opens it reads
// VoiceTalkConning and is grayed; otherwise hasStreams decides whether it is enabled, with
// StopVoiceTalk as the text for the talking device.
void CManageDlg::UpdateTalkItems(bool hasStreams)
{
    CMenu* sub = paneMenu.GetSubMenu(0);
    char deviceId[33] = {};
    int channel = -1;
    GetWindowChannel(GetSelectedWindow(), deviceId, &channel);
    const bool soundOn = context.IsSoundOpen(deviceId, channel, SOUND_LIVE);
    if (sub != nullptr)
        sub->CheckMenuItem(ID_PANE_AUDIO, MF_BYCOMMAND | (soundOn ? MF_CHECKED : MF_UNCHECKED));
    const wchar_t* key = L"StartVoiceTalk";
    bool enabled = false;
    if (MayTalkTo(deviceId)) {
        if (talk.state == kTalkOpening) {
            key = L"VoiceTalkConning";
        } else {
            if (talk.state == kTalkTalking && SameTalkDevice(talk, deviceId))
                key = L"StopVoiceTalk";
            enabled = hasStreams;
        }
    }
    if (sub == nullptr)
        return;
    // ModifyMenu replaces the whole item, its state included, so the item is enabled or grayed
    // only afterwards.
    sub->ModifyMenu(ID_PANE_TALK, MF_BYCOMMAND | MF_STRING, ID_PANE_TALK, Translate(key));
    sub->EnableMenuItem(ID_PANE_TALK, MF_BYCOMMAND | (enabled ? MF_ENABLED : MF_GRAYED));
}

// Toggles the live sound of the channel playing in the current pane; an empty pane changes
// nothing.
void CManageDlg::OnAudio()
{
    const int windowId = grid.GetWindowHandle(grid.GetCurrentWindow());
    if (windowId == 0)
        return;
    LogicStreamInfo playing{};
    if (context.OrganizationCache().GetWindowActiveStream(windowId, &playing) != 0)
        return;
    const std::string deviceId(FieldText(playing.deviceId));
    if (context.IsSoundOpen(deviceId.c_str(), playing.channel, SOUND_LIVE))
        context.CloseSound(SOUND_LIVE, deviceId.c_str(), playing.channel);
    else
        context.OpenSound(windowId, deviceId.c_str(), playing.channel, SOUND_LIVE);
}

// With opened false it resets the pane's marks and needs no device. With opened true it only adds
// the marks that hold now and removes none, so a pane that changes its channel needs a call with
// false first, as OnVideoEvent does.
void CManageDlg::UpdateWindowStatusMarks(const char* deviceId, int windowId, int channel, bool opened, int gridKind)
{
    CPaneluxctrl1 target = GridOfKind(gridKind);
    if (!opened) {
        if (target.GetSafeHwnd() != nullptr)
            target.SetWindowStatus(windowId, 2, 1, FALSE);
        return;
    }
    if (deviceId == nullptr)
        return;
    ICorvex* corvex = context.Corvex();
    if (target.GetSafeHwnd() != nullptr && corvex != nullptr) {
        for (const int alarmType : {1, 3, 4}) {
            BYTE active = 0;
            // The alarm type doubles as the mark's value. A failed query is treated like an
            // inactive alarm and leaves the mark unset.
            if (corvex->GetAlarmActive(deviceId, channel, alarmType, &active, 1) == 0 && active != 0)
                target.SetWindowStatus(windowId, 1, alarmType, TRUE);
        }
        if (corvex->GetRecordState(deviceId, channel, 1) > 0)
            target.SetWindowStatus(windowId, 1, 5, TRUE);
    }
    // A pane opened in the middle of a talk gets the talk mark at once, but only for the talk's
    // own channel, even if the talk is with the whole device.
    if (talk.state == kTalkTalking && SameTalkDevice(talk, deviceId) && talk.channel == channel) {
        const int mark = TalkMarkValue();
        if (target.GetSafeHwnd() != nullptr)
            target.SetWindowStatus(windowId, 4, mark, TRUE);
        if (mark == 8)
            RecordTalk(deviceId, channel, true);
    }
}
