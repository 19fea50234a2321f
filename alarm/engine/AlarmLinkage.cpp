/*
 * Turns an alarm record into its linked actions. RunAlarmLinkage first deals with ended and
 * confirmed alarms, then finds the relation of the source, clears one-shot jobs, and starts sound,
 * video, output and recording jobs where both the relation and the global settings allow them.
 * RunLastAlarmLinkage needs no relation, since its cameras come with the record. Relations and
 * global settings are read under configLock and copied out, so the work after a lookup holds no
 * lock. Recordings go through a queue of runs that StepRecordings continues, because a restart has
 * to pause between stop and start.
 */
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "alarm/engine/AlarmEngine.h"
#include "alarm/engine/AlarmText.h"
#include "corvex/LogicCodes.h"
#include "corvex/LogicCommand.h"
#include "corvex/iDmsAlarmKinds.h"
#include "win/Time.h"
#include "win/Utf.h"

namespace {

// Alarm type indices of relations and global settings.
constexpr std::int32_t kTypeDisconnect = 5;
constexpr std::int32_t kTypeExternal = 4;
constexpr std::int32_t kTypeHost = 6;
constexpr std::int32_t kTypeIdms = 7;

// Relation source kinds that the lookups tell apart.
constexpr std::int32_t kRelateIdms = 7;
constexpr std::int32_t kRelateIdmsChannel = 8;
constexpr std::int32_t kRelateHostZone = 5;
constexpr std::int32_t kRelateHost = 6;

// Outputs of request 608.
constexpr std::int32_t kOutputLight = 1;
constexpr std::int32_t kOutputAuxiliary = 4;
// Recording kinds of request 212.
constexpr std::int32_t kRecordExternal = 4;
constexpr std::int32_t kRecordAlarm = 3;
// The running recording kind that an alarm recording replaces.
constexpr std::int32_t kRecordKindReplaceable = 2;
constexpr DWORD kRecordRestartPauseMs = 2000;

// Translates the alarm type index into the numbering that IsAlarmRecordTime is called with: 1, 2
// and 3 become 2, 3 and 1, and 4 stays 4. Types without an entry give 0.
std::int32_t RecordAlarmType(std::int32_t alarmType)
{
    switch (alarmType) {
    case 1: return 2;
    case 2: return 3;
    case 3: return 1;
    case 4: return 4;
    default: return 0;
    }
}

// The preset a linked camera moves to: its text read as a decimal number, 0 when it is none.
std::int32_t PresetOf(const tagRelateChannel& camera)
{
    // strtol stops at the first character that is no digit, so "12 left" gives 12, while "left"
    // leaves end at the start and gives 0.
    const std::string text(FieldText(camera.point));
    char* end = nullptr;
    const long value = std::strtol(text.c_str(), &end, 10);
    if (end == text.c_str() || value < -2147483647L || value > 2147483647L)
        return 0;
    return static_cast<std::int32_t>(value);
}

// Builds both texts from one time, so the file name and the time text of a request agree. tm_year
// counts from 1900 and tm_mon from 0, hence the additions. The time text has 19 characters for a
// four-digit year.
void TimeTexts(const std::tm& when, const char* deviceId, std::int32_t channel, char (&fileName)[256], char (&timeText)[80])
{
    std::snprintf(fileName, sizeof fileName, "manual\\%s\\%d\\%04d_%02d_%02d_%02d_%02d_%02d.dav", deviceId, channel,
                  when.tm_year + 1900, when.tm_mon + 1, when.tm_mday, when.tm_hour, when.tm_min, when.tm_sec);
    std::snprintf(timeText, sizeof timeText, "%04d-%02d-%02d %02d:%02d:%02d", when.tm_year + 1900, when.tm_mon + 1,
                  when.tm_mday, when.tm_hour, when.tm_min, when.tm_sec);
}

}  // namespace

// Codes 2 and 4 change places as types, code 7 becomes type 5, and the other codes below 100 give
// -1. Codes from 100 up go through the iDms table.
int AlarmCodeToAlarmType(int code)
{
    switch (code) {
    case 1: return 1;
    case 2: return 4;
    case 3: return 3;
    case 4: return 2;
    case 7: return 5;
    default: break;
    }
    if (code < 100)
        return -1;
    return iDmsCodeToAlarmTypeIndex(code);
}

