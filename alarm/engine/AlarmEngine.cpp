/*
 * Runs the alarm engine's worker thread and guards the configuration that it shares with its
 * callers. Other threads post commands and alarm items into two queues and set the wake event;
 * each cycle takes at most one item from each queue, then steps recordings, the delayed save, the
 * plan schedules and the running jobs. Tasks, plans, globals and relations are guarded by
 * configLock, while the queues, the change mark and the file paths have locks of their own.
 * Changes are only marked, and the worker writes the tree once they have settled. Results go back
 * through the notify callback, mostly as a code with an id and a value.
 */
#include "alarm/engine/AlarmEngine.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "alarm/engine/AlarmIdTable.h"
#include "alarm/engine/AlarmText.h"
#include "corvex/LogicCodes.h"
#include "model/DirectoryPath.h"
#include "win/Files.h"
#include "win/Threads.h"
#include "win/Time.h"
#include "win/Utf.h"

namespace {

// The longest the worker idles between cycles while an alarm job or a recording restart runs, or
// while it waits for the first device list: these move on the clock or on the host's state.
constexpr DWORD kCycleMs = 5;
// With nothing running the worker sleeps until woken (a post, a configuration change, a change to
// save), and while a plan is in use looks once a second for its windows, which are whole seconds.
constexpr DWORD kIdleCycleMs = 1000;

void LogEngine(const char* text)
{
    std::fprintf(stderr, "[AlarmEngine] %s\n", text);
}

}  // namespace

// Adds to the destination without clearing it, and replaces a task stored under the same key. The
// tree task is skipped in both directions, so GetTasks does not hand it out and SetTasks cannot
// overwrite it.
void CopyAlarmTasks(AlarmTaskMap& destination, const AlarmTaskMap& source)
{
    for (const auto& [id, task] : source) {
        if (task.id != ALARM_TREE_TASK_ID)
            destination[id] = task;
    }
}

void CopyAlarmPlans(AlarmPlanMap& destination, const AlarmPlanMap& source)
{
    for (const auto& [id, plan] : source)
        destination[id] = plan;
}

// The source comes first here, the reverse of the two map copies above, and the old content of the
// destination is replaced rather than merged.
void CopyAlarmGlobals(const AlarmGlobalList& source, AlarmGlobalList& destination)
{
    destination.assign(source.begin(), source.end());
}

void CopyAlarmRelates(const AlarmRelateList& source, AlarmRelateList& destination)
{
    destination.assign(source.begin(), source.end());
}

CAlarmEngine::CAlarmEngine(IAlarmEngineHost* host) : host(host)
{
    changeTick = GetTickCount();
    ClearAlarmIdTables();
    // The event resets itself when a wait ends. A SetEvent that arrives while the worker is busy
    // stays pending, so the next wait returns at once and no post is slept through.
    wakeEvent = CreateEventW(nullptr, FALSE, FALSE, nullptr);
}

CAlarmEngine::~CAlarmEngine()
{
    // The owner has stopped the thread; a forgotten Stop must not leave it running on freed state.
    if (thread != nullptr)
        Stop();
    if (wakeEvent != nullptr)
        CloseHandle(wakeEvent);
    talkLock.Teardown();
}

// A null directory keeps the one already set. BuildPath puts nothing between directory and name,
// so the directory has to bring its own trailing separator.
void CAlarmEngine::Configure(const wchar_t* directory, AlarmNotifyFunc callback)
{
    notify = callback;
    if (directory != nullptr) {
        CLockGuard guard(pathLock);
        baseDirectory = std::wstring(directory).substr(0, 255);
    }
}

// While a thread exists the call is ignored, the new directory and callback included.
void CAlarmEngine::Start(const wchar_t* directory, AlarmNotifyFunc callback)
{
    if (thread != nullptr)
        return;
    Configure(directory, callback);
    // Must be set before the thread is created, because ThreadProc would otherwise find 0 and
    // leave its loop at once.
    running = 1;
    thread = CreateThread(nullptr, 0, &CAlarmEngine::ThreadEntry, this, 0, nullptr);
}

