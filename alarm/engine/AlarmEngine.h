#pragma once
// The alarm engine: the master copies of the alarm configuration, their files, and one worker
// thread that runs posted commands and alarm items, saves the alarm tree 5 s after the last
// change, switches tasks by the running plans' time windows and advances the linkage jobs. It
// answers only with numbered reports (1525..1552) through its notify callback.
//
// Locks, in the order they may be taken: the configuration lock (recursive; may be held while
// the change or disarm lock is taken, while ICorvex is called and while a report is sent), then
// the change lock or the disarm lock. The queue, path and talk locks are never held with another
// engine lock.

#include <atomic>
#include <cstdint>
#include <deque>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "alarm/engine/AlarmCmd.h"
#include "alarm/engine/AlarmEngineHost.h"
#include "alarm/engine/AlarmFileInOut.h"
#include "alarm/engine/AlarmJob.h"
#include "alarm/engine/AlarmRecords.h"
#include "alarm/engine/AlarmXmlFile.h"
#include "model/LockSection.h"
#include "win/Sync.h"
#include "win/Types.h"

using AlarmNotifyFunc = int (*)(int code, const void* item, int value);

// One kind that the operator disarmed by hand inside a running task.
struct tagManualDisarm {
    char sourceId[32] = {};
    std::int32_t channel = 0;
    std::int32_t alarmCode = 0;
    std::int32_t sourceKind = 0;  // the devtype numbering of task sources
};

// What the alarm centre and the main dialog say about a running voice talk, published by the GUI
// thread and read by the worker as one consistent copy.
struct AlarmTalkSnapshot {
    bool centreTalking = false;
    std::int32_t state = 0;
    char deviceId[32] = {};
    std::int32_t channel = 0;
};

// Engine commands.
enum AlarmEngineCommand : std::int32_t {
    ALARM_CMD_LOAD_TASKS = 1,
    ALARM_CMD_SAVE_TASKS = 2,
    ALARM_CMD_REARM = 3,
    ALARM_CMD_TASK_RUNNING = 4,
    ALARM_CMD_TREE_TASK_CHANGED = 5,
    ALARM_CMD_TASK_SHOW = 6,
    ALARM_CMD_SAVE_TASKS_AND_PLANS = 7,
    ALARM_CMD_START_TASK_SHOWN = 8,
    ALARM_CMD_LOAD_GLOBALS = 10,
    ALARM_CMD_SAVE_GLOBALS = 11,
    ALARM_CMD_LOAD_RELATES = 20,
    ALARM_CMD_SAVE_RELATES = 21,
    ALARM_CMD_LOAD_PLANS = 30,
    ALARM_CMD_SAVE_PLANS = 31,
    ALARM_CMD_PLAN_RUNNING = 32,
    ALARM_CMD_SAVE_PLANS_QUIET = 33,
    ALARM_CMD_REBUILD_SOURCE_IDS = 34,
    ALARM_CMD_REBUILD_RELATE_IDS = 35,
    ALARM_CMD_STOP_ALL = 101,
    ALARM_CMD_STOP_SOUND = 104,
    ALARM_CMD_SAVE_TREE = 200,
    ALARM_CMD_LOAD_TREE = 201,
    ALARM_CMD_PACKAGE_IMPORTED = 202,
};

// Modes of command 200 and the report each sends.
constexpr std::int32_t ALARM_TREE_SAVE_DEFERRED = 0;
constexpr std::int32_t ALARM_TREE_SAVE_TASKS = 1;
constexpr std::int32_t ALARM_TREE_SAVE_PLANS = 2;
constexpr std::int32_t ALARM_TREE_SAVE_GLOBALS = 3;
constexpr std::int32_t ALARM_TREE_SAVE_RELATES = 4;

// The delay between the last change of a running or shown state and the tree save.
constexpr DWORD ALARM_SAVE_DELAY_MS = 5000;

int AlarmCodeToAlarmType(int code);
int AlarmTypeToAlarmCode(int alarmType);
// Sets the mask bit of alarm code index + 1 (index 0 "Lose", 1 "External", 2 "Detect", 3 "Cover").
std::int32_t* SetAlarmKindFlag(std::int32_t* mask, int index, int on);
// True when the daily window of a plan entry (clock times of start and end, today) holds now.
bool PlanWindowHolds(std::int64_t start, std::int64_t end, std::int64_t now);

