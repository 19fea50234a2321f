/*
 * Runs scheduled recording on three threads: the scheduler decides for one channel after another
 * whether it must start or stop, the sender hands those decisions to the host at a limited rate,
 * and the watcher tracks free storage. Requests travel through two queues under queueLock, and the
 * plans are swapped as whole maps under planLock. The watcher's storage flag holds back new plan
 * starts. Start clears the events and launches the threads; Stop raises the flags, sets the stop
 * event, joins the threads and only then empties queues and plans.
 */
#include "RecordPlanService.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <cwchar>
#include <optional>
#include <sys/stat.h>

#include "corvex/LogicCodes.h"
#include "win/FileSignature.h"
#include "win/Files.h"
#include "win/Profile.h"
#include "win/Sync.h"
#include "win/Threads.h"
#include "win/Time.h"
#include "win/Utf.h"

namespace {

constexpr int kPlanRecordType = 2;
// The value of a stop for a channel without a plan or of a device off line.
constexpr int kUnplannedStopValue = 15;
// After a round of at most one start and one stop the sender rests this long, which caps it at ten
// of each per second.
constexpr DWORD kSenderPauseMs = 100;
constexpr DWORD kPlannedChannelPauseMs = 10;
constexpr DWORD kOtherChannelPauseMs = 100;
constexpr DWORD kDevicePauseMs = 20;
// Between passes; also the bound of every wait for a post or an editing change.
constexpr DWORD kPassWaitMs = 10000;
// The pauses between channels are slept once they add up to this: a pass keeps its length and
// its order, with one wake-up per slice instead of one per channel. A large site's pass never
// rests (100,000 channels of 100 ms each), so the slice sets how often the idle program wakes:
// no more often than a small site's scheduler, which rests between its passes.
constexpr DWORD kPaceSliceMs = kPassWaitMs;
constexpr DWORD kWatchDisabledPauseMs = 1000;
constexpr DWORD kWatchPauseMs = 60000;
// The storage service keeps a handful of volumes; a count beyond this is a damaged file.
constexpr int kMaxVolumes = 256;
constexpr DWORD kVolumePathChars = 260;

template <std::size_t N>
void CopyText(char (&field)[N], const char* text)
{
    const std::size_t length = text != nullptr ? strnlen(text, N - 1) : 0;
    std::memcpy(field, text, length);
    field[length] = '\0';
}

std::string Native(const std::wstring& path)
{
    return NativePath(path.c_str());
}

}  // namespace

// The plan pointers start with empty maps, so readers may dereference them before the first load.
// Only the stop event is manual-reset: one SetEvent has to release three threads, while a wake-up
// is meant for one waiter.
RecordPlanService::RecordPlanService(IRecordPlanHost* host, RecordPlanPaths paths)
    : host(host), paths(std::move(paths)), stopEvent(CreateEventW(nullptr, TRUE, FALSE, nullptr)),
      queuedEvent(CreateEventW(nullptr, FALSE, FALSE, nullptr)),
      editingEvent(CreateEventW(nullptr, FALSE, FALSE, nullptr)), recordPlans(std::make_shared<RecordPlanMap>()),
      alarmPlans(std::make_shared<RecordPlanMap>())
{
}

RecordPlanService::~RecordPlanService()
{
    Stop();
    for (HANDLE event : {stopEvent, queuedEvent, editingEvent})
        if (event != nullptr)
            CloseHandle(event);
}

void RecordPlanService::Start()
{
    if (sender.thread != nullptr || scheduler.thread != nullptr || watcher.thread != nullptr)
        Stop();
    // Stop leaves the manual-reset stop event set; without this reset each pause of the new
    // threads would end at once. Stale wake-ups are dropped too.
    ResetEvent(stopEvent);
    ResetEvent(queuedEvent);
    ResetEvent(editingEvent);
    StartWorker(sender, &SenderProc);
    StartWorker(scheduler, &SchedulerProc);
    StartWorker(watcher, &WatcherProc);
}