// Blocks until the worker has finished pending recording restarts and the final save, during which
// the callback can still be called. It must not be called from the worker itself, which would then
// wait for its own end.
void CAlarmEngine::Stop()
{
    if (thread == nullptr)
        return;
    running = 0;
    // The worker may be in a wait without a time limit, so clearing the flag alone would not end
    // it.
    if (wakeEvent != nullptr)
        SetEvent(wakeEvent);
    WaitForSingleObject(thread, INFINITE);
    CloseHandle(thread);
    thread = nullptr;
}

DWORD CAlarmEngine::ThreadEntry(LPVOID self)
{
    return static_cast<CAlarmEngine*>(self)->ThreadProc();
}

DWORD CAlarmEngine::ThreadProc()
{
    while (running != 0) {
        // A posted command or alarm wakes the worker at once.
        if (!RunCycle())
            WaitForSingleObject(wakeEvent, IdleWait());
    }
    // A restart's stop has gone out: its start still must, or the camera is left unrecorded.
    while (!recordingRuns.empty()) {
        StepRecordings();
        if (!recordingRuns.empty())
            WaitForSingleObject(wakeEvent, kCycleMs);
    }
    RunFinalSave();
    return 0;
}

// Picks the longest sleep that misses nothing: the short cycle while something moves, zero when a
// save is due, otherwise the time left until the save or the next look at the plans.
DWORD CAlarmEngine::IdleWait()
{
    if (!deviceListSeen || !jobs.empty() || !recordingRuns.empty())
        return kCycleMs;
    // Plans set or loaded later wake the worker, which then asks again.
    const DWORD timed = AnyPlanInUse() ? kIdleCycleMs : INFINITE;
    // The plans are asked before this lock is taken. MarkChanged takes changeLock while its caller
    // may hold configLock, so nesting them the other way round here could deadlock.
    CLockGuard guard(changeLock);
    if (changed == 0)
        return timed;
    // Unsigned subtraction stays right when the tick count wraps: a change at 0xFFFFFFF0 seen at
    // 0x00000010 gives 0x20, that is 32 ms.
    const DWORD waited = GetTickCount() - changeTick;
    // INFINITE is the largest DWORD, so the minimum picks the remaining save delay when no plan
    // limits the sleep.
    return waited >= ALARM_SAVE_DELAY_MS ? 0 : std::min<DWORD>(ALARM_SAVE_DELAY_MS - waited, timed);
}

bool CAlarmEngine::AnyPlanInUse()
{
    CLockGuard guard(configLock);
    // A plan without entries has no window to watch and does not keep the worker ticking.
    for (const auto& [planId, plan] : plans)
        if (plan.used == 1 && !plan.entries.empty())
            return true;
    return false;
}

// Runs the save directly, because the queues are no longer served at this point, and regardless of
// whether a change is marked.
void CAlarmEngine::RunFinalSave()
{
    tagAlarmCmd save;
    save.type = ALARM_CMD_SAVE_TREE;
    save.a = ALARM_TREE_SAVE_TASKS;
    ExecuteCommand(save);
}

// Copies the item out and releases the lock before it is executed, so posting threads are not held
// up by a long command.
bool CAlarmEngine::TakeHead(std::deque<tagAlarmCmd>& queue, tagAlarmCmd& item)
{
    CLockGuard guard(queueLock);
    if (queue.empty())
        return false;
    item = queue.front();
    queue.pop_front();
    return true;
}

// Returns true when an item was taken, and ThreadProc then runs the next cycle without sleeping,
// so a backlog drains at full speed. Taking one item from each queue keeps a flood of alarms from
// holding back commands.
bool CAlarmEngine::RunCycle()
{
    // Nothing runs before the first device list; posted work waits in the queues.
    deviceListSeen = host != nullptr && host->IsDeviceListReady();
    if (!deviceListSeen)
        return false;
    bool delivered = false;
    tagAlarmCmd item;
    if (TakeHead(commands, item)) {
        ExecuteCommand(item);
        delivered = true;
    }
    if (TakeHead(alarmItems, item)) {
        ExecuteCommand(item);
        delivered = true;
    }
    StepRecordings();
    RunDeferredSave();
    CheckSchedules();
    StepJobs();
    return delivered;
}

