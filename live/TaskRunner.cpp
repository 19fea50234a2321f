/*
 * Plays the timed video steps of a monitoring task on a thread of its own: posted requests are
 * queued, checked against what their pane already plays, and turned into close, open and preset
 * commands for the host. Cycle steps stay in a shared list, where neighbouring steps of one window
 * take turns by tick count; each turn queues a single open that passes the same checks. Callers
 * change the queue and the list under one lock and signal the thread, which otherwise sleeps until
 * the next step is due. Commands gathered in a tick are sent after the lock is released.
 */
#include "TaskRunner.h"

#include <algorithm>
#include <cstring>

#include "corvex/LogicCodes.h"
#include "corvex/LogicCommand.h"
#include "win/Files.h"
#include "win/Threads.h"
#include "win/Time.h"
#include "win/Utf.h"

// The steps of one pane in a row form its cycle: the step it shows (end when none) and the one it
// shows next.
struct TaskPaneCycle {
    std::size_t first;
    std::size_t end;
    std::size_t active;
    std::size_t next;

    std::size_t After(std::size_t i) const { return i + 1 < end ? i + 1 : first; }
    bool WaitsForItsOpen(const std::vector<tagTaskStep>& steps) const
    {
        // A lone step would only replace itself, so its turn is held back while its last open is
        // still pending; ClearWindowPending lets it go on.
        return end - first == 1 && active != end && steps[active].pending != 0;
    }
};

namespace {

// How long before its switch a step is opened in advance, with preOpen set. Cycles shorter than
// this get no advance open.
constexpr std::uint32_t kOpenAheadMs = 5000;
// Requests still queued after a tick are taken one a tick, as they always were.
constexpr DWORD kTickMs = 5;

bool SameDevice(const char* first, const char* second)
{
    return std::strncmp(first, second, sizeof(tagTaskStep::deviceId)) == 0;
}

// Groups only adjacent steps with the same windowHandle, so the steps of one pane must be admitted
// in a row; split runs would turn independently. With no active step the next one is the first,
// and after the last step it wraps to the first.
template <typename Visit>
void ForEachTaskPaneCycle(const std::vector<tagTaskStep>& steps, Visit visit)
{
    std::size_t first = 0;
    while (first < steps.size()) {
        TaskPaneCycle cycle{first, first + 1, 0, 0};
        while (cycle.end < steps.size() && steps[cycle.end].windowHandle == steps[first].windowHandle)
            ++cycle.end;
        cycle.active = cycle.end;
        for (std::size_t i = first; i < cycle.end; ++i)
            if (steps[i].active != 0) {
                cycle.active = i;
                break;
            }
        cycle.next = cycle.active == cycle.end ? first : cycle.After(cycle.active);
        visit(cycle);
        first = cycle.end;
    }
}

// Milliseconds from now until the cycle's next step is due to open ahead or to switch; 0 when it
// is due already. The same unsigned arithmetic as the tick's.
DWORD UntilDue(const tagTaskStep& next, std::uint32_t now)
{
    const std::uint32_t length = next.cycleLength;
    // x passes length once now is later than switchTime. With length 20000 and switchTime 60000, x
    // is 15000 at 55000, so the advance open is due 1 ms later; at 60001 x is 20001 and the switch
    // is due.
    const std::uint32_t x = length + now - next.switchTime;
    if (x > length)
        return 0;
    // For a length under kOpenAheadMs this wraps to a huge value, and the comparison below then
    // skips the advance open.
    const std::uint32_t aheadFrom = length - kOpenAheadMs;
    if (next.prepared == 0 && aheadFrom < length) {
        if (x <= aheadFrom)
            return aheadFrom + 1 - x;
        if (x < length)
            return 0;
    }
    return length + 1 - x;
}

}  // namespace

// Fields without a parameter, such as preset, dwell and the cycle flags, stay zero; a null
// deviceId leaves the id empty.
tagTaskStep MakeTaskRequest(int kind, int action, int source, int windowHandle, const char* deviceId, int channel,
                            int stream)
{
    tagTaskStep step;
    std::memset(&step, 0, sizeof step);
    step.kind = kind;
    step.action = action;
    step.source = source;
    step.windowHandle = windowHandle;
    if (deviceId != nullptr)
        CopyFixedText(step.deviceId, deviceId);
    step.channel = channel;
    step.stream = stream;
    return step;
}

