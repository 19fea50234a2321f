// The toolbar's side of monitoring tasks and plans: the run menu, starting and stopping a task or
// a plan, the plan's schedule check every second, pausing by the user and the holds of other
// windows. The task runner executes the steps queued here.

#include "BottomToolDlg.h"

#include "CoreContext.h"
#include "EventDispatch.h"
#include "InitLanguage.h"
#include "Translate.h"
#include "ManageDlg.h"
#include "TaskEditors.h"
#include "VelaVideoMonitorApp.h"
#include "devices/PtzControlDlg.h"
#include "devices/UserHistoryDlg.h"
#include "live/TaskRunner.h"
#include "model/FLChannel.h"
#include "model/FLDevice.h"
#include "model/XMLMonitorScheme.h"
#include "users/LocalConfig.h"
#include "win/Time.h"
#include "win/Utf.h"

#include <algorithm>
#include <cstring>
#include <ctime>
#include <functional>
#include <utility>

namespace {

// Starts, stops, pauses and schedules monitoring tasks and keeps the run menu in step. The state
// is held as names: onScreenTaskName is what the panes show, directTaskName is set for a task
// started on its own, runningPlanName and its copy for a plan, and selectedPlanName is what the
// timer looks up. Starting a plan sets names and timer only; CheckSchedule then finds the task
// that is due. Tasks from either side go through PlaceTaskOnScreen, which stops the old one,
// switches the names and posts timed steps to the runner.
constexpr int kHistoryTask = 7;
constexpr int kHistoryPlan = 8;

// Names of the document are 8-bit text of the ANSI code page.
CString FromAnsi(const char* text)
{
    // Counterpart of PlanAnsiName with the same bound: 1023 characters are offered, and the zeroed
    // last element ends the text.
    wchar_t wide[1024] = {};
    MultiByteToWideChar(CP_ACP, 0, text, -1, wide, 1023);
    return wide;
}

// A name of at most 255 characters, cut at a character boundary.
CString MenuName(const char* name)
{
    CString text = FromAnsi(name);
    if (text.GetLength() > 255)
        text = text.Left(255);
    return text;
}

TaskRunner* Runner(CCoreContext& context)
{
    return context.GetTaskRunner();
}

// A call to the context's task runner with its own copy of the name; nothing without a runner.
void TellRunner(CCoreContext& context, void (TaskRunner::*call)(const wchar_t*), const CString& name)
{
    if (TaskRunner* runner = Runner(context))
        (runner->*call)(CString(name).GetString());
}

void Refuse(CWnd* owner, const wchar_t* key)
{
    ::MessageBoxW(owner != nullptr ? owner->GetSafeHwnd() : nullptr, Translate(key).GetString(),
                  Translate(L"System Prompt").GetString(), MB_OK | MB_ICONEXCLAMATION);
}

// The task and plan editors of the main dialog; their changes reach the run menu.
CTaskEditors* Editors(CCoreContext& context)
{
    CManageDlg* manage = context.GetWindow<CManageDlg>();
    CTaskEditors* editors = manage != nullptr ? manage->taskEditors.get() : nullptr;
    if (editors != nullptr && !editors->host.runMenusChanged) {
        // Installed once, on first access to the editors. The callback keeps a reference to the
        // context, which must outlive the editors, but looks the toolbar up on each call, so a
        // toolbar that is gone does no harm.
        editors->host.runMenusChanged = [&context] {
            if (CBottomToolDlg* toolbar = context.GetWindow<CBottomToolDlg>())
                toolbar->RebuildRunMenus();
        };
    }
    return editors;
}

// The editors hold a task or plan while they are busy or have it open; a held one cannot run.
bool TaskEditorHolds(CCoreContext& context, const CString& name)
{
    CTaskEditors* editors = Editors(context);
    if (editors == nullptr || editors->taskDlg.GetSafeHwnd() == nullptr)
        return false;
    // An edit in progress blocks every task, whatever its name. The test for an empty name stops
    // it from matching an editor that has nothing open, whose edited name is empty too.
    return editors->taskDlg.Editing() != 0 || (!name.IsEmpty() && name == editors->taskDlg.editedTaskName);
}
bool PlanEditorHolds(CCoreContext& context, const CString& name)
{
    CTaskEditors* editors = Editors(context);
    if (editors == nullptr || editors->planDlg.GetSafeHwnd() == nullptr)
        return false;
    // As with tasks, an edit mode other than PLAN_EDIT_NONE blocks all plans, not just the one
    // being edited.
    return editors->planDlg.Mode() != PLAN_EDIT_NONE || (!name.IsEmpty() && name == editors->planDlg.editedProjectName);
}

void AddHistoryEntry(CCoreContext& context, const CString& name, int kind, int id)
{
    if (context.GetWindow<CUserHistoryDlg>() != nullptr &&
        context.GetWindow<CUserHistoryDlg>()->GetSafeHwnd() != nullptr)
        context.GetWindow<CUserHistoryDlg>()->AddNamedEntry(name, kind, id);
}

// Exchange sort by id, ascending, as the menu lists them.
template <class Entry>
void SortById(std::vector<Entry>& entries)
{
    for (std::size_t i = 0; i < entries.size(); ++i)
        for (std::size_t j = i + 1; j < entries.size(); ++j)
            if (entries[j].first < entries[i].first)
                std::swap(entries[i], entries[j]);
}

// Minutes since midnight of a stored moment, in local time.
int LocalMinuteOfDay(std::uint32_t moment)
{
    const std::time_t when = static_cast<std::time_t>(moment);
    std::tm local{};
    localtime_r(&when, &local);
    // 08:30 gives 8 * 60 + 30 = 510. The date is dropped, so a plan entry applies at the same time
    // on every day.
    return local.tm_hour * 60 + local.tm_min;
}

}  // namespace

