/*
 * Turns the library's stream events into what the operator sees and what depends on a picture.
 * OnVideoEvent finds the grid and pane of a record's window, then, by the record's code, passes
 * the result to the log, the device tree, the pane's idle picture, its marks and its caption. The
 * main grid also has recordings stopped and the task runner informed; the map and alarm grids go
 * through SetOtherPaneIdle. When a stream closes or ends, the talk and the sound are checked as
 * well. RefreshWindowCaptions rebuilds the captions from the library's list of streams without any
 * event.
 */
#include <cstring>

#include "CoreContext.h"
#include "EventDispatch.h"
#include "InitLanguage.h"
#include "Translate.h"
#include "ManageDlg.h"
#include "devices/DeviceState.h"

#include "devices/PtzControlDlg.h"
#include "corvex/LogicCodes.h"
#include "corvex/LogicCommand.h"
#include "devices/DeviceTreeDlg.h"
#include "live/TaskRunner.h"
#include "alarm/centre/AlarmDlg.h"
#include "tvwall/emap/PictureDlg.h"
#include "win/Utf.h"

namespace {

// The device id of a record: at most its field, never past it.
std::string VideoRecordDeviceId(const LogicCommand& record)
{
    return std::string(record.deviceId, strnlen(record.deviceId, sizeof record.deviceId));
}

// A name field of an organisation node, in the ANSI code page.
CString NodeText(const char* field, std::size_t size)
{
    return CString(Utf8ToWide(std::string_view(field, strnlen(field, size))).c_str());
}

// The texts are keys for Translate. A null result makes WriteVideoLog write no entry for that
// grid.
const wchar_t* GridLogText(int kind)
{
    switch (kind) {
    case 1: return L"Main window";
    case 2: return L"Map window";
    case 3: return L"Relate window";
    case 4: return L"Full map window";
    default: return nullptr;
    }
}

}  // namespace

// Logs the start or stop of a live picture, both as fields and as a readable sentence. The entry's
// value is reduced to 0 for success and 1 for any error code.
void CManageDlg::WriteVideoLog(const LogicCommand& record, int code, int gridKind, int index)
{
    const wchar_t* gridText = GridLogText(gridKind);
    if (gridText == nullptr)
        return;
    LogicCommand entry = MakeLogicCommand(code);
    entry.value = record.value == 0 ? 0 : 1;
    entry.channel = record.channel;
    entry.wide32 = index;
    entry.wide40 = gridKind;
    const std::string deviceId = VideoRecordDeviceId(record);
    CopyFixedText(entry.deviceId, deviceId);

    // Both names start as the word for nothing, so the sentence stays readable if the lookup finds
    // no name.
    CString deviceName = Translate(L"Nothing");
    CString channelName = deviceName;
    GetDeviceChannelNames(deviceName, deviceId.c_str(), channelName, record.channel, ORG_NAMES_CHANNEL);
    CString paneNumber;
    // The sentence counts panes from 1 while the entry's wide32 keeps the index from 0: index 3 of
    // the main grid is written as pane 4.
    paneNumber.Format(L"%d", index + 1);
    // Any code other than the start code is worded as a stop.
    const CString text = Translate(code == LOGIC_CMD_LOG_START_REALPLAY ? L"StartRealPlay" : L"StopRealPlay") +
                         Translate(record.value == 0 ? L"Success" : L"Fail") + L" " + Translate(L"Device") + L":" +
                         deviceName + L" " + Translate(L"Channel") + L":" + channelName + L" " +
                         Translate(gridText) + paneNumber;
    SetOperationLogText(entry, WideToUtf8(text.GetString()));
    context.PostLogicCommand(entry);
}