// Undoes AlarmCodeToAlarmType for the mapped types: code 2 becomes type 4 and comes back as 2.
// Type 6 is the exception: it gives code 0, which the other direction turns into -1.
int AlarmTypeToAlarmCode(int alarmType)
{
    switch (alarmType) {
    case 1: return 1;
    case 2: return 4;
    case 3: return 3;
    case 4: return 2;
    case 5: return 7;
    case 6: return 0;
    default: break;
    }
    if (alarmType < 7)
        return -1;
    return AlarmTypeIndexToiDmsCode(alarmType);
}

// Without a host or its Corvex object the command is dropped silently; callers get no sign of it.
void CAlarmEngine::PostLogic(const LogicCommand& record)
{
    if (ICorvex* corvex = host != nullptr ? host->Corvex() : nullptr)
        corvex->PostCommand(&record);
}

// Returns 1 with the first relation that fits, or -1 with out untouched. The relation is copied,
// cameras included, while configLock is held, so the caller can go on using it after the settings
// change. A null out asks only whether one exists.
int CAlarmEngine::FindRelate(const char* sourceId, std::int32_t channel, std::int32_t alarmType,
                             std::int32_t sourceKind, tagAlarmRelate* out)
{
    if (sourceId == nullptr)
        return -1;
    CLockGuard guard(configLock);
    for (const tagAlarmRelate& relate : relates) {
        if (!SameId(relate.devid, sourceId))
            continue;
        bool matches = false;
        if (sourceKind == ALARM_SOURCE_IDMS) {
            // For a disconnect the channel picks the source kind: channel -1 needs a relation of
            // kind 7, any other channel one of kind 8.
            if (alarmType == kTypeDisconnect)
                matches = relate.chlindex == channel && relate.alarmtype == kTypeDisconnect &&
                          relate.devtype == (channel == -1 ? kRelateIdms : kRelateIdmsChannel);
            else
                matches = relate.chlindex == channel && relate.alarmtype == alarmType &&
                          relate.devtype == kRelateIdmsChannel;
        } else if (sourceKind == ALARM_SOURCE_HOST) {
            // Disconnect relations of hosts sit on channel 0, so the channel passed in is not
            // compared.
            if (alarmType == kTypeDisconnect)
                matches = relate.chlindex == 0 && relate.alarmtype == kTypeDisconnect && relate.devtype == kRelateHost;
            else
                matches = relate.chlindex == channel && relate.alarmtype == alarmType &&
                          relate.devtype == kRelateHostZone;
        } else if (alarmType == kTypeDisconnect) {
            matches = relate.chlindex == 0 && relate.alarmtype == kTypeDisconnect && relate.devtype != kRelateHost;
        } else {
            // The two branches for other sources each shut out the host kind that the host branch
            // would have taken, so a host relation with the same id does not answer for them.
            matches = relate.chlindex == channel && relate.alarmtype == alarmType && relate.devtype != kRelateHostZone;
        }
        if (matches) {
            if (out != nullptr)
                *out = relate;
            return 1;
        }
    }
    return -1;
}

// RunAlarmLinkage uses this to avoid linking an alarm a second time while its jobs run. The name
// is not compared, so a repeat under another name still counts as the same alarm.
bool CAlarmEngine::HasAlarmJob(const char* sourceId, std::int32_t channel, std::int32_t alarmType,
                               std::int32_t sourceKind) const
{
    for (const tagAlarmJob& job : jobs) {
        // A recording job kept after its alarm is over no longer links that alarm.
        if (job.lingering)
            continue;
        if (SameId(job.sourceId, sourceId) && job.channel == channel && job.alarmType == alarmType &&
            job.sourceKind == sourceKind)
            return true;
    }
    return false;
}