void RecordPlanService::Stop()
{
    // The flags go up before the event is set, because a woken worker looks at its flag, not at
    // the result of the wait. Called on one of the workers, this would wait for itself forever.
    for (Worker* worker : {&sender, &scheduler, &watcher})
        worker->stop = true;
    SetEvent(stopEvent);
    for (Worker* worker : {&sender, &scheduler, &watcher})
        StopWorker(*worker);
    {
        std::lock_guard<std::mutex> guard(queueLock);
        starts.Clear();
        stops.Clear();
    }
    std::lock_guard<std::mutex> guard(planLock);
    recordPlans = std::make_shared<RecordPlanMap>();
    alarmPlans = std::make_shared<RecordPlanMap>();
}

void RecordPlanService::StartWorker(Worker& worker, DWORD (*proc)(LPVOID))
{
    worker.stop = false;
    worker.thread = CreateThread(nullptr, 0, proc, this, 0, nullptr);
}

void RecordPlanService::StopWorker(Worker& worker)
{
    if (worker.thread != nullptr) {
        WaitForSingleObject(worker.thread, INFINITE);
        CloseHandle(worker.thread);
        worker.thread = nullptr;
    }
    worker.stop = false;
}

bool RecordPlanService::Pause(const Worker& worker, DWORD milliseconds)
{
    if (worker.stop)
        return true;
    WaitForSingleObject(stopEvent, milliseconds);
    return worker.stop;
}

bool RecordPlanService::WaitForWake(HANDLE wake, DWORD milliseconds)
{
    // When both events are set the lowest index wins, so a stop hides the wake-up and gives false,
    // just as a timeout does. Callers therefore check their stop flag themselves.
    const HANDLE handles[2] = {stopEvent, wake};
    return WaitForMultipleObjects(2, handles, FALSE, milliseconds) == WAIT_OBJECT_0 + 1;
}

void RecordPlanService::EditingChanged()
{
    SetEvent(editingEvent);
}

DWORD RecordPlanService::SenderProc(LPVOID service)
{
    static_cast<RecordPlanService*>(service)->RunSender();
    return 0;
}

DWORD RecordPlanService::SchedulerProc(LPVOID service)
{
    static_cast<RecordPlanService*>(service)->RunScheduler();
    return 0;
}

DWORD RecordPlanService::WatcherProc(LPVOID service)
{
    static_cast<RecordPlanService*>(service)->RunWatcher();
    return 0;
}

bool RecordPlanService::Editing()
{
    return host->IsRecordPlanEditing();
}

std::size_t RecordPlanService::RecordPlanCount()
{
    std::lock_guard<std::mutex> guard(planLock);
    return recordPlans->size();
}

// ---- Command sender: at most one start and one stop per pause, each list in its order; with
// nothing queued it sleeps until the scheduler queues a request.

void RecordPlanService::RunSender()
{
    while (!sender.stop) {
        bool haveStart = false, haveStop = false;
        tagRecordRequest start{}, stop{};
        {
            // Both lists are popped under one lock, but the host is called after it is released,
            // so a slow PostCommand does not hold up the scheduler.
            std::lock_guard<std::mutex> guard(queueLock);
            haveStart = starts.Pop(start);
            haveStop = stops.Pop(stop);
        }
        if (!haveStart && !haveStop) {
            // The auto-reset event stays set if a request arrives between the pops and this wait,
            // so no wake-up is lost; the result is not needed because the loop looks at the queues
            // and the flag again.
            WaitForWake(queuedEvent, kPassWaitMs);
            continue;
        }
        if (haveStart)
            host->PostCommand(BuildRecordCommand(LOGIC_CMD_START_PLAN_RECORD, start));
        if (haveStop)
            host->PostCommand(BuildRecordCommand(LOGIC_CMD_STOP_PLAN_RECORD, stop));
        if (Pause(sender, kSenderPauseMs))
            return;
    }
}

// The set insertion doubles as the duplicate test. A rejected request is dropped whole: the one
// already waiting keeps its place, its time and its file name.
bool RecordPlanService::RequestQueue::Push(const tagRecordRequest& request)
{
    if (!waiting.emplace(request.deviceId, request.channel).second)
        return false;
    order.push_back(request);
    return true;
}