// The delay runs from the latest change, since MarkChanged restarts it each time; a burst of edits
// therefore ends in one save. The lock is released before the save, which needs configLock.
void CAlarmEngine::RunDeferredSave()
{
    {
        CLockGuard guard(changeLock);
        if (changed == 0 || static_cast<DWORD>(GetTickCount() - changeTick) < ALARM_SAVE_DELAY_MS)
            return;
        // Cleared before the copy, so that a change made during the save waits for the next one.
        changed = 0;
    }
    tagAlarmCmd save;
    save.type = ALARM_CMD_SAVE_TREE;
    save.a = ALARM_TREE_SAVE_DEFERRED;
    ExecuteCommand(save);
}

// Works out for each task named by a plan in use whether any of its windows holds now, then
// switches only the tasks that differ. Tasks that no such plan names are not touched.
void CAlarmEngine::CheckSchedules()
{
    CLockGuard guard(configLock);
    std::map<std::int32_t, std::int32_t> wanted;
    for (const auto& [planId, plan] : plans) {
        if (plan.used != 1)
            continue;
        const std::int64_t now = PlatformTime();
        for (const tagAlarmTask& entry : plan.entries) {
            // An existing slot is kept, so one open window is enough: a task listed for 08:00 to
            // 12:00 and for 14:00 to 18:00 is wanted at 15:00 although the first window is closed.
            auto [slot, inserted] = wanted.emplace(entry.id, 0);
            if (PlanWindowHolds(entry.start, entry.end, now))
                slot->second = 1;
        }
    }
    for (const auto& [taskId, want] : wanted) {
        auto task = tasks.find(taskId);
        if (task == tasks.end())
            continue;
        // Comparing first matters, because SetTaskRunning logs, arms and marks a change on each
        // call. A planned task started by hand outside its windows is stopped again here.
        if ((task->second.used == 0 && want == 1) || (task->second.used == 1 && want == 0))
            SetTaskRunning(taskId, want);
    }
}

void CAlarmEngine::StepJobs()
{
    for (std::size_t i = 0; i < jobs.size();) {
        // True means the job is finished. Its successor then moves into slot i, so the index
        // advances only when nothing was erased.
        if (StepJob(jobs[i]))
            jobs.erase(jobs.begin() + static_cast<std::ptrdiff_t>(i));
        else
            ++i;
    }
}

void CAlarmEngine::MarkChanged()
{
    {
        CLockGuard guard(changeLock);
        changeTick = GetTickCount();
        changed = 1;
    }
    // The GUI thread marks changes too: the worker then times the save from the change.
    Wake();
}

void CAlarmEngine::Report(std::int32_t code, const void* item, std::int32_t value)
{
    if (notify != nullptr)
        notify(code, item, value);
}

// The id travels in the pointer argument itself, so for these codes the receiver must convert it
// back and not dereference it.
void CAlarmEngine::ReportId(std::int32_t code, std::int32_t id, std::int32_t value)
{
    if (notify != nullptr)
        notify(code, reinterpret_cast<const void*>(static_cast<std::intptr_t>(id)), value);
}

// A null name leaves it empty, and GetXmlFilePath then fails, so the tree is neither loaded nor
// saved until a name is set.
void CAlarmEngine::SetConfigName(const wchar_t* name)
{
    CLockGuard guard(pathLock);
    configName.clear();
    if (name != nullptr)
        configName = std::wstring(name).substr(0, 255);
}

// Only queues the command; it runs later on the worker, in the order of posting. The result is 0
// in every case and says nothing about the outcome.
int CAlarmEngine::PostCommand(std::int32_t type, std::int32_t a, std::int32_t b)
{
    tagAlarmCmd item;
    item.type = type;
    item.a = a;
    item.b = b;
    {
        CLockGuard guard(queueLock);
        commands.push_back(item);
    }
    Wake();
    return 0;
}

