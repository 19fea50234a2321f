/*
 * Turns alarm tasks into arming requests for the Corvex interface and keeps the records that
 * decide what is armed. Starting, stopping or rearming walks the sources of the tasks, and each
 * source's alarm mask and iDms choice bytes become single codes that SendArming passes on one by
 * one. The task and plan maps are used under configLock; manual disarms have their own disarmLock,
 * which may be taken while configLock is held. Plan windows are judged here, but the engine's
 * worker acts on them.
 */
#include <cstring>
#include <ctime>

#include "alarm/engine/AlarmEngine.h"
#include "alarm/engine/AlarmIdTable.h"
#include "alarm/engine/AlarmText.h"
#include "corvex/LogicCodes.h"
#include "corvex/LogicCommand.h"
#include "win/Time.h"
#include "win/Utf.h"

namespace {

// Task source kinds that arm through their own targets.
constexpr std::int32_t kSourceAlarmHost = 5;
constexpr std::int32_t kSourceIdmsChannel = 7;

// The arming order of the mask's kinds and the alarm code of each.
struct MaskKind {
    std::int32_t bit;
    std::int32_t code;
};
// Requests go out in this order, not in the order of the codes: a mask with all four bits sends 3,
// 1, 4, 2. The pairs must agree with SetAlarmKindFlag, whose index is the code minus one.
constexpr MaskKind kArmingOrder[] = {
    {ALARM_MASK_DETECT, 3},
    {ALARM_MASK_LOSE, 1},
    {ALARM_MASK_COVER, 4},
    {ALARM_MASK_EXTERNAL, 2},
};

// iDms code of each choice byte 0..24, in code order.
int IdmsCodeOfByte(int index)
{
    // Bytes 0 to 8 give 100 to 108, 9 to 20 give 200 to 211, 21 and 22 give 300 and 301, 23 and 24
    // give 400 and 401. The caller must keep the index within 0 to 24.
    if (index <= 8)
        return 100 + index;
    if (index <= 20)
        return 200 + index - 9;
    if (index <= 22)
        return 300 + index - 21;
    return 400 + index - 23;
}

// The choice byte of an iDms code; -1 for codes outside the 25 defined ones.
int IdmsByteOfCode(int code)
{
    // Each subtraction undoes one run of IdmsCodeOfByte: code 205 gives 205 - 191 = 14, and byte
    // 14 gives 200 + 14 - 9 = 205 again. A changed run has to be changed in both functions.
    if (code >= 100 && code <= 108)
        return code - 100;
    if (code >= 200 && code <= 211)
        return code - 191;
    if (code >= 300 && code <= 301)
        return code - 279;
    if (code >= 400 && code <= 401)
        return code - 377;
    return -1;
}

std::int32_t ArmTarget(std::int32_t sourceKind)
{
    if (sourceKind == kSourceAlarmHost)
        return 2;
    if (sourceKind == kSourceIdmsChannel)
        return 3;
    return 1;
}

std::int32_t ArmChannelOf(const tagAlarmParam& source)
{
    // An alarm host goes out with channel -1 whatever chlindex holds, for arming and disarming
    // alike, so both requests address the same target.
    return source.devtype == kSourceAlarmHost ? -1 : source.chlindex;
}

bool HasNonHostSource(const tagAlarmTask& task)
{
    // A task with no sources, or with alarm hosts only, gives false, and its start or stop is then
    // not reported through ReportId.
    for (const tagAlarmParam& source : task.channels) {
        if (source.devtype != kSourceAlarmHost)
            return true;
    }
    return false;
}

// Keeps only the hour, minute and second of clockSource and puts them on today's date: 08:30 on
// some past day becomes 08:30 today. The flag is only ever set to false, so one flag can collect
// the outcome of several calls.
std::int64_t TodayAt(const std::tm& today, std::int64_t clockSource, bool* ok)
{
    std::tm clock{};
    if (!PlatformLocalTime(static_cast<std::time_t>(clockSource), &clock)) {
        *ok = false;
        return 0;
    }
    std::tm fields{};
    fields.tm_year = today.tm_year;
    fields.tm_mon = today.tm_mon;
    fields.tm_mday = today.tm_mday;
    fields.tm_hour = clock.tm_hour;
    fields.tm_min = clock.tm_min;
    fields.tm_sec = clock.tm_sec;
    // A negative value lets the conversion work out daylight saving for today's date instead of
    // taking over the state of the stored day.
    fields.tm_isdst = -1;
    const std::time_t value = PlatformMkTime(&fields);
    if (value == static_cast<std::time_t>(-1))
        *ok = false;
    return static_cast<std::int64_t>(value);
}

}  // namespace