// Takes the first entry that has both the key and the switch bit. Entries with the same key but
// without the bit are passed over, so two switches of one key may be answered by different
// entries. Only the four blocks are copied; the key and the switch bits in out keep their old
// values.
int CAlarmEngine::FindGlobal(std::int32_t key, std::int32_t bit, tagAlarmGlobal* out)
{
    CLockGuard guard(configLock);
    for (const tagAlarmGlobal& global : globals) {
        if (global.alarmtype == key && (global.switchBits & bit) != 0) {
            if (out != nullptr) {
                out->Autio = global.Autio;
                out->Video = global.Video;
                out->Assistant = global.Assistant;
                out->Record = global.Record;
            }
            return 1;
        }
    }
    return -1;
}

template <class Block>
int CAlarmEngine::GetGlobalBlock(std::int32_t key, std::int32_t bit, Block tagAlarmGlobal::*block, Block* out)
{
    // A local copy, so the chosen block is read after FindGlobal has released the lock. On -1 the
    // caller's block stays as it was.
    tagAlarmGlobal found;
    if (FindGlobal(key, bit, &found) != 1)
        return -1;
    *out = found.*block;
    return 1;
}

int CAlarmEngine::GetGlobalAudio(std::int32_t key, tagAlarmAudio* out)
{
    return GetGlobalBlock(key, GLOBAL_SWITCH_SOUND, &tagAlarmGlobal::Autio, out);
}

int CAlarmEngine::GetGlobalVideo(std::int32_t key, tagAlarmAction* out)
{
    return GetGlobalBlock(key, GLOBAL_SWITCH_VIDEO, &tagAlarmGlobal::Video, out);
}

int CAlarmEngine::GetGlobalAssistant(std::int32_t key, tagAlarmAction* out)
{
    return GetGlobalBlock(key, GLOBAL_SWITCH_ASSISTANT, &tagAlarmGlobal::Assistant, out);
}

int CAlarmEngine::GetGlobalRecord(std::int32_t key, tagAlarmAction* out)
{
    return GetGlobalBlock(key, GLOBAL_SWITCH_RECORD, &tagAlarmGlobal::Record, out);
}

// The answer comes in two forms: the result is 1 or -1, and out is set to 1 or 0 either way, so
// out must not be null.
int CAlarmEngine::HasGlobalAlarmReport(std::int32_t key, std::int32_t* out)
{
    const int result = FindGlobal(key, GLOBAL_SWITCH_REPORT, nullptr);
    *out = result == 1 ? 1 : 0;
    return result;
}

int CAlarmEngine::HasGlobalAlarmOutput(std::int32_t key, std::int32_t* out)
{
    const int result = FindGlobal(key, GLOBAL_SWITCH_OUTPUT, nullptr);
    *out = result == 1 ? 1 : 0;
    return result;
}

// Fills what all jobs share. Options, value and cameras keep their defaults until the caller sets
// them, and with no option bits a job in device mode has no timed end. The record's second text
// becomes the name that ConfirmAlarmOccurrence compares.
tagAlarmJob CAlarmEngine::NewJob(const tagAlarmCmd& item, std::int32_t alarmType, std::int32_t kind) const
{
    tagAlarmJob job;
    CopyFixedText(job.sourceId, FieldText(item.firstText));
    job.channel = item.channel;
    job.alarmType = alarmType;
    job.kind = kind;
    job.state = 0;
    job.sourceKind = item.sourceKind;
    // Time limits count from here, not from the moment the alarm was raised.
    job.startTick = GetTickCount();
    CopyFixedText(job.name, FieldText(item.secondText));
    job.mode = item.mode;
    return job;
}

// Sends one command for each output bit set on a camera: with the light and the second assistant
// bit set, a camera gets output 1 number 0 and output 4 number 2. Cameras without these bits get
// nothing, so callers need not filter them. Switching off uses the same bits and so reaches the
// same outputs.
void CAlarmEngine::SwitchOutputs(const std::vector<tagRelateChannel>& cameras, bool on)
{
    struct Output {
        std::int32_t bit;
        std::int32_t output;
        std::int32_t number;
    };
    static constexpr Output kOutputs[] = {
        {RELATE_CAMERA_LIGHT, kOutputLight, 0},
        {RELATE_CAMERA_ASSIST1, kOutputAuxiliary, 1},
        {RELATE_CAMERA_ASSIST2, kOutputAuxiliary, 2},
    };
    for (const tagRelateChannel& camera : cameras) {
        for (const Output& output : kOutputs) {
            if ((camera.nparam2 & output.bit) == 0)
                continue;
            LogicCommand record = MakeLogicCommand(LOGIC_CMD_SWITCH_OUTPUT);
            record.value = on ? 1 : 0;
            record.channel = camera.chlindex;
            record.wide32 = output.output;
            record.wide40 = output.number;
            CopyFixedText(record.deviceId, FieldText(camera.devid));
            PostLogic(record);
        }
    }
}

