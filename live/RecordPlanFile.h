#pragma once
// The weekly record plans that the administration library writes: "RecordPlan.xml" (one plan per
// device channel) and "AlarmRecordPlan.xml" (one plan per device channel and alarm type). Each day
// of a plan holds up to six periods of whole minutes; a period covers its end minute to the
// second, and periods that would cross midnight are not taken.

#include <cstdint>
#include <ctime>
#include <map>
#include <tuple>

class TiXmlDocument;

constexpr int kRecordPlanDays = 7;     // Sunday first, as the C library numbers week days
constexpr int kRecordPlanPeriods = 6;  // slots per day
// The scheme value of a file whose root gives none.
constexpr int kDefaultRecordScheme = 15;

struct tagRecordPeriod {
    std::int32_t used;
    std::int32_t startSecond;  // of the day, hh:mm:00
    std::int32_t endSecond;    // of the day, hh:mm:59
};

struct tagRecordPlanDay {
    std::int32_t count;  // periods read for the day
    tagRecordPeriod periods[kRecordPlanPeriods];  // slot n holds the period whose index was n
};

struct tagRecordPlanInfo {
    std::int32_t schemeValue;  // 0 in alarm record plans
    char deviceId[64];         // the device number as decimal text
    std::int32_t channel;      // from 1, as the file counts
    std::int32_t alarmType;    // 0 in record plans
    tagRecordPlanDay days[kRecordPlanDays];
};

// Device numbers are 64-bit so that long numbers cannot reach other devices' channels.
struct RecordPlanKey {
    std::int64_t device;
    std::int64_t channel;
    std::int64_t alarmType;
    friend bool operator<(const RecordPlanKey& a, const RecordPlanKey& b)
    {
        return std::tie(a.device, a.channel, a.alarmType) < std::tie(b.device, b.channel, b.alarmType);
    }
};

using RecordPlanMap = std::map<RecordPlanKey, tagRecordPlanInfo>;

// Fill the map from a parsed document (a later plan of the same key replaces the earlier one).
// The root gives the scheme value when it is "RecordScheme"; -201 when the document has no root.
int ReadRecordPlans(const TiXmlDocument& document, RecordPlanMap& plans);
int ReadAlarmRecordPlans(const TiXmlDocument& document, RecordPlanMap& plans);

// Read a file into a new map: 0, or negative when it cannot be read or parsed or has no root (the
// map is then untouched, so that the caller keeps the plans it has).
int LoadRecordPlanFile(const char* path, RecordPlanMap& plans);
int LoadAlarmRecordPlanFile(const char* path, RecordPlanMap& plans);

// A whole decimal number, optionally signed; false for anything else, trailing text included.
bool ParsePlanNumber(const char* text, std::int64_t& value);

// True when the local time lies inside one of that day's periods.
bool IsInRecordPeriod(const tagRecordPlanInfo& plan, const std::tm& now);
