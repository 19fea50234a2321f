#pragma once
// Scheduled recording: the service reads the record plans and alarm record plans that the
// administration library writes, walks every channel of every known device and starts (212) and
// stops (213) plan recording so that each channel records exactly inside its periods; it stops
// timed recordings whose minutes have run out, watches the free space of the storage service's
// volumes (215 and the storage-full flag), and tells the alarm engine whether an alarm may record
// now. Three threads: the storage watcher, the scheduler and the command sender.

#include <atomic>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "RecordPlanFile.h"
#include "model/DeviceChannelCount.h"
#include "corvex/Corvex.h"
#include "win/Types.h"

// What the service needs of the program. Called on the service's threads, except
// IsRecordPlanEditing, which IsAlarmRecordTime also calls on the alarm engine's thread.
class IRecordPlanHost {
public:
    // Every known device with its number of channels, in the organisation's order.
    virtual void ListDeviceChannelCounts(std::vector<DeviceChannelCount>& out) = 0;
    // The recording status of a channel's main stream, asked under the organisation's lock.
    virtual int QueryChannelStatus(const char* deviceId, int channel, LogicChannelStatus* status) = 0;
    // 1 online, 0 offline or unknown.
    virtual int GetDeviceState(const char* deviceId) = 0;
    // Hands a record to the device-logic library; dropped when there is none.
    virtual void PostCommand(const LogicCommand& record) = 0;
    // The administration pages edit the plans, or the alarm engine records: no decision now.
    virtual bool IsRecordPlanEditing() = 0;
    // The main window reports full storage while this is set.
    virtual void SetStorageFull(bool full) = 0;
    // Free and total clusters of the volume whose root is given ("D:\"); false when unknown.
    virtual bool QueryVolumeSpace(const std::wstring& root, std::uint64_t& freeClusters,
                                  std::uint64_t& totalClusters) = 0;

protected:
    ~IRecordPlanHost() = default;
};

struct RecordPlanPaths {
    std::wstring programFolder;      // "VSoft_Config.ini" and "admin\xml\..." are found here
    std::wstring storageConfigPath;  // the storage service's "vssconfig.ini"
};

// One start or stop that the scheduler queued for the sender.
struct tagRecordRequest {
    char timeText[32];
    std::int32_t value;
    char fileName[256];
    char deviceId[32];
    std::int32_t channel;     // from 0
    std::int32_t stream;      // 0, the main stream
    std::int32_t recordType;  // 2 plan recording, 3 or more a timed recording
};

// A volume counts as full below this share of free clusters.
constexpr double kStorageFullFreeShare = 0.2;

class RecordPlanService {
public:
    RecordPlanService(IRecordPlanHost* host, RecordPlanPaths paths);
    ~RecordPlanService();
    RecordPlanService(const RecordPlanService&) = delete;
    RecordPlanService& operator=(const RecordPlanService&) = delete;

    // Starts the command sender, the scheduler and the storage watcher (restarting any that runs).
    void Start();
    // Ends the three threads after their current step, then empties the queues and the plans.
    void Stop();

    // 1 when now lies inside one of today's periods of the alarm record plan of that device,
    // channel (from 0) and alarm type; 0 otherwise, and always 0 while the plans are being edited.
    // Safe on any thread.
    int IsAlarmRecordTime(const char* deviceId, int alarmType, int channel);

    // The editing flag went up or down: the scheduler, asleep between passes, looks at once.
    // Whoever changes the flag calls this; safe on any thread.
    void EditingChanged();

    bool IsStorageFull() const { return storageFull.load() != 0; }
    // Results of the last load of each file (0 read, negative kept the plans before).
    int LastRecordPlanLoad() const { return lastRecordPlanLoad.load(); }
    int LastAlarmPlanLoad() const { return lastAlarmPlanLoad.load(); }
    std::size_t RecordPlanCount();

    static LogicCommand BuildRecordCommand(int code, const tagRecordRequest& request);
    // "manual\<device>\<channel>\YYYY_MM_DD_hh_mm_ss.dav" and "YYYY-MM-DD hh:mm:ss" of the moment.
    static tagRecordRequest MakeRequest(const char* deviceId, int channel, int recordType, int value,
                                        std::int64_t moment);

private:
    struct Worker {
        HANDLE thread = nullptr;
        std::atomic<bool> stop{false};
    };

    static DWORD SenderProc(LPVOID service);
    static DWORD SchedulerProc(LPVOID service);
    static DWORD WatcherProc(LPVOID service);
    void StartWorker(Worker& worker, DWORD (*proc)(LPVOID));
    void StopWorker(Worker& worker);
    // Waits on the stop event; true when the worker was asked to end meanwhile.
    bool Pause(const Worker& worker, DWORD milliseconds);
    // Waits on the stop event and the wake-up; true when the wake-up ended the wait.
    bool WaitForWake(HANDLE wake, DWORD milliseconds);

    void RunSender();
    void RunScheduler();
    void RunWatcher();
    void LoadPlans();
    // One pass over every channel; false when it was cut short by the editing flag.
    void SchedulePass();
    // The decision for one channel; returns the pause before the next channel.
    DWORD DecideChannel(const RecordPlanMap& plans, const char* deviceId, int channel);
    void CheckVolumes();
    void Queue(bool start, const tagRecordRequest& request);
    void SetStorageFull(bool full);
    bool Editing();

    IRecordPlanHost* host;  // not owned
    const RecordPlanPaths paths;

    Worker sender;
    Worker scheduler;
    Worker watcher;
    // Manual-reset: set by Stop so that every wait of the workers ends at once.
    HANDLE stopEvent = nullptr;
    // Auto-reset wake-ups: a request queued for the sender; the editing flag changed.
    HANDLE queuedEvent = nullptr;
    HANDLE editingEvent = nullptr;

    // Plans are published whole and never changed afterwards: a reader takes the pointer under
    // planLock and reads the map without it while a reload builds the next one.
    std::mutex planLock;
    std::shared_ptr<const RecordPlanMap> recordPlans;  // guarded by planLock
    std::shared_ptr<const RecordPlanMap> alarmPlans;   // guarded by planLock

    // The sender lets one request of each list go per pause while a pass queues one per channel:
    // on a large site a list holds tens of thousands, so a channel already waiting is found by
    // its key, not by walking the list.
    struct RequestQueue {
        std::deque<tagRecordRequest> order;
        std::set<std::pair<std::string, int>> waiting;  // device and channel of each one in order
        bool Push(const tagRecordRequest& request);     // false when that channel already waits
        bool Pop(tagRecordRequest& request);
        void Clear();
    };
    std::mutex queueLock;
    RequestQueue starts;  // guarded by queueLock
    RequestQueue stops;   // guarded by queueLock

    // Scheduler thread only.
    bool reloadDue = false;

    std::atomic<int> storageFull{0};
    std::atomic<int> lastRecordPlanLoad{0};
    std::atomic<int> lastAlarmPlanLoad{0};
};
