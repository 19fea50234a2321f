#pragma once
// The task runner: the one place that decides what plays in a video pane. Every open and close of
// live video, from the operator, a running monitoring task or plan, or alarm linkage, is queued on
// it as a tagTaskStep; its thread arbitrates by source, closes what a pane shows before opening
// something else there, cycles the steps of a running task per pane with their dwell times and
// opens the next channel of a cycle ahead of its switch.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "corvex/Corvex.h"
#include "win/Sync.h"
#include "win/Types.h"

// The request and step record, zero-filled by its producer and copied by value everywhere.
struct tagTaskStep {
    std::int32_t kind;          // 1 single request, 4 step of a running task or plan
    std::int32_t action;        // 0 close, 1 open
    std::uint32_t switchTime;   // tick count at which the step becomes the pane's shown step
    std::uint32_t cycleLength;  // ms of the pane's whole cycle
    std::int32_t source;        // 1 operator, 4 task or plan, 8 alarm linkage; larger wins
    std::int32_t windowHandle;  // the pane's window id
    char deviceId[32];
    std::int32_t channel;
    std::int32_t stream;        // 0 main, 1 sub-stream
    std::int32_t preset;        // 1..128 go to that preset after the open
    std::int32_t active;        // the step the pane shows
    std::int32_t dwell;         // ms the step stays shown
    std::int32_t prepared;      // opened ahead of its switch
    std::int32_t preOpen;       // open without closing the pane's current stream
    std::int32_t pending;       // opened, and no failure reported
};
static_assert(sizeof(tagTaskStep) == 88);
static_assert(offsetof(tagTaskStep, deviceId) == 24);
static_assert(offsetof(tagTaskStep, pending) == 84);

enum TaskStepKind : std::int32_t { TASK_STEP_SINGLE = 1, TASK_STEP_CYCLE = 4 };
enum TaskStepAction : std::int32_t { TASK_ACTION_CLOSE = 0, TASK_ACTION_OPEN = 1 };
enum TaskStepSource : std::int32_t { TASK_SOURCE_OPERATOR = 1, TASK_SOURCE_TASK = 4, TASK_SOURCE_ALARM = 8 };

// A zero-filled request with the fields every producer sets.
tagTaskStep MakeTaskRequest(int kind, int action, int source, int windowHandle, const char* deviceId, int channel,
                            int stream);

// What the runner needs of the program. PostCommand and GetWindowStreams are called on the
// runner's thread; the others on the thread that called the runner.
class ITaskRunnerHost {
public:
    // Hands a command record to the device-logic library; dropped when there is none.
    virtual void PostCommand(const LogicCommand& record) = 0;
    // Appends the streams played in a pane; 0 when there was at least one, -1 otherwise.
    virtual int GetWindowStreams(int windowId, std::vector<LogicStreamInfo>& out) = 0;
    virtual std::wstring TranslateText(const wchar_t* key) = 0;
    // The bottom toolbar's Task and Plan menus follow the pause state.
    virtual void RebuildRunMenus() = 0;

protected:
    ~ITaskRunnerHost() = default;
};

// The steps of one pane in a row, as the runner cycles them.
struct TaskPaneCycle;

// Called on the runner's thread with a refused open, by value, and reason 0.
using TaskRunnerRefusalFunc = void (*)(tagTaskStep step, int reason);

// Where opens and closes of live video are queued: the task runner, the one door to the panes.
class ITaskStepSink {
public:
    virtual void PostStep(const tagTaskStep& step) = 0;

protected:
    ~ITaskStepSink() = default;
};

class TaskRunner final : public ITaskStepSink {
public:
    explicit TaskRunner(ITaskRunnerHost* host);
    ~TaskRunner();
    TaskRunner(const TaskRunner&) = delete;
    TaskRunner& operator=(const TaskRunner&) = delete;

    // Starts the worker thread once; false when it could not be created.
    bool Start(TaskRunnerRefusalFunc refusal);
    // Wakes the thread, asks it to end after its tick and waits for it.
    void Stop();
    static DWORD ThreadProc(LPVOID runner);

    void PostStep(const tagTaskStep& step) override;
    void StopTask(const wchar_t* name);
    void PauseTask(const wchar_t* name);
    void ResumeTask(const wchar_t* name);
    void ClearWindowPending(int windowHandle);
    // The open of the step a pane shows failed (its device not reachable yet): when that device
    // comes on line, ReopenFailed opens it again, once, within the step's dwell.
    void OpenFailed(int windowHandle, const char* deviceId, int channel);
    void ReopenFailed(const char* deviceId);

    void LogOpenTask(const wchar_t* name);
    void LogStartPlan(const wchar_t* name);
    void LogStopPlan(const wchar_t* name);

    bool IsResumed() const { return resumed.load() != 0; }
    // Copies for the panels that show what runs, and for tests.
    std::vector<tagTaskStep> StepsSnapshot();
    std::size_t QueuedRequests();

    // Fields the application context touches.
    std::atomic<int> run{1};
    HANDLE thread = nullptr;
    TaskRunnerRefusalFunc refusalCallback = nullptr;

private:
    struct Outgoing {
        std::vector<LogicCommand> commands;
        std::vector<tagTaskStep> refused;
    };

    void Tick(std::uint32_t now, Outgoing& out);
    DWORD NextWait(std::uint32_t now) const;
    void Wake();
    void Admit(const tagTaskStep& request, Outgoing& out);
    void PreparePane(const tagTaskStep& request);
    void AdvanceCycles(std::uint32_t now);
    void AdvanceGroup(const TaskPaneCycle& cycle, std::uint32_t now);
    bool PlayingStream(int windowHandle, LogicStreamInfo& playing);
    void PostLog(int code, const wchar_t* key, const wchar_t* name);

    ITaskRunnerHost* host;  // not owned
    std::atomic<int> resumed{1};
    // Set by every change that may give the thread work, so that it need not poll.
    HANDLE wakeEvent = nullptr;

    // All below guarded by lock.
    CRITICAL_SECTION lock;
    std::vector<tagTaskStep> requests;
    std::vector<tagTaskStep> pendingOpens;
    std::vector<tagTaskStep> closes;
    std::vector<tagTaskStep> opens;
    std::vector<tagTaskStep> steps;
    std::vector<int> failedPanes;  // window handles whose shown step failed to open
};

// The command records the runner sends, zero-filled with their fields set.
LogicCommand BuildOpenVideoCommand(const tagTaskStep& step);
LogicCommand BuildCloseVideoCommand(const tagTaskStep& step);
LogicCommand BuildGotoPresetCommand(const tagTaskStep& step);
// An operation-log entry (1001..1006 of the runner, 1007..1012 of the plan and task editors): the
// name in its two text fields and "key:name".
LogicCommand BuildTaskLogEntry(int code, const std::wstring& translatedKey, const wchar_t* name);