// DefendChannel passes alarm code 3 as index 2 and so reaches the detect bit. A null mask or an
// index outside 0 to 3 changes nothing.
std::int32_t* SetAlarmKindFlag(std::int32_t* mask, int index, int on)
{
    static constexpr std::int32_t kBits[] = {ALARM_MASK_LOSE, ALARM_MASK_EXTERNAL, ALARM_MASK_DETECT, ALARM_MASK_COVER};
    if (mask == nullptr || index < 0 || index > 3)
        return mask;
    // Only the lowest bit of on counts: 1 sets the kind, while 0 and 2 both clear it.
    if ((on & 1) != 0)
        *mask |= kBits[index];
    else
        *mask &= ~kBits[index];
    return mask;
}

// Compares local clock times with both ends included: a window of 08:00:00 to 18:00:00 holds at
// 18:00:00 but not at 18:00:01, whatever dates the stored values carry. A time that cannot be
// converted gives false.
bool PlanWindowHolds(std::int64_t start, std::int64_t end, std::int64_t now)
{
    std::tm today{};
    if (!PlatformLocalTime(static_cast<std::time_t>(now), &today))
        return false;
    bool ok = true;
    const std::int64_t todayStart = TodayAt(today, start, &ok);
    const std::int64_t todayEnd = TodayAt(today, end, &ok);
    return ok && todayStart <= now && now <= todayEnd;
}

// Arming and disarming both leave through here, one code per request. Without a host, a Corvex
// interface or a source id the call silently does nothing.
void CAlarmEngine::SendArming(std::int32_t sourceKind, const char* sourceId, std::int32_t channel, std::int32_t code,
                              bool arm)
{
    ICorvex* corvex = host != nullptr ? host->Corvex() : nullptr;
    if (corvex == nullptr || sourceId == nullptr)
        return;
    AlarmArmRequest request{};
    CopyFixedText(request.sourceId, std::string_view(sourceId, strnlen(sourceId, sizeof request.sourceId - 1)));
    request.channel = channel;
    request.alarmCode = code;
    request.target = ArmTarget(sourceKind);
    request.enable = arm ? 1 : 0;
    corvex->SetAlarmArming(&request, 1);
}

// With a real taskId each code is first looked up in that task's manual disarms and stays off if
// listed there; -1 arms the whole mask without asking.
void CAlarmEngine::ArmChannelAlarms(std::int32_t sourceKind, std::int32_t taskId, const char* sourceId,
                                    std::int32_t channel, std::int32_t mask, const char* idmsBytes)
{
    if (sourceId == nullptr)
        return;
    auto armUnlessHeld = [&](std::int32_t code) {
        if (taskId != -1) {
            // CheckManualDisarm writes nothing but 1, so the flag has to start at 0 for each code.
            // Its return value answers another question and is ignored.
            std::int32_t found = 0;
            CheckManualDisarm(taskId, sourceId, channel, sourceKind, code, &found, false);
            if (found != 0)
                return;
        }
        SendArming(sourceKind, sourceId, channel, code, true);
    };
    for (const MaskKind& kind : kArmingOrder) {
        if ((mask & kind.bit) != 0)
            armUnlessHeld(kind.code);
    }
    // The external bit is the gate for the iDms choices: without it the bytes are not looked at.
    // Their codes come in addition to plain code 2 from the loop above.
    if (sourceKind == kSourceIdmsChannel && (mask & ALARM_MASK_EXTERNAL) != 0 && idmsBytes != nullptr) {
        for (int i = 0; i < IDMS_ALARM_TYPES; ++i) {
            if (idmsBytes[i] == 1)
                armUnlessHeld(IdmsCodeOfByte(i));
        }
    }
}