// Without a Corvex object nothing counts as blocked.
bool CBottomToolDlg::OperationBlocked() const
{
    return context.Corvex() != nullptr && context.Corvex()->IsOperationBlocked() != 0;
}

// Loads the plan on first use and again after planLoaded is set back to 0, as the import does. The
// result points into the app object, so callers must not delete it; it is null only without an
// app.
XMLMonitorScheme* CBottomToolDlg::UserPlan()
{
    CVelaVideoMonitorApp* app = GetVelaApp();
    if (app == nullptr)
        return nullptr;
    if (app->planLoaded == 0)
        app->LoadMonitorPlan(app->userPlan);
    return &app->userPlan;
}

int CBottomToolDlg::LayoutLimit() const
{
    CManageDlg* manage = context.GetWindow<CManageDlg>();
    // Until the main dialog and its settings exist, the limit is worked out from the text 100.
    const CString maxScreen = manage != nullptr && manage->settings != nullptr ? manage->settings->maxScreen : L"100";
    return FitSplitCount(MaxScreenValue(maxScreen));
}

void CBottomToolDlg::LoadRunMenu()
{
    if (runMenu.GetSafeHmenu() != nullptr || !runMenu.LoadMenu(IDM_RUN_MENU))
        return;
    CMenu* popup = runMenu.GetSubMenu(0);
    if (popup == nullptr)
        return;
    const wchar_t* keys[5] = {L"Task", L"Plan", L"Pause", L"CImport", L"CExport"};
    for (UINT position = 0; position < 5; ++position) {
        // MF_STRING is 0, so only a plain row passes: one that is a separator, greyed or ticked
        // has state bits set and keeps its text.
        if (popup->GetMenuState(position, MF_BYPOSITION) != MF_STRING)
            continue;
        popup->ModifyMenu(position, MF_BYPOSITION | MF_STRING, popup->GetMenuItemID(static_cast<int>(position)),
                          Translate(keys[position]).GetString());
    }
}

void CBottomToolDlg::OnTaskEditor()
{
    context.HidePopupWindows();
    if (CTaskEditors* editors = Editors(context))
        editors->OpenTaskEditor(GetParent());
}

void CBottomToolDlg::OnPlanEditor()
{
    context.HidePopupWindows();
    if (CTaskEditors* editors = Editors(context))
        editors->OpenPlanEditor(GetParent());
}