// The first two refreshes run before the pane is looked up, so they happen even for a window that
// belongs to no grid; such a record then ends at kind 0. A record value of 0 means success for the
// open and close results.
void CManageDlg::OnVideoEvent(const LogicCommand& record)
{
    // The library has changed the window's streams by the time their result arrives.
    UpdateRemoteKeys();
    FollowSelectedPaneForPtz();
    const int windowId = static_cast<int>(record.wide40);
    const GridLocation location = FindGridOfWindow(windowId);
    if (location.kind == 0)
        return;
    const int kind = location.kind;
    const int index = location.index;
    const std::string deviceId = VideoRecordDeviceId(record);
    const bool success = record.value == 0;

    switch (record.code) {
    case LOGIC_CMD_OPEN_VIDEO:
        WriteVideoLog(record, LOGIC_CMD_LOG_START_REALPLAY, kind, index);
        if (kind == 1) {
            if (deviceTree != nullptr)
                deviceTree->OnOpenVideoResult(record);
            if (success)
                grid.SetWindowIdle(index, FALSE);
            if (success && deviceStateWindow != nullptr)
                deviceStateWindow->OnChannelVideoChanged(deviceId.c_str(), 1, record.channel);
            else if (TaskRunner* runner = context.GetTaskRunner())
                runner->ClearWindowPending(windowId);
            // The one place a failed open is told: in its pane, which no longer shows the picture
            // of what played there before (a task's previous camera) under the new caption.
            if (!success) {
                grid.SetWindowIdle(index, TRUE);
                ShowOpenFailure(record);
                if (TaskRunner* runner = context.GetTaskRunner())
                    runner->OpenFailed(windowId, deviceId.c_str(), record.channel);
            }
        }
        // The alarm centre takes its own open results from the dispatcher.
        if (kind == 3 && deviceTree != nullptr)
            deviceTree->OnOpenVideoResult(record);
        if (kind >= 2 && kind <= 4)
            SetOtherPaneIdle(kind, index, !success);
        if (kind <= 4) {
            // The call with true only adds marks, so the marks of the stream that played here
            // before are cleared first.
            UpdateWindowStatusMarks(deviceId.c_str(), windowId, record.channel, false, kind);
            UpdateWindowStatusMarks(deviceId.c_str(), windowId, record.channel, true, kind);
            UpdateWindowCaption(deviceId.c_str(), record.channel, windowId, true, kind);
        }
        break;
    // A switch ends one camera of a task so that the next can follow. Unlike a close it writes no
    // log entry and does not set the pane idle.
    case LOGIC_CMD_TASK_SWITCH:
        if (kind == 1) {
            if (deviceTree != nullptr)
                deviceTree->OnCloseVideoResult(record);
            StopRecordOnClose(deviceId.c_str(), record.channel);
        }
        if (kind <= 4) {
            UpdateWindowStatusMarks(deviceId.c_str(), windowId, record.channel, false, kind);
            UpdateWindowCaption(deviceId.c_str(), record.channel, windowId, false, kind);
        }
        break;
    case LOGIC_CMD_CLOSE_VIDEO:
        WriteVideoLog(record, LOGIC_CMD_LOG_STOP_REALPLAY, kind, index);
        if (kind == 1) {
            if (deviceTree != nullptr)
                deviceTree->OnCloseVideoResult(record);
            // The recording belongs to the picture in the main grid and ends with it; closes in
            // the other grids leave it running.
            StopRecordOnClose(deviceId.c_str(), record.channel);
            if (ptzPanel != nullptr)
                ptzPanel->OnChannelClosed(deviceId.c_str(), record.channel);
            if (deviceStateWindow != nullptr)
                deviceStateWindow->OnChannelVideoChanged(deviceId.c_str(), 0, record.channel);
            // A close that leaves the pane to the stream replacing it keeps its picture.
            if (record.part1 == 0) {
                grid.SetWindowIdle(index, TRUE);
                grid.RefreshWindow(index);
            }
        }
        if (kind == 3 && deviceTree != nullptr)
            deviceTree->OnCloseVideoResult(record);
        if (kind >= 2 && kind <= 4)
            SetOtherPaneIdle(kind, index, true);
        if (kind <= 4) {
            // Passing the window ends a talk started from this pane, even a whole-device talk that
            // would survive the loss of its picture.
            CheckTalkChannel(false, windowId);
            context.CheckSoundChannel();
            UpdateWindowStatusMarks(deviceId.c_str(), windowId, record.channel, false, kind);
            UpdateWindowCaption(deviceId.c_str(), record.channel, windowId, false, kind);
        }
        break;
    case LOGIC_CMD_STREAM_STATUS:
        // Value 3 is handled like a close, but without a log entry and without telling the PTZ
        // panel or the device state window. Value 2 brings the pane back from idle, and value 1
        // only writes the pause text into it.
        if (record.value == 3) {
            if (kind == 1) {
                if (deviceTree != nullptr)
                    deviceTree->OnCloseVideoResult(record);
                StopRecordOnClose(deviceId.c_str(), record.channel);
                grid.SetWindowIdle(index, TRUE);
                grid.RefreshWindow(index);
            }
            if (kind >= 2 && kind <= 4)
                SetOtherPaneIdle(kind, index, true);
            if (kind <= 4) {
                UpdateWindowStatusMarks(deviceId.c_str(), windowId, record.channel, false, kind);
                UpdateWindowCaption(deviceId.c_str(), record.channel, windowId, false, kind);
                CheckTalkChannel(false, windowId);
                context.CheckSoundChannel();
            }
        } else if (record.value == 2) {
            if (kind == 1)
                grid.SetWindowIdle(index, FALSE);
            else if (kind <= 4)
                SetOtherPaneIdle(kind, index, false);
        } else if (record.value == 1) {
            ShowTextInWindow(windowId, Translate(L"Pause video stream"));
        }
        break;
    default:
        break;
    }
}