// Sends the same codes in the same order as ArmChannelAlarms, but without consulting the manual
// disarms, which only hold back arming.
void CAlarmEngine::DisarmChannelAlarms(std::int32_t sourceKind, const char* sourceId, std::int32_t channel,
                                       std::int32_t mask, const char* idmsBytes)
{
    if (sourceId == nullptr)
        return;
    for (const MaskKind& kind : kArmingOrder) {
        if ((mask & kind.bit) != 0)
            SendArming(sourceKind, sourceId, channel, kind.code, false);
    }
    if (sourceKind == kSourceIdmsChannel && (mask & ALARM_MASK_EXTERNAL) != 0 && idmsBytes != nullptr) {
        for (int i = 0; i < IDMS_ALARM_TYPES; ++i) {
            if (idmsBytes[i] == 1)
                SendArming(sourceKind, sourceId, channel, IdmsCodeOfByte(i), false);
        }
    }
}

void CAlarmEngine::PostOperationLog(std::int32_t code, const wchar_t* operation, const wchar_t* objectName)
{
    ICorvex* corvex = host != nullptr ? host->Corvex() : nullptr;
    if (corvex == nullptr)
        return;
    LogicCommand record = MakeLogicCommand(code);
    char ansi[ALARM_TEXT_BUFFER];
    CopyFixedText(record.deviceId, WideToMultiByte(objectName, ansi, false));
    const std::string utf8Name = WideToUtf8(objectName);
    CopyFixedText(record.secondText, utf8Name);
    const std::string text = WideToUtf8(host->TranslateText(operation)) + ":" + utf8Name;
    SetOperationLogText(record, text);
    corvex->PostCommand(&record);
}

// Switches a task and sends its arming at once; an unknown id does nothing. CheckSchedules calls
// this with configLock already held, so the lock must allow re-entry by the same thread.
void CAlarmEngine::SetTaskRunning(std::int32_t taskId, std::int32_t on)
{
    CLockGuard guard(configLock);
    auto found = tasks.find(taskId);
    if (found == tasks.end())
        return;
    tagAlarmTask& task = found->second;
    task.used = on;
    if (on == 1)
        task.show = 1;
    PostOperationLog(on == 1 ? LOGIC_CMD_LOG_START_ALARM_CONFIG : LOGIC_CMD_LOG_STOP_ALARM_CONFIG,
                     on == 1 ? L"Start config" : L"Stop config", task.name);
    for (const tagAlarmParam& source : task.channels) {
        if (on == 1)
            ArmChannelAlarms(source.devtype, -1, source.devid, ArmChannelOf(source), source.alarmtype, source.idmsalarm);
        else
            DisarmChannelAlarms(source.devtype, source.devid, ArmChannelOf(source), source.alarmtype, source.idmsalarm);
    }
    MarkChanged();
    if (HasNonHostSource(task)) {
        ReportId(LOGIC_CMD_ALARM_CONFIG_STATE, taskId, on);
        ReportId(LOGIC_CMD_ALARM_STATE_CHANGED, 0, 0);
    }
}

// Unlike SetTaskRunning, this passes the task id on, so manually disarmed codes stay off; it also
// takes show from the caller and writes no operation log.
void CAlarmEngine::StartTaskShown(std::int32_t taskId, std::int32_t show)
{
    CLockGuard guard(configLock);
    auto found = tasks.find(taskId);
    if (found == tasks.end())
        return;
    tagAlarmTask& task = found->second;
    task.used = 1;
    task.show = show;
    for (const tagAlarmParam& source : task.channels)
        ArmChannelAlarms(source.devtype, taskId, source.devid, ArmChannelOf(source), source.alarmtype, source.idmsalarm);
    MarkChanged();
    if (HasNonHostSource(task)) {
        ReportId(LOGIC_CMD_ALARM_CONFIG_STATE, taskId, 1);
        ReportId(LOGIC_CMD_ALARM_STATE_CHANGED, 0, 0);
    }
}

