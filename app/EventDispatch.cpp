#include "EventDispatch.h"
#include "BottomToolDlg.h"

#include "CoreContext.h"
#include "InitLanguage.h"
#include "Translate.h"
#include "LoginMessages.h"
#include "ManageDlg.h"
#include "VelaVideoMonitorApp.h"
#include "alarm/centre/AlarmCentreEvents.h"
#include "alarm/engine/dialogs/AlarmPlanDlg.h"
#include "alarm/engine/dialogs/AlarmTvWnd.h"
#include "alarm/engine/dialogs/GlobalAlarmDlg.h"
#include "alarm/engine/dialogs/ConfigAlarmDlg.h"
#include "alarm/engine/dialogs/RelateAlarmDlg.h"
#include "tvwall/emap/MapEvents.h"
#include "alarm/centre/SearchAlarmDlg.h"
#include "corvex/LogicCodes.h"
#include "corvex/LogicCommand.h"
#include "corvex/iDmsAlarmKinds.h"

#include "devices/DevStateShowDlg.h"
#include "devices/DeviceState.h"
#include "devices/DeviceTreeDlg.h"
#include "devices/PtzControlDlg.h"
#include "live/TaskDlg.h"
#include "live/TaskRunner.h"
#include "model/SafeFileName.h"
#include "model/TNLAlarm.h"
#include "model/TNLVMSOperate.h"
#include "playback/PlaybackDlg.h"
#include "playback/SliceAnalyseDlg.h"
#include "playback/LocalFileSearchDlg.h"
#include "playback/VideoDownloadDlg.h"
#include "tvwall/DlgTvWall.h"
#include "tvwall/TvWallRecords.h"
#include "tvwall/TvWallWnd.h"
#include "users/LogTreeDlg.h"
#include "users/PasswordDlg.h"
#include "users/SoftUpdataDlg.h"
#include "win/Dialogs.h"
#include "win/Time.h"
#include "win/Utf.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

std::atomic<std::uint8_t> deviceListReceived{0};
std::int32_t initialDeviceListDone = 0;

// The device tree's slot, or the panel the main dialog created.
CDeviceTreeDlg* DeviceTree()
{
    CCoreContext* context = GetCoreContext();
    CDeviceTreeDlg* tree = context->GetWindow<CDeviceTreeDlg>();
    if (tree == nullptr && context->GetWindow<CManageDlg>() != nullptr)
        tree = context->GetWindow<CManageDlg>()->deviceTree;
    return tree != nullptr && tree->GetSafeHwnd() != nullptr ? tree : nullptr;
}