// Does for the map, its popup and the alarm centre what OnVideoEvent does directly on the main
// grid, then refreshes the video menu of the window that owns the pane. Callers pass kinds 2 to 4,
// so whatever is neither 3 nor 2 is the popup.
void CManageDlg::SetOtherPaneIdle(int gridKind, int index, bool idle)
{
    CPaneluxctrl1 target = GridOfKind(gridKind);
    if (target.GetSafeHwnd() == nullptr)
        return;
    // The map's panes are one-pane grids.
    const int pane = gridKind == 3 ? index : 0;
    target.SetWindowIdle(pane, idle ? TRUE : FALSE);
    // Only a pane that turns idle is redrawn here, to remove the last picture.
    if (idle)
        target.RefreshWindow(pane);
    if (gridKind == 3) {
        if (CAlarmDlg* centre = context.GetWindow<CAlarmDlg>(); centre != nullptr && centre->GetSafeHwnd() != nullptr)
            centre->UpdateVideoMenu();
    } else if (CPictureDlg* map = context.GetWindow<CPictureDlg>(); map != nullptr && map->GetSafeHwnd() != nullptr) {
        if (gridKind == 2)
            map->UpdateVideoMenu();
        else
            map->popupVideo.UpdateVideoMenu();
    }
}

// Clearing a caption needs only the window, so it is done before the device is looked at and works
// for a null or unknown device. If the window is not in the given grid, nothing changes.
void CManageDlg::UpdateWindowCaption(const char* deviceId, int channel, int windowId, bool opened, int gridKind)
{
    CPaneluxctrl1 target = GridOfKind(gridKind);
    const int index = target.GetSafeHwnd() != nullptr ? target.GetWindowIndex(windowId) : -1;
    if (index < 0)
        return;
    if (!opened) {
        target.SetWindowCaption(windowId, L"", FALSE);
        return;
    }
    if (deviceId == nullptr)
        return;
    COrganizationCache& cache = context.OrganizationCache();
    CFLDevice* device = cache.FindDevice(deviceId);
    if (device == nullptr)
        return;
    CString name;
    // A camera is captioned with its own name, other devices with the name of the channel. A
    // device or channel missing from the cache leaves the caption as it was.
    if (device->IsCamera()) {
        name = NodeText(device->name, sizeof device->name);
    } else {
        CFLChannel* node = cache.FindDeviceChannel(device, channel);
        if (node == nullptr)
            return;
        name = NodeText(node->name, sizeof node->name);
    }
    target.SetWindowCaption(windowId, PaneCaption(index, name), TRUE);
}

// Rewrites the captions of the playing panes in all grids, for use when names or the caption
// format have changed while no stream event follows.
void CManageDlg::RefreshWindowCaptions()
{
    ICorvex* corvex = context.Corvex();
    if (corvex == nullptr)
        return;
    LogicStreamInfo* list = nullptr;
    int count = 0;
    // The list is handed over by the library and must be freed here with DeleteMemory on every
    // path, also when the call fails after allocating it.
    if (corvex->GetAllStreams(&list, &count) < 0) {
        if (list != nullptr)
            DeleteMemory(list);
        return;
    }
    for (int i = 0; i < count && list != nullptr; ++i) {
        if (list[i].state != 1)
            continue;
        const GridLocation location = FindGridOfWindow(list[i].windowId);
        if (location.kind == 0)
            continue;
        // The zeroed buffer is longer than the record's field, so an id that fills the field is
        // still terminated.
        char deviceId[33] = {};
        std::memcpy(deviceId, list[i].deviceId, sizeof list[i].deviceId);
        UpdateWindowCaption(deviceId, list[i].channel, list[i].windowId, true, location.kind);
    }
    if (list != nullptr)
        DeleteMemory(list);
}

// Stops the local recording of a channel whose picture has gone. If the library reports no
// recording, nothing is posted and the list of manual recordings is left alone.
void CManageDlg::StopRecordOnClose(const char* deviceId, int channel)
{
    if (deviceId == nullptr || context.Corvex() == nullptr ||
        context.Corvex()->GetRecordState(deviceId, channel, 1) <= 0)
        return;
    LogicCommand request = MakeLogicCommand(LOGIC_CMD_STOP_LOCAL_RECORD);
    request.value = channel;
    request.wide32 = 0;
    CopyFixedText(request.deviceId, deviceId);
    context.Corvex()->PostCommand(&request);
    // The entry is dropped when the stop is posted, without waiting for its result. Channel and
    // device must both match, so closing channel 2 of a recorder keeps the entry for its channel
    // 3.
    std::erase_if(manualRecords,
                  [&](const ManualRecord& record) { return record.channel == channel && record.deviceId == deviceId; });
}