void CAlarmEngine::CollectArmedChannels(std::vector<tagAlarmParam>& merged)
{
    for (const auto& [planId, plan] : plans) {
        if (plan.used == 1)
            PostOperationLog(LOGIC_CMD_LOG_START_ALARM_PLAN, L"Start project", plan.name);
    }
    for (const auto& [taskId, task] : tasks) {
        if (task.used != 1)
            continue;
        for (const tagAlarmParam& source : task.channels) {
            bool joined = false;
            // Two running tasks on one channel, one with detect and one with cover, end as a
            // single entry with both bits, so each kind is armed once. Device id, channel and
            // source kind together form the key.
            for (tagAlarmParam& earlier : merged) {
                if (FieldText(earlier.devid) == FieldText(source.devid) &&
                    earlier.chlindex == source.chlindex && earlier.devtype == source.devtype) {
                    earlier.alarmtype |= source.alarmtype;
                    joined = true;
                    break;
                }
            }
            if (!joined)
                merged.push_back(source);
        }
        // The tree task is armed like the others but gets no log entry.
        if (task.id != ALARM_TREE_TASK_ID)
            PostOperationLog(LOGIC_CMD_LOG_START_ALARM_CONFIG, L"Start config", task.name);
    }
}

// The clear must come first, or it would wipe the requests just sent. Afterwards only what the
// running tasks select is armed, without regard to manual disarms.
void CAlarmEngine::RearmRunningTasks()
{
    CLockGuard guard(configLock);
    if (ICorvex* corvex = host != nullptr ? host->Corvex() : nullptr)
        corvex->ClearAlarmArming();
    std::vector<tagAlarmParam> merged;
    CollectArmedChannels(merged);
    for (const tagAlarmParam& source : merged)
        ArmChannelAlarms(source.devtype, -1, source.devid, ArmChannelOf(source), source.alarmtype, source.idmsalarm);
    ReportId(LOGIC_CMD_ALARM_ARMING_APPLIED, 0, 0);
    ReportId(LOGIC_CMD_ALARM_STATE_CHANGED, 0, 0);
}

// Only flags the plan. CheckSchedules starts and stops the tasks, and it skips plans not in use,
// so stopping a plan leaves its tasks as they are.
void CAlarmEngine::SetPlanRunning(std::int32_t planId, std::int32_t on)
{
    CLockGuard guard(configLock);
    auto found = plans.find(planId);
    if (found == plans.end())
        return;
    found->second.used = on;
    MarkChanged();
    PostOperationLog(on == 1 ? LOGIC_CMD_LOG_START_ALARM_PLAN : LOGIC_CMD_LOG_STOP_ALARM_PLAN,
                     on == 1 ? L"Start project" : L"Stop project", found->second.name);
    ReportId(LOGIC_CMD_ALARM_PLAN_STATE, planId, on);
}

void CAlarmEngine::SyncPlansWithTasks()
{
    CLockGuard guard(configLock);
    for (auto& [planId, plan] : plans) {
        // Entries carry their own copy of the task's name, refreshed here; an entry whose task is
        // gone is dropped. Since erase returns the next entry, the iterator must not advance as
        // well.
        for (auto entry = plan.entries.begin(); entry != plan.entries.end();) {
            auto task = tasks.find(entry->id);
            if (task == tasks.end()) {
                entry = plan.entries.erase(entry);
                continue;
            }
            std::memcpy(entry->name, task->second.name, sizeof entry->name);
            ++entry;
        }
    }
}

