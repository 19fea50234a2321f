// Pane commands of the main grid that act on the selected pane's channel: the snapshot and the
// video-colour dialog.

#include "CoreContext.h"
#include "InitLanguage.h"
#include "Translate.h"
#include "ManageDlg.h"
#include "TaskEditors.h"
#include "BottomToolDlg.h"
#include "corvex/LogicCodes.h"
#include "corvex/LogicCommand.h"
#include "devices/DeviceTreeDlg.h"
#include "devices/PtzControlDlg.h"
#include "devices/RemoteDlg.h"
#include "model/FLChannel.h"
#include "model/FLDevice.h"
#include "model/FLOrganization.h"
#include "model/SafeFileName.h"
#include "skin/ColorDlg.h"
#include "win/Files.h"
#include "win/Time.h"
#include "win/Utf.h"

#include <algorithm>
#include <cstring>
#include <ctime>

namespace {

// A name field of an organisation node, in the ANSI code page.
CString FieldName(const char* field, std::size_t size)
{
    // The bytes are decoded as UTF-8. strnlen stops at the array size, so a name that fills its
    // field without a terminating zero is not read past the end.
    return CString(Utf8ToWide(std::string_view(field, strnlen(field, size))).c_str());
}

// The same field passed through SafeFileNamePart, for use as part of a file name. Text meant only
// for display, such as the colour dialog's title, takes FieldName directly.
CString SafeField(const char* field, std::size_t size)
{
    return SafeFileNamePart(FieldName(field, size));
}

// A folder that exists, or that could be made.
bool FolderReady(const CString& path)
{
    // A plain file with this name has attributes but no directory bit, so it falls through to
    // CreateDirectoryW, which then fails.
    const DWORD attributes = GetFileAttributesW(path);
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0)
        return true;
    // CreateDirectoryW makes only the last level of a path and fails when its parent is missing. A
    // deeper path must therefore be made level by level from the top, as PrepareDayFolder does.
    return CreateDirectoryW(path, nullptr) != 0;
}

}  // namespace

// Builds department(id)_device(deviceId)_picture_HHMMSS.bmp. With names that need no cleaning,
// department Gate with id 7, recorder NVR with id A1 and channel Door number 3 at 09:05:02 give
// "Gate(7)_NVR(A1)_Door(3)_090502.bmp". The date is left out because the day folder carries it.
CString SnapshotFileName(const CFLDepartment& department, const CFLDevice& device, const CFLChannel* channel,
                         const SYSTEMTIME& now)
{
    CString picture;
    // A camera stands for its own picture, with the fixed number 0. For another device without a
    // channel the picture part stays empty; OnCatchPicture returns before that case can arise.
    if (device.IsCamera())
        picture = SafeField(device.name, sizeof device.name) + L"(0)";
    else if (channel != nullptr)
        picture.Format(L"%s(%d)", SafeField(channel->name, sizeof channel->name).GetString(), channel->number);
    CString name;
    name.Format(L"%s(%d)_%s(%s)_%s_%02d%02d%02d.bmp", SafeField(department.name, sizeof department.name).GetString(),
                department.departmentId, SafeField(device.name, sizeof device.name).GetString(),
                SafeField(device.deviceId, sizeof device.deviceId).GetString(), picture.GetString(), now.wHour,
                now.wMinute, now.wSecond);
    return name;
}

bool CManageDlg::PrepareDayFolder(const CString& root, const SYSTEMTIME& now, CString& dayFolder)
{
    CString day;
    day.Format(L"%04d%02d%02d", now.wYear, now.wMonth, now.wDay);
    const CString user = SafeFileNamePart(settings != nullptr ? settings->userName : CString());
    const CString userFolder = root + L"\\" + user;
    dayFolder = userFolder + L"\\" + day;
    // The order matters: each test may create the level the next one needs, and the first failure
    // stops the rest. An empty root is refused first, since the joined path would otherwise begin
    // with a backslash.
    if (!root.IsEmpty() && FolderReady(root) && FolderReady(userFolder) && FolderReady(dayFolder))
        return true;
    MessageBox(Translate(L"The path is wrong!"), Translate(L"System Prompt"), MB_ICONEXCLAMATION);
    return false;
}