void CAlarmEngine::ShowLinkedCameras(const tagAlarmCmd& itemCopy, const std::vector<tagRelateChannel>& cameras,
                                     const char* name)
{
    if (notify == nullptr)
        return;
    for (const tagRelateChannel& camera : cameras) {
        const std::int32_t preset = PresetOf(camera);
        // Outside 1 to 128 the camera is not moved, but it is still reported below, with the
        // preset as read.
        if (preset >= 1 && preset <= 128) {
            LogicCommand record = MakeLogicCommand(LOGIC_CMD_PTZ_EXTENDED);
            record.value = 1;
            record.channel = camera.chlindex;
            record.wide32 = preset;
            CopyFixedText(record.deviceId, FieldText(camera.devid));
            PostLogic(record);
        }
        // The camera report puts other meanings into the record's fields: the second text is the
        // camera's device, mode its channel and sourceKind its preset. The alarm's own source kind
        // moves to listValue so that it is not lost.
        tagAlarmCmd report = itemCopy;
        CopyFixedText(report.thirdText, name != nullptr ? std::string_view(name, strnlen(name, 31)) : "");
        CopyFixedText(report.secondText, FieldText(camera.devid));
        report.mode = camera.chlindex;
        report.sourceKind = preset;
        report.list = nullptr;
        report.listValue = itemCopy.sourceKind;
        report.lastValue = camera.id;
        Report(LOGIC_CMD_ALARM_EVENT, &report, ALARM_EVENT_LINKED_CAMERA);
    }
}

// Field use differs from other commands: value carries the channel, and for a start the channel
// field carries the recording kind. The time passed in shapes the file name, so a stop is given
// the start of the running file and a start the present time.
void CAlarmEngine::SendRecordRequest(const tagRecordingRun& run, const char* deviceId, std::int32_t channel,
                                     std::int32_t code, std::int64_t when)
{
    std::tm local{};
    PlatformLocalTime(static_cast<std::time_t>(when), &local);
    LogicCommand record = MakeLogicCommand(code);
    record.value = channel;
    if (code == LOGIC_CMD_START_PLAN_RECORD) {
        record.channel = run.alarmType == kTypeExternal ? kRecordExternal : kRecordAlarm;
        record.wide40 = run.minutes;
    } else {
        record.channel = 2;
        record.wide40 = 15;
    }
    CopyFixedText(record.deviceId, deviceId);
    char fileName[256];
    char timeText[80];
    TimeTexts(local, deviceId, channel, fileName, timeText);
    CopyFixedText(record.secondText, fileName);
    CopyFixedText(record.thirdText, std::string_view(timeText).substr(0, 31));
    PostLogic(record);
}

void CAlarmEngine::StartRecordings(const std::vector<tagRelateChannel>& cameras, std::int32_t alarmType,
                                   std::int32_t minutes)
{
    tagRecordingRun run;
    run.cameras = cameras;
    run.alarmType = alarmType;
    run.minutes = minutes;
    // If the queue was empty, this run starts at once. Otherwise the run in front is waiting out a
    // pause, and this one gets its turn from a later StepRecordings call.
    recordingRuns.push_back(std::move(run));
    // Runs go one after another, so the device sees the requests in the order the alarms asked.
    if (recordingRuns.size() == 1)
        StepRecordings();
}