// The step's source goes into both kind and wide40, whereas the close record carries it in kind
// alone.
LogicCommand BuildOpenVideoCommand(const tagTaskStep& step)
{
    LogicCommand record = MakeLogicCommand(LOGIC_CMD_OPEN_VIDEO);
    record.kind = step.source;
    record.value = step.windowHandle;
    record.channel = step.channel;
    record.part1 = step.preOpen;
    record.wide32 = step.stream;
    record.wide40 = step.source;
    CopyFixedText(record.deviceId, sizeof step.deviceId, FieldText(step.deviceId));
    return record;
}

LogicCommand BuildCloseVideoCommand(const tagTaskStep& step)
{
    LogicCommand record = MakeLogicCommand(LOGIC_CMD_CLOSE_VIDEO);
    record.kind = step.source;
    record.value = step.windowHandle;
    record.channel = step.channel;
    record.part1 = step.preOpen;
    record.wide32 = step.stream;
    CopyFixedText(record.deviceId, sizeof step.deviceId, FieldText(step.deviceId));
    return record;
}

LogicCommand BuildGotoPresetCommand(const tagTaskStep& step)
{
    LogicCommand record = MakeLogicCommand(LOGIC_CMD_PTZ_EXTENDED);
    record.value = 1;
    record.channel = step.channel;
    record.wide32 = step.preset;
    CopyFixedText(record.deviceId, sizeof step.deviceId, FieldText(step.deviceId));
    return record;
}

// A null name is logged as empty. The third text joins the translated key and the name with a
// colon, as in "Stop task:Night".
LogicCommand BuildTaskLogEntry(int code, const std::wstring& translatedKey, const wchar_t* name)
{
    LogicCommand record = MakeLogicCommand(code);
    const std::string utf8Name = WideToUtf8(name != nullptr ? name : L"");
    // The ANSI code page is UTF-8 here, so both name fields hold the same bytes, cut to each field.
    CopyFixedText(record.deviceId, utf8Name);
    CopyFixedText(record.secondText, sizeof record.secondText, utf8Name);
    CopyFixedText(record.thirdText, sizeof record.thirdText, WideToUtf8(translatedKey) + ":" + utf8Name);
    return record;
}

TaskRunner::TaskRunner(ITaskRunnerHost* host) : host(host)
{
    InitializeCriticalSection(&lock);
    // Auto-reset, so a signal set between the end of a tick and the wait is kept and ends that
    // wait at once. Several signals may merge into one, which is harmless because NextWait keeps
    // ticking while requests remain.
    wakeEvent = CreateEventW(nullptr, FALSE, FALSE, nullptr);
}

TaskRunner::~TaskRunner()
{
    // The thread uses the lock and the event, so it has to end before either is destroyed.
    Stop();
    if (wakeEvent != nullptr)
        CloseHandle(wakeEvent);
    DeleteCriticalSection(&lock);
}

// When the thread already runs, this only replaces the refusal callback and returns true; false
// means the thread could not be created.
bool TaskRunner::Start(TaskRunnerRefusalFunc refusal)
{
    refusalCallback = refusal;
    if (thread != nullptr)
        return true;
    run = 1;
    thread = CreateThread(nullptr, 0, &TaskRunner::ThreadProc, this, 0, nullptr);
    return thread != nullptr;
}

// Waits without limit for the thread to end, so it must not be called from the refusal callback or
// from anything else running on that thread.
void TaskRunner::Stop()
{
    if (thread == nullptr)
        return;
    run = 0;
    Wake();
    WaitForSingleObject(thread, INFINITE);
    CloseHandle(thread);
    thread = nullptr;
}

DWORD TaskRunner::ThreadProc(LPVOID parameter)
{
    auto* runner = static_cast<TaskRunner*>(parameter);
    for (;;) {
        Outgoing out;
        EnterCriticalSection(&runner->lock);
        const std::uint32_t now = GetTickCount();
        runner->Tick(now, out);
        const DWORD wait = runner->NextWait(now);
        LeaveCriticalSection(&runner->lock);
        // Sent after the lock is released; only this thread sends, so the order of the tick holds.
        for (const LogicCommand& command : out.commands)
            runner->host->PostCommand(command);
        if (runner->refusalCallback != nullptr)
            for (const tagTaskStep& step : out.refused)
                runner->refusalCallback(step, 0);
        // Checked after the tick's commands are sent, so a stop still delivers one last tick;
        // whatever remains queued after it is dropped below.
        if (runner->run.load() == 0)
            break;
        WaitForSingleObject(runner->wakeEvent, wait);
    }
    EnterCriticalSection(&runner->lock);
    runner->requests.clear();
    runner->pendingOpens.clear();
    runner->closes.clear();
    runner->opens.clear();
    runner->steps.clear();
    LeaveCriticalSection(&runner->lock);
    return 0;
}