// Brings the editors, the monitor panel and the run menu into line with the current names and
// flags. Code that changes what runs calls this last, after the names are final, since ticks and
// captions are taken from them.
void CBottomToolDlg::RebuildRunMenus()
{
    // The editors refuse to change or delete what runs.
    if (CTaskEditors* editors = Editors(context)) {
        editors->taskDlg.runningTaskName = directTaskName;
        editors->taskDlg.runningPlanName = runningPlanCopy;
        editors->planDlg.runningPlanName = runningPlanName;
    }
    RefreshMonitorPanel(context, paused, idle);
    LoadRunMenu();
    CMenu* popup = runMenu.GetSubMenu(0);
    if (popup == nullptr)
        return;
    popup->ModifyMenu(2, MF_BYPOSITION | MF_STRING, ID_RUN_PAUSE, Translate(paused ? L"Resume" : L"Pause").GetString());
    popup->EnableMenuItem(ID_RUN_PAUSE, MF_BYCOMMAND | (idle ? MF_GRAYED : MF_ENABLED));
    // The loaded menu has five fixed rows, positions 0 to 4. Everything behind them comes from an
    // earlier call and is removed, or the lists would grow with each rebuild.
    while (popup->GetMenuItemCount() > 5)
        popup->DeleteMenu(5, MF_BYPOSITION);
    // These lists turn a command id back into a name, so they are emptied and refilled together
    // with the rows.
    taskNames.clear();
    planNames.clear();
    XMLMonitorScheme* plan = UserPlan();
    if (plan == nullptr)
        return;

    std::vector<std::pair<std::uint32_t, CString>> tasks;
    // The limit counts the entries kept, so one left out for its id of 0 does not use up a place.
    for (XMLTask* task = plan->FirstTask(); task != nullptr && tasks.size() < kRunMenuLimit; task = plan->NextTask()) {
        // A file made elsewhere may hold an id of 0: that entry is left out, the others stay.
        if (task->id != 0)
            tasks.emplace_back(task->id, MenuName(task->name));
    }
    SortById(tasks);
    if (!tasks.empty())
        popup->AppendMenu(MF_SEPARATOR);
    for (const auto& [id, name] : tasks) {
        // Ids follow the sorted order: the third row gets ID_RUN_FIRST_TASK + 2 and its name lands
        // in taskNames[2], where OnRunTask looks. Row and name must therefore be added in the same
        // pass.
        const UINT command = ID_RUN_FIRST_TASK + static_cast<UINT>(taskNames.size());
        CString text;
        text.Format(L"%d %s", static_cast<int>(id), name.GetString());
        // directTaskName is empty when no task was started on its own; without the second test a
        // task with an empty name would then be ticked.
        popup->AppendMenu(MF_STRING | (name == directTaskName && !name.IsEmpty() ? MF_CHECKED : 0), command,
                          text.GetString());
        taskNames.push_back(name);
    }

    std::vector<std::pair<std::uint32_t, CString>> plans;
    for (XMLProject* project = plan->FirstProject(); project != nullptr && plans.size() < kRunMenuLimit;
         project = plan->NextProject()) {
        if (project->id != 0)
            plans.emplace_back(project->id, MenuName(project->name));
    }
    SortById(plans);
    if (!plans.empty())
        popup->AppendMenu(MF_SEPARATOR);
    for (const auto& [id, name] : plans) {
        const UINT command = ID_RUN_FIRST_PLAN + static_cast<UINT>(planNames.size());
        CString text;
        text.Format(L"%d %s", static_cast<int>(id), name.GetString());
        popup->AppendMenu(MF_STRING | (name == runningPlanCopy && !name.IsEmpty() ? MF_CHECKED : 0), command,
                          text.GetString());
        planNames.push_back(name);
    }
}

void CBottomToolDlg::OnMonitorMenu()
{
    // Before the first device list has been handled the menu does not open at all.
    if (initialDeviceListDone == 0)
        return;
    RebuildRunMenus();
    CMenu* popup = runMenu.GetSubMenu(0);
    if (popup == nullptr)
        return;
    POINT cursor;
    GetCursorPos(&cursor);
    popup->TrackPopupMenu(TPM_RIGHTBUTTON, cursor.x, cursor.y, this);
}

void CBottomToolDlg::StartTimer()
{
    // Setting a timer whose id is already in use on the window replaces it, so repeated starts
    // still give one tick a second. The first tick comes after a full second.
    scheduleTimer = SetTimer(kScheduleTimer, 1000, nullptr);
}

void CBottomToolDlg::KillScheduleTimer()
{
    if (GetSafeHwnd() != nullptr)
        KillTimer(kScheduleTimer);
    scheduleTimer = 0;
}

// selectedPlanName is kept, so the schedule timer has to be stopped before this is called.
// Otherwise the next tick would find the plan again and put its task back on screen.
void CBottomToolDlg::ClearRunNames()
{
    onScreenTaskName.Empty();
    runningPlanName.Empty();
    directTaskName.Empty();
    runningPlanCopy.Empty();
    idle = 1;
}

