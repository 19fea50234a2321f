/*
 * Reads recording schedules from XML into a map of plans and tests whether a moment falls inside
 * one of a plan's periods. The load functions open the document and hand it to a reader, which
 * walks the elements and lets ReadPlan, ReadWeekDays and ReadPeriod fill each plan from the top
 * down. Attributes count by position and numbers are checked against ranges; a malformed piece is
 * skipped while the rest is still read. Errors are returned for a null path, a file that does not
 * load or a document without a root.
 */
#include "RecordPlanFile.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include <tinyxml.h>

#include "model/XmlReading.h"

namespace {

// The attributes of an element in document order; the file's names are not read.
struct Attributes {
    // Keeps pointers into the document, so it must not outlive it. Attributes after the fifth are
    // ignored and unfilled slots stay null; since position decides meaning, reordering attributes
    // in the file changes what is read.
    explicit Attributes(const TiXmlElement* element)
    {
        for (const TiXmlAttribute* a = element->FirstAttribute(); a != nullptr && count < kMax; a = a->Next())
            values[count++] = a->Value();
    }
    static constexpr int kMax = 5;
    const char* values[kMax] = {};
    int count = 0;
};

// The value is stored before the bounds are tested, so it counts only when the result is true.
bool Number(const char* text, std::int64_t low, std::int64_t high, std::int64_t& value)
{
    return ParsePlanNumber(text, value) && value >= low && value <= high;
}

// Parses in 64 bits first, so "4294967296" fails the range instead of wrapping to 0. The target is
// left alone on failure, which lets callers keep a default.
bool Number32(const char* text, std::int64_t low, std::int64_t high, std::int32_t& value)
{
    std::int64_t wide = 0;
    if (!Number(text, low, high, wide))
        return false;
    value = static_cast<std::int32_t>(wide);
    return true;
}

void ReadPeriod(const TiXmlElement* element, tagRecordPlanDay& day)
{
    const Attributes a(element);
    std::int32_t index = 0, startHour = 0, startMinute = 0, endHour = 0, endMinute = 0;
    if (a.count < 5 || !Number32(a.values[0], 0, kRecordPlanPeriods - 1, index) ||
        !Number32(a.values[1], 0, 23, startHour) || !Number32(a.values[2], 0, 59, startMinute) ||
        !Number32(a.values[3], 0, 23, endHour) || !Number32(a.values[4], 0, 59, endMinute))
        return;
    // The end covers its whole last minute. 08:00 to 17:30 becomes 28800 and 61200 + 1800 + 59 =
    // 63059, and 08:00 to 08:00 is still a valid period of one minute.
    const std::int32_t start = startHour * 3600 + startMinute * 60;
    const std::int32_t end = endHour * 3600 + endMinute * 60 + 59;
    // A period over midnight would need two days; the plan's writer splits such periods itself.
    if (end <= start)
        return;
    ++day.count;
    // The index from the file picks the slot, so a later period with the same index replaces the
    // earlier one.
    day.periods[index] = tagRecordPeriod{1, start, end};
}

void ReadWeekDays(const TiXmlElement* planElement, tagRecordPlanInfo& plan)
{
    for (const TiXmlElement* dayElement = planElement->FirstChildElement("WeekDayInfo"); dayElement != nullptr;
         dayElement = dayElement->NextSiblingElement("WeekDayInfo")) {
        const Attributes a(dayElement);
        std::int32_t day = 0;
        // The day is the second attribute. IsInRecordPeriod looks it up by tm_wday, so 0 is
        // Sunday. Repeated elements for one day fill the same day entry.
        if (a.count < 2 || !Number32(a.values[1], 0, kRecordPlanDays - 1, day))
            continue;
        for (const TiXmlElement* period = dayElement->FirstChildElement("PeriodList"); period != nullptr;
             period = period->NextSiblingElement("PeriodList"))
            ReadPeriod(period, plan.days[day]);
    }
}

// Builds one plan from an element with device and channel first; false when they are not numbers.
bool ReadPlan(const TiXmlElement* element, std::int32_t scheme, std::int32_t alarmType, RecordPlanMap& plans)
{
    const Attributes a(element);
    std::int64_t device = 0;
    std::int32_t channel = 0;
    if (a.count < 2 || !Number(a.values[0], LLONG_MIN, LLONG_MAX, device) ||
        !Number32(a.values[1], INT_MIN, INT_MAX, channel))
        return false;
    // Zeroed so that days the file does not mention have a count of 0 and never match.
    tagRecordPlanInfo plan{};
    plan.schemeValue = scheme;
    std::snprintf(plan.deviceId, sizeof plan.deviceId, "%lld", static_cast<long long>(device));
    plan.channel = channel;
    plan.alarmType = alarmType;
    ReadWeekDays(element, plan);
    // A later element with the same device, channel and alarm type replaces the earlier plan; one
    // without valid periods is stored too.
    plans[RecordPlanKey{device, channel, alarmType}] = plan;
    return true;
}

// Depth-first, in document order, without recursion: the parser bounds the depth, not the width.
template <typename Visit>
void WalkElements(const TiXmlElement* top, Visit visit)
{
    std::vector<const TiXmlElement*> stack{top};
    while (!stack.empty()) {
        const TiXmlElement* element = stack.back();
        stack.pop_back();
        // A false result from visit skips the children, not the rest of the walk.
        if (!visit(element))
            continue;
        const std::size_t mark = stack.size();
        for (const TiXmlElement* child = element->FirstChildElement(); child != nullptr;
             child = child->NextSiblingElement())
            stack.push_back(child);
        // The stack pops from its end, so children pushed as A, B, C are turned into C, B, A for A
        // to be visited first.
        std::reverse(stack.begin() + static_cast<std::ptrdiff_t>(mark), stack.end());
    }
}

int LoadFile(const char* path, RecordPlanMap& plans, int (*read)(const TiXmlDocument&, RecordPlanMap&))
{
    if (path == nullptr)
        return XML_ERR_INVALID_PARAM;
    TiXmlDocument document;
    if (!LoadXmlFile(document, path))
        return XML_ERR_FILE;
    // Reading into a separate map leaves the caller's plans untouched on failure. On success they
    // are replaced, not merged, whereas calling the readers directly adds to the map passed in.
    RecordPlanMap loaded;
    const int result = read(document, loaded);
    if (result == 0)
        plans.swap(loaded);
    return result;
}

}  // namespace