// Can be left and entered again: next, restarting and raised keep the place between calls. Returns
// true once the last camera is handled, false while a camera waits out its pause.
bool CAlarmEngine::StepRecordingRun(tagRecordingRun& run)
{
    for (; run.next < run.cameras.size(); ++run.next) {
        const tagRelateChannel& camera = run.cameras[run.next];
        if ((camera.nparam2 & RELATE_CAMERA_RECORD) == 0)
            continue;
        char deviceId[32] = {};
        CopyFixedText(deviceId, FieldText(camera.devid));
        const std::int32_t channel = camera.chlindex;
        // Second visit to the same camera, after its stop went out. The start is sent without
        // asking for the channel status again.
        if (run.restarting) {
            if (static_cast<DWORD>(GetTickCount() - run.stopTick) < kRecordRestartPauseMs)
                return false;
            run.restarting = false;
            SendRecordRequest(run, deviceId, channel, LOGIC_CMD_START_PLAN_RECORD, PlatformTime());
        } else {
            // The record-plan service leaves the channel alone while the flag is up, through a
            // restart's pause too.
            run.raised = host != nullptr && !host->IsRecordPlanEditing();
            // Raised only when it was down, so a flag that something else put up is not lowered
            // after this camera.
            if (run.raised)
                host->SetRecordPlanEditing(true);
            LogicChannelStatus status{};
            if (channel >= 0 && host != nullptr && host->QueryChannelStatus(deviceId, channel, &status) >= 0) {
                // An idle channel starts at once, and a running recording of kind 2 is stopped and
                // restarted. Any other running kind is left as it is. A negative channel or a
                // failed query sends nothing.
                if (status.recording <= 0) {
                    SendRecordRequest(run, deviceId, channel, LOGIC_CMD_START_PLAN_RECORD, PlatformTime());
                } else if (status.recordType == kRecordKindReplaceable) {
                    SendRecordRequest(run, deviceId, channel, LOGIC_CMD_STOP_PLAN_RECORD, status.fileStart);
                    // The new start waits 2 s after the stop; the cycles wait the pause out so
                    // that alarms arriving meanwhile are linked at once.
                    run.restarting = true;
                    run.stopTick = GetTickCount();
                    // Leaves before next moves on and before the flag is lowered, so the next call
                    // returns to this camera with the flag still up.
                    return false;
                }
            }
        }
        if (run.raised)
            host->SetRecordPlanEditing(false);
        run.raised = false;
    }
    return true;
}

void CAlarmEngine::StepRecordings()
{
    // Finished runs are dropped until one has to wait. That run keeps its place in front and holds
    // back those behind it.
    while (!recordingRuns.empty() && StepRecordingRun(recordingRuns.front()))
        recordingRuns.pop_front();
}

// Jobs of the one-shot modes, none and replay, give way to the next alarm whatever its source;
// jobs in device mode stay. A null relation, as the last-linkage path passes, only clears jobs and
// starts no recordings.
void CAlarmEngine::ReplaceOneShotJobs(const tagAlarmCmd& item, std::int32_t alarmType, const tagAlarmRelate* relate)
{
    for (std::size_t i = 0; i < jobs.size();) {
        tagAlarmJob& job = jobs[i];
        if (job.mode == ALARM_MODE_NONE || job.mode == ALARM_MODE_REPLAY) {
            // Copied before the erase, which would leave the reference on another job.
            const tagAlarmJob ended = job;
            jobs.erase(jobs.begin() + static_cast<std::ptrdiff_t>(i));
            EndReplacedJob(ended);
            continue;
        }
        if (relate != nullptr && job.kind == ALARM_JOB_RECORD && host != nullptr &&
            host->IsAlarmRecordTime(item.firstText, RecordAlarmType(alarmType), item.channel) != 0)
            StartRecordings(relate->channels, alarmType, job.value);
        ++i;
    }
}

// Returns true when the record is dealt with and must start nothing. That holds in other modes
// than device too, where an end or a confirmation is swallowed without touching a job.
bool CAlarmEngine::EndOrConfirmAlarm(const tagAlarmCmd& item, std::int32_t alarmType, const char* sourceId)
{
    if (item.b == ALARM_STATE_ENDED) {
        if (item.mode == ALARM_MODE_DEVICE)
            EndAlarmJobs(sourceId, item.channel, alarmType, item.sourceKind);
        return true;
    }
    if (item.b == ALARM_STATE_CONFIRMED) {
        if (item.mode == ALARM_MODE_DEVICE) {
            char name[32] = {};
            CopyFixedText(name, FieldText(item.secondText));
            ConfirmAlarmOccurrence(sourceId, item.channel, alarmType, name, item.sourceKind);
        }
        return true;
    }
    return false;
}