namespace {

CString NodeName(const char* name, std::size_t size)
{
    return CString(Utf8ToWide(FieldText(name, size)).c_str());
}

void FreeLibraryPart(std::int32_t& field)
{
    if (void* block = TakeHeapPart(field))
        DeleteMemory(block);
}

void PostLogEntry(const LogicCommand& entry)
{
    GetCoreContext()->PostLogicCommand(entry);
}

// Receivers reached through the context; each is used only once its window exists.
CManageDlg* MainDialog()
{
    CManageDlg* dialog = GetCoreContext()->GetWindow<CManageDlg>();
    return dialog != nullptr && dialog->GetSafeHwnd() != nullptr ? dialog : nullptr;
}

// A talk whose device went off line, or whose channel no pane shows any more, ends; then the sound.
void CheckTalkAndSound()
{
    if (CManageDlg* dialog = MainDialog())
        dialog->CheckTalkChannel(false, 0);
    GetCoreContext()->CheckSoundChannel();
}

// The device state list of the context slot, once its window exists.
CDeviceState* DeviceStateList()
{
    CDeviceState* list = GetCoreContext()->GetWindow<CDeviceState>();
    return list != nullptr && list->GetSafeHwnd() != nullptr ? list : nullptr;
}

// The device status panel of the context slot, once its window exists.
CDevStateShowDlg* DeviceStatusPanel()
{
    CDevStateShowDlg* panel = GetCoreContext()->GetWindow<CDevStateShowDlg>();
    return panel != nullptr && panel->GetSafeHwnd() != nullptr ? panel : nullptr;
}

// A registered window may not be made yet (the task editor is made when first opened).
void SendTo(CWnd* window, UINT message, WPARAM wParam = 0)
{
    if (window != nullptr && window->GetSafeHwnd() != nullptr)
        window->SendMessage(message, wParam, 0);
}

CPlaybackDlg* PlaybackPage()
{
    CPlaybackDlg* page = GetCoreContext()->GetWindow<CPlaybackDlg>();
    return page != nullptr && page->GetSafeHwnd() != nullptr ? page : nullptr;
}

CVideoDownloadDlg* DownloadPage()
{
    CVideoDownloadDlg* page = GetCoreContext()->GetWindow<CVideoDownloadDlg>();
    return page != nullptr && page->GetSafeHwnd() != nullptr ? page : nullptr;
}

CLocalFileSearchDlg* LocalFilePage()
{
    CLocalFileSearchDlg* page = GetCoreContext()->GetWindow<CLocalFileSearchDlg>();
    return page != nullptr && page->GetSafeHwnd() != nullptr ? page : nullptr;
}

// Downloads started, followed and stopped (509 to 511); the start's record block comes back to
// the page that sent it, or is freed here when the page is gone.
void DispatchDownloadEvent(LogicCommand& record)
{
    CVideoDownloadDlg* page = DownloadPage();
    if (page == nullptr) {
        if (record.code == LOGIC_CMD_START_DOWNLOAD)
            FreeLibraryPart(record.part1);
        return;
    }
    switch (record.code) {
    case LOGIC_CMD_START_DOWNLOAD:
        page->OnStartDownloadReply(record);
        break;
    case LOGIC_CMD_DOWNLOAD_PROGRESS:
        page->OnDownloadProgressReply(record);
        break;
    case LOGIC_CMD_STOP_DOWNLOAD:
        page->OnStopDownloadReply(record);
        break;
    default:
        break;
    }
}

CSearchAlarmDlg* SearchAlarmPage()
{
    CSearchAlarmDlg* page = GetCoreContext()->GetWindow<CSearchAlarmDlg>();
    return page != nullptr && page->GetSafeHwnd() != nullptr ? page : nullptr;
}

// The device tree and the main dialog learn of a new organisation; the download, search, alarm
// and task pages join here with their own issues.
void NotifyDeviceListChanged()
{
    if (CDeviceTreeDlg* tree = DeviceTree()) {
        tree->SendMessage(WM_DEVICE_LIST_CHANGED, 0, 0);
        tree->RebuildSearchIndex();
    }
    SendTo(MainDialog(), WM_DEVICE_LIST_CHANGED);
    SendTo(GetCoreContext()->GetWindow<CLogTreeDlg>(), WM_DEVICE_LIST_CHANGED);
    SendTo(GetCoreContext()->GetWindow<CTaskDlg>(), WM_DEVICE_LIST_CHANGED);
    SendTo(GetCoreContext()->GetWindow<CConfigAlarmDlg>(), WM_DEVICE_LIST_CHANGED);
    SendTo(GetCoreContext()->GetWindow<CRelateAlarmDlg>(), WM_DEVICE_LIST_CHANGED);
    SendTo(GetCoreContext()->GetWindow<CDlgTvWall>(), WM_DEVICE_LIST_CHANGED);
    // The playback and download pages rebuild their trees' search indexes with their trees.
    SendTo(PlaybackPage(), WM_DEVICE_LIST_CHANGED);
    SendTo(DownloadPage(), WM_DEVICE_LIST_CHANGED);
    SendTo(SearchAlarmPage(), WM_SEARCH_ALARM_DEVICE_LIST_CHANGED);
    if (CLocalFileSearchDlg* page = LocalFilePage()) {
        page->SendMessage(WM_DEVICE_LIST_CHANGED, 0, 0);
        page->RebuildSearchIndex();
    }
}

// Organisation refresh after event 103 (state 2, sub-state 0): nothing is told when the rebuild
// fails.
void RefreshOrganization()
{
    CCoreContext* context = GetCoreContext();
    if (context->OrganizationCache().RebuildForNotice() == -1)
        return;
    NotifyDeviceListChanged();
    CheckTalkAndSound();
    if (CManageDlg* dialog = MainDialog())
        dialog->RefreshWindowCaptions();
}

// The favourites and history pages' device icons: one device, or every one (null).
void UpdateFavoriteIcons(const char* deviceId)
{
    CCoreContext* context = GetCoreContext();
    if (context->GetWindow<CUserFavoriteDlg>() != nullptr &&
        context->GetWindow<CUserFavoriteDlg>()->GetSafeHwnd() != nullptr)
        context->GetWindow<CUserFavoriteDlg>()->UpdateOnlineIcons(deviceId);
    if (context->GetWindow<CUserHistoryDlg>() != nullptr &&
        context->GetWindow<CUserHistoryDlg>()->GetSafeHwnd() != nullptr)
        context->GetWindow<CUserHistoryDlg>()->UpdateOnlineIcons(deviceId);
}

void DeviceOnline(LogicCommand& record)
{
    SendTo(DeviceTree(), WM_DEVICE_STATE_TEXT, reinterpret_cast<WPARAM>(record.deviceId));
    SendTo(PlaybackPage(), WM_DEVICE_STATE_TEXT, reinterpret_cast<WPARAM>(record.deviceId));
    SendTo(DownloadPage(), WM_DEVICE_STATE_TEXT, reinterpret_cast<WPARAM>(record.deviceId));
    SendTo(LocalFilePage(), WM_DEVICE_STATE_TEXT, reinterpret_cast<WPARAM>(record.deviceId));
    SendTo(GetCoreContext()->GetWindow<CDlgTvWall>(), WM_DEVICE_STATE_TEXT, reinterpret_cast<WPARAM>(record.deviceId));
    const std::string deviceId(FieldText(record.deviceId, sizeof(record.deviceId)));
    UpdateFavoriteIcons(deviceId.c_str());
    CheckTalkAndSound();
    if (CManageDlg* dialog = MainDialog())
        dialog->RestoreDeviceMonitorState(deviceId.c_str());
    // A running task's panes whose camera was not reachable yet show it now, not at their next switch.
    if (TaskRunner* runner = GetCoreContext()->GetTaskRunner())
        runner->ReopenFailed(deviceId.c_str());
}

void DeviceOffline()
{
    SendTo(DeviceTree(), WM_CHANNEL_ICONS_REFRESH);
    SendTo(PlaybackPage(), WM_CHANNEL_ICONS_REFRESH);
    SendTo(DownloadPage(), WM_CHANNEL_ICONS_REFRESH);
    SendTo(LocalFilePage(), WM_CHANNEL_ICONS_REFRESH);
    UpdateFavoriteIcons(nullptr);
    CheckTalkAndSound();
}

void ServerState(LogicCommand& record)
{
    if (record.value == 1)
        SendTo(DeviceTree(), WM_SERVER_STATE_TEXT, reinterpret_cast<WPARAM>(record.deviceId));
    else
        SendTo(DeviceTree(), WM_SERVER_STATE_REFRESH);
    SendTo(MainDialog(), WM_DEVICE_LIST_CHANGED);
}

CSliceAnalyseDlg* SliceAnalysePage()
{
    CSliceAnalyseDlg* page = GetCoreContext()->GetWindow<CSliceAnalyseDlg>();
    return page != nullptr && page->GetSafeHwnd() != nullptr ? page : nullptr;
}

// The slice-analysis window's replies: 515 and 517 always, 502 to 506 of the windows it knows
// (502 and 506 name the window at 32, 503 and 504 at 12). False when the reply is not its own.
bool DispatchSliceEvent(const LogicCommand& record)
{
    CSliceAnalyseDlg* slice = SliceAnalysePage();
    if (slice == nullptr)
        return false;
    switch (record.code) {
    case LOGIC_CMD_SLICE_OPENED:
        slice->OnSliceOpenReply(record);
        return true;
    case LOGIC_CMD_HIDE_SLICE_ZOOM:
        slice->OnSlicePictureReply(record);
        return true;
    case LOGIC_CMD_START_PLAYBACK:
        if (slice->FindPlayHandle(static_cast<int>(record.wide32)) == 0)
            return false;
        slice->OnPlayRecordReply(record);
        return true;
    case LOGIC_CMD_PLAYBACK_POS:
        if (slice->FindPlayHandle(static_cast<int>(record.wide32)) == 0)
            return false;
        slice->OnPlayProgressReply(record);
        return true;
    case LOGIC_CMD_PAUSE_PLAYBACK:
        if (slice->FindPlayHandle(record.channel) == 0)
            return false;
        slice->OnPauseReply(record);
        return true;
    case LOGIC_CMD_STOP_PLAYBACK:
        if (slice->FindPlayHandle(record.channel) == 0)
            return false;
        slice->OnStopPlayReply(record);
        return true;
    default:
        return false;
    }
}

// Replies 502 to 506 of the playback page's panes, and 518 of its zoom window; the slice
// analysis takes the replies of its own windows first, then the zoom window the 502 and 504
// replies of its own pane.
void DispatchPlaybackEvent(LogicCommand& record)
{
    if (record.code == LOGIC_CMD_RETARGET_PLAYBACK) {
        // The zoom rectangle comes back with it; nothing else of it is needed.
        FreeLibraryPart(record.part1);
        return;
    }
    if (DispatchSliceEvent(record))
        return;
    if (CPlaybackForRoomDlg* zoom = GetCoreContext()->GetWindow<CPlaybackForRoomDlg>();
        zoom != nullptr && zoom->GetSafeHwnd()) {
        if (record.code == LOGIC_CMD_START_PLAYBACK &&
            zoom->OnPlaybackReply(static_cast<std::int32_t>(record.wide32), record.value, false))
            return;
        if (record.code == LOGIC_CMD_STOP_PLAYBACK && zoom->OnPlaybackReply(record.channel, record.value, true))
            return;
    }
    CPlaybackDlg* page = PlaybackPage();
    if (page == nullptr)
        return;
    switch (record.code) {
    case LOGIC_CMD_START_PLAYBACK:
        page->OnPlayRecordReply(record);
        page->MarkPaneForReply(record);
        break;
    case LOGIC_CMD_PAUSE_PLAYBACK:
        page->OnPauseReply(record);
        break;
    case LOGIC_CMD_STOP_PLAYBACK:
        page->OnStopPlayReply(record);
        page->MarkPaneForReply(record);
        break;
    case LOGIC_CMD_PLAYBACK_POS:
        page->OnPlayProgressReply(record);
        break;
    default:
        break;
    }
}

void VideoEvent(const LogicCommand& record)
{
    if (CManageDlg* dialog = MainDialog())
        dialog->OnVideoEvent(record);
}

void RecordingChanged(const LogicCommand& record, bool started)
{
    if (record.value != 0)
        return;
    CDeviceTreeDlg* tree = DeviceTree();
    if (tree == nullptr)
        return;
    const std::string deviceId(FieldText(record.deviceId, sizeof(record.deviceId)));
    if (started)
        tree->OnRecordStarted(deviceId.c_str(), record.channel);
    else
        tree->OnRecordStopped(deviceId.c_str(), record.channel);
}

void RecordMarksChanged(const LogicCommand& record)
{
    if (CManageDlg* dialog = MainDialog()) {
        const std::string deviceId(FieldText(record.deviceId, sizeof(record.deviceId)));
        dialog->UpdateRecordMarks(record.channel, deviceId.c_str(), 5);
    }
}

// The alarm engine holds its linkage while a talk runs; the main dialog keeps the talk state.
void TalkResult(const LogicCommand& record)
{
    CCoreContext* context = GetCoreContext();
    const bool started = record.code == LOGIC_CMD_START_TALK;
    if (record.value == 0) {
        if (started)
            context->AlarmEngine().OnTalkStarted();
        else
            context->AlarmEngine().OnTalkStopped();
    }
    if (CManageDlg* dialog = MainDialog()) {
        const std::string deviceId(FieldText(record.deviceId, sizeof(record.deviceId)));
        dialog->OnTalkResult(record.kind, started, record.value == 0, deviceId.c_str(), record.channel);
    }
    PostLogEntry(BuildTalkLogEntry(record, started ? LOGIC_CMD_LOG_START_TALK : LOGIC_CMD_LOG_STOP_TALK));
}

void ShowPendingBoardNotice(CVelaVideoMonitorApp* app)
{
    if (app == nullptr || app->pendingBoardNotice == -1)
        return;
    app->pendingBoardNotice = -1;
    MessageBoxW(app->logWindow, Translate(L"Board select is not right!").GetString(),
                Translate(L"System Prompt").GetString(), MB_ICONEXCLAMATION);
}

// Every event 402; the first one after start also runs the once-only steps.
void RefreshDeviceList()
{
    CCoreContext* context = GetCoreContext();
    deviceListReceived = 1;
    context->OrganizationCache().RebuildForNotice();
    NotifyDeviceListChanged();
    CheckTalkAndSound();
    CManageDlg* dialog = MainDialog();
    if (dialog != nullptr)
        dialog->RefreshWindowCaptions();
    if (initialDeviceListDone == 0) {
        initialDeviceListDone = 1;
        LoadSavedGridState();
        ShowPendingBoardNotice(GetVelaApp());
        CVelaVideoMonitorApp* app = GetVelaApp();
        if (dialog != nullptr && (app == nullptr || app->settings.startFullScreen == L"0"))
            dialog->LayoutRightColumn();
        if (CBottomToolDlg* toolbar = context->GetWindow<CBottomToolDlg>())
            toolbar->OnLoginCompleted();
        if (CDevStateShowDlg* status = DeviceStatusPanel()) {
            const LocalSettings defaults;
            const int* on = app != nullptr ? app->settings.stateSwitches : defaults.stateSwitches;
            status->ArrangeStateIcons(on[0] != 0, on[1] != 0, on[2] != 0, on[3] != 0, on[4] != 0);
        }
        if (app != nullptr)
            app->FirstDeviceListShown();
    }
    if (CDevStateShowDlg* status = DeviceStatusPanel())
        status->SetDevice(nullptr);
}

void ParseTunnelMessage(LogicCommand& record)
{
    const void* text = PeekHeapPart(record.part1);
    if (text == nullptr)
        return;
    const char* xml = static_cast<const char*>(text);
    CTNLProtocolBase* message = nullptr;
    switch (PeekCmdType(xml)) {
    case 1001:
        message = new CTNLAlarm;
        break;
    case 1002:
        message = new CTNLAlarmVerify;
        break;
    case 1500:
        message = new CTNLVMSOperate;
        break;
    default:
        break;
    }
    if (message != nullptr) {
        message->ParseXml(xml);
        message->Release();
    }
    FreeLibraryPart(record.part1);
}

const wchar_t* ResultKey(const LogicCommand& event)
{
    return event.value == 0 ? L"Success" : L"Fail";
}

} // namespace