XMLTask* CBottomToolDlg::GetRunningTask()
{
    // A task started on its own comes first; under a plan directTaskName is empty and the task on
    // screen counts.
    const CString& name = !directTaskName.IsEmpty() ? directTaskName : onScreenTaskName;
    if (name.IsEmpty())
        return nullptr;
    XMLMonitorScheme* plan = UserPlan();
    return plan != nullptr ? plan->FindTask(PlanAnsiName(name).c_str()) : nullptr;
}

// Mode 1 with a running task prepares just that task's panes and closes their streams first. Other
// modes, and mode 1 without a running task, only set the status on the panes up to the layout
// limit.
void CBottomToolDlg::SetTaskWindowStatus(int mode)
{
    CManageDlg* manage = context.GetWindow<CManageDlg>();
    if (manage == nullptr || manage->grid.GetSafeHwnd() == nullptr)
        return;
    XMLTask* task = GetRunningTask();
    if (task != nullptr && mode == 1) {
        // The stored count may exceed the number of window records a task can hold, so it is
        // capped.
        const int count = std::min(task->windowCount, XML_MAX_WINDOWS);
        for (int w = 0; w < count; ++w) {
            const long window = manage->grid.GetWindowHandle(w);
            if (window == 0)
                continue;
            manage->CloseWindowStreams(static_cast<int>(window));
            manage->grid.RefreshWindow(w);
            manage->grid.SetWindowStatus(window, 1, 6, 2);
        }
        return;
    }
    const int limit = LayoutLimit();
    for (int w = 0; w < limit; ++w) {
        const long window = manage->grid.GetWindowHandle(w);
        if (window != 0)
            manage->grid.SetWindowStatus(window, mode, 6, 2);
    }
}

void CBottomToolDlg::PlaceTaskOnScreen(XMLTask& task, const std::function<void()>& setNames)
{
    // The runner first closes what the previous task opened.
    SetTaskWindowStatus(5);
    TellRunner(context, &TaskRunner::StopTask, onScreenTaskName);
    // The names change exactly here. StopTask above needs the old name, while LogOpenTask and
    // SetTaskWindowStatus(1), which finds the task through GetRunningTask, need the new one.
    setNames();
    TellRunner(context, &TaskRunner::LogOpenTask, onScreenTaskName);
    CManageDlg* manage = context.GetWindow<CManageDlg>();
    SetTaskWindowStatus(1);
    const int count = std::min(task.windowCount, LayoutLimit());
    // Taken once for all panes, so that their cycles share one starting point.
    const std::uint32_t start = static_cast<std::uint32_t>(GetTickCount());
    for (int w = 0; w < count && manage != nullptr; ++w) {
        const long window = manage->grid.GetWindowHandle(w);
        XMLWindow* record = w < XML_MAX_WINDOWS ? task.windows[w] : nullptr;
        if (record == nullptr)
            continue;
        // The cycle of a pane counts only the entries whose channel still exists.
        auto resolve = [&](const XMLChannel& entry, CFLXmlNode** parent, CFLXmlNode** node) {
            char idText[16];
            std::snprintf(idText, sizeof idText, "%u", entry.id);
            return context.OrganizationCache().FindNodeAndParent(idText, entry.devType, parent, node) >= 0;
        };
        // Each step carries the length of the whole cycle, so the sum must be known before the
        // first step is posted. Both passes use resolve and therefore skip the same entries.
        std::uint32_t cycle = 0;
        for (const XMLChannel* entry : record->Channels()) {
            CFLXmlNode* parent = nullptr;
            CFLXmlNode* node = nullptr;
            if (resolve(*entry, &parent, &node))
                cycle += entry->timeSpan;
        }
        char deviceId[32] = {};
        int channel = 0;
        std::uint32_t offset = 0;
        for (const XMLChannel* entry : record->Channels()) {
            CFLXmlNode* parent = nullptr;
            CFLXmlNode* node = nullptr;
            if (!resolve(*entry, &parent, &node))
                continue;
            // An entry can name a channel below a device, which gives the parent's id and the
            // channel's number, or an IPC device itself, which gives its own id and channel 0.
            if (node->GetNodeType() == FL_NODE_CHANNEL && parent != nullptr &&
                parent->GetNodeType() == FL_NODE_DEVICE) {
                CopyFixedText(deviceId, static_cast<CFLDevice*>(parent)->deviceId);
                channel = static_cast<CFLChannel*>(node)->number;
            } else if (node->GetNodeType() == FL_NODE_DEVICE &&
                       std::strcmp(static_cast<CFLDevice*>(node)->deviceType, "IPC") == 0) {
                CopyFixedText(deviceId, static_cast<CFLDevice*>(node)->deviceId);
                channel = 0;
            }
            tagTaskStep step = MakeTaskRequest(TASK_STEP_CYCLE, TASK_ACTION_OPEN, TASK_SOURCE_TASK,
                                               static_cast<int>(window), deviceId, channel, 0);
            // Two entries of 10 and 20 seconds: the first switches at start, the second at start +
            // 10000, with dwell times of 10000 and 20000. Both carry a cycle length of 30000
            // milliseconds.
            step.switchTime = start + 1000 * offset;
            step.cycleLength = 1000 * cycle;
            step.preset = static_cast<std::int32_t>(entry->presetPos);
            step.dwell = static_cast<std::int32_t>(1000 * entry->timeSpan);
            if (TaskRunner* runner = Runner(context))
                runner->PostStep(step);
            offset += entry->timeSpan;
        }
    }
    if (manage != nullptr)
        manage->SetWindowCountFromFirst(count);
}

