/*
 * Converts recording schedules between XML and a flat list of weekly periods, in a plain form and
 * in a form grouped by alarm type. Loading walks plan, weekday and period elements and appends one
 * row per usable period; saving sorts those rows and rebuilds the nesting from them. Attributes
 * are read by position, not by name, so the order in which the printer writes them is part of the
 * format. Each device, channel, alarm type and day has slots 0 to 5, which Add assigns.
 */
#include "setvane/RecordPlans.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <tuple>

#include <tinyxml.h>

#include "setvane/AdminStore.h"
#include "win/WholeFile.h"
#include "win/XmlText.h"

namespace setvane {
namespace {

const char* const kDayNames[] = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};

// The attribute values of an element in document order.
std::vector<std::string> Values(const TiXmlElement* element)
{
    std::vector<std::string> values;
    for (const TiXmlAttribute* a = element->FirstAttribute(); a != nullptr; a = a->Next())
        values.emplace_back(a->Value());
    return values;
}

// Accepts text only if strtoll consumes it to the end, so "12" gives 12 while "12x" and an empty
// string fail. On failure value may still have been overwritten.
bool Whole(const std::string& text, std::int64_t& value)
{
    if (text.empty())
        return false;
    char* end = nullptr;
    value = std::strtoll(text.c_str(), &end, 10);
    return end != nullptr && *end == '\0';
}

// Copies base, which carries the device, channel and alarm type, into a row for each period. A
// malformed day or period is skipped on its own and does not fail the load.
void ReadDays(const TiXmlElement* plan, RecordPlanPeriod base, RecordPlans& out)
{
    for (const TiXmlElement* day = plan->FirstChildElement("WeekDayInfo"); day; day = day->NextSiblingElement("WeekDayInfo")) {
        const std::vector<std::string> d = Values(day);
        std::int64_t dayNumber = 0;
        // The number is the second attribute; the day name before it is ignored.
        if (d.size() < 2 || !Whole(d[1], dayNumber) || dayNumber < 0 || dayNumber > 6)
            continue;
        for (const TiXmlElement* p = day->FirstChildElement("PeriodList"); p; p = p->NextSiblingElement("PeriodList")) {
            const std::vector<std::string> v = Values(p);
            std::int64_t n[5] = {};
            bool numbers = v.size() >= 5;
            for (std::size_t i = 0; numbers && i < 5; ++i)
                numbers = Whole(v[i], n[i]);
            if (!numbers)
                continue;
            RecordPlanPeriod period = base;
            period.day = static_cast<int>(dayNumber);
            period.index = static_cast<int>(n[0]);
            period.startHour = static_cast<int>(n[1]);
            period.startMinute = static_cast<int>(n[2]);
            period.endHour = static_cast<int>(n[3]);
            period.endMinute = static_cast<int>(n[4]);
            // Keeps rows within the same six slots that Add hands out.
            if (period.index >= 0 && period.index < 6)
                out.periods.push_back(period);
        }
    }
}

bool ReadPlanElement(const TiXmlElement* element, RecordPlanPeriod& base)
{
    const std::vector<std::string> v = Values(element);
    std::int64_t channel = 0;
    if (v.size() < 2 || !Whole(v[0], base.device) || !Whole(v[1], channel))
        return false;
    base.channel = static_cast<int>(channel);
    return true;
}

// Depth-first search in document order that ignores wrapper elements at any depth. It does not
// descend into a match, so the visitor must handle whatever lies inside; element itself is never
// tested.
void Walk(const TiXmlElement* element, const char* name, const std::function<void(const TiXmlElement*)>& visit)
{
    for (const TiXmlElement* child = element->FirstChildElement(); child; child = child->NextSiblingElement()) {
        if (std::strcmp(child->Value(), name) == 0)
            visit(child);
        else
            Walk(child, name, visit);
    }
}

}  // namespace

// Ignores the caller's index and assigns the lowest free slot. Returns false, leaving the list
// unchanged, when a time or day is out of range or all six slots are taken.
bool RecordPlans::Add(RecordPlanPeriod period)
{
    // Comparing minutes since midnight keeps a period within one day: 22:00 to 06:00 is 1320
    // against 360 and is refused, while equal start and end times pass.
    if (period.day < 0 || period.day > 6 || period.startHour < 0 || period.startHour > 23 || period.endHour < 0 ||
        period.endHour > 23 || period.startMinute < 0 || period.startMinute > 59 || period.endMinute < 0 ||
        period.endMinute > 59 || period.endHour * 60 + period.endMinute < period.startHour * 60 + period.startMinute)
        return false;
    bool taken[6] = {};
    for (const RecordPlanPeriod& p : periods)
        if (p.device == period.device && p.channel == period.channel && p.alarmType == period.alarmType &&
            p.day == period.day && p.index >= 0 && p.index < 6)
            taken[p.index] = true;
    // With slots 0, 1 and 3 taken, this finds slot 2.
    const auto free = std::find(std::begin(taken), std::end(taken), false);
    if (free == std::end(taken))
        return false;
    period.index = static_cast<int>(free - std::begin(taken));
    periods.push_back(period);
    return true;
}

// The row is a position in periods, not a slot index or a place in the printed order. Later rows
// move down by one, but their slot indexes stay as they are.
void RecordPlans::Remove(std::size_t row)
{
    if (row < periods.size())
        periods.erase(periods.begin() + static_cast<std::ptrdiff_t>(row));
}