// Runs with the lock held and takes at most one request. Opens that AdvanceCycles queues here are
// therefore admitted in a later tick.
void TaskRunner::Tick(std::uint32_t now, Outgoing& out)
{
    if (!requests.empty()) {
        tagTaskStep request = requests.front();
        requests.erase(requests.begin());
        if (request.action == TASK_ACTION_CLOSE) {
            // Closing a cycle step also takes it out of the rotation, otherwise its next turn
            // would open it again. The close itself is sent for either kind.
            if (request.kind == TASK_STEP_CYCLE)
                std::erase_if(steps, [&](const tagTaskStep& step) {
                    return step.windowHandle == request.windowHandle && step.channel == request.channel &&
                           step.stream == request.stream && SameDevice(step.deviceId, request.deviceId);
                });
            closes.push_back(request);
        } else if (request.action == TASK_ACTION_OPEN) {
            Admit(request, out);
        }
    }

    AdvanceCycles(now);

    for (const tagTaskStep& request : pendingOpens)
        PreparePane(request);
    pendingOpens.clear();

    // Closes go out before opens, so a stream being replaced is closed before its successor is
    // opened in the same window.
    for (const tagTaskStep& close : closes)
        out.commands.push_back(BuildCloseVideoCommand(close));
    closes.clear();

    for (const tagTaskStep& open : opens) {
        out.commands.push_back(BuildOpenVideoCommand(open));
        if (open.preset >= 1 && open.preset <= 128)
            out.commands.push_back(BuildGotoPresetCommand(open));
    }
    opens.clear();
}

bool TaskRunner::PlayingStream(int windowHandle, LogicStreamInfo& playing)
{
    std::vector<LogicStreamInfo> streams;
    // A nonzero result from the host counts as nothing playing, so the request is neither refused
    // nor made to close anything.
    if (host->GetWindowStreams(windowHandle, streams) != 0)
        return false;
    for (const LogicStreamInfo& stream : streams)
        if (stream.state == 1) {
            playing = stream;
            return true;
        }
    return false;
}

// A request whose source ranks below that of the playing stream is refused; an equal one passes. A
// refused cycle step never joins the list, so the rotation runs without it.
void TaskRunner::Admit(const tagTaskStep& request, Outgoing& out)
{
    LogicStreamInfo playing;
    if (PlayingStream(request.windowHandle, playing) && request.source < playing.purposeMask) {
        out.refused.push_back(request);
        return;
    }
    if (request.kind == TASK_STEP_SINGLE)
        pendingOpens.push_back(request);
    else if (request.kind == TASK_STEP_CYCLE)
        steps.push_back(request);
}

void TaskRunner::PreparePane(const tagTaskStep& request)
{
    LogicStreamInfo playing;
    // An advance open leaves the playing stream alone, since that stream is shown until the real
    // switch.
    if (request.preOpen == 0 && PlayingStream(request.windowHandle, playing)) {
        const int playingSource = playing.purposeMask;
        const bool replaces = request.source > playingSource ||
                              (request.source == playingSource && (playingSource == TASK_SOURCE_OPERATOR ||
                                                                   playingSource == TASK_SOURCE_TASK));
        if (replaces) {
            // The close is addressed to the stream that plays, with its own source, channel and
            // device, not to those of the request. A stream value whose low byte is 0 becomes 1,
            // any other becomes 0.
            tagTaskStep close = MakeTaskRequest(TASK_STEP_SINGLE, TASK_ACTION_CLOSE, playingSource,
                                                request.windowHandle, nullptr, playing.channel,
                                                (playing.stream & 0xFF) == 0 ? 1 : 0);
            CopyFixedText(close.deviceId, FieldText(playing.deviceId));
            close.preOpen = playingSource == TASK_SOURCE_TASK ? 1 : 0;
            closes.push_back(close);
        }
    }
    opens.push_back(request);
}