// Emptying selectedPlanName cuts the schedule check off from an earlier plan. The names are set in
// the callback and not before it, because PlaceTaskOnScreen still needs the old name to stop the
// old task.
void CBottomToolDlg::StartDirectTask(XMLTask& task, const CString& name)
{
    context.HidePopupWindows();
    idle = 0;
    PlaceTaskOnScreen(task, [&] {
        directTaskName = name;
        runningPlanCopy.Empty();
        runningPlanName.Empty();
        selectedPlanName.Empty();
        onScreenTaskName = name;
    });
}

void CBottomToolDlg::OnRunTaskCommand(UINT id)
{
    OnRunTask(id);
}

void CBottomToolDlg::OnRunPlanCommand(UINT id)
{
    OnRunPlan(id);
}

void CBottomToolDlg::OnRunTask(UINT id)
{
    if (OperationBlocked())
        return;
    // The monitor panel numbers its rows as the menu does; its first tick may come before the
    // menu was ever built.
    if (taskNames.empty())
        RebuildRunMenus();
    // The lower bound is tested first because the subtraction is unsigned: a smaller id would wrap
    // to a huge number. ID_RUN_FIRST_TASK + 2 passes only when at least three names are listed.
    if (id < ID_RUN_FIRST_TASK || id - ID_RUN_FIRST_TASK >= taskNames.size())
        return;
    // A copy and not a reference, since RebuildRunMenus clears the list while the name is still in
    // use.
    const CString name = taskNames[id - ID_RUN_FIRST_TASK];
    // Tested before anything is changed, so a refusal leaves the running task or plan as it was.
    if (TaskEditorHolds(context, name)) {
        Refuse(this, L"The Task can't running!");
        return;
    }
    // Choosing a task ends a pause made by the user. The flags of the other holds stay set until
    // their windows release them.
    paused = 0;
    pauseHold = 0;
    KillScheduleTimer();
    // Choosing the task that already runs on its own stops it, so the same menu row serves as
    // start and stop.
    if (name == directTaskName) {
        SetTaskWindowStatus(5);
        TellRunner(context, &TaskRunner::StopTask, onScreenTaskName);
        ClearRunNames();
        RebuildRunMenus();
        return;
    }
    XMLMonitorScheme* plan = UserPlan();
    XMLTask* task = plan != nullptr ? plan->FindTask(PlanAnsiName(name).c_str()) : nullptr;
    if (task == nullptr)
        return;
    StartDirectTask(*task, name);
    AddHistoryEntry(context, name, kHistoryTask, static_cast<int>(task->id));
    RebuildRunMenus();
}