void CopyAlarmTasks(AlarmTaskMap& destination, const AlarmTaskMap& source);
void CopyAlarmPlans(AlarmPlanMap& destination, const AlarmPlanMap& source);
void CopyAlarmGlobals(const AlarmGlobalList& source, AlarmGlobalList& destination);
void CopyAlarmRelates(const AlarmRelateList& source, AlarmRelateList& destination);

class CAlarmEngine {
public:
    explicit CAlarmEngine(IAlarmEngineHost* host);
    ~CAlarmEngine();
    CAlarmEngine(const CAlarmEngine&) = delete;
    CAlarmEngine& operator=(const CAlarmEngine&) = delete;

    // Sets the notify callback and the base directory (the program folder and "\Alarm\") and
    // starts the worker thread; nothing when it runs already.
    void Start(const wchar_t* baseDirectory, AlarmNotifyFunc notify);
    // Ends the thread after its current cycle; the thread saves the alarm tree once more.
    void Stop();
    bool IsStarted() const { return thread != nullptr; }
    // The same settings as Start without a thread, for a caller that runs the cycles itself.
    void Configure(const wchar_t* baseDirectory, AlarmNotifyFunc notify);
    // One cycle of the worker; true when a queue delivered an element.
    bool RunCycle();
    // What the thread does after its last cycle: the tree save of mode 1.
    void RunFinalSave();

    void SetConfigName(const wchar_t* name);
    int PostCommand(std::int32_t type, std::int32_t a, std::int32_t b);
    // The application context's PostAlarmItem lands here: a copy goes to the alarm item queue.
    void PostAlarmItem(const tagAlarmCmd& item);
    // The alarm items still waiting for the worker, oldest first.
    std::vector<tagAlarmCmd> PendingAlarmItems();

    // Accessors for the editors; each holds the configuration lock and returns 1.
    int SetTasks(const AlarmTaskMap& tasks);
    int GetTasks(AlarmTaskMap& tasks);
    int SetPlans(const AlarmPlanMap& plans);
    int GetPlans(AlarmPlanMap& plans);
    int SetGlobals(const AlarmGlobalList& globals);
    int GetGlobals(AlarmGlobalList& globals);
    int GetRelates(AlarmRelateList& relates);
    // One record copied under the configuration lock, for the callers that want the record of one
    // alarm (every alarm asks): false when none matches. The lists themselves are not copied.
    bool FindGlobal(std::int32_t alarmType, tagAlarmGlobal& global);
    template <typename Match>
    bool FindRelate(Match match, tagAlarmRelate& relate)
    {
        CLockGuard guard(configLock);
        for (const tagAlarmRelate& candidate : relates)
            if (match(candidate)) {
                relate = candidate;
                return true;
            }
        return false;
    }
    // Replaces the global record of the same alarm type; false when the list has none.
    bool ReplaceGlobal(const tagAlarmGlobal& global);

    // The configuration lock, for the relation editor and the alarm centre, which read or replace
    // the relation and global lists directly; the two lists may be touched only while it is held.
    void LockConfig() { configLock.Enter(); }
    void UnlockConfig() { configLock.Leave(); }
    AlarmRelateList& RelatesLocked() { return relates; }
    AlarmGlobalList& GlobalsLocked() { return globals; }

    // Paths of the alarm files; false when the folders cannot be created (the tree also when the
    // base directory or the configuration name is empty).
    bool GetTaskFilePath(std::wstring& path);
    bool GetPlanFilePath(std::wstring& path);
    bool GetGlobalFilePath(std::wstring& path);
    bool GetRelateFilePath(std::wstring& path);
    bool GetXmlFilePath(std::wstring& path);

    // Arming by hand from the alarm centre, on the GUI thread.
    int DefendChannel(const char* sourceId, std::int32_t channel, std::int32_t sourceKind, std::int32_t alarmCode,
                      std::int32_t on, bool record);
    int AddManualDisarm(const char* sourceId, std::int32_t taskId, std::int32_t channel, std::int32_t sourceKind,
                        std::int32_t alarmCode);
    int CheckManualDisarm(std::int32_t taskId, const char* sourceId, std::int32_t channel, std::int32_t sourceKind,
                          std::int32_t alarmCode, std::int32_t* found, bool remove);
    bool ClearManualDisarms(std::int32_t taskId);

    // Voice-talk notices of the event dispatcher (events 701 and 702).
    void OnTalkStarted();
    void OnTalkStopped();
    // The alarm centre's talk flag and the main dialog's current-talk record, published on change.
    void SetCentreTalking(bool talking);
    void SetCurrentTalk(std::int32_t state, const char* deviceId, std::int32_t channel);
    AlarmTalkSnapshot TalkSnapshot() const;