bool RecordPlanService::RequestQueue::Pop(tagRecordRequest& request)
{
    if (order.empty())
        return false;
    request = order.front();
    order.pop_front();
    waiting.erase({request.deviceId, request.channel});
    return true;
}

void RecordPlanService::RequestQueue::Clear()
{
    order.clear();
    waiting.clear();
}

void RecordPlanService::Queue(bool start, const tagRecordRequest& request)
{
    {
        std::lock_guard<std::mutex> guard(queueLock);
        // A long pass can come round again before the sender reached a channel's request.
        if (!(start ? starts : stops).Push(request))
            return;
    }
    SetEvent(queuedEvent);
}

// Time text and file name come from the same local time, with tm_mon counted from 0, so January is
// written 01. The path uses the copied device id, which is cut to 31 characters.
tagRecordRequest RecordPlanService::MakeRequest(const char* deviceId, int channel, int recordType, int value,
                                                std::int64_t moment)
{
    tagRecordRequest request{};
    std::tm local{};
    PlatformLocalTime(static_cast<std::time_t>(moment), &local);
    const int year = local.tm_year + 1900, month = local.tm_mon + 1;
    char text[64];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", year, month, local.tm_mday, local.tm_hour,
                  local.tm_min, local.tm_sec);
    CopyText(request.timeText, text);
    CopyText(request.deviceId, deviceId);
    std::snprintf(request.fileName, sizeof request.fileName, "manual\\%s\\%d\\%04d_%02d_%02d_%02d_%02d_%02d.dav",
                  request.deviceId, channel, year, month, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec);
    request.value = value;
    request.channel = channel;
    request.stream = 0;
    request.recordType = recordType;
    return request;
}

// The record's field names do not match what they carry: value takes the channel, channel the
// record type, wide32 the stream and wide40 the request's value. The two memcpy calls bring no
// terminator and rely on the zeros left by memset.
LogicCommand RecordPlanService::BuildRecordCommand(int code, const tagRecordRequest& request)
{
    LogicCommand record;
    std::memset(&record, 0, sizeof record);
    record.code = code;
    record.value = request.channel;
    record.channel = request.recordType;
    record.wide32 = request.stream;
    record.wide40 = request.value;
    CopyText(record.deviceId, request.deviceId);
    std::memcpy(record.secondText, request.fileName, strnlen(request.fileName, sizeof request.fileName - 1));
    std::memcpy(record.thirdText, request.timeText, strnlen(request.timeText, sizeof request.timeText - 1));
    return record;
}

// ---- Scheduler.

void RecordPlanService::LoadPlans()
{
    const std::wstring folder = paths.programFolder + L"\\admin\\xml\\";
    RecordPlanMap records, alarms;
    const int recordResult = LoadRecordPlanFile(Native(folder + L"RecordPlan.xml").c_str(), records);
    const int alarmResult = LoadAlarmRecordPlanFile(Native(folder + L"AlarmRecordPlan.xml").c_str(), alarms);
    {
        // A file that does not load leaves the plans read before.
        std::lock_guard<std::mutex> guard(planLock);
        if (recordResult == 0)
            recordPlans = std::make_shared<const RecordPlanMap>(std::move(records));
        if (alarmResult == 0)
            alarmPlans = std::make_shared<const RecordPlanMap>(std::move(alarms));
    }
    lastRecordPlanLoad = recordResult;
    lastAlarmPlanLoad = alarmResult;
}

void RecordPlanService::RunScheduler()
{
    LoadPlans();
    while (!scheduler.stop) {
        // While the flag is up no pass runs, and the reload is put off until it drops, however
        // often it changes. The wait is bounded, so a missed EditingChanged costs at most ten
        // seconds.
        while (Editing()) {
            reloadDue = true;
            WaitForWake(editingEvent, kPassWaitMs);
            if (scheduler.stop)
                return;
        }
        if (reloadDue) {
            reloadDue = false;
            LoadPlans();
        }
        SchedulePass();
    }
}