void CAlarmEngine::PostAlarmItem(const tagAlarmCmd& item)
{
    {
        CLockGuard guard(queueLock);
        alarmItems.push_back(item);
    }
    Wake();
}

void CAlarmEngine::Wake()
{
    if (wakeEvent != nullptr)
        SetEvent(wakeEvent);
}

// The items are copied member by member, so a replay item in the result shares its list pointer
// with the queued one and does not own the block.
std::vector<tagAlarmCmd> CAlarmEngine::PendingAlarmItems()
{
    CLockGuard guard(queueLock);
    return {alarmItems.begin(), alarmItems.end()};
}

// Replaces everything except the tree task, which holds the choices recorded by DefendChannel. No
// change is marked, so this call alone does not lead to a save.
int CAlarmEngine::SetTasks(const AlarmTaskMap& value)
{
    CLockGuard guard(configLock);
    for (auto it = tasks.begin(); it != tasks.end();) {
        if (it->second.id != ALARM_TREE_TASK_ID)
            it = tasks.erase(it);
        else
            ++it;
    }
    CopyAlarmTasks(tasks, value);
    Wake();
    return 1;
}

int CAlarmEngine::GetTasks(AlarmTaskMap& out)
{
    CLockGuard guard(configLock);
    out.clear();
    CopyAlarmTasks(out, tasks);
    return 1;
}

int CAlarmEngine::SetPlans(const AlarmPlanMap& value)
{
    CLockGuard guard(configLock);
    plans.clear();
    CopyAlarmPlans(plans, value);
    // The worker may be sleeping without a time limit because no plan was in use; waking it makes
    // IdleWait look at the new plans.
    Wake();
    return 1;
}

int CAlarmEngine::GetPlans(AlarmPlanMap& out)
{
    CLockGuard guard(configLock);
    out.clear();
    CopyAlarmPlans(out, plans);
    return 1;
}

int CAlarmEngine::SetGlobals(const AlarmGlobalList& value)
{
    CLockGuard guard(configLock);
    CopyAlarmGlobals(value, globals);
    return 1;
}

int CAlarmEngine::GetGlobals(AlarmGlobalList& out)
{
    CLockGuard guard(configLock);
    CopyAlarmGlobals(globals, out);
    return 1;
}

int CAlarmEngine::GetRelates(AlarmRelateList& out)
{
    CLockGuard guard(configLock);
    CopyAlarmRelates(relates, out);
    return 1;
}

// Hands out a copy made under the lock, so the caller keeps no reference into a list that another
// thread may replace. With no match, out stays unchanged.
bool CAlarmEngine::FindGlobal(std::int32_t alarmType, tagAlarmGlobal& out)
{
    CLockGuard guard(configLock);
    for (const tagAlarmGlobal& record : globals)
        if (record.alarmtype == alarmType) {
            out = record;
            return true;
        }
    return false;
}

// Overwrites the first record of the same alarm type and never adds one; false means there was
// none to replace.
bool CAlarmEngine::ReplaceGlobal(const tagAlarmGlobal& value)
{
    CLockGuard guard(configLock);
    for (tagAlarmGlobal& record : globals)
        if (record.alarmtype == value.alarmtype) {
            record = value;
            return true;
        }
    return false;
}

// Without needName an empty name is accepted, and the task file is then simply .velaa after the
// directory. The lock covers only the strings, so the work on the directories does not block
// SetConfigName.
bool CAlarmEngine::BuildPath(const wchar_t* suffix, bool needName, std::wstring& path)
{
    {
        CLockGuard guard(pathLock);
        if (needName && (baseDirectory.empty() || configName.empty()))
            return false;
        path = baseDirectory + configName + suffix;
    }
    return CreateDirectoryPath(path.c_str());
}

bool CAlarmEngine::GetTaskFilePath(std::wstring& path)
{
    return BuildPath(L".velaa", false, path);
}

