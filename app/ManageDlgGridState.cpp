// The monitor state of the main grid: what it showed when the operator left, written for the next
// login, and brought back pane by pane once the history page is ready and the devices are on line.

#include "BottomToolDlg.h"
#include "CoreContext.h"
#include "ManageDlg.h"
#include "VelaVideoMonitorApp.h"
#include "devices/UserHistoryDlg.h"
#include "live/ScreenDlg.h"
#include "live/TaskRunner.h"
#include "model/FLChannel.h"
#include "model/FLDevice.h"
#include "model/OrganizationCache.h"
#include "model/XMLMonitorScheme.h"
#include "win/Utf.h"

#include <cstdlib>
#include <cstring>

namespace {

// Panes above this hold no saved channels: a config keeps 64 windows.
constexpr int kSavedPanes = 64;

}  // namespace

// One instance serves the whole process, built on the first call. LoadSavedGridState fills it, and
// the restore methods of the dialog read it later, so all of them must go through this reference.
PendingGridRestore& PendingGridState()
{
    static PendingGridRestore pending;
    return pending;
}

// Assigning a fresh object puts each field back to its default, including fields added later.
void PendingGridRestore::Clear()
{
    *this = PendingGridRestore();
}

// The ids rise with the position in the list, not with the count itself: 9 panes give 4721 and 10
// give 4722. A count that is not listed, such as 0 or 1, falls back to 4717.
int RestoreLayoutCommand(int count)
{
    switch (count) {
    case 4:
        return 4718;
    case 6:
        return 4719;
    case 8:
        return 4720;
    case 9:
        return 4721;
    case 10:
        return 4722;
    case 13:
        return 4723;
    case 16:
        return 4724;
    case 20:
        return 4725;
    case 25:
        return 4726;
    case 36:
        return 4727;
    case 64:
        return 4728;
    case 100:
        return 4729;
    default:
        return 4717;
    }
}

// Reads the first config only, and leaves pending as it was when there is none. The values are
// copied out, so the pending restore does not hang on the state object, whose configs
// SaveGridState clears.
void TakeGridState(XMLMonitorScheme& state, PendingGridRestore& pending)
{
    XMLConfig* config = state.FirstConfig();
    if (config == nullptr)
        return;
    // 1 and 2 are the run types SaveGridState writes for a task and a project. With any other type
    // the run fields of pending stay unset.
    if (config->type == 1 || config->type == 2) {
        pending.runType = config->type;
        pending.runName = std::string(FieldText(config->name));
        pending.runId = config->id;
    }
    pending.layoutCount = config->num;
    pending.firstPane = config->wndNO;
    // Two bounds apply: windowCount keeps the index inside the config, and kSavedPanes caps what
    // is taken over.
    for (int pane = 0; pane < config->windowCount && pane < kSavedPanes; ++pane) {
        std::vector<SavedGridChannel> channels;
        if (XMLWindow* window = config->windows[pane]) {
            for (const XMLChannel* channel : window->Channels()) {
                SavedGridChannel saved;
                saved.deviceId = std::string(FieldText(channel->deviceId));
                saved.id = channel->id;
                saved.subStream = channel->subStream;
                saved.timeSpan = channel->timeSpan;
                saved.presetPos = channel->presetPos;
                saved.no = channel->no;
                saved.devType = channel->devType;
                channels.push_back(std::move(saved));
            }
        }
        // A pane without a window or channels still gets an entry with an empty list, so readers
        // must test for empty before calling front().
        pending.panes[pane] = std::move(channels);
    }
}

void LoadSavedGridState()
{
    // Each login fills the pending restore afresh.
    PendingGridState().Clear();
    CVelaVideoMonitorApp* app = GetVelaApp();
    if (app == nullptr)
        return;
    const int choice = app->MonitorStateChoice();
    // With choice 0 the pending restore stays empty after the Clear above, and the restore methods
    // then find no pane to queue.
    if (choice == 0)
        return;
    app->LoadMonitorState(app->monitorState, choice);
    TakeGridState(app->monitorState, PendingGridState());
}