void GetDeviceChannelNames(CString& deviceName, const char* nodeId, CString& channelName, int channel, int nodeKind)
{
    if (nodeId == nullptr)
        return;
    COrganizationCache& cache = GetCoreContext()->OrganizationCache();
    if (nodeKind == ORG_NAMES_IDMS) {
        CFLiDms* idms = cache.FindIDms(nodeId);
        if (idms == nullptr)
            return;
        deviceName = NodeName(idms->name, sizeof(idms->name));
        if (CFLiDmsChannel* node = cache.FindIDmsChannel(idms, channel))
            channelName = NodeName(node->name, sizeof(node->name));
        return;
    }
    if (nodeKind == ORG_NAMES_ALARM_HOST) {
        CFLAlarmHost* host = cache.FindAlarmHost(nodeId);
        if (host == nullptr)
            return;
        deviceName = NodeName(host->name, sizeof(host->name));
        if (CFLHostChannel* zone = cache.FindHostChannel(host, channel))
            channelName = NodeName(zone->name, sizeof(zone->name));
        return;
    }
    CFLDevice* device = cache.FindDevice(nodeId);
    if (device == nullptr)
        return;
    deviceName = NodeName(device->name, sizeof(device->name));
    if (FieldText(device->deviceType, sizeof(device->deviceType)) == "IPC") {
        channelName = deviceName;
    } else if (nodeKind == ORG_NAMES_ALARM_INPUT) {
        if (CFLAlarm* input = cache.FindDeviceAlarm(device, channel))
            channelName = NodeName(input->name, sizeof(input->name));
    } else if (CFLChannel* node = cache.FindDeviceChannel(device, channel)) {
        channelName = NodeName(node->name, sizeof(node->name));
    }
}