bool ParsePlanNumber(const char* text, std::int64_t& value)
{
    if (text == nullptr)
        return false;
    const char* p = text;
    // strtoll would skip leading spaces, so the first character is checked here and " 5" is
    // refused.
    if (*p == '+' || *p == '-')
        ++p;
    if (*p < '0' || *p > '9')
        return false;
    errno = 0;
    char* end = nullptr;
    const long long parsed = std::strtoll(text, &end, 10);
    // errno was cleared beforehand because strtoll does not reset it on success. Requiring the end
    // of the text refuses "12a".
    if (errno == ERANGE || end == nullptr || *end != '\0')
        return false;
    value = parsed;
    return true;
}

int ReadRecordPlans(const TiXmlDocument& document, RecordPlanMap& plans)
{
    const TiXmlElement* root = document.RootElement();
    if (root == nullptr)
        return XML_ERR_NO_ROOT;
    std::int32_t scheme = kDefaultRecordScheme;
    if (std::strcmp(root->Value(), "RecordScheme") == 0 && root->FirstAttribute() != nullptr) {
        std::int32_t value = 0;
        // A first attribute that is not a 32-bit number leaves the default scheme in place.
        if (Number32(root->FirstAttribute()->Value(), INT_MIN, INT_MAX, value))
            scheme = value;
    }
    WalkElements(root, [&](const TiXmlElement* element) {
        if (std::strcmp(element->Value(), "RecordTaskInfo") == 0)
            ReadPlan(element, scheme, 0, plans);
        return true;
    });
    return 0;
}

int ReadAlarmRecordPlans(const TiXmlDocument& document, RecordPlanMap& plans)
{
    const TiXmlElement* root = document.RootElement();
    if (root == nullptr)
        return XML_ERR_NO_ROOT;
    WalkElements(root, [&](const TiXmlElement* element) {
        if (std::strcmp(element->Value(), "AlarmRecordTaskInfo") != 0)
            return true;
        const Attributes a(element);
        std::int32_t alarmType = 0;
        // Without a usable alarm type the plans below could not be keyed, so the whole subtree is
        // skipped.
        if (a.count < 1 || !Number32(a.values[0], INT_MIN, INT_MAX, alarmType))
            return false;
        WalkElements(element, [&](const TiXmlElement* detail) {
            if (std::strcmp(detail->Value(), "AlarmRecordPlanDetail") == 0)
                ReadPlan(detail, 0, alarmType, plans);
            return true;
        });
        return false;  // its subtree is read
    });
    return 0;
}

int LoadRecordPlanFile(const char* path, RecordPlanMap& plans)
{
    return LoadFile(path, plans, &ReadRecordPlans);
}

int LoadAlarmRecordPlanFile(const char* path, RecordPlanMap& plans)
{
    return LoadFile(path, plans, &ReadAlarmRecordPlans);
}

bool IsInRecordPeriod(const tagRecordPlanInfo& plan, const std::tm& now)
{
    if (now.tm_wday < 0 || now.tm_wday >= kRecordPlanDays)
        return false;
    const tagRecordPlanDay& day = plan.days[now.tm_wday];
    if (day.count <= 0)
        return false;
    const int second = now.tm_hour * 3600 + now.tm_min * 60 + now.tm_sec;
    // Both ends are inclusive: with an end of 63059, 17:30:59 still matches and 17:31:00 (63060)
    // does not. Unused slots are passed over, as the indexes may leave gaps.
    for (const tagRecordPeriod& period : day.periods)
        if (period.used != 0 && period.startSecond <= second && second <= period.endSecond)
            return true;
    return false;
}