    // Worker-thread state, readable by tests while no thread runs.
    const std::vector<tagAlarmJob>& Jobs() const { return jobs; }
    int SoundCount() const { return soundCount; }
    // Records left out of the binary files by the last saves (every slot taken).
    int DroppedOnSave() const { return droppedOnSave.load(); }
    // The result of the last tree load (0 or an XML error code).
    int LastTreeLoadResult() const { return lastTreeLoad.load(); }

private:
    friend struct tagAlarmCmd;
    friend struct tagAlarmJob;

    static DWORD ThreadEntry(LPVOID self);
    void Wake();
    DWORD ThreadProc();
    // How long the idle worker may sleep before its next cycle, unless woken.
    DWORD IdleWait();
    bool AnyPlanInUse();

    void ExecuteCommand(const tagAlarmCmd& item);
    void Report(std::int32_t code, const void* item, std::int32_t value);
    void ReportId(std::int32_t code, std::int32_t id, std::int32_t value);
    void MarkChanged();
    void RunDeferredSave();
    void CheckSchedules();
    void StepJobs();
    bool TakeHead(std::deque<tagAlarmCmd>& queue, tagAlarmCmd& item);

    bool BuildPath(const wchar_t* suffix, bool needName, std::wstring& path);
    void LoadTasksFile(bool thenRearm);
    void LoadPlansFile();
    void LoadGlobalsFile();
    void LoadRelatesFile();
    void SaveTasksFile();
    void SavePlansFile();
    void SaveGlobalsFile();
    void SaveRelatesFile();
    void NoteDropped(const char* what, const CAlarmFileBase& file);
    void SaveTree(std::int32_t mode);
    void LoadTree();

    // Arming and schedules.
    void ArmChannelAlarms(std::int32_t sourceKind, std::int32_t taskId, const char* sourceId, std::int32_t channel,
                          std::int32_t mask, const char* idmsBytes);
    void DisarmChannelAlarms(std::int32_t sourceKind, const char* sourceId, std::int32_t channel, std::int32_t mask,
                             const char* idmsBytes);
    void SendArming(std::int32_t sourceKind, const char* sourceId, std::int32_t channel, std::int32_t code, bool arm);
    void SetTaskRunning(std::int32_t taskId, std::int32_t on);
    void StartTaskShown(std::int32_t taskId, std::int32_t show);
    void SetTaskShow(std::int32_t taskId, std::int32_t show);
    void RearmRunningTasks();
    void CollectArmedChannels(std::vector<tagAlarmParam>& merged);
    void SetPlanRunning(std::int32_t planId, std::int32_t on);
    void SyncPlansWithTasks();
    void PostOperationLog(std::int32_t code, const wchar_t* operation, const wchar_t* objectName);

    // Linkage.
    // Engine commands 100 (an alarm) and 300 (its replay), on the worker thread.
    void RunAlarmLinkage(const tagAlarmCmd& item);
    void RunLastAlarmLinkage(const tagAlarmCmd& item);
    int FindRelate(const char* sourceId, std::int32_t channel, std::int32_t alarmType, std::int32_t sourceKind,
                   tagAlarmRelate* out);
    bool HasAlarmJob(const char* sourceId, std::int32_t channel, std::int32_t alarmType, std::int32_t sourceKind) const;
    int FindGlobal(std::int32_t key, std::int32_t bit, tagAlarmGlobal* out);
    // One action block of the global setting of `key` whose switch `bit` is on.
    template <class Block>
    int GetGlobalBlock(std::int32_t key, std::int32_t bit, Block tagAlarmGlobal::*block, Block* out);
    int GetGlobalAudio(std::int32_t key, tagAlarmAudio* out);
    int GetGlobalVideo(std::int32_t key, tagAlarmAction* out);
    int GetGlobalAssistant(std::int32_t key, tagAlarmAction* out);
    int GetGlobalRecord(std::int32_t key, tagAlarmAction* out);
    int HasGlobalAlarmReport(std::int32_t key, std::int32_t* out);
    int HasGlobalAlarmOutput(std::int32_t key, std::int32_t* out);
    // The steps of an alarm's linkage: its end or confirmation, its sound, the jobs of its
    // linked cameras (true when a video job started).
    bool EndOrConfirmAlarm(const tagAlarmCmd& item, std::int32_t alarmType, const char* sourceId);
    void StartSoundJob(const tagAlarmCmd& item, std::int32_t alarmType, std::int32_t key);
    bool StartCameraJobs(const tagAlarmCmd& item, const tagAlarmCmd& itemCopy, const tagAlarmRelate& relate,
                         std::int32_t alarmType, std::int32_t key, const char* sourceId, const char* name);
    void ShowLinkedCameras(const tagAlarmCmd& itemCopy, const std::vector<tagRelateChannel>& cameras, const char* name);
    // Queues a recording run for the cameras and steps it at once; a restart's pause is waited
    // out by later cycles.
    void StartRecordings(const std::vector<tagRelateChannel>& cameras, std::int32_t alarmType, std::int32_t minutes);
    void StepRecordings();
    // True when the run has handled its last camera.
    bool StepRecordingRun(tagRecordingRun& run);
    void SendRecordRequest(const tagRecordingRun& run, const char* deviceId, std::int32_t channel, std::int32_t code,
                           std::int64_t when);
    void ReplaceOneShotJobs(const tagAlarmCmd& item, std::int32_t alarmType, const tagAlarmRelate* relate);
    tagAlarmJob NewJob(const tagAlarmCmd& item, std::int32_t alarmType, std::int32_t kind) const;
    void PostLogic(const LogicCommand& record);
    void SwitchOutputs(const std::vector<tagRelateChannel>& cameras, bool on);