LogicCommand BuildRecordLogEntry(const LogicCommand& event, int logCode)
{
    LogicCommand entry = MakeLogicCommand(logCode);
    entry.value = event.value == 0 ? 0 : 1;
    entry.channel = 1;
    entry.wide32 = event.channel;
    std::memcpy(entry.deviceId, event.deviceId, sizeof(entry.deviceId));
    const CString text = Translate(logCode == LOGIC_CMD_LOG_START_RECORD ? L"Start Record" : L"End Record") +
                         Translate(ResultKey(event)) + L" " + Translate(L"Path") + L":" +
                         ShownPath(Utf8ToWide(FieldText(event.secondText, sizeof(event.secondText))).c_str());
    SetOperationLogText(entry, WideToUtf8(text.GetString()));
    return entry;
}

LogicCommand BuildTalkLogEntry(const LogicCommand& event, int logCode)
{
    LogicCommand entry = MakeLogicCommand(logCode);
    entry.value = event.value == 0 ? 0 : 1;
    std::memcpy(entry.deviceId, event.deviceId, sizeof(entry.deviceId));
    CString deviceName = Translate(L"Nothing");
    CString channelName = Translate(L"Nothing");
    const std::string deviceId(FieldText(event.deviceId, sizeof(event.deviceId)));
    GetDeviceChannelNames(deviceName, deviceId.c_str(), channelName, 0, ORG_NAMES_CHANNEL);
    const CString text = Translate(logCode == LOGIC_CMD_LOG_START_TALK ? L"StartTalk" : L"StopTalk") +
                         Translate(ResultKey(event)) + L" " + Translate(L"Device") + L":" + deviceName;
    SetOperationLogText(entry, WideToUtf8(text.GetString()));
    return entry;
}