void CBottomToolDlg::OnRunPlan(UINT id)
{
    if (OperationBlocked())
        return;
    if (planNames.empty())
        RebuildRunMenus();
    if (id < ID_RUN_FIRST_PLAN || id - ID_RUN_FIRST_PLAN >= planNames.size())
        return;
    const CString name = planNames[id - ID_RUN_FIRST_PLAN];
    selectedPlanName = name;
    if (PlanEditorHolds(context, name)) {
        Refuse(this, L"The Plan can't running!");
        return;
    }
    paused = 0;
    pauseHold = 0;
    KillScheduleTimer();
    // Choosing the running plan again stops it. The timer is already off at this point, so no tick
    // can bring its task back.
    if (name == runningPlanName) {
        TellRunner(context, &TaskRunner::LogStopPlan, name);
        SetTaskWindowStatus(5);
        TellRunner(context, &TaskRunner::StopTask, onScreenTaskName);
        ClearRunNames();
        RebuildRunMenus();
        return;
    }
    context.HidePopupWindows();
    XMLMonitorScheme* plan = UserPlan();
    XMLProject* project = plan != nullptr ? plan->FindProject(PlanAnsiName(name).c_str()) : nullptr;
    if (project == nullptr)
        return;
    // Every task of the plan is checked, not just the one due now, because the timer may place any
    // of them later. Entries whose task no longer exists are passed over.
    for (XMLITask* entry = project->FirstITask(); entry != nullptr; entry = project->NextITask()) {
        XMLTask* task = plan->FindTaskById(entry->taskId);
        if (task != nullptr && TaskEditorHolds(context, FromAnsi(task->name))) {
            Refuse(this, L"The Plan can't running 1!");
            return;
        }
    }
    AddHistoryEntry(context, name, kHistoryPlan, static_cast<int>(project->id));
    // Logged with the old plan's name, so this has to come before runningPlanName is overwritten
    // below.
    TellRunner(context, &TaskRunner::LogStopPlan, runningPlanName);
    SetTaskWindowStatus(5);
    TellRunner(context, &TaskRunner::StopTask, onScreenTaskName);
    // No task is placed here. With this name empty, the first tick of CheckSchedule sees a
    // difference and places the task that is due, about a second after the start.
    onScreenTaskName.Empty();
    directTaskName.Empty();
    runningPlanName = name;
    runningPlanCopy = name;
    idle = 0;
    TellRunner(context, &TaskRunner::LogStartPlan, name);
    StartTimer();
    RebuildRunMenus();
}

// Works from selectedPlanName, not runningPlanName, and does nothing when that plan, its entries
// or the current task cannot be found.
void CBottomToolDlg::CheckSchedule()
{
    XMLMonitorScheme* plan = UserPlan();
    XMLProject* project = plan != nullptr ? plan->FindProject(PlanAnsiName(selectedPlanName).c_str()) : nullptr;
    if (project == nullptr)
        return;
    std::vector<XMLITask> entries;
    for (XMLITask* entry = project->FirstITask(); entry != nullptr; entry = project->NextITask())
        entries.push_back(*entry);
    if (entries.empty())
        return;
    SYSTEMTIME now;
    GetLocalTime(&now);
    const int minute = now.wHour * 60 + now.wMinute;
    // Before the first entry's time the period that began yesterday goes on; otherwise the entry
    // before the first later one is current, in the stored order.
    std::size_t current = entries.size() - 1;
    // With entries at 08:00, 12:00 and 18:00 (480, 720, 1080), 13:00 is 780: 1080 is the first
    // later time, so index 1 is current. At 07:00, 420 lies before 480 and the last entry stays
    // current; at 19:00 no later one is found and it is the last entry too.
    if (minute >= LocalMinuteOfDay(entries.front().beginTime)) {
        for (std::size_t i = 1; i < entries.size(); ++i) {
            if (LocalMinuteOfDay(entries[i].beginTime) > minute) {
                current = i - 1;
                break;
            }
        }
    }
    XMLTask* task = plan->FindTaskById(entries[current].taskId);
    if (task == nullptr)
        return;
    const CString name = FromAnsi(task->name);
    // This runs every second, so a task already on screen must be left alone; placing it again
    // would close its streams and restart its cycle at each tick.
    if (name != onScreenTaskName)
        PlaceTaskOnScreen(*task, [&] { onScreenTaskName = name; });
}

void CBottomToolDlg::OnTimer(UINT_PTR id)
{
    if (id == kScheduleTimer) {
        CheckSchedule();
        return;
    }
    if (id == 2) {
        // Repaints a strip 71 wide and 36 high; FALSE leaves the background unerased.
        const RECT area{274, 17, 345, 53};
        InvalidateRect(&area, FALSE);
        return;
    }
    CDialog::OnTimer(id);
}

void CBottomToolDlg::OnDestroy()
{
    CDialog::OnDestroy();
    // The window handle stays valid throughout WM_DESTROY, so the timer can still be removed after
    // the base class has run.
    KillTimer(kScheduleTimer);
}