// Saves the selected pane's picture and posts a log entry for the attempt, whether it worked or
// not. The returns before the capture post no entry.
void CManageDlg::OnCatchPicture()
{
    SYSTEMTIME now{};
    GetLocalTime(&now);
    CString dayFolder;
    if (!PrepareDayFolder(settings != nullptr ? settings->picturePath : CString(), now, dayFolder))
        return;
    char deviceId[32] = {};
    int channel = -1;
    // When the pane plays nothing, GetWindowChannel leaves the zeroed buffer as an empty string
    // and the channel at -1, so the lookup below runs with an empty id.
    GetWindowChannel(GetSelectedWindow(), deviceId, &channel);
    COrganizationCache& cache = context.OrganizationCache();
    CFLDevice* device = cache.FindDevice(deviceId);
    if (device == nullptr)
        return;
    // The file name needs the department's name and id. The cast gives null both for a missing
    // parent and for a parent of another node type.
    auto* department = dynamic_cast<CFLDepartment*>(cache.GetParentNode(device));
    if (department == nullptr)
        return;
    CFLChannel* channelNode = device->IsCamera() ? nullptr : cache.FindDeviceChannel(device, channel);
    if (!device->IsCamera() && channelNode == nullptr)
        return;
    const CString path = dayFolder + L"\\" + SnapshotFileName(*department, *device, channelNode, now);
    const std::string path8 = WideToUtf8(path.GetString());
    // The library takes the path in a 1024-byte field: a longer one is refused, never cut.
    if (path8.size() >= 1024) {
        MessageBox(Translate(L"The path is wrong!"), Translate(L"System Prompt"), MB_ICONEXCLAMATION);
        return;
    }
    // A capture result of 0 means success. Without a Corvex object the capture counts as failed
    // and is still logged.
    const bool taken =
        context.Corvex() != nullptr &&
        context.Corvex()->CapturePlaybackPicture(grid.GetWindowHandle(GetSelectedWindow()), path8.c_str()) == 0;
    LogicCommand entry = MakeLogicCommand(LOGIC_CMD_LOG_CAPTURE_PICTURE);
    // In this log entry the channel field carries the result, 0 for taken and 1 for failed; the
    // real channel number travels in wide32.
    entry.channel = taken ? 0 : 1;
    entry.wide32 = channel;
    std::memcpy(entry.deviceId, device->deviceId, strnlen(device->deviceId, sizeof device->deviceId - 1));
    const CString text = Translate(L"CatchPIC") + Translate(taken ? L"Success" : L"Fail") + L" " + Translate(L"Path") +
                         L":" + ShownPath(path);
    SetOperationLogText(entry, WideToUtf8(text.GetString()));
    context.PostLogicCommand(entry);
}

namespace {

std::tm BrokenDown(const SYSTEMTIME& now)
{
    std::tm fields{};
    // std::tm counts years from 1900 and months from 0, so March 2024 becomes 124 and 2. The
    // weekday and day of the year stay 0 and are not worked out.
    fields.tm_year = now.wYear - 1900;
    fields.tm_mon = now.wMonth - 1;
    fields.tm_mday = now.wDay;
    fields.tm_hour = now.wHour;
    fields.tm_min = now.wMinute;
    fields.tm_sec = now.wSecond;
    return fields;
}

// The file of a local or talk recording; empty when the path does not fit the request's field,
// which the splitter's path maker would cut and so lose the extension.
std::string RecordingPath(const CString& dayFolder, const LocalRecordNames& names, const char* deviceId,
                          const SYSTEMTIME& now, char extensionLast)
{
    const CString safeId = SafeFileNamePart(CString(Utf8ToWide(deviceId).c_str()));
    std::string path = LocalRecordSplitter::RecordFilePath(dayFolder.GetString(), names,
                                                           WideToUtf8(safeId.GetString()).c_str(), BrokenDown(now));
    if (path.size() < 4 || path.compare(path.size() - 4, 4, ".dav") != 0)
        return {};
    // Only the last letter changes: 'v' keeps ".dav" for a local recording, 't' makes ".dat" for a
    // talk recording.
    path.back() = extensionLast;
    return path;
}

}  // namespace