// Rebuilds the application's monitor state from the live grid: first the name of the run, then one
// config with the channels of each pane, then the writing.
void CManageDlg::SaveGridState()
{
    CVelaVideoMonitorApp* app = GetVelaApp();
    if (app == nullptr)
        return;
    // The task or plan that runs comes back with the state, under its own name.
    std::string name = "MonitorState";
    std::uint32_t runId = 0;
    int runType = 0;
    if (bottomTool != nullptr) {
        if (XMLMonitorScheme* plan = bottomTool->UserPlan()) {
            const std::string task = WideToUtf8(bottomTool->directTaskName.GetString());
            const std::string project = WideToUtf8(bottomTool->runningPlanName.GetString());
            // A task found in the plan wins. The project is looked up only when the task name is
            // empty or unknown, and with neither the name stays "MonitorState" with id 0 and type
            // 0.
            if (XMLTask* found = task.empty() ? nullptr : plan->FindTask(task.c_str())) {
                name = task;
                runId = found->id;
                runType = 1;
            } else if (XMLProject* running = project.empty() ? nullptr : plan->FindProject(project.c_str())) {
                name = project;
                runId = running->id;
                runType = 2;
            }
        }
    }
    XMLMonitorScheme& state = app->monitorState;
    // Old configs go first, because TakeGridState looks only at the first one and would otherwise
    // bring back an earlier state.
    state.ClearConfigs();
    if (XMLConfig* config =
            state.AddConfig(GetWindowCount(), GetFirstVisibleWindow(), name.c_str(), 100, runId, runType)) {
        // The windows must be set up before the loop below indexes config->windows by pane.
        config->SetWindowCount(kSavedPanes);
        COrganizationCache& cache = context.OrganizationCache();
        for (int pane = 0; pane < kSavedPanes; ++pane) {
            std::vector<LogicStreamInfo> streams;
            cache.GetWindowStreams(grid.GetWindowHandle(pane), streams);
            for (const LogicStreamInfo& stream : streams) {
                // Only what the operator opened: task and alarm panes come back with their runs.
                if (stream.state != 1 || stream.purposeMask != 1)
                    continue;
                StreamChannelKey key;
                if (!cache.FindStreamChannel(stream, key) || config->windows[pane] == nullptr)
                    continue;
                XMLChannel* saved = config->windows[pane]->AddChannel(key.id, 0, 10, 0xFFFFFFFFu, 0);
                if (saved == nullptr)
                    continue;
                // The device id and channel number are filled in after AddChannel;
                // QueueRestoredPane needs exactly these two to find the device and reopen the
                // stream.
                CopyFixedText(saved->deviceId, FieldText(stream.deviceId));
                saved->no = stream.channel;
            }
        }
    }
    // The same state is written under both 0 and 1, even if no config could be added.
    app->SaveMonitorState(state, 0);
    app->SaveMonitorState(state, 1);
}

// False means the caller must stop for now. If the history page exists but has not loaded, it is
// also told that a restore is waiting; without a page window nothing is noted.
bool CManageDlg::HistoryReadyForRestore()
{
    CUserHistoryDlg* history = context.GetWindow<CUserHistoryDlg>();
    if (history == nullptr || history->GetSafeHwnd() == nullptr)
        return false;
    if (!history->IsLoaded()) {
        history->SetRestorePending();
        return false;
    }
    return true;
}

// Returns true once the device is known, even if there is no task runner or history page. The
// callers use this result to decide whether the layout is applied.
bool CManageDlg::QueueRestoredPane(int pane, const SavedGridChannel& channel)
{
    // A device that left the organisation since has nothing to reopen.
    COrganizationCache& cache = context.OrganizationCache();
    CFLDevice* device = cache.FindDevice(channel.deviceId.c_str());
    if (device == nullptr)
        return false;
    const int windowId = grid.GetWindowHandle(pane);
    if (TaskRunner* runner = context.GetTaskRunner())
        runner->PostStep(MakeTaskRequest(TASK_STEP_SINGLE, TASK_ACTION_OPEN, TASK_SOURCE_OPERATOR, windowId,
                                         channel.deviceId.c_str(), channel.no, channel.subStream));
    CUserHistoryDlg* history = context.GetWindow<CUserHistoryDlg>();
    if (history == nullptr)
        return true;
    // The history entry is the camera itself, or the channel node of another device. If that
    // channel is not found, no entry is added, though the open step has already been posted.
    if (device->IsCamera())
        history->AddNodeEntry(device);
    else if (CFLChannel* node = cache.FindDeviceChannel(device, channel.no))
        history->AddNodeEntry(node);
    return true;
}

// The order matters: the grid is first widened to 100, the largest count RestoreLayoutCommand
// knows, so that the saved first pane can be selected before the split command sets the saved
// layout.
void CManageDlg::ApplyRestoredLayout()
{
    const PendingGridRestore& pending = PendingGridState();
    SetWindowCountFromFirst(100);
    SelectWindow(pending.firstPane);
    const UINT command = RestoreLayoutCommand(pending.layoutCount);
    if (screenDlg.GetSafeHwnd() != nullptr)
        screenDlg.OnSplitScreen(command);
    else
        OnSplitScreen(command);
}

// Queues the first saved channel of each pane that has one. The entries stay in the pending map,
// unlike in RestoreDeviceMonitorState, so a second call queues them again.
void CManageDlg::RestoreMonitorState()
{
    if (!HistoryReadyForRestore())
        return;
    bool queued = false;
    for (const auto& [pane, channels] : PendingGridState().panes) {
        if (!channels.empty() && QueueRestoredPane(pane, channels.front()))
            queued = true;
    }
    // The layout is applied once, after all panes are queued, and left alone when nothing was.
    if (queued)
        ApplyRestoredLayout();
}

// Restores only the panes whose first saved channel belongs to the given device. A pane saved with
// channels of devices A and B, in that order, answers to A and not to B.
void CManageDlg::RestoreDeviceMonitorState(const char* deviceId)
{
    if (deviceId == nullptr || !HistoryReadyForRestore())
        return;
    bool queued = false;
    auto& panes = PendingGridState().panes;
    for (auto it = panes.begin(); it != panes.end();) {
        if (it->second.empty() || it->second.front().deviceId != deviceId) {
            ++it;
            continue;
        }
        if (QueueRestoredPane(it->first, it->second.front()))
            queued = true;
        // The entry is removed whatever QueueRestoredPane returned, so a repeated call for this
        // device does not open the pane twice. erase gives the next iterator, which is why only
        // the skipping branch advances it.
        it = panes.erase(it);
    }
    if (queued)
        ApplyRestoredLayout();
}