// Takes effect at once and, with record set, is also written into the tree task, so that a later
// rearm repeats it. The result is 0 in every case.
int CAlarmEngine::DefendChannel(const char* sourceId, std::int32_t channel, std::int32_t sourceKind,
                                std::int32_t alarmCode, std::int32_t on, bool record)
{
    CLockGuard guard(configLock);
    SendArming(sourceKind, sourceId, channel, alarmCode, on == 1);
    if (!record || sourceId == nullptr)
        return 0;
    auto found = tasks.find(ALARM_TREE_TASK_ID);
    if (found == tasks.end()) {
        tagAlarmTask created;
        created.id = ALARM_TREE_TASK_ID;
        CopyFixedText(created.name, ALARM_TREE_TASK_NAME);
        created.change = 1;
        created.used = 1;
        found = tasks.emplace(ALARM_TREE_TASK_ID, std::move(created)).first;
    }
    tagAlarmTask& treeTask = found->second;
    const std::string_view id(sourceId, strnlen(sourceId, 31));
    auto apply = [&](tagAlarmParam& source) {
        if (sourceKind == kSourceIdmsChannel) {
            // ArmChannelAlarms reads the choice bytes only under the external bit, so selecting an
            // iDms code has to set that bit too.
            if ((on & 1) != 0)
                source.alarmtype |= ALARM_MASK_EXTERNAL;
            else
                source.alarmtype &= ~ALARM_MASK_EXTERNAL;
            const int index = IdmsByteOfCode(alarmCode);
            if (index >= 0)
                source.idmsalarm[index] = static_cast<char>(on);
        } else if (alarmCode >= 1 && alarmCode <= 4) {
            SetAlarmKindFlag(&source.alarmtype, alarmCode - 1, on);
        }
    };
    tagAlarmParam* existing = nullptr;
    for (tagAlarmParam& source : treeTask.channels) {
        if (FieldText(source.devid) == id && source.chlindex == channel && source.devtype == sourceKind) {
            existing = &source;
            break;
        }
    }
    if (existing != nullptr) {
        apply(*existing);
    } else {
        tagAlarmParam source;
        source.id = AllocAlarmParamId();
        CopyFixedText(source.devid, id);
        source.chlindex = channel;
        source.devtype = sourceKind;
        apply(source);
        treeTask.channels.push_back(source);
    }
    MarkChanged();
    return 0;
}

// Returns 1 when this opens the task's list, otherwise 0. Equal entries may pile up;
// CheckManualDisarm with remove takes them all out.
int CAlarmEngine::AddManualDisarm(const char* sourceId, std::int32_t taskId, std::int32_t channel,
                                  std::int32_t sourceKind, std::int32_t alarmCode)
{
    CLockGuard guard(disarmLock);
    auto [list, created] = manualDisarms.try_emplace(taskId);
    tagManualDisarm entry;
    if (sourceId != nullptr)
        CopyFixedText(entry.sourceId, std::string_view(sourceId, strnlen(sourceId, 31)));
    entry.channel = channel;
    entry.alarmCode = alarmCode;
    entry.sourceKind = sourceKind;
    list->second.push_back(entry);
    return created ? 1 : 0;
}

// The match is reported through found, which is left alone when nothing matches. The return value
// is 1 only when the list is empty after the pass and has been dropped, so 0 does not mean that
// nothing was found.
int CAlarmEngine::CheckManualDisarm(std::int32_t taskId, const char* sourceId, std::int32_t channel,
                                    std::int32_t sourceKind, std::int32_t alarmCode, std::int32_t* found, bool remove)
{
    CLockGuard guard(disarmLock);
    auto list = manualDisarms.find(taskId);
    if (list == manualDisarms.end() || sourceId == nullptr)
        return 0;
    const std::string_view id(sourceId, strnlen(sourceId, 31));
    std::vector<tagManualDisarm>& entries = list->second;
    for (auto entry = entries.begin(); entry != entries.end();) {
        const bool matches = FieldText(entry->sourceId) == id && entry->channel == channel &&
                             entry->sourceKind == sourceKind && entry->alarmCode == alarmCode;
        if (matches && found != nullptr)
            *found = 1;
        if (matches && remove)
            entry = entries.erase(entry);
        else
            ++entry;
    }
    if (entries.empty()) {
        manualDisarms.erase(list);
        return 1;
    }
    return 0;
}

bool CAlarmEngine::ClearManualDisarms(std::int32_t taskId)
{
    CLockGuard guard(disarmLock);
    return manualDisarms.erase(taskId) > 0;
}