LogicCommand BuildArmStateLogEntry(const LogicCommand& event)
{
    const int kind = event.value;
    LogicCommand entry = MakeLogicCommand(LOGIC_CMD_LOG_ARM_STATE);
    entry.value = kind;
    entry.channel = event.channel;
    entry.wide32 = event.wide32;
    std::memcpy(entry.deviceId, event.deviceId, sizeof(entry.deviceId));

    CString kindText;
    switch (kind) {
    case 1:
        kindText = Translate(L"Video Lose");
        break;
    case 2:
        kindText = Translate(L"OuterAlarm");
        break;
    case 3:
        kindText = Translate(L"Motion Detect");
        break;
    case 4:
        kindText = Translate(L"VideoCover");
        break;
    case 7:
        kindText = Translate(L"DisconAlarm");
        break;
    case 8:
        kindText = Translate(L"HostAlarm");
        break;
    default:
        if (kind >= 100)
            kindText = Translate(iDmsAlarmKeyByCode(kind));
        break;
    }
    const CString armText = Translate(event.channel == 1 ? L"AlarmArm" : L"AlarmDisArm");
    const int nodeKind = kind == 8     ? ORG_NAMES_ALARM_HOST
                         : kind >= 100 ? ORG_NAMES_IDMS
                         : kind == 2   ? ORG_NAMES_ALARM_INPUT
                                       : ORG_NAMES_CHANNEL;
    const int channel = static_cast<int>(event.wide32);
    CString deviceName = Translate(L"Nothing");
    CString channelName = Translate(L"Nothing");
    const std::string deviceId(FieldText(event.deviceId, sizeof(event.deviceId)));
    GetDeviceChannelNames(deviceName, deviceId.c_str(), channelName, channel, nodeKind);
    CString text = kindText + armText + L" " + Translate(L"Device") + L":" + deviceName;
    if (kind != 8)
        text += CString(L" ") + Translate(L"Channel") + L":" + channelName;
    SetOperationLogText(entry, WideToUtf8(text.GetString()));
    return entry;
}

// A device or iDms alarm becomes an alarm item of the alarm engine, which matches it with the armed
// tasks and runs their linkage. iDms alarms report no end, so each one counts as a start.
tagAlarmCmd AlarmItemFromEvent(const LogicCommand& event, bool idms, std::time_t receiveTime)
{
    tagAlarmCmd item;
    item.type = ALARM_ITEM_ALARM;
    item.a = event.value;
    item.b = idms ? ALARM_STATE_STARTED : event.channel;
    const std::string source(FieldText(event.deviceId, sizeof(event.deviceId)));
    std::memcpy(item.firstText, source.data(), std::min(source.size(), sizeof(item.firstText) - 1));
    // The alarm centre's entry of the same alarm is named by the same time text.
    std::tm now{};
    PlatformLocalTime(receiveTime, &now);
    char time[64];
    const int length = std::snprintf(time, sizeof(time), "%04d-%02d-%02d %02d:%02d:%02d", now.tm_year + 1900,
                                     now.tm_mon + 1, now.tm_mday, now.tm_hour, now.tm_min, now.tm_sec);
    std::memcpy(item.secondText, time, std::clamp<std::size_t>(length, 0, sizeof(item.secondText) - 1));
    item.channel = static_cast<std::int32_t>(event.wide32);
    item.mode = ALARM_MODE_DEVICE;
    item.sourceKind = idms ? ALARM_SOURCE_IDMS : static_cast<std::int32_t>(event.wide40);
    return item;
}

bool IsOrganizationNotice(const LogicCommand& record)
{
    return record.code == LOGIC_CMD_DEVICE_LIST_CHANGED ||
           (record.code == LOGIC_CMD_ORGANIZATION_READY && record.value == 2 && record.channel == 0);
}