// Nothing queued and no step due: the thread sleeps until a post, a close, a resume or a cleared
// pending mark wakes it, or until the earliest step of a running cycle comes due.
DWORD TaskRunner::NextWait(std::uint32_t now) const
{
    if (!requests.empty())
        return kTickMs;
    // While paused no step comes due by time; ResumeTask signals the event.
    if (resumed.load() == 0)
        return INFINITE;
    // INFINITE is the largest DWORD, so the minimum below picks any real wait over it.
    DWORD wait = INFINITE;
    ForEachTaskPaneCycle(steps, [&](const TaskPaneCycle& cycle) {
        if (cycle.WaitsForItsOpen(steps))
            return;
        const DWORD due = UntilDue(steps[cycle.next], now);
        // A step that stays due after its tick (a cycle of length 0) comes round once a tick.
        wait = std::min(wait, due == 0 ? kTickMs : due);
    });
    return wait;
}

void TaskRunner::Wake()
{
    if (wakeEvent != nullptr)
        SetEvent(wakeEvent);
}

void TaskRunner::AdvanceCycles(std::uint32_t now)
{
    // The visit may change a step's flags and times, never the steps' order or count.
    ForEachTaskPaneCycle(steps, [&](const TaskPaneCycle& cycle) { AdvanceGroup(cycle, now); });
}

void TaskRunner::AdvanceGroup(const TaskPaneCycle& pane, std::uint32_t now)
{
    const std::size_t end = pane.end;
    const std::size_t active = pane.active;
    const std::size_t next = pane.next;

    if (pane.WaitsForItsOpen(steps))
        return;

    if (resumed.load() == 0) {
        // While paused the switch time keeps moving, so the next step stays one full dwell of the
        // active step away, or is due at once when nothing is active.
        steps[next].switchTime = active == end ? now : now + static_cast<std::uint32_t>(steps[active].dwell);
        return;
    }

    // Unsigned 32-bit arithmetic: a tick count that wrapped, or a switch time further ahead than one
    // cycle, both come out as due.
    const std::uint32_t cycle = steps[next].cycleLength;
    const std::uint32_t x = cycle + now - steps[next].switchTime;
    if (x < cycle && x > cycle - kOpenAheadMs && steps[next].prepared == 0) {
        tagTaskStep copy = steps[next];
        copy.kind = TASK_STEP_SINGLE;
        copy.preOpen = 1;
        requests.push_back(copy);
        // Keeps the advance open from being queued again on each tick until the switch; the flag
        // is reset when the step before this one takes its turn.
        steps[next].prepared = 1;
        steps[next].active = 0;
        steps[next].pending = 0;
    } else if (x > cycle) {
        // The old step is cleared before the new one is marked, because in a pane with one step
        // both are the same and the reverse order would leave it inactive.
        if (active != end) {
            steps[active].active = 0;
            steps[active].pending = 0;
        }
        tagTaskStep copy = steps[next];
        copy.kind = TASK_STEP_SINGLE;
        copy.preOpen = 0;
        requests.push_back(copy);
        steps[next].active = 1;
        steps[next].pending = 1;
        // A new open is on its way, so an earlier failure in this pane no longer calls for a
        // reopen.
        std::erase(failedPanes, steps[next].windowHandle);
        tagTaskStep& following = steps[pane.After(next)];
        // The dwell of the step just opened sets when its successor takes over: opened at 50000
        // with a dwell of 10000, it is followed after 60000.
        following.switchTime = now + static_cast<std::uint32_t>(steps[next].dwell);
        following.prepared = 0;
    }
}

void TaskRunner::PostStep(const tagTaskStep& step)
{
    EnterCriticalSection(&lock);
    requests.push_back(step);
    LeaveCriticalSection(&lock);
    Wake();
}

void TaskRunner::StopTask(const wchar_t* name)
{
    EnterCriticalSection(&lock);
    const bool hadSteps = !steps.empty();
    LeaveCriticalSection(&lock);
    // Logged outside the lock, as this calls the host, and only when there were steps to stop.
    if (hadSteps)
        PostLog(LOGIC_CMD_LOG_STOP_TASK, L"Stop task", name);

    EnterCriticalSection(&lock);
    closes.insert(closes.end(), steps.begin(), steps.end());
    steps.clear();
    failedPanes.clear();
    // Drops task opens already queued by the rotation, which would otherwise reopen panes after
    // their closes. Queued cycle steps are kept.
    std::erase_if(requests, [](const tagTaskStep& request) {
        return request.kind == TASK_STEP_SINGLE && request.source == TASK_SOURCE_TASK;
    });
    // Stopping also ends a pause, so the steps of the next task are not held still.
    resumed = 1;
    LeaveCriticalSection(&lock);
    Wake();
}