    // Job lifecycle.
    bool StepJob(tagAlarmJob& job);
    void EndReplacedJob(const tagAlarmJob& job);
    void ReportJobDone(const tagAlarmJob& job, std::int32_t modeField);
    // Reports a job's end and stops its sound, outputs or recording marks; true when it is a
    // recording job that stays while a camera of it still records.
    bool FinishJob(tagAlarmJob& job, std::int32_t modeField);
    void EndAlarmJobs(const char* sourceId, std::int32_t channel, std::int32_t alarmType, std::int32_t sourceKind);
    void ConfirmAlarmOccurrence(const char* sourceId, std::int32_t channel, std::int32_t alarmType, const char* name,
                                std::int32_t sourceKind);
    void ConfirmAlarmJobs(std::int32_t key);
    void MarkAlarmRecordEnd(const tagRelateChannel& camera);
    bool CameraInTalk(const tagAlarmJob& job) const;
    void PlayAlarmSound(const wchar_t* soundFile);
    void StopAlarmSound();

    IAlarmEngineHost* host;  // not owned

    HANDLE thread = nullptr;
    // Set by a post and by Stop; the worker waits on it with its cycle as the bound. Made with the
    // engine and closed with it, so producers never see it change.
    HANDLE wakeEvent = nullptr;
    std::atomic<std::int32_t> running{1};
    AlarmNotifyFunc notify = nullptr;  // set before the thread starts, read only afterwards

    CLockSection configLock;
    // Guarded by configLock.
    AlarmTaskMap tasks;
    AlarmPlanMap plans;
    AlarmGlobalList globals;
    AlarmRelateList relates;

    CLockSection queueLock;
    // Guarded by queueLock.
    std::deque<tagAlarmCmd> commands;
    std::deque<tagAlarmCmd> alarmItems;

    CLockSection pathLock;
    // Guarded by pathLock.
    std::wstring baseDirectory;
    std::wstring configName;

    CLockSection changeLock;
    // Guarded by changeLock.
    DWORD changeTick = 0;
    std::uint8_t changed = 0;

    CLockSection talkLock;
    // Guarded by talkLock.
    std::int32_t voiceTalk = 0;

    CLockSection disarmLock;
    // Guarded by disarmLock.
    std::map<std::int32_t, std::vector<tagManualDisarm>> manualDisarms;

    mutable std::mutex talkSnapshotLock;
    // Guarded by talkSnapshotLock.
    AlarmTalkSnapshot talkSnapshot;

    // Worker thread only.
    std::vector<tagAlarmJob> jobs;
    // The head runs; the others wait behind it.
    std::deque<tagRecordingRun> recordingRuns;
    bool deviceListSeen = false;  // by the last cycle; worker thread only
    std::int32_t soundCount = 0;
    CAlarmFileInOut taskFile;
    CAlarmPlanFileInOut planFile;
    CAlarmGlobalFileInOut globalFile;
    CAlarmRelateFileInOut relateFile;
    CAlarmXmlFile tree;
    // The tree file that exists but could not be read: it is never saved over until it loads.
    std::wstring unreadableTreePath;

    std::atomic<int> droppedOnSave{0};
    std::atomic<int> lastTreeLoad{0};
};
