/*
 * Turns alarm reports into the values the display queue holds and compares, and builds the two
 * kinds of request that put a linked camera on screen: a task runner step for an alarm pane and a
 * logic command for the main view. The functions keep no state between calls. AlarmQueueItem and
 * IsQueued must be given the same kind numbering, or a repeated alarm is not recognised.
 */
#include "AlarmCentreShared.h"

#include "corvex/LogicCodes.h"
#include "model/LocalDays.h"
#include "win/Time.h"
#include "win/Utf.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <ctime>

int ReportKind(int alarmCode)
{
    // Codes and kinds share a range but differ: code 2 is kind 4 and code 4 is kind 2.
    switch (alarmCode) {
    case 1:
        return 1;
    case 2:
        return 4;
    case 3:
        return 3;
    case 4:
        return 2;
    case 7:
        return 5;
    default:
        return -1;
    }
}

std::int64_t ParseAlarmTime(const char* text)
{
    int parts[6] = {};
    const char separators[5] = {'-', '-', ' ', ':', ':'};
    const char* p = text;
    for (int n = 0; n < 6 && p != nullptr && *p != '\0'; ++n) {
        parts[n] = std::atoi(p);
        // The sixth number has no separator after it, and separators holds only five.
        if (n == 5)
            break;
        // Skips whatever atoi left unread; a missing separator gives null, which ends the loop
        // with the later parts still 0.
        p = std::strchr(p, separators[n]);
        if (p != nullptr)
            ++p;
    }
    return LocalDateTime(parts[0], parts[1], parts[2], parts[3], parts[4], parts[5]);
}

tagAlarmQueueItem AlarmQueueItem(const char* sourceId, const char* timeText, int kind, int channel, int sourceKind)
{
    tagAlarmQueueItem item;
    CopyFixedText(item.devid, sourceId);
    CopyFixedText(item.timeansi, timeText);
    item.kind = kind;
    item.chlindex = channel;
    item.devtype = sourceKind;
    return item;
}

bool IsQueued(const std::list<tagAlarmQueueItem>& queue, const char* sourceId, int channel, int kind, int sourceKind)
{
    return std::any_of(queue.begin(), queue.end(), [&](const tagAlarmQueueItem& item) {
        // A finished item does not count, so the same alarm can be queued again.
        return item.done != 1 && SameId(item.devid, sourceId) && item.chlindex == channel && item.kind == kind &&
               item.devtype == sourceKind;
    });
}

tagTaskStep AlarmPaneStep(std::int32_t action, std::int32_t windowId, const char (&deviceId)[32], std::int32_t channel)
{
    tagTaskStep step{};
    step.kind = TASK_STEP_SINGLE;
    step.action = action;
    step.source = TASK_SOURCE_ALARM;
    step.windowHandle = windowId;
    std::memcpy(step.deviceId, deviceId, sizeof step.deviceId);
    step.channel = channel;
    return step;
}

void PostPaneStep(ITaskStepSink* steps, const tagTaskStep& step)
{
    if (steps != nullptr)
        steps->PostStep(step);
}

LogicCommand MainViewOpenRecord(int window, std::string_view deviceId, int channel)
{
    LogicCommand record = MakeLogicCommand(LOGIC_CMD_OPEN_VIDEO);
    record.kind = 8;
    record.value = window;
    record.channel = channel;
    record.wide32 = 0;
    CopyFixedText(record.deviceId, sizeof record.deviceId, deviceId);
    return record;
}

bool DecimalNumber(const char* text, std::int32_t& out)
{
    if (text == nullptr || *text == '\0')
        return false;
    std::int64_t value = 0;
    for (const char* p = text; *p != '\0'; ++p) {
        if (*p < '0' || *p > '9')
            return false;
        value = value * 10 + (*p - '0');
        // Checked after each digit, so the 64-bit value cannot overflow: 2147483647 passes,
        // 2147483648 fails at its last digit.
        if (value > 0x7FFFFFFF)
            return false;
    }
    out = static_cast<std::int32_t>(value);
    return true;
}

CString FieldCString(const char* field, std::size_t size)
{
    return CString(Utf8ToWide(FieldText(field, size)).c_str());
}