bool CAlarmEngine::GetPlanFilePath(std::wstring& path)
{
    return BuildPath(L"-plan.velaa", false, path);
}

bool CAlarmEngine::GetGlobalFilePath(std::wstring& path)
{
    return BuildPath(L"-global.velaa", false, path);
}

bool CAlarmEngine::GetRelateFilePath(std::wstring& path)
{
    return BuildPath(L"-Relation.velaa", false, path);
}

bool CAlarmEngine::GetXmlFilePath(std::wstring& path)
{
    return BuildPath(L".valarm", true, path);
}

namespace {

// Opens a binary file for reading; a missing file is created empty. A file that exists but cannot
// be opened is left alone rather than emptied.
bool OpenForLoad(CAlarmFileBase& file, const std::wstring& path)
{
    file.SetMode(ALARM_FILE_MODE_READ);
    if (file.IsOpen())
        return false;
    // This mode fails on a missing file, whereas wb+ below creates one but would empty an existing
    // file; hence the existence check between the two.
    if (file.Open(path.c_str(), L"rb+"))
        return true;
    if (PathFileExistsW(path.c_str()))
        return false;
    file.SetMode(ALARM_FILE_MODE_READ);
    return file.Open(path.c_str(), L"wb+");
}

}  // namespace

// The file is read into the file object without a lock, and only the hand-over to the task map is
// locked. The loaded notice goes out even if reading failed; only a path that cannot be built ends
// silently.
void CAlarmEngine::LoadTasksFile(bool thenRearm)
{
    std::wstring path;
    if (!GetTaskFilePath(path))
        return;
    if (OpenForLoad(taskFile, path)) {
        if (taskFile.ReadFile()) {
            {
                CLockGuard guard(configLock);
                taskFile.GetTasks(tasks);
            }
            // Posted rather than called, so the rearm takes its place behind commands already
            // waiting.
            if (thenRearm)
                PostCommand(ALARM_CMD_REARM, 0, 0);
        }
        taskFile.Close();
    }
    ReportId(LOGIC_CMD_ALARM_TREE_LOADED, 0, 0);
}

void CAlarmEngine::LoadPlansFile()
{
    std::wstring path;
    if (!GetPlanFilePath(path))
        return;
    if (OpenForLoad(planFile, path)) {
        if (planFile.ReadFile()) {
            CLockGuard guard(configLock);
            planFile.GetPlans(plans);
        }
        planFile.Close();
    }
    ReportId(LOGIC_CMD_ALARM_PLANS_LOADED, 0, 0);
}

void CAlarmEngine::LoadGlobalsFile()
{
    std::wstring path;
    if (!GetGlobalFilePath(path))
        return;
    if (OpenForLoad(globalFile, path)) {
        if (globalFile.ReadFile()) {
            CLockGuard guard(configLock);
            globalFile.GetGlobals(globals);
        }
        globalFile.Close();
    }
    ReportId(LOGIC_CMD_ALARM_GLOBAL_LOADED, 0, 0);
}

void CAlarmEngine::LoadRelatesFile()
{
    std::wstring path;
    if (!GetRelateFilePath(path))
        return;
    if (OpenForLoad(relateFile, path)) {
        if (relateFile.ReadFile()) {
            CLockGuard guard(configLock);
            relateFile.GetRelates(relates);
        }
        relateFile.Close();
    }
    ReportId(LOGIC_CMD_ALARM_RELATIONS_LOADED, 0, 0);
}

// Each save calls this after Close, so that it judges the finished write. Dropped records add up
// in droppedOnSave across saves and files.
void CAlarmEngine::NoteDropped(const char* what, const CAlarmFileBase& file)
{
    if (file.DroppedCount() > 0) {
        droppedOnSave += file.DroppedCount();
        char text[160];
        std::snprintf(text, sizeof text, "%s file full: %d record(s) not stored (the alarm tree keeps them)", what,
                      file.DroppedCount());
        LogEngine(text);
    }
    if (file.LastCommitFailed()) {
        char text[160];
        std::snprintf(text, sizeof text, "%s file could not be written; the previous file is kept", what);
        LogEngine(text);
    }
}