// One command both starts and stops. The channel playing in the selected pane is looked up in
// manualRecords: an entry found there is stopped and removed, otherwise a recording is started and
// added. The key is device and channel, not the pane, so a recording begun in one pane can be
// stopped from another that plays the same channel.
void CManageDlg::OnRecord()
{
    const int windowId = grid.GetWindowHandle(GetSelectedWindow());
    if (windowId == 0)
        return;
    SYSTEMTIME now{};
    GetLocalTime(&now);
    const CString root = settings != nullptr ? settings->recordPath : CString();
    CString dayFolder;
    if (!PrepareDayFolder(root, now, dayFolder))
        return;
    LogicStreamInfo playing{};
    if (context.OrganizationCache().GetWindowActiveStream(windowId, &playing) != 0)
        return;
    const std::string deviceId(FieldText(playing.deviceId));
    // Made on first use and shared with RecordTalk. Each splitter is given a raw pointer to this
    // host, so the host must outlive the entries in manualRecords.
    if (recordHost == nullptr)
        recordHost = std::make_unique<ContextLocalRecordHost>(context);
    LocalRecordNames names;
    if (!recordHost->GetRecordNames(deviceId.c_str(), playing.channel, names))
        return;
    const std::string path = RecordingPath(dayFolder, names, deviceId.c_str(), now, 'v');
    if (path.empty()) {
        MessageBox(Translate(L"The path is wrong!"), Translate(L"System Prompt"), MB_ICONEXCLAMATION);
        return;
    }
    // Two channel numbers are in use. The commands and the splitter take this one, 0 for an IPC
    // and the names' channel number otherwise, while manualRecords is searched and filled with
    // playing.channel.
    const int channel = names.deviceType == "IPC" ? 0 : names.channelNumber;
    // _wtoi gives 0 for text that does not begin with a number, the same value as when there are
    // no settings.
    const int minutes = settings != nullptr ? _wtoi(settings->recordMinutes) : 0;
    const auto running = std::find_if(manualRecords.begin(), manualRecords.end(), [&](const ManualRecord& entry) {
        return entry.channel == playing.channel && entry.deviceId == deviceId;
    });
    if (running != manualRecords.end()) {
        context.PostLogicCommand(LocalRecordSplitter::BuildLocalRecordCommand(LOGIC_CMD_STOP_LOCAL_RECORD, channel,
                                                                              minutes, deviceId.c_str(), path));
        // Erasing the entry also destroys the splitter it owns.
        manualRecords.erase(running);
        return;
    }
    context.PostLogicCommand(LocalRecordSplitter::BuildLocalRecordCommand(LOGIC_CMD_START_LOCAL_RECORD, channel,
                                                                          minutes, deviceId.c_str(), path));
    auto splitter = std::make_unique<LocalRecordSplitter>(recordHost.get());
    splitter->dayTime = PlatformTime();
    // The splitter gets the user's folder, without the day, unlike the path in the start command
    // above.
    splitter->SetRecordPath((root + L"\\" + SafeFileNamePart(settings != nullptr ? settings->userName : CString()))
                                .GetString());
    splitter->recordChannel = channel;
    splitter->recordMinutes = minutes;
    // At most one byte less than the field is copied, so a long id cannot overwrite the field's
    // last byte.
    std::memcpy(splitter->recordDeviceId, deviceId.data(), std::min(deviceId.size(), sizeof splitter->recordDeviceId - 1));
    splitter->paneWindowId = windowId;
    splitter->Start();
    // The list takes ownership and keeps the splitter alive after this method returns, until the
    // stop branch erases it.
    manualRecords.push_back({deviceId, playing.channel, std::move(splitter)});
}

// Unlike OnRecord, this keeps no list: the caller says whether to start or stop. Both cases go
// through the same folder, name and path steps, and the path is built from the present time in
// both.
void CManageDlg::RecordTalk(const char* deviceId, int channel, bool start)
{
    if (deviceId == nullptr || *deviceId == '\0')
        return;
    SYSTEMTIME now{};
    GetLocalTime(&now);
    CString dayFolder;
    if (!PrepareDayFolder(settings != nullptr ? settings->talkPath : CString(), now, dayFolder))
        return;
    if (recordHost == nullptr)
        recordHost = std::make_unique<ContextLocalRecordHost>(context);
    LocalRecordNames names;
    if (!recordHost->GetRecordNames(deviceId, channel, names))
        return;
    const std::string path = RecordingPath(dayFolder, names, deviceId, now, 't');
    if (path.empty()) {
        MessageBox(Translate(L"The path is wrong!"), Translate(L"System Prompt"), MB_ICONEXCLAMATION);
        return;
    }
    const int minutes = settings != nullptr ? _wtoi(settings->recordMinutes) : 0;
    context.PostLogicCommand(LocalRecordSplitter::BuildLocalRecordCommand(
        start ? LOGIC_CMD_START_TALK_RECORD : LOGIC_CMD_STOP_TALK_RECORD, channel, minutes, deviceId, path));
}

// Reads the channel's recording state once, then marks every pane that plays the channel, in
// whichever grid it lies.
void CManageDlg::UpdateRecordMarks(int channel, const char* deviceId, int value)
{
    if (deviceId == nullptr || context.Corvex() == nullptr)
        return;
    // Only a positive answer counts as recording and gives kind 3; zero and negative answers give
    // 0.
    const int kind = context.Corvex()->GetRecordState(deviceId, channel, 1) > 0 ? 3 : 0;
    std::vector<LogicStreamInfo> streams;
    context.OrganizationCache().GetChannelStreams(deviceId, channel, ORG_STREAM_ANY, streams);
    for (const LogicStreamInfo& stream : streams) {
        if (stream.state != 1)
            continue;
        // The pane's present window state is read and passed back with the new mark. A grid
        // without a window is skipped.
        if (CPaneluxctrl1 target = GridOfKind(FindGridOfWindow(stream.windowId).kind); target.GetSafeHwnd() != nullptr)
            target.SetWindowStatus(stream.windowId, kind, value, target.GetWindowState(stream.windowId));
    }
}