void CAlarmEngine::StartSoundJob(const tagAlarmCmd& item, std::int32_t alarmType, std::int32_t key)
{
    tagAlarmAudio audio;
    if (GetGlobalAudio(key, &audio) != 1)
        return;
    tagAlarmJob job = NewJob(item, alarmType, ALARM_JOB_SOUND);
    job.options = audio.nparam2;
    job.value = audio.nparam1;
    CopyFixedText(job.soundFile, FieldText(audio.szParam10));
    // StepJob plays only the wide name. Without this bit it stays unfilled and the job is silent,
    // yet it still joins the list, runs its time and counts in HasAlarmJob.
    if ((audio.nparam2 & 0x10000) != 0) {
        wchar_t wide[ALARM_TEXT_BUFFER];
        CopyFixedText(job.wideSoundFile, AnsiToWide(job.soundFile, wide));
    }
    jobs.push_back(std::move(job));
}

bool CAlarmEngine::StartCameraJobs(const tagAlarmCmd& item, const tagAlarmCmd& itemCopy, const tagAlarmRelate& relate,
                                   std::int32_t alarmType, std::int32_t key, const char* sourceId, const char* name)
{
    bool videoJob = false;
    // Shared by the three lookups below and read by the lambda through its reference, so each
    // cameraJob call must directly follow the lookup whose settings it should take.
    tagAlarmAction block;
    auto cameraJob = [&](std::int32_t kind) {
        tagAlarmJob job = NewJob(item, alarmType, kind);
        job.options = block.nparam2;
        job.value = block.nparam1;
        job.thirdValue = block.nparam10;
        job.cameras = relate.channels;
        jobs.push_back(std::move(job));
    };
    if (GetGlobalVideo(key, &block) == 1) {
        cameraJob(ALARM_JOB_VIDEO);
        ShowLinkedCameras(itemCopy, relate.channels, name);
        videoJob = true;
    }
    if (GetGlobalAssistant(key, &block) == 1) {
        cameraJob(ALARM_JOB_OUTPUTS);
        SwitchOutputs(relate.channels, true);
    }
    if (GetGlobalRecord(key, &block) == 1) {
        const std::int32_t minutes = block.nparam1;
        cameraJob(ALARM_JOB_RECORD);
        // The record time decides only whether recordings start. The job has already been added
        // and remains for the alarm either way.
        if (host != nullptr && host->IsAlarmRecordTime(sourceId, RecordAlarmType(alarmType), item.channel) != 0)
            StartRecordings(relate.channels, alarmType, minutes);
    }
    return videoJob;
}