// The user's own switch. Resuming goes ahead even while another window holds the task; that
// window's later Release then finds paused at 0 and just clears its flag.
void CBottomToolDlg::OnPauseResume()
{
    if (OperationBlocked())
        return;
    const bool planRuns = !runningPlanName.IsEmpty();
    if (paused) {
        context.HidePopupWindows();
        if (planRuns)
            StartTimer();
        paused = 0;
        pauseHold = 0;
        TellRunner(context, &TaskRunner::ResumeTask, onScreenTaskName);
    } else {
        // A plan's timer must rest during a pause, or the next entry that falls due would replace
        // the paused task.
        if (planRuns)
            KillScheduleTimer();
        paused = 1;
        pauseHold = 1;
        TellRunner(context, &TaskRunner::PauseTask, onScreenTaskName);
    }
    RebuildRunMenus();
}

// The first hold pauses; further ones only set their flag, so the runner is told once. The flag is
// set even when the task was already paused, so that Release knows who is still holding.
void CBottomToolDlg::Hold(int& flag)
{
    if (!paused) {
        if (!runningPlanName.IsEmpty())
            KillScheduleTimer();
        paused = 1;
        TellRunner(context, &TaskRunner::PauseTask, onScreenTaskName);
    }
    flag = 1;
}

void CBottomToolDlg::Release(int& flag)
{
    flag = 0;
    // Monitoring resumes only when the last reason is gone. If the PTZ panel and a talk both hold,
    // releasing PTZ leaves talkHold set and the pause stays; the end of the talk then resumes.
    // pauseHold keeps a pause by the user in force in the same way.
    if (!paused || ptzHold || remoteHold || talkHold || pauseHold)
        return;
    if (!runningPlanName.IsEmpty())
        StartTimer();
    paused = 0;
    TellRunner(context, &TaskRunner::ResumeTask, onScreenTaskName);
}

LRESULT CBottomToolDlg::OnHoldPtz(WPARAM, LPARAM)
{
    Hold(ptzHold);
    return 1;
}

LRESULT CBottomToolDlg::OnReleasePtz(WPARAM, LPARAM)
{
    // The panel no longer steers: no pane keeps its on-picture or rectangle mode.
    if (CPTZControlDlg* panel = context.GetWindow<CPTZControlDlg>();
        panel != nullptr && panel->GetSafeHwnd() != nullptr)
        panel->ClearWindowPtzModes();
    Release(ptzHold);
    return 1;
}

LRESULT CBottomToolDlg::OnHoldRemote(WPARAM, LPARAM)
{
    Hold(remoteHold);
    return 1;
}

LRESULT CBottomToolDlg::OnReleaseRemote(WPARAM, LPARAM)
{
    Release(remoteHold);
    return 1;
}

LRESULT CBottomToolDlg::OnTalkStarted(WPARAM, LPARAM)
{
    Hold(talkHold);
    return 1;
}

LRESULT CBottomToolDlg::OnTalkStopped(WPARAM, LPARAM)
{
    Release(talkHold);
    return 1;
}

// Acts on a task by its id: action 0 starts it, 1 pauses or resumes it and 2 stops it. Actions 1
// and 2 apply only to the task started directly; for others they are ignored, also for one that a
// plan has put on screen.
void CBottomToolDlg::ControlTask(int action, int taskId)
{
    if (initialDeviceListDone == 0)
        return;
    XMLMonitorScheme* plan = UserPlan();
    if (OperationBlocked() || plan == nullptr)
        return;
    XMLTask* task = plan->FindTaskById(static_cast<std::uint32_t>(taskId));
    if (task == nullptr)
        return;
    const CString name = FromAnsi(task->name);
    if (name == directTaskName) {
        if (action == 1) {
            OnPauseResume();
        } else if (action == 2) {
            if (!runningPlanName.IsEmpty())
                KillScheduleTimer();
            // The stop uses onScreenTaskName, so it has to come before ClearRunNames empties it.
            SetTaskWindowStatus(5);
            TellRunner(context, &TaskRunner::StopTask, onScreenTaskName);
            ClearRunNames();
        }
        RebuildRunMenus();
        return;
    }
    if (action != 0)
        return;
    if (TaskEditorHolds(context, name)) {
        Refuse(this, L"The Task can't running!");
        return;
    }
    paused = 0;
    pauseHold = 0;
    KillScheduleTimer();
    StartDirectTask(*task, name);
    RebuildRunMenus();
}