void CAlarmEngine::SaveTasksFile()
{
    std::wstring path;
    if (!GetTaskFilePath(path))
        return;
    // The file object is still in use, so this save is skipped rather than disturbing it.
    if (taskFile.IsOpen())
        return;
    taskFile.SetMode(ALARM_FILE_MODE_WRITE);
    if (taskFile.Open(path.c_str(), L"wb+")) {
        {
            // The lock covers only the copy into the file object; the slower write runs without
            // it. The other three saves follow the same pattern.
            CLockGuard guard(configLock);
            taskFile.SetTasks(tasks);
        }
        taskFile.WriteFile();
        taskFile.Close();
        NoteDropped("task", taskFile);
    }
}

void CAlarmEngine::SavePlansFile()
{
    std::wstring path;
    if (!GetPlanFilePath(path) || planFile.IsOpen())
        return;
    planFile.SetMode(ALARM_FILE_MODE_WRITE);
    if (planFile.Open(path.c_str(), L"wb+")) {
        {
            CLockGuard guard(configLock);
            planFile.SetPlans(plans);
        }
        planFile.WriteFile();
        planFile.Close();
        NoteDropped("plan", planFile);
    }
}

void CAlarmEngine::SaveGlobalsFile()
{
    std::wstring path;
    if (!GetGlobalFilePath(path) || globalFile.IsOpen())
        return;
    globalFile.SetMode(ALARM_FILE_MODE_WRITE);
    if (globalFile.Open(path.c_str(), L"wb+")) {
        {
            CLockGuard guard(configLock);
            globalFile.SetGlobals(globals);
        }
        globalFile.WriteFile();
        globalFile.Close();
        NoteDropped("global", globalFile);
    }
}

void CAlarmEngine::SaveRelatesFile()
{
    std::wstring path;
    if (!GetRelateFilePath(path) || relateFile.IsOpen())
        return;
    relateFile.SetMode(ALARM_FILE_MODE_WRITE);
    if (relateFile.Open(path.c_str(), L"wb+")) {
        {
            CLockGuard guard(configLock);
            relateFile.SetRelates(relates);
        }
        relateFile.WriteFile();
        relateFile.Close();
        NoteDropped("relation", relateFile);
    }
}

// Collects the four lists under the lock, writes them without it and reports the result under the
// code that belongs to the mode. A mode outside the four cases below, as a rule the deferred one,
// reports nothing.
void CAlarmEngine::SaveTree(std::int32_t mode)
{
    std::wstring path;
    if (!GetXmlFilePath(path))
        return;
    // Renamed or deleted tasks are carried over into the plan entries first, so the tree is not
    // written with outdated names.
    if (mode == ALARM_TREE_SAVE_DEFERRED)
        SyncPlansWithTasks();
    {
        CLockGuard guard(configLock);
        tree.SetLists(tasks, plans, globals, relates);
    }
    int result = 0;
    // The refusal applies to this one path only; after a switch to another configuration name
    // saving works again.
    if (!unreadableTreePath.empty() && unreadableTreePath == path) {
        // The user's file exists but did not load: keep it untouched for them to repair.
        LogEngine("alarm tree not saved: the existing file could not be read");
        result = -1;
    } else {
        char ansi[ALARM_TEXT_BUFFER];
        result = tree.Save(WideToMultiByte(path.c_str(), ansi, false));
        if (result != 0)
            LogEngine(tree.GetErrorText());
    }
    // A failed save still refreshes its receivers, with -1 as the value.
    const std::int32_t value = result == 0 ? 0 : -1;
    switch (mode) {
    case ALARM_TREE_SAVE_TASKS: ReportId(LOGIC_CMD_ALARM_TASKS_SAVED, 0, value); break;
    case ALARM_TREE_SAVE_PLANS: ReportId(LOGIC_CMD_ALARM_PLANS_SAVED, 0, value); break;
    case ALARM_TREE_SAVE_GLOBALS: ReportId(LOGIC_CMD_ALARM_GLOBAL_SAVED, 0, value); break;
    case ALARM_TREE_SAVE_RELATES: ReportId(LOGIC_CMD_ALARM_RELATIONS_SAVED, 0, value); break;
    default: break;
    }
}