void RecordPlanService::SchedulePass()
{
    // The pass keeps this snapshot to its end: a map stays alive as long as a pointer to it does,
    // so DecideChannel can use plan entries without the lock.
    std::shared_ptr<const RecordPlanMap> plans;
    {
        std::lock_guard<std::mutex> guard(planLock);
        plans = recordPlans;
    }
    std::vector<DeviceChannelCount> devices;
    host->ListDeviceChannelCounts(devices);
    DWORD owed = 0;
    // Adds up the pauses and sleeps once they reach 10,000 ms; a hundred pauses of 100 ms make one
    // slice. True means the scheduler was told to end.
    auto pace = [&](DWORD milliseconds) {
        owed += milliseconds;
        if (owed < kPaceSliceMs)
            return false;
        const DWORD slice = owed;
        owed = 0;
        return Pause(scheduler, slice);
    };
    for (const DeviceChannelCount& device : devices) {
        for (int channel = 0; channel < device.channelCount; ++channel) {
            if (scheduler.stop)
                return;
            if (Editing()) {
                reloadDue = true;
                return;
            }
            if (pace(DecideChannel(*plans, device.deviceId, channel)))
                return;
        }
        if (pace(kDevicePauseMs))
            return;
    }
    if (owed > 0 && Pause(scheduler, owed))
        return;
    // Editing that starts (or starts and ends) meanwhile ends the wait: the plans are read again
    // once it is over.
    if (WaitForWake(editingEvent, kPassWaitMs))
        reloadDue = true;
}

// Nothing is remembered per channel between passes; each one is judged again from its current
// status. Timed recordings are only checked against their limit, and a failed status query leaves
// the channel as it is.
DWORD RecordPlanService::DecideChannel(const RecordPlanMap& plans, const char* deviceId, int channel)
{
    LogicChannelStatus status;
    std::memset(&status, 0, sizeof status);
    if (host->QueryChannelStatus(deviceId, channel, &status) < 0)
        return kOtherChannelPauseMs;

    if (status.recordType >= 3) {
        // The limit must be passed, not just reached: with 10 minutes the stop is queued from
        // second 601 on. A start of 0 or less is never timed out.
        if (status.timedStart > 0 && PlatformTime() - status.timedStart > std::int64_t{status.durationMinutes} * 60)
            Queue(false, MakeRequest(deviceId, channel, status.recordType, status.durationMinutes, status.fileStart));
        return kPlannedChannelPauseMs;
    }

    const tagRecordPlanInfo* plan = nullptr;
    std::int64_t device = 0;
    // Plans are keyed by number and count channels from 1, so channel 0 here looks up channel 1,
    // with alarm type 0 for record plans. An id that is not a whole decimal number has no plan.
    if (ParsePlanNumber(deviceId, device)) {
        const auto found = plans.find(RecordPlanKey{device, std::int64_t{channel} + 1, 0});
        if (found != plans.end())
            plan = &found->second;
    }
    const bool recording = status.recording > 0;
    // Most channels of a large site have no plan: whether their device is on line changes nothing
    // for them, so it is asked only of a planned channel.
    if (plan == nullptr || host->GetDeviceState(deviceId) == 0) {
        if (recording)
            Queue(false, MakeRequest(deviceId, channel, kPlanRecordType, kUnplannedStopValue, status.fileStart));
        return kOtherChannelPauseMs;
    }

    const std::int64_t now = PlatformTime();
    std::tm local{};
    PlatformLocalTime(static_cast<std::time_t>(now), &local);
    if (IsInRecordPeriod(*plan, local)) {
        // Full storage only prevents new starts here; a recording already running goes on until
        // its period ends. A start is stamped with now, a stop with the status's fileStart.
        if (!recording && storageFull.load() == 0)
            Queue(true, MakeRequest(deviceId, channel, kPlanRecordType, plan->schemeValue, now));
    } else if (recording) {
        Queue(false, MakeRequest(deviceId, channel, kPlanRecordType, plan->schemeValue, status.fileStart));
    }
    return kPlannedChannelPauseMs;
}

