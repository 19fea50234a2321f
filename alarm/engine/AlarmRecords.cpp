/*
 * Fills in default values for alarm records and finds a source within a task.
 */
#include "alarm/engine/AlarmRecords.h"

#include <cstring>
#include <ctime>
#include <stdexcept>

#include "model/LocalDays.h"
#include "win/Time.h"
#include "win/Utf.h"

namespace {

std::int64_t LocalTimeOf(int year, int month, int day, int hour, int minute)
{
    const std::int64_t value = LocalDateTime(year, month, day, hour, minute, 0);
    // -1 means there is no such local time; throwing keeps it out of a task's start or end.
    if (value == -1)
        throw std::invalid_argument("alarm task default time");
    return value;
}

}  // namespace

tagAlarmTask::tagAlarmTask()
    : start(LocalTimeOf(2008, 1, 1, 0, 0)), end(LocalTimeOf(2008, 1, 1, 23, 59))
{
}

bool tagAlarmTask::HasChannel(const char* devid, std::int32_t chlindex, std::int32_t devtype) const
{
    for (const tagAlarmParam& source : channels) {
        // A null devid matches nothing, since SameId rejects it.
        if (SameId(source.devid, devid) && source.chlindex == chlindex && source.devtype == devtype)
            return true;
    }
    return false;
}

tagRelateChannel MakeRelateChannel()
{
    tagRelateChannel camera;
    // The struct has no default member values, so its bytes would otherwise be indeterminate.
    std::memset(&camera, 0, sizeof camera);
    return camera;
}