// Ends in one of three ways: the file is loaded, it is missing and the lists are emptied, or it is
// unreadable and the lists stay. A rearm is posted in all three, because the running tasks may
// have changed.
void CAlarmEngine::LoadTree()
{
    std::wstring path;
    if (!GetXmlFilePath(path))
        return;
    char ansi[ALARM_TEXT_BUFFER];
    const int result = tree.Load(WideToMultiByte(path.c_str(), ansi, false));
    lastTreeLoad = result;
    if (result == 0) {
        unreadableTreePath.clear();
        CLockGuard guard(configLock);
        tree.GetLists(tasks, plans, globals, relates);
        // Done under the same lock as the hand-over, so no other holder of configLock sees the
        // loaded lists before their ids are rebuilt.
        RebuildAlarmParamIds(tasks);
        RebuildRelateIds(relates);
    } else if (!PathFileExistsW(path.c_str())) {
        // A login without a file starts with an empty configuration, never with another login's.
        unreadableTreePath.clear();
        CLockGuard guard(configLock);
        tasks.clear();
        plans.clear();
        globals.clear();
        relates.clear();
    } else {
        // The file is there but damaged: keep what the engine holds and never save over it.
        unreadableTreePath = path;
        LogEngine(tree.GetErrorText());
    }
    PostCommand(ALARM_CMD_REARM, 0, 0);
    // A missing file leaves unreadableTreePath empty and is reported as 0 like a success; only an
    // unreadable file passes its error code on.
    ReportId(LOGIC_CMD_ALARM_TREE_LOADED, 0, result == 0 || unreadableTreePath.empty() ? 0 : result);
}