bool LoadRecordPlans(const std::string& path, bool alarm, RecordPlans& out)
{
    out = RecordPlans{};
    out.alarm = alarm;
    std::ifstream file(path, std::ios::binary);
    // A missing or unopenable file counts as an empty plan and succeeds, whereas an existing file
    // without a root element fails below.
    if (!file)
        return true;
    std::stringstream text;
    text << file.rdbuf();
    const std::string xml = text.str();
    // Checked before Parse and Walk, since both recurse with the depth of the elements.
    if (!XmlNestingWithin(xml))
        return false;
    TiXmlDocument document;
    document.Parse(xml.c_str());
    const TiXmlElement* root = document.RootElement();
    if (document.Error() || root == nullptr)
        return false;
    if (!alarm) {
        std::int64_t scheme = 0;
        if (root->FirstAttribute() != nullptr && Whole(root->FirstAttribute()->Value(), scheme))
            out.schemeValue = static_cast<int>(scheme);
        Walk(root, "RecordTaskInfo", [&](const TiXmlElement* plan) {
            RecordPlanPeriod base;
            if (ReadPlanElement(plan, base))
                ReadDays(plan, base, out);
        });
        return true;
    }
    Walk(root, "AlarmRecordTaskInfo", [&](const TiXmlElement* task) {
        std::int64_t type = 0;
        // Without a numeric first attribute the whole task is skipped, including its plan details.
        if (task->FirstAttribute() == nullptr || !Whole(task->FirstAttribute()->Value(), type))
            return;
        Walk(task, "AlarmRecordPlanDetail", [&](const TiXmlElement* detail) {
            RecordPlanPeriod base;
            base.alarmType = static_cast<int>(type);
            if (ReadPlanElement(detail, base))
                ReadDays(detail, base, out);
        });
    });
    return true;
}

std::string PrintRecordPlans(const RecordPlans& plans)
{
    // Channels (and alarm types) keep the order they first appear in; days and slots ascend.
    std::vector<const RecordPlanPeriod*> sorted;
    std::map<std::tuple<int, std::int64_t, int>, std::size_t> firstSeen;
    std::map<int, std::size_t> typeSeen;
    for (const RecordPlanPeriod& p : plans.periods) {
        // The size is taken before insertion and emplace leaves existing keys alone, so each key
        // gets its rank of first appearance. Channels seen as 5, 2, 5 rank 5 as 0 and 2 as 1.
        typeSeen.emplace(p.alarmType, typeSeen.size());
        firstSeen.emplace(std::tuple{p.alarmType, p.device, p.channel}, firstSeen.size());
        sorted.push_back(&p);
    }
    std::stable_sort(sorted.begin(), sorted.end(), [&](const RecordPlanPeriod* a, const RecordPlanPeriod* b) {
        return std::tuple{typeSeen[a->alarmType], firstSeen[{a->alarmType, a->device, a->channel}], a->day, a->index} <
               std::tuple{typeSeen[b->alarmType], firstSeen[{b->alarmType, b->device, b->channel}], b->day, b->index};
    });

    std::ostringstream out;
    out << "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\n";
    out << (plans.alarm ? "<AlarmRecordScheme>\n" : "<RecordScheme Value=\"" + std::to_string(plans.schemeValue) + "\">\n");
    const std::string planName = plans.alarm ? "AlarmRecordPlanDetail" : "RecordTaskInfo";
    const std::string indent = plans.alarm ? "    " : "  ";
    const RecordPlanPeriod* plan = nullptr;
    const RecordPlanPeriod* day = nullptr;
    // Both closers do nothing when no element is open, and they reset their pointer so that the
    // next row opens a fresh one.
    auto closeDay = [&] {
        if (day != nullptr)
            out << indent << "  </WeekDayInfo>\n";
        day = nullptr;
    };
    auto closePlan = [&] {
        // The day element is nested in the plan, so it has to be closed first.
        closeDay();
        if (plan != nullptr)
            out << indent << "</" << planName << ">\n";
        plan = nullptr;
    };
    int type = -1;
    bool typeOpen = false;
    for (const RecordPlanPeriod* p : sorted) {
        // A new alarm type closes the plan too, so the same channel under the next type gets its
        // own element. The typeOpen flag, not the initial -1, marks the first row.
        if (plans.alarm && (!typeOpen || p->alarmType != type)) {
            closePlan();
            if (typeOpen)
                out << "  </AlarmRecordTaskInfo>\n";
            out << "  <AlarmRecordTaskInfo AlarmType=\"" << p->alarmType << "\">\n";
            type = p->alarmType;
            typeOpen = true;
        }
        if (plan == nullptr || plan->device != p->device || plan->channel != p->channel) {
            closePlan();
            out << indent << "<" << planName << " DeviceNum=\"" << p->device << "\" ChannelNum=\"" << p->channel << "\">\n";
            plan = p;
        }
        if (day == nullptr || day->day != p->day) {
            closeDay();
            // The day indexes the name table directly and must be 0 to 6, which both ReadDays and
            // Add ensure.
            out << indent << "  <WeekDayInfo Name=\"" << kDayNames[p->day] << "\" Day=\"" << p->day << "\">\n";
            day = p;
        }
        out << indent << "    <PeriodList Index=\"" << p->index << "\" StartHour=\"" << p->startHour
            << "\" StartMinute=\"" << p->startMinute << "\" EndHour=\"" << p->endHour << "\" EndMinute=\""
            << p->endMinute << "\" />\n";
    }
    // The loop closes an element only when a later row differs, so the last ones are closed here.
    closePlan();
    if (typeOpen)
        out << "  </AlarmRecordTaskInfo>\n";
    out << (plans.alarm ? "</AlarmRecordScheme>\n" : "</RecordScheme>\n");
    return out.str();
}

bool SaveRecordPlans(const std::string& path, const RecordPlans& plans)
{
    return WriteWholeFile(path, PrintRecordPlans(plans), WholeFileMode::OwnerOnly);
}

}  // namespace setvane