int RecordPlanService::IsAlarmRecordTime(const char* deviceId, int alarmType, int channel)
{
    if (deviceId == nullptr || Editing())
        return 0;
    std::int64_t device = 0;
    if (!ParsePlanNumber(deviceId, device))
        return 0;
    std::shared_ptr<const RecordPlanMap> plans;
    {
        std::lock_guard<std::mutex> guard(planLock);
        plans = alarmPlans;
    }
    const auto found = plans->find(RecordPlanKey{device, std::int64_t{channel} + 1, alarmType});
    if (found == plans->end())
        return 0;
    std::tm local{};
    if (!PlatformLocalTime(PlatformTime(), &local))
        return 0;
    // The flag is asked again because editing may have begun during the lookup.
    return IsInRecordPeriod(found->second, local) && !Editing() ? 1 : 0;
}

// ---- Storage watcher.

void RecordPlanService::SetStorageFull(bool full)
{
    storageFull = full ? 1 : 0;
    host->SetStorageFull(full);
}

void RecordPlanService::RunWatcher()
{
    const std::wstring config = paths.programFolder + L"\\VSoft_Config.ini";
    const std::string nativeConfig = Native(config);
    // The switch is looked at each second, the file read only when a look at its signature says
    // it may have changed since the last read.
    std::optional<FileSignature> lastRead;
    bool on = false;
    // The signature is taken before the file is read, so a write that comes in between shows up as
    // a difference at the next look. An unsettled or missing file leaves nothing to compare with,
    // so the next look reads again.
    auto enabled = [&] {
        struct stat status {};
        std::optional<FileSignature> now;
        if (::stat(nativeConfig.c_str(), &status) == 0)
            now = FileSignature::Of(status);
        if (!now || now != lastRead) {
            on = GetPrivateProfileIntW(L"Ex", L"RecordPlanEnable", 0, config.c_str()) != 0;
            lastRead = now && now->Settled(FileSystemNowNs()) ? now : std::nullopt;
        }
        return on;
    };
    while (!watcher.stop) {
        if (!enabled()) {
            // With the watch off nothing else would clear an old full state, so it is cleared here
            // and starts can go on.
            SetStorageFull(false);
            if (Pause(watcher, kWatchDisabledPauseMs))
                return;
            continue;
        }
        CheckVolumes();
        // Switching the watch off shows at once, not after the rest of the minute.
        for (DWORD waited = 0; waited < kWatchPauseMs && enabled(); waited += kWatchDisabledPauseMs)
            if (Pause(watcher, kWatchDisabledPauseMs))
                return;
    }
}

void RecordPlanService::CheckVolumes()
{
    const wchar_t* file = paths.storageConfigPath.c_str();
    const int count =
        std::min(static_cast<int>(GetPrivateProfileIntW(L"ServiceConfig", L"StoreVolumeCount", 0, file)), kMaxVolumes);
    for (int n = 1; n <= count; ++n) {
        wchar_t key[32];
        std::swprintf(key, 32, L"Volume[%d]Path", n);
        wchar_t value[kVolumePathChars] = {};
        GetPrivateProfileStringW(L"ServiceConfig", key, L"", value, kVolumePathChars, file);
        const std::wstring path(value);
        // The root is everything up to the first backslash: "D:\store\a" gives "D:\". A path
        // without one is skipped.
        const std::size_t separator = path.find(L'\\');
        if (separator == std::wstring::npos)
            continue;
        std::uint64_t freeClusters = 0, totalClusters = 0;
        if (!host->QueryVolumeSpace(path.substr(0, separator + 1), freeClusters, totalClusters) || totalClusters == 0)
            continue;
        // With 150 of 1,000 clusters free the share is 0.15 and the volume is full; at exactly 0.2
        // it is not. The first full volume ends the check, so a later one with room cannot clear
        // the flag again.
        if (static_cast<double>(freeClusters) / static_cast<double>(totalClusters) < kStorageFullFreeShare) {
            SetStorageFull(true);
            LogicCommand full;
            std::memset(&full, 0, sizeof full);
            full.code = LOGIC_CMD_STORAGE_FULL;
            host->PostCommand(full);
            return;
        }
        SetStorageFull(false);
    }
}
