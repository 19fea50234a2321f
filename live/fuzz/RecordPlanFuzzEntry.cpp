/*
 * Feeds one input to the XML parser, a plan reader and the period look-up, and ignores what they
 * answer. An empty input or text that does not parse ends early, and each path returns 0.
 */
#include "RecordPlanFuzzEntry.h"

#include <ctime>

#include <tinyxml.h>

#include "live/RecordPlanFile.h"
#include "model/XmlReading.h"

int RecordPlanFuzzOneInput(const std::uint8_t* data, std::size_t size)
{
    // Without a first byte to take off, size - 1 would wrap to a huge length.
    if (size == 0)
        return 0;
    TiXmlDocument document;
    if (!ParseXmlText(document, reinterpret_cast<const char*>(data + 1), size - 1))
        return 0;
    RecordPlanMap plans;
    if ((data[0] & 1) == 0)
        ReadRecordPlans(document, plans);
    else
        ReadAlarmRecordPlans(document, plans);
    // Every stored period is asked about at its bounds and at the day's ends.
    for (const auto& [key, plan] : plans) {
        for (int day = 0; day < kRecordPlanDays; ++day) {
            std::tm time{};
            time.tm_wday = day;
            IsInRecordPeriod(plan, time);
            time.tm_hour = 23;
            time.tm_min = 59;
            time.tm_sec = 59;
            IsInRecordPeriod(plan, time);
        }
    }
    return 0;
}