void DispatchLogicEvent(LogicCommand& record)
{
    CCoreContext* context = GetCoreContext();
    // Organisation notices queued behind this event are copied for while it is handled.
    context->OrganizationCache().CopyAhead();
    switch (record.code) {
    case LOGIC_CMD_LOGIN:
        if (context->LoginWindow() != nullptr && IsWindow(context->LoginWindow()))
            SendMessageW(context->LoginWindow(), WM_LOGIN_RESULT, static_cast<WPARAM>(record.value), 0);
        break;
    case LOGIC_CMD_ORGANIZATION_READY:
        // The log stores the library's records from the first organisation notice after login
        // on: before it, their devices cannot be named.
        if (CVelaVideoMonitorApp* app = GetVelaApp(); app != nullptr && app->loggedIn)
            app->organizationReady = true;
        if (IsOrganizationNotice(record)) {
            RefreshOrganization();
            if (CDeviceState* list = DeviceStateList())
                list->RebuildDeviceList();
            if (context->GetWindow<CPTZControlDlg>() != nullptr)
                context->GetWindow<CPTZControlDlg>()->OnDeviceStateChanged();
        } else if (record.value == 1 && record.channel == 2) {
            context->PostLogicCommand(MakeLogicCommand(LOGIC_CMD_TVWALL_DATA));
        }
        break;
    case LOGIC_CMD_USER_DELETED:
        if (record.value == 2)
            NotifyUserDeleted();
        break;
    case LOGIC_CMD_DEVICE_LIST_CHANGED:
        RefreshDeviceList();
        if (CDeviceState* list = DeviceStateList())
            list->RebuildDeviceList();
        if (context->GetWindow<CPTZControlDlg>() != nullptr)
            context->GetWindow<CPTZControlDlg>()->OnDeviceStateChanged();
        DispatchAlarmCentreEvent(context->GetWindow<CAlarmDlg>(), record, PlatformTime());
        break;
    case LOGIC_CMD_DEVICE_STATE:
        if (record.value == 1)
            DeviceOnline(record);
        else
            DeviceOffline();
        if (CDeviceState* list = DeviceStateList()) {
            const std::string deviceId(FieldText(record.deviceId, sizeof(record.deviceId)));
            if (record.value == 1)
                list->UpdateDeviceOnline(deviceId.c_str());
            else
                list->RefreshOnlineIcons();
        }
        if (context->GetWindow<CPTZControlDlg>() != nullptr)
            context->GetWindow<CPTZControlDlg>()->OnDeviceStateChanged();
        DispatchAlarmCentreEvent(context->GetWindow<CAlarmDlg>(), record, PlatformTime());
        break;
    case LOGIC_CMD_SERVER_STATE:
        ServerState(record);
        break;
    case LOGIC_CMD_OPEN_VIDEO:
        // Requests of the pop-up zoom window (kind 16) and answers carrying a list are not the
        // grids' own.
        if (record.part1 == 0 && record.kind != 16)
            VideoEvent(record);
        // The alarm centre takes the answers for its own panes.
        DispatchAlarmCentreEvent(context->GetWindow<CAlarmDlg>(), record, PlatformTime());
        break;
    case LOGIC_CMD_TASK_SWITCH:
        VideoEvent(record);
        break;
    case LOGIC_CMD_CLOSE_VIDEO:
    case LOGIC_CMD_STREAM_STATUS:
        if (record.kind != 16)
            VideoEvent(record);
        break;
    case LOGIC_CMD_START_LOCAL_RECORD:
    case LOGIC_CMD_START_PLAN_RECORD:
        RecordingChanged(record, true);
        RecordMarksChanged(record);
        PostLogEntry(BuildRecordLogEntry(record, LOGIC_CMD_LOG_START_RECORD));
        break;
    case LOGIC_CMD_STOP_LOCAL_RECORD:
    case LOGIC_CMD_STOP_PLAN_RECORD:
        RecordingChanged(record, false);
        RecordMarksChanged(record);
        PostLogEntry(BuildRecordLogEntry(record, LOGIC_CMD_LOG_STOP_RECORD));
        break;
    case LOGIC_CMD_START_TALK:
    case LOGIC_CMD_STOP_TALK:
        TalkResult(record);
        break;
    case LOGIC_CMD_ARM_STATE:
        PostLogEntry(BuildArmStateLogEntry(record));
        break;
    case LOGIC_CMD_TVWALL_CHANGED:
        context->PostLogicCommand(MakeLogicCommand(LOGIC_CMD_TVWALL_DATA));
        break;
    // Lists and texts the library handed over: their receivers read them first, once they exist.
    case LOGIC_CMD_DEVICE_ALARM: {
        // One time for the engine's item and the alarm centre's entry.
        const std::time_t now = PlatformTime();
        context->PostAlarmItem(AlarmItemFromEvent(record, false, now));
        // External inputs and disconnections have no pane of their own to mark.
        if (record.value != 2 && record.value != 7) {
            if (CManageDlg* dialog = MainDialog()) {
                const std::string deviceId(FieldText(record.deviceId, sizeof(record.deviceId)));
                dialog->UpdateRecordMarks(static_cast<int>(record.wide32), deviceId.c_str(), record.value);
            }
        }
        if (CDeviceState* list = DeviceStateList(); list != nullptr && record.value != 7) {
            const std::string deviceId(FieldText(record.deviceId, sizeof(record.deviceId)));
            list->UpdateAlarmIcon(deviceId.c_str(), static_cast<int>(record.wide32), record.channel == 1 ? 1 : 0,
                                  record.value);
        }
        DispatchAlarmCentreEvent(context->GetWindow<CAlarmDlg>(), record, now);
        break;
    }
    case LOGIC_CMD_IDMS_ALARM: {
        const std::time_t now = PlatformTime();
        context->PostAlarmItem(AlarmItemFromEvent(record, true, now));
        const CString key = DispatchIDmsAlarmRecord(context->GetWindow<CAlarmDlg>(), record, now);
        FreeLibraryPart(record.part1);
        DispatchIDmsAlarmLinkage(context->GetWindow<CAlarmDlg>(), record, key, now);
        break;
    }
    case LOGIC_CMD_ALARM_CENTRE_NOTICE:
        DispatchAlarmCentreEvent(context->GetWindow<CAlarmDlg>(), record, PlatformTime());
        break;
    case LOGIC_CMD_ALARM_LINKAGE_REPORT:
    case LOGIC_CMD_ALARM_LINKAGE_LAST:
        // The alarm centre pops up before the report is handled and its camera block freed.
        DispatchAlarmCentreEvent(context->GetWindow<CAlarmDlg>(), record, PlatformTime());
        FreeLibraryPart(record.part1);
        break;
    case LOGIC_CMD_PTZ_EXTENDED:
    case LOGIC_CMD_PRESET_LIST:
    case LOGIC_CMD_CRUISE_CONFIG:
    case LOGIC_CMD_CRUISE_RESULT:
        DispatchPtzEvent(context->GetWindow<CPTZControlDlg>(), record);
        FreeLibraryPart(record.part1);
        break;
    case LOGIC_CMD_DEVICE_INFO_LIST:
        // The record's size comes with it; without one nothing of it is read.
        if (CDeviceState* list = DeviceStateList(); list != nullptr && record.part2 > 0)
            list->ShowStreamQuality(PeekHeapPart(record.part1), static_cast<std::size_t>(record.part2));
        FreeLibraryPart(record.part1);
        break;
    case LOGIC_CMD_DEVICE_STATUS:
        // The status of the device the panel asked for; a late answer for another is dropped.
        if (CDevStateShowDlg* status = DeviceStatusPanel(); status != nullptr && record.part2 > 0) {
            const std::string deviceId(FieldText(record.deviceId, sizeof(record.deviceId)));
            if (deviceId.empty() || status->IsDeviceShown(deviceId.c_str()))
                status->ShowDeviceState(PeekHeapPart(record.part1), static_cast<std::size_t>(record.part2), 1);
        }
        FreeLibraryPart(record.part1);
        break;
    case LOGIC_CMD_START_ZOOM:  // the zoom window's rectangle, back from the library
        FreeLibraryPart(record.part1);
        break;
    case LOGIC_CMD_TVWALL_DATA:
        // The walls of the VMS servers, as a text; the picture windows load a wall afresh next time.
        if (record.value == 0) {
            if (const void* text = PeekHeapPart(record.part1))
                ParseTvWallText(static_cast<const char*>(text), SharedTvWalls());
            if (context->GetWindow<CTvWallWnd>() != nullptr)
                context->GetWindow<CTvWallWnd>()->ForgetWall();
            if (CAlarmTvWnd* picture = context->GetWindow<CAlarmTvWnd>())
                picture->ForgetShownWall();
            if (CAlarmOutTvWnd* picture = context->GetWindow<CAlarmOutTvWnd>())
                picture->ForgetShownWall();
        }
        FreeLibraryPart(record.part1);
        break;
    case LOGIC_CMD_TVWALL_PICTURE:
        // By the asking window's kind: 1 the send dialog's picture, 2 and 3 the alarm
        // configuration's wall pictures.
        if (record.part1 == kTvWallPictureKind && context->GetWindow<CTvWallWnd>() != nullptr &&
            context->GetWindow<CTvWallWnd>()->GetSafeHwnd() != nullptr)
            context->GetWindow<CTvWallWnd>()->OnPictureDownloaded(record.kind, record.value);
        if (CAlarmTvWnd* picture = context->GetWindow<CAlarmTvWnd>();
            record.part1 == kAlarmTvPictureKind && picture != nullptr && picture->GetSafeHwnd() != nullptr)
            picture->OnPictureDownloaded(record.kind, record.value);
        if (CAlarmOutTvWnd* picture = context->GetWindow<CAlarmOutTvWnd>();
            record.part1 == kAlarmOutTvPictureKind && picture != nullptr && picture->GetSafeHwnd() != nullptr)
            picture->OnPictureDownloaded(record.kind, record.value);
        break;
    case LOGIC_CMD_QUERY_RECORDS:
        // The playback page takes (and frees the items of) its own replies only.
        if (CPlaybackDlg* page = PlaybackPage())
            page->OnSearchRecordsReply(record);
        if (CVideoDownloadDlg* page = DownloadPage())
            page->OnSearchRecordsReply(record);
        if (CSliceAnalyseDlg* slice = SliceAnalysePage())
            slice->OnSearchRecordsReply(record);
        DispatchAlarmCentreEvent(context->GetWindow<CAlarmDlg>(), record, PlatformTime());
        break;
    case LOGIC_CMD_START_PLAYBACK:
    case LOGIC_CMD_PAUSE_PLAYBACK:
    case LOGIC_CMD_STOP_PLAYBACK:
    case LOGIC_CMD_PLAYBACK_POS:
    case LOGIC_CMD_RETARGET_PLAYBACK:
        DispatchPlaybackEvent(record);
        break;
    case LOGIC_CMD_START_DOWNLOAD:
    case LOGIC_CMD_STOP_DOWNLOAD:
    case LOGIC_CMD_DOWNLOAD_PROGRESS:
        DispatchDownloadEvent(record);
        break;
    case LOGIC_CMD_SLICE_OPENED:
    case LOGIC_CMD_HIDE_SLICE_ZOOM:
        DispatchSliceEvent(record);
        break;
    case LOGIC_CMD_ALARM_HOST_STATE:
    case LOGIC_CMD_IDMS_STATE:
    case LOGIC_CMD_ALARM_HOST_ALARM:
    case LOGIC_CMD_ALARM_EVENT:
    case LOGIC_CMD_ALARM_LINKAGE_STEP:
    case LOGIC_CMD_ALARM_LINKAGE_DONE:
    case LOGIC_CMD_ALARM_SOURCE_UPDATE:
    case LOGIC_CMD_ALARM_PACKAGE_IMPORTED:
    case LOGIC_CMD_ALARM_STATE_CHANGED:
    case LOGIC_CMD_ALARM_RELATION_EVENT:
        if (CDeviceState* list = DeviceStateList(); list != nullptr && record.code == LOGIC_CMD_ALARM_STATE_CHANGED)
            list->RefreshAlarmIcons();
        DispatchAlarmCentreEvent(context->GetWindow<CAlarmDlg>(), record, PlatformTime());
        break;
    case LOGIC_CMD_TUNNEL_MESSAGE:
        ParseTunnelMessage(record);
        break;
    // The engine saved the tasks: the task dialog marks its copies saved, the alarm centre lists
    // them.
    case LOGIC_CMD_ALARM_TASKS_SAVED:
        if (CConfigAlarmDlg* tasks = context->GetWindow<CConfigAlarmDlg>();
            tasks != nullptr && tasks->GetSafeHwnd() != nullptr)
            tasks->ReloadTaskCombo();
        DispatchAlarmCentreEvent(context->GetWindow<CAlarmDlg>(), record, PlatformTime());
        break;
    // The engine loaded or saved the plans: the plan dialog shows them again or marks its copies saved.
    case LOGIC_CMD_ALARM_PLANS_LOADED:
    case LOGIC_CMD_ALARM_PLANS_SAVED:
        if (CAlarmPlanDlg* plans = context->GetWindow<CAlarmPlanDlg>();
            plans != nullptr && plans->GetSafeHwnd() != nullptr) {
            if (record.code == LOGIC_CMD_ALARM_PLANS_LOADED)
                plans->RefreshLists();
            else
                plans->ReloadPlanCombo();
        }
        if (record.code == LOGIC_CMD_ALARM_PLANS_SAVED)
            DispatchAlarmCentreEvent(context->GetWindow<CAlarmDlg>(), record, PlatformTime());
        break;
    // The engine saved the global settings: their dialog's Save and OK work again.
    case LOGIC_CMD_ALARM_GLOBAL_SAVED:
        if (CGlobalAlarmDlg* globals = context->GetWindow<CGlobalAlarmDlg>(); globals != nullptr)
            globals->OnSettingsSaved();
        break;
    // An alarm task or plan started or stopped: the toolbar's alarm menu marks it.
    case LOGIC_CMD_ALARM_CONFIG_STATE:
    case LOGIC_CMD_ALARM_PLAN_STATE:
        if (CBottomToolDlg* toolbar = context->GetWindow<CBottomToolDlg>())
            toolbar->MarkAlarmMenuItems(record.value, record.channel);
        break;
    // The device clock asked and set from the device tree's menu.
    case LOGIC_CMD_GET_DEVICE_TIME:
        if (CDeviceTreeDlg* tree = DeviceTree())
            tree->OnDeviceTimeReply(record);
        break;
    case LOGIC_CMD_TIME_SYNC:
        if (CDeviceTreeDlg* tree = DeviceTree())
            tree->OnVerifyTimeReply(record);
        break;
    // The administration library's device login test answered.
    case LOGIC_CMD_ADMIN_DEVICE_LOGIN:
        if (CManageDlg* manage = context->GetWindow<CManageDlg>())
            manage->OnAdminDeviceLoginResult(record.kind, record.value, record.channel,
                                             static_cast<int>(record.wide32));
        break;
    case LOGIC_CMD_CHANGE_PASSWORD:
        if (context->GetWindow<CPasswordDlg>() != nullptr)
            context->GetWindow<CPasswordDlg>()->OnModifyResult(record.value);
        break;
    // The update dialog's download: its outcome and each file fetched.
    case LOGIC_CMD_SOFTWARE_UPDATE:
        if (context->GetWindow<CSoftUpdataDlg>() != nullptr)
            context->GetWindow<CSoftUpdataDlg>()->OnUpdateResult(record.value, record.channel);
        break;
    case LOGIC_CMD_UPDATE_PROGRESS:
        if (context->GetWindow<CSoftUpdataDlg>() != nullptr)
            context->GetWindow<CSoftUpdataDlg>()->OnUpdateProgress(record);
        break;
    case LOGIC_CMD_FACE_DETECT_START:
    case LOGIC_CMD_FACE_DETECT_STOP:
        if (record.value == 0 && context->GetWindow<CManageDlg>() != nullptr &&
            context->GetWindow<CManageDlg>()->GetSafeHwnd() != nullptr) {
            context->GetWindow<CManageDlg>()->UpdateWindowToolBar();
            context->GetWindow<CManageDlg>()->ShowFacePanel(record);
        }
        break;
    case LOGIC_CMD_FACE_RESULT:
        if (record.value == 0 && context->GetWindow<CManageDlg>() != nullptr &&
            context->GetWindow<CManageDlg>()->GetSafeHwnd() != nullptr)
            context->GetWindow<CManageDlg>()->OnFaceDetected(record);
        break;
    case LOGIC_CMD_LOCAL_RECORD_PATH_WRONG:
        MessageBoxW(nullptr, Translate(L"The path is wrong!").GetString(), Translate(L"System Prompt").GetString(),
                    MB_ICONEXCLAMATION | MB_OK);
        break;
    case LOGIC_CMD_MAP_DOWNLOAD:
        // The map takes the document; without the map window it is only freed.
        DispatchMapEvent(context->GetWindow<CPictureDlg>(), record);
        FreeLibraryPart(record.part1);
        return;
    default:
        // Unknown codes, and the program's own 1524 and unlisted 15xx notices, leave no trace.
        break;
    }
    // The electronic map's routes: after the alarm engine's item and the alarm centre.
    DispatchMapEvent(context->GetWindow<CPictureDlg>(), record);
}