// Only a change from running to paused with a nonempty name is logged and rebuilds the menus; the
// pause itself takes effect either way. Unlike StopTask, it keeps the steps and removes every
// queued task request, cycle steps included.
void TaskRunner::PauseTask(const wchar_t* name)
{
    if (resumed.load() == 1 && name != nullptr && name[0] != L'\0') {
        PostLog(LOGIC_CMD_LOG_PAUSE_TASK, L"Pause task", name);
        host->RebuildRunMenus();
    }
    EnterCriticalSection(&lock);
    resumed = 0;
    std::erase_if(requests, [](const tagTaskStep& request) { return request.source == TASK_SOURCE_TASK; });
    LeaveCriticalSection(&lock);
}

void TaskRunner::ResumeTask(const wchar_t* name)
{
    if (resumed.load() == 0 && name != nullptr && name[0] != L'\0') {
        PostLog(LOGIC_CMD_LOG_RENEW_TASK, L"Renew task", name);
        host->RebuildRunMenus();
    }
    EnterCriticalSection(&lock);
    // The paused thread slept instead of moving the switches on: each pane's next step is one
    // dwell from now, as a paused tick would have left it.
    if (resumed.load() == 0)
        AdvanceCycles(GetTickCount());
    // Set after AdvanceCycles, which picks its paused branch by this still being 0.
    resumed = 1;
    LeaveCriticalSection(&lock);
    Wake();
}

void TaskRunner::ClearWindowPending(int windowHandle)
{
    EnterCriticalSection(&lock);
    for (tagTaskStep& step : steps)
        if (step.windowHandle == windowHandle && step.active != 0) {
            step.pending = 0;
            break;
        }
    LeaveCriticalSection(&lock);
    // NextWait left a waiting single-step pane out of its reckoning, so the thread must wake to
    // compute the pane's due time.
    Wake();
}

void TaskRunner::OpenFailed(int windowHandle, const char* deviceId, int channel)
{
    EnterCriticalSection(&lock);
    for (const tagTaskStep& step : steps)
        if (step.windowHandle == windowHandle && step.active != 0) {
            // Only a failure of the step now active counts; a late report for a step already
            // switched away is ignored. Each pane is noted once.
            if (step.channel == channel && SameDevice(step.deviceId, deviceId) &&
                std::find(failedPanes.begin(), failedPanes.end(), windowHandle) == failedPanes.end())
                failedPanes.push_back(windowHandle);
            break;
        }
    LeaveCriticalSection(&lock);
}

// Queues one new open for each pane whose active step is on this device and was noted by
// OpenFailed. The note is removed first, so another reopen needs another failure.
void TaskRunner::ReopenFailed(const char* deviceId)
{
    EnterCriticalSection(&lock);
    for (tagTaskStep& step : steps) {
        if (step.active == 0 || !SameDevice(step.deviceId, deviceId))
            continue;
        const auto failed = std::find(failedPanes.begin(), failedPanes.end(), step.windowHandle);
        if (failed == failedPanes.end())
            continue;
        failedPanes.erase(failed);
        tagTaskStep copy = step;
        copy.kind = TASK_STEP_SINGLE;
        copy.preOpen = 0;
        requests.push_back(copy);
        step.pending = 1;
    }
    LeaveCriticalSection(&lock);
    Wake();
}

void TaskRunner::LogOpenTask(const wchar_t* name)
{
    PostLog(LOGIC_CMD_LOG_OPEN_TASK, L"Open task", name);
}

void TaskRunner::LogStartPlan(const wchar_t* name)
{
    PostLog(LOGIC_CMD_LOG_START_PLAN, L"Start plan", name);
}

void TaskRunner::LogStopPlan(const wchar_t* name)
{
    PostLog(LOGIC_CMD_LOG_STOP_PLAN, L"Stop plan", name);
}

// Posts straight to the host on the calling thread, bypassing the request queue.
void TaskRunner::PostLog(int code, const wchar_t* key, const wchar_t* name)
{
    host->PostCommand(BuildTaskLogEntry(code, host->TranslateText(key), name));
}

std::vector<tagTaskStep> TaskRunner::StepsSnapshot()
{
    EnterCriticalSection(&lock);
    std::vector<tagTaskStep> copy = steps;
    LeaveCriticalSection(&lock);
    return copy;
}

// Counts requests not yet taken by a tick; cycle steps and closes waiting to be sent are not
// included.
std::size_t TaskRunner::QueuedRequests()
{
    EnterCriticalSection(&lock);
    const std::size_t count = requests.size();
    LeaveCriticalSection(&lock);
    return count;
}