void CBottomToolDlg::StartAtLogin()
{
    // With a saved monitor state chosen at login, the task or plan that ran then starts again (the
    // main dialog has read it from the state file by now); otherwise the local settings' start-up task.
    int id = 0;
    int isPlan = 0;
    CString name;
    CVelaVideoMonitorApp* app = GetVelaApp();
    if (app != nullptr && app->MonitorStateChoice() != 0) {
        const PendingGridRestore& pending = PendingGridState();
        // Type 1 stands for a task and 2 for a plan. With another type id stays 0 and nothing is
        // started; the local settings are not used as a fallback.
        if (pending.runType == 1 || pending.runType == 2) {
            id = static_cast<int>(pending.runId);
            isPlan = pending.runType == 2 ? 1 : 0;
            name = FromAnsi(pending.runName.c_str());
        }
    } else if (CManageDlg* manage = context.GetWindow<CManageDlg>(); manage != nullptr && manage->settings != nullptr) {
        id = manage->settings->autoTaskIndex;
        name = manage->settings->autoTaskName;
    }
    // An id of 0 means that nothing was chosen, in line with the run menu, which lists no entry
    // with that id.
    if (id == 0)
        return;
    if (initialDeviceListDone != 0)
        UserPlan();
    RebuildRunMenus();
    RunTaskOrPlan(id, isPlan, name);
    // RunTaskOrPlan returns no result, so the running name shows whether the start worked; a
    // refused start leaves no history entry.
    if (isPlan != 0 ? name == runningPlanName : name == directTaskName)
        AddHistoryEntry(context, name, isPlan != 0 ? kHistoryPlan : kHistoryTask, id);
}

// Starts by id and name without the menu. Unlike a menu choice, asking for what already runs
// leaves it running instead of stopping it.
void CBottomToolDlg::RunTaskOrPlan(int id, int isPlan, const CString& name)
{
    if (OperationBlocked())
        return;
    XMLMonitorScheme* plan = UserPlan();
    if (plan == nullptr)
        return;
    const std::string narrow = PlanAnsiName(name);
    if (isPlan) {
        XMLProject* project = plan->FindProjectById(static_cast<std::uint32_t>(id));
        // Id and name must both match. If the id has since passed to a plan with another name,
        // nothing starts; tasks are tested alike below.
        if (project == nullptr || std::strcmp(project->name, narrow.c_str()) != 0)
            return;
        if (PlanEditorHolds(context, name)) {
            Refuse(this, L"The Plan can't running!");
            return;
        }
        if (name == runningPlanName)
            return;
        paused = 0;
        pauseHold = 0;
        KillScheduleTimer();
        context.HidePopupWindows();
        selectedPlanName = name;
        for (XMLITask* entry = project->FirstITask(); entry != nullptr; entry = project->NextITask()) {
            XMLTask* task = plan->FindTaskById(entry->taskId);
            if (task != nullptr && TaskEditorHolds(context, FromAnsi(task->name))) {
                Refuse(this, L"The Plan can't running 1!");
                return;
            }
        }
        SetTaskWindowStatus(5);
        TellRunner(context, &TaskRunner::StopTask, onScreenTaskName);
        // As in OnRunPlan, the empty name makes the first timer tick place the task that is due.
        onScreenTaskName.Empty();
        directTaskName.Empty();
        runningPlanName = name;
        runningPlanCopy = name;
        idle = 0;
        StartTimer();
        RebuildRunMenus();
        return;
    }
    XMLTask* task = plan->FindTaskById(static_cast<std::uint32_t>(id));
    if (task == nullptr || std::strcmp(task->name, narrow.c_str()) != 0)
        return;
    if (TaskEditorHolds(context, name)) {
        Refuse(this, L"The Task can't running!");
        return;
    }
    if (name == directTaskName)
        return;
    paused = 0;
    pauseHold = 0;
    KillScheduleTimer();
    StartDirectTask(*task, name);
    RebuildRunMenus();
}

// Takes the task off the screen but leaves runningPlanName, directTaskName and idle as they are,
// so the menu's ticks do not change.
void CBottomToolDlg::StopTaskOnScreen()
{
    SetTaskWindowStatus(5);
    TellRunner(context, &TaskRunner::StopTask, onScreenTaskName);
    // The plan's schedule check looks for the selected plan: without it nothing starts again.
    onScreenTaskName.Empty();
    selectedPlanName.Empty();
}

void CBottomToolDlg::StopRunning()
{
    if (OperationBlocked())
        return;
    TellRunner(context, &TaskRunner::StopTask, onScreenTaskName);
    // The plan's name is tested before it is emptied below, as it tells whether a schedule timer
    // may be running.
    if (!runningPlanName.IsEmpty())
        KillScheduleTimer();
    runningPlanName.Empty();
    directTaskName.Empty();
    runningPlanCopy.Empty();
    idle = 1;
    RebuildRunMenus();
}