// Runs on the worker for queued items as well as for the saves that the engine starts itself. An
// unknown type is ignored.
void CAlarmEngine::ExecuteCommand(const tagAlarmCmd& item)
{
    switch (item.type) {
    case ALARM_CMD_LOAD_TASKS: LoadTasksFile(true); break;
    case ALARM_CMD_SAVE_TASKS:
    case ALARM_CMD_SAVE_TASKS_AND_PLANS:
        SaveTasksFile();
        // Without a callback only the task file is written; bringing the plans in line and saving
        // them belongs to the notified case. The two command types differ only in the codes they
        // report.
        if (notify != nullptr) {
            SyncPlansWithTasks();
            SavePlansFile();
            if (item.type == ALARM_CMD_SAVE_TASKS) {
                ReportId(LOGIC_CMD_ALARM_PLANS_SAVED, 0, 0);
                ReportId(LOGIC_CMD_ALARM_TASKS_SAVED, 0, 0);
            } else {
                ReportId(LOGIC_CMD_ALARM_CMD33_DONE, 0, 0);
                ReportId(LOGIC_CMD_ALARM_CMD7_DONE, 0, 0);
            }
        }
        break;
    case ALARM_CMD_REARM: RearmRunningTasks(); break;
    case ALARM_CMD_TASK_RUNNING: SetTaskRunning(item.a, item.b); break;
    case ALARM_CMD_TREE_TASK_CHANGED:
        ReportId(LOGIC_CMD_ALARM_CONFIG_STATE, ALARM_TREE_TASK_ID, item.b);
        ReportId(LOGIC_CMD_ALARM_STATE_CHANGED, 0, 0);
        break;
    case ALARM_CMD_TASK_SHOW: SetTaskShow(item.a, item.b); break;
    case ALARM_CMD_START_TASK_SHOWN: StartTaskShown(item.a, item.b); break;
    case ALARM_CMD_LOAD_GLOBALS: LoadGlobalsFile(); break;
    case ALARM_CMD_SAVE_GLOBALS:
        SaveGlobalsFile();
        ReportId(LOGIC_CMD_ALARM_GLOBAL_SAVED, 0, 0);
        break;
    case ALARM_CMD_LOAD_RELATES: LoadRelatesFile(); break;
    case ALARM_CMD_SAVE_RELATES:
        SaveRelatesFile();
        ReportId(LOGIC_CMD_ALARM_RELATIONS_SAVED, 0, 0);
        break;
    case ALARM_CMD_LOAD_PLANS: LoadPlansFile(); break;
    case ALARM_CMD_SAVE_PLANS:
        SavePlansFile();
        ReportId(LOGIC_CMD_ALARM_PLANS_SAVED, 0, 0);
        break;
    case ALARM_CMD_PLAN_RUNNING: SetPlanRunning(item.a, item.b); break;
    case ALARM_CMD_SAVE_PLANS_QUIET:
        SavePlansFile();
        ReportId(LOGIC_CMD_ALARM_CMD33_DONE, 0, 0);
        break;
    // The braces give the lock guard its own scope, which is needed because later case labels may
    // not jump past its initialisation.
    case ALARM_CMD_REBUILD_SOURCE_IDS: {
        CLockGuard guard(configLock);
        RebuildAlarmParamIds(tasks);
        break;
    }
    case ALARM_CMD_REBUILD_RELATE_IDS: {
        CLockGuard guard(configLock);
        RebuildRelateIds(relates);
        break;
    }
    case ALARM_ITEM_ALARM:
        RunAlarmLinkage(item);
        break;
    case ALARM_CMD_STOP_ALL: ConfirmAlarmJobs(item.a); break;
    case ALARM_CMD_STOP_SOUND: StopAlarmSound(); break;
    case ALARM_CMD_SAVE_TREE: SaveTree(item.a); break;
    case ALARM_CMD_LOAD_TREE: LoadTree(); break;
    case ALARM_CMD_PACKAGE_IMPORTED: ReportId(LOGIC_CMD_ALARM_PACKAGE_IMPORTED, 0, 0); break;
    case ALARM_ITEM_REPLAY:
        RunLastAlarmLinkage(item);
        break;
    default: break;
    }
}

// Changes only the stored flag and sends no arming; the delayed save picks it up.
void CAlarmEngine::SetTaskShow(std::int32_t taskId, std::int32_t show)
{
    CLockGuard guard(configLock);
    auto task = tasks.find(taskId);
    if (task == tasks.end())
        return;
    task->second.show = show;
    MarkChanged();
    ReportId(LOGIC_CMD_ALARM_RELATION_EVENT, taskId, show);
}

void CAlarmEngine::OnTalkStarted()
{
    CLockGuard guard(talkLock);
    // Repeated starts do not add up: a second start leaves the count at 1, so a single stop brings
    // it back to 0. OnTalkStopped never goes below 0.
    if (voiceTalk == 0)
        voiceTalk = 1;
}

void CAlarmEngine::OnTalkStopped()
{
    CLockGuard guard(talkLock);
    if (voiceTalk > 0)
        --voiceTalk;
}

void CAlarmEngine::SetCentreTalking(bool talking)
{
    std::lock_guard guard(talkSnapshotLock);
    talkSnapshot.centreTalking = talking;
}

void CAlarmEngine::SetCurrentTalk(std::int32_t state, const char* deviceId, std::int32_t channel)
{
    // State, device and channel change under one lock, so TalkSnapshot cannot return the device of
    // one talk with the channel of another.
    std::lock_guard guard(talkSnapshotLock);
    talkSnapshot.state = state;
    CopyFixedText(talkSnapshot.deviceId, deviceId != nullptr ? deviceId : "");
    talkSnapshot.channel = channel;
}

AlarmTalkSnapshot CAlarmEngine::TalkSnapshot() const
{
    // The returned copy is made before the guard releases the lock, so the caller can read it
    // without locking.
    std::lock_guard guard(talkSnapshotLock);
    return talkSnapshot;
}