void CManageDlg::ApplyOsdStyle(long textColor, long bandColor, long size, long position, long enabled)
{
    // These are the four grid kinds FindGridOfWindow searches; the zoom window, kind 5, is not
    // among them.
    for (const int kind : {1, 2, 4, 3})
        if (CPaneluxctrl1 target = GridOfKind(kind); target.GetSafeHwnd() != nullptr)
            target.SetOsdStyle(textColor, bandColor, size, position, enabled);
}

void SendIntervalAndBound(ICorvex* corvex, int interval, int bound)
{
    if (corvex == nullptr)
        return;
    LogicCommand record = MakeLogicCommand(LOGIC_CMD_TIME_SYNC);
    // The record's general fields are reused: value carries the interval and channel carries the
    // bound.
    record.value = interval;
    record.channel = bound;
    corvex->PostCommand(&record);
}

void CManageDlg::SendPtzToSelectedWindow(int first, int second, int code)
{
    const int windowId = grid.GetWindowHandle(GetSelectedWindow());
    if (ptzPanel == nullptr || windowId == 0 || !ptzPanel->IsWindowStreamActive(windowId))
        return;
    // The keyboard steers the camera: a running task must not move the pane meanwhile.
    if (bottomTool != nullptr && bottomTool->GetSafeHwnd() != nullptr)
        bottomTool->SendMessage(WM_TASK_HOLD_PTZ, reinterpret_cast<WPARAM>(this), 0);
    // SendMessage returns only after the bottom tool has handled the hold, so the hold comes
    // before the camera command is posted.
    std::vector<LogicStreamInfo> streams;
    context.OrganizationCache().GetWindowStreams(windowId, streams);
    for (const LogicStreamInfo& stream : streams) {
        if (stream.state != 1)
            continue;
        LogicCommand record = MakeLogicCommand(code);
        record.value = first;
        record.channel = stream.channel;
        record.wide32 = second;
        record.wide40 = ptzPanel->PtzSpeed();
        // The whole array is copied, terminator included, so the record's field must be at least
        // as long as the stream's.
        std::memcpy(record.deviceId, stream.deviceId, sizeof stream.deviceId);
        if (context.Corvex() != nullptr)
            context.Corvex()->PostCommand(&record);
        // Only the first playing stream gets the command, even if the pane has others.
        return;
    }
}

void CManageDlg::OnSaveToTask()
{
    if (taskEditors != nullptr)
        taskEditors->OpenSaveToTask(this);
}

// Opens the colour dialog for the selected pane's channel. The dialog belongs to the device tree
// and is reused, so each opening sets its target, title and closed mark again before loading the
// colours.
void CManageDlg::OnVideoColor()
{
    if (deviceTree == nullptr)
        return;
    char deviceId[32] = {};
    int channel = -1;
    GetWindowChannel(GetSelectedWindow(), deviceId, &channel);
    COrganizationCache& cache = context.OrganizationCache();
    CFLDevice* device = cache.FindDevice(deviceId);
    if (device == nullptr)
        return;
    CString title = FieldName(device->name, sizeof device->name);
    if (!device->IsCamera()) {
        CFLChannel* channelNode = cache.FindDeviceChannel(device, channel);
        if (channelNode == nullptr)
            return;
        // A recorder NVR with channel Door gives the title "NVR(Door)"; a camera shows its own
        // name alone.
        title += L"(" + FieldName(channelNode->name, sizeof channelNode->name) + L")";
    }
    CColorDlg& dialog = deviceTree->colorDlg;
    // The count is the dialog field's size, so that field must not be longer than the 32-byte
    // local buffer read here.
    std::memcpy(dialog.deviceId, deviceId, sizeof dialog.deviceId);
    dialog.channel = channel;
    // The window is created on the first opening; later calls find its handle and skip the
    // creation.
    if (dialog.GetSafeHwnd() == nullptr && !dialog.Create(CColorDlg::IDD, nullptr))
        return;
    dialog.SetWindowText(title);
    dialog.CenterWindow(this);
    dialog.ShowWindow(SW_SHOW);
    dialog.closed = 0;
    dialog.LoadVideoColor();
}
