#pragma once
// The weekly record plans of the administration: "xml\RecordPlan.xml" (periods per device channel)
// and "xml\AlarmRecordPlan.xml" (periods per alarm type and device channel) in the admin folder.
// Elements and attributes are written in the order the program's reader takes them: it reads
// attributes by position, not by name.

#include <cstdint>
#include <string>
#include <vector>

namespace setvane {

struct RecordPlanPeriod {
    int alarmType = 0;  // alarm record plans only
    std::int64_t device = 0;
    int channel = 1;  // from 1
    int day = 0;      // 0 Sunday .. 6 Saturday
    int index = 0;    // slot 0..5 of the day
    int startHour = 0, startMinute = 0, endHour = 0, endMinute = 0;
};

struct RecordPlans {
    bool alarm = false;
    int schemeValue = 1;
    std::vector<RecordPlanPeriod> periods;

    // Adds a period in the first free slot of its day; false when the six slots are taken or the
    // period is not a whole one inside a day (hours 0..23, minutes 0..59, end not before start).
    bool Add(RecordPlanPeriod period);
    void Remove(std::size_t row);
};

// A missing file reads as no plans; false for a file that is there but unreadable.
bool LoadRecordPlans(const std::string& path, bool alarm, RecordPlans& out);
std::string PrintRecordPlans(const RecordPlans& plans);
// Written through a temporary file renamed over the old one.
bool SaveRecordPlans(const std::string& path, const RecordPlans& plans);

}  // namespace setvane