void CAlarmEngine::RunAlarmLinkage(const tagAlarmCmd& item)
{
    const std::int32_t alarmType = AlarmCodeToAlarmType(item.a);
    tagAlarmCmd itemCopy = item;
    itemCopy.a = alarmType;
    // The copy goes into reports without the caller's list. It carries the type index in place of
    // the alarm code until the final report.
    itemCopy.list = nullptr;
    char sourceId[32] = {};
    CopyFixedText(sourceId, FieldText(item.firstText));
    if (EndOrConfirmAlarm(item, alarmType, sourceId))
        return;

    tagAlarmRelate relate;
    if (FindRelate(sourceId, item.channel, alarmType, item.sourceKind, &relate) != 1)
        return;
    // Has to run before HasAlarmJob: a one-shot job left over from the same alarm would otherwise
    // count as linked, and the new alarm would be dropped.
    ReplaceOneShotJobs(item, alarmType, &relate);
    if (HasAlarmJob(sourceId, item.channel, alarmType, item.sourceKind))
        return;

    // Picks the global settings to use. Type 4 from a host looks under 6, and an iDms alarm under
    // 7 whatever its type, for example 9. Disconnects keep 5 for all sources.
    std::int32_t key = relate.alarmtype;
    if (item.sourceKind == ALARM_SOURCE_HOST && relate.alarmtype == kTypeExternal)
        key = kTypeHost;
    else if (item.sourceKind == ALARM_SOURCE_IDMS && relate.alarmtype != kTypeDisconnect)
        key = kTypeIdms;
    const std::int32_t switches = relate.nparam2;
    char name[32] = {};
    CopyFixedText(name, FieldText(item.secondText));

    if ((switches & RELATE_SWITCH_SOUND) != 0)
        StartSoundJob(item, alarmType, key);
    std::int32_t found = 0;
    // The page needs the switch in the relation and in the global settings; the map below needs
    // only the relation's.
    if ((switches & RELATE_SWITCH_PAGE) != 0 && HasGlobalAlarmReport(key, &found) == 1)
        Report(LOGIC_CMD_ALARM_EVENT, &itemCopy, ALARM_EVENT_PAGE);
    if ((switches & RELATE_SWITCH_MAP) != 0)
        Report(LOGIC_CMD_ALARM_EVENT, &itemCopy, ALARM_EVENT_MAP);

    // Without linked cameras no video, output or recording job is started, even where the global
    // settings ask for one.
    const bool videoJob =
        !relate.channels.empty() && StartCameraJobs(item, itemCopy, relate, alarmType, key, sourceId, name);

    if (HasGlobalAlarmOutput(key, &found) == 1) {
        Report(LOGIC_CMD_ALARM_EVENT, &itemCopy, ALARM_EVENT_OUTPUT);
        if (!videoJob) {
            // The alarm's own video entry: it lasts as long as the alarm.
            tagAlarmJob job = NewJob(item, alarmType, ALARM_JOB_VIDEO);
            // StepJob copies this value into the state, which is what lets EndAlarmJobs close the
            // entry. The job has no cameras, so a talk cannot hold it open.
            job.options = JOB_ENDS_BY_CHOICE;
            job.value = JOB_CHOICE_ALARM_TIME;
            jobs.push_back(std::move(job));
        }
    } else if (!videoJob) {
        // No video entry exists, so the final report is left out. A sound or recording job started
        // above keeps running.
        return;
    }

    // The final report carries the alarm code again, while the events above went out with the type
    // index.
    itemCopy.a = AlarmTypeToAlarmCode(alarmType);
    Report(relate.channels.empty() ? LOGIC_CMD_ALARM_LINKAGE_LAST : LOGIC_CMD_ALARM_LINKAGE_REPORT, &itemCopy, 0);
}

// Links an alarm whose cameras come in the record. No relation, global setting or running job of
// the same alarm is looked up: one-shot jobs are cleared and a video job is added in any case. It
// gets no option bits, so StepJob sets it no time limit.
void CAlarmEngine::RunLastAlarmLinkage(const tagAlarmCmd& item)
{
    const std::int32_t alarmType = AlarmCodeToAlarmType(item.a);
    tagAlarmCmd itemCopy = item;
    itemCopy.a = alarmType;

    ReplaceOneShotJobs(item, alarmType, nullptr);

    std::vector<tagRelateChannel> cameras;
    // Here b is the number of entries in list, not an alarm state. A null list or a count below 1
    // leaves the cameras empty.
    if (item.list != nullptr && item.b > 0) {
        const auto* array = static_cast<const tagRelateChannel*>(item.list);
        cameras.assign(array, array + item.b);
    }
    tagAlarmJob job = NewJob(item, alarmType, ALARM_JOB_VIDEO);
    job.cameras = cameras;
    jobs.push_back(std::move(job));
    char name[32] = {};
    CopyFixedText(name, FieldText(item.secondText));
    ShowLinkedCameras(itemCopy, cameras, name);

    itemCopy.a = AlarmTypeToAlarmCode(alarmType);
    // The count of cameras really taken over: a null list that came with b = 3 is reported as 0.
    itemCopy.b = static_cast<std::int32_t>(cameras.size());
    Report(LOGIC_CMD_ALARM_LINKAGE_LAST, &itemCopy, 0);
    // The record's array is released here, so the caller must not use it afterwards. It comes last
    // because itemCopy, sent in the report above, still points at the same array.
    DeleteMemory(item.list);
}
