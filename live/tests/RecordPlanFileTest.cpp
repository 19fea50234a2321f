/*
 * Feeds small XML texts to the record plan readers and checks which plans, periods and keys come
 * out. The helpers build the elements from the inside out, a period in a day in a plan, so a test
 * spells out just the attribute it varies. Tests of content parse from memory and look plans up by
 * device number, channel and a third value, 0 for ordinary plans and the alarm type for alarm
 * plans. Tests of failure start from a map that already holds a plan and check that it is still
 * there. The number parser is tested on its own at the end.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <climits>
#include <filesystem>
#include <fstream>
#include <string>

#include <tinyxml.h>

#include "RecordPlanFile.h"

namespace {

// Uses EXPECT because the fatal ASSERT macros return without a value, which a function returning a
// map cannot do. After a failure the caller still gets whatever the reader put in the map.
RecordPlanMap Read(const std::string& text)
{
    TiXmlDocument document;
    document.Parse(text.c_str());
    RecordPlanMap plans;
    EXPECT_EQ(ReadRecordPlans(document, plans), 0) << text;
    return plans;
}

// Takes texts instead of numbers so that a test can pass values such as "5x" or an empty channel.
std::string Plan(const std::string& device, const std::string& channel, const std::string& days)
{
    return "<RecordTaskInfo a=\"" + device + "\" b=\"" + channel + "\">" + days + "</RecordTaskInfo>";
}

std::string Day(const std::string& day, const std::string& periods)
{
    return "<WeekDayInfo n=\"x\" d=\"" + day + "\">" + periods + "</WeekDayInfo>";
}

std::string Period(const std::string& index, const std::string& sh, const std::string& sm, const std::string& eh,
                   const std::string& em)
{
    return "<PeriodList i=\"" + index + "\" a=\"" + sh + "\" b=\"" + sm + "\" c=\"" + eh + "\" d=\"" + em + "\"/>";
}

// Sets just the weekday and the time of day; the date stays zero, so a period check has to work
// from these four fields. Weekdays count from Sunday as 0.
std::tm At(int wday, int hour, int minute, int second)
{
    std::tm time{};
    time.tm_wday = wday;
    time.tm_hour = hour;
    time.tm_min = minute;
    time.tm_sec = second;
    return time;
}

TEST(RecordPlanFile, PeriodsCoverTheirEndMinuteAndNeverCrossMidnight)
{
    const RecordPlanMap plans = Read("<RecordScheme v=\"7\">" +
                                     Plan("1001", "1", Day("3", Period("0", "8", "0", "8", "0") +
                                                                    Period("1", "22", "0", "6", "0"))) +
                                     "</RecordScheme>");
    // Fatal, because the next line dereferences begin(), which an empty map does not allow.
    ASSERT_EQ(plans.size(), 1u);
    const tagRecordPlanInfo& plan = plans.begin()->second;
    EXPECT_EQ(plan.schemeValue, 7);
    EXPECT_STREQ(plan.deviceId, "1001");
    EXPECT_EQ(plan.days[3].count, 1) << "22:00 to 06:00 is dropped";
    // The dropped period would have had slot 1, the value of its index attribute.
    EXPECT_EQ(plan.days[3].periods[1].used, 0);

    // 08:00 to 08:00 covers one whole minute, from 08:00:00 through 08:00:59. The times 23:00 and
    // 03:00 would be inside if 22:00 to 06:00 wrapped around midnight, and the last case is a
    // covered time on the wrong weekday.
    const struct {
        std::tm time;
        bool inside;
    } cases[] = {
        {At(3, 7, 59, 59), false}, {At(3, 8, 0, 0), true}, {At(3, 8, 0, 59), true},
        {At(3, 8, 1, 0), false},   {At(3, 23, 0, 0), false}, {At(3, 3, 0, 0), false},
        {At(4, 8, 0, 30), false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IsInRecordPeriod(plan, c.time), c.inside)
            << c.time.tm_wday << " " << c.time.tm_hour << ":" << c.time.tm_min << ":" << c.time.tm_sec;
}

TEST(RecordPlanFile, MalformedElementsAreSkippedOneByOne)
{
    const std::string good = Day("1", Period("0", "9", "0", "17", "0"));
    const struct {
        const char* what;
        std::string element;
        int expectedPeriods;  // on day 1 of device 5 channel 1; -1 when the plan itself is skipped
    } cases[] = {
        {"good", Plan("5", "1", good), 1},
        {"plan with one attribute", "<RecordTaskInfo a=\"5\">" + good + "</RecordTaskInfo>", -1},
        {"device with trailing text", Plan("5x", "1", good), -1},
        {"channel not a number", Plan("5", "", good), -1},
        {"day with one attribute", Plan("5", "1", "<WeekDayInfo d=\"1\">" + Period("0", "9", "0", "17", "0") +
                                                     "</WeekDayInfo>"), 0},
        {"day 7", Plan("5", "1", Day("7", Period("0", "9", "0", "17", "0"))), 0},
        {"day -1", Plan("5", "1", Day("-1", Period("0", "9", "0", "17", "0"))), 0},
        {"index 6", Plan("5", "1", Day("1", Period("6", "9", "0", "17", "0"))), 0},
        {"hour 24", Plan("5", "1", Day("1", Period("0", "9", "0", "24", "0"))), 0},
        {"minute 60", Plan("5", "1", Day("1", Period("0", "9", "60", "17", "0"))), 0},
        {"hour with trailing text", Plan("5", "1", Day("1", Period("0", "9h", "0", "17", "0"))), 0},
        {"period with four attributes", Plan("5", "1", Day("1", "<PeriodList i=\"0\" a=\"9\" b=\"0\" c=\"17\"/>")), 0},
        {"period outside a day", Plan("5", "1", Period("0", "9", "0", "17", "0")), 0},
    };
    for (const auto& c : cases) {
        const RecordPlanMap plans = Read("<RecordScheme v=\"3\">" + c.element + "</RecordScheme>");
        const auto found = plans.find(RecordPlanKey{5, 1, 0});
        // A bad device or channel drops the whole plan, while a bad day or period leaves the plan
        // in the map with nothing on day 1.
        if (c.expectedPeriods < 0) {
            EXPECT_EQ(found, plans.end()) << c.what;
            continue;
        }
        ASSERT_NE(found, plans.end()) << c.what;
        EXPECT_EQ(found->second.days[1].count, c.expectedPeriods) << c.what;
    }
}

// The two plans share the key 1/2 but fill slots 0 and 3, so a merge would show both slots used.
// They also sit at different depths, one in a group and one directly below the root.
TEST(RecordPlanFile, TheRootGivesTheSchemeValueAndTheLaterDuplicateCounts)
{
    const std::string first = Plan("1", "2", Day("0", Period("0", "1", "0", "2", "0")));
    const std::string second = Plan("1", "2", Day("0", Period("3", "5", "0", "6", "0")));
    RecordPlanMap plans = Read("<Other v=\"9\"><Group>" + first + "</Group>" + second + "</Other>");
    ASSERT_EQ(plans.size(), 1u);
    const tagRecordPlanInfo& plan = plans.at(RecordPlanKey{1, 2, 0});
    EXPECT_EQ(plan.schemeValue, 15) << "a root of another name gives 15";
    EXPECT_EQ(plan.days[0].periods[0].used, 0);
    EXPECT_EQ(plan.days[0].periods[3].used, 1);

    // A root of the right name but without the attribute falls back to 15 too.
    EXPECT_EQ(Read("<RecordScheme>" + first + "</RecordScheme>").at(RecordPlanKey{1, 2, 0}).schemeValue, 15);
    EXPECT_EQ(Read("<RecordScheme v=\"4\">" + first + "</RecordScheme>").at(RecordPlanKey{1, 2, 0}).schemeValue, 4);
}

TEST(RecordPlanFile, LongDeviceNumbersKeepTheirOwnChannels)
{
    // As one "%05d%02d" number these two would share a key.
    const RecordPlanMap plans = Read("<RecordScheme v=\"1\">" + Plan("123456789012", "1", "") +
                                     Plan("1234567890", "1201", "") + "</RecordScheme>");
    // Joined as text, 123456789012 with 01 and 1234567890 with 1201 both give 12345678901201,
    // which would leave a single plan here.
    ASSERT_EQ(plans.size(), 2u);
    EXPECT_STREQ(plans.at(RecordPlanKey{123456789012LL, 1, 0}).deviceId, "123456789012");
    EXPECT_EQ(plans.at(RecordPlanKey{1234567890, 1201, 0}).channel, 1201);
}

TEST(RecordPlanFile, AlarmPlansTakeTheirTypeFromTheEnclosingTask)
{
    // The first detail lies one level deeper, inside Devices, so its type has to come from an
    // ancestor and not just from the direct parent.
    TiXmlDocument document;
    document.Parse(("<AlarmRecordPlan><AlarmRecordTaskInfo t=\"3\"><Devices>"
                    "<AlarmRecordPlanDetail a=\"1003\" b=\"1\">" +
                    Day("2", Period("0", "0", "0", "23", "59")) +
                    "</AlarmRecordPlanDetail></Devices></AlarmRecordTaskInfo>"
                    "<AlarmRecordTaskInfo><AlarmRecordPlanDetail a=\"1004\" b=\"1\"/></AlarmRecordTaskInfo>"
                    "<AlarmRecordPlanDetail a=\"1005\" b=\"1\"/></AlarmRecordPlan>")
                       .c_str());
    RecordPlanMap plans;
    ASSERT_EQ(ReadAlarmRecordPlans(document, plans), 0);
    ASSERT_EQ(plans.size(), 1u) << "a task without a type and a detail outside a task are skipped";
    const tagRecordPlanInfo& plan = plans.at(RecordPlanKey{1003, 1, 3});
    EXPECT_EQ(plan.schemeValue, 0);
    EXPECT_EQ(plan.alarmType, 3);
    // The end minute 23:59 is covered to its last second, so 00:00 to 23:59 is a full day.
    EXPECT_TRUE(IsInRecordPeriod(plan, At(2, 23, 59, 59)));
}

TEST(RecordPlanFile, AFileThatDoesNotLoadLeavesThePlansAsTheyWere)
{
    RecordPlanMap plans;
    plans[RecordPlanKey{1, 1, 0}] = tagRecordPlanInfo{};
    EXPECT_LT(LoadRecordPlanFile("/nonexistent/RecordPlan.xml", plans), 0);
    EXPECT_LT(LoadAlarmRecordPlanFile(nullptr, plans), 0);
    // A document that has parsed nothing has no root element, which the reader reports with its
    // own code. It reads into a separate map, so the size checked below speaks for the two load
    // calls alone.
    TiXmlDocument empty;
    RecordPlanMap fromEmpty;
    EXPECT_EQ(ReadRecordPlans(empty, fromEmpty), -201);
    EXPECT_EQ(plans.size(), 1u);
}

TEST(RecordPlanFile, DocumentsNestedBeyondTheParsersLimitAreRefusedWhole)
{
    // The process id keeps test programs running side by side from sharing the file.
    const std::string path = (std::filesystem::temp_directory_path() /
                              ("recordplan-deep-" + std::to_string(::getpid()) + ".xml"))
                                 .string();
    // TinyXML parses nested elements by recursion, so without a limit on depth 100000 levels could
    // use up the stack.
    std::string deep = "<RecordScheme v=\"1\">";
    for (int i = 0; i < 100000; ++i)
        deep += "<RecordTaskInfo a=\"1\" b=\"1\">";
    // The temporary stream closes at the end of this statement, so the text is written out before
    // the loader opens the file.
    std::ofstream(path, std::ios::binary) << deep;
    RecordPlanMap plans;
    plans[RecordPlanKey{7, 1, 0}] = tagRecordPlanInfo{};
    EXPECT_LT(LoadRecordPlanFile(path.c_str(), plans), 0);
    EXPECT_EQ(plans.size(), 1u) << "the plans before stay";
    std::filesystem::remove(path);
}

TEST(RecordPlanFile, NumbersAreWholeDecimals)
{
    // The largest signed 64-bit number is accepted and the next one is refused instead of
    // wrapping. Blanks, exponents and hexadecimal are refused as well.
    const struct {
        const char* text;
        bool ok;
        std::int64_t value;
    } cases[] = {{"0", true, 0},         {"-3", true, -3},   {"+12", true, 12},  {"", false, 0},
                 {" 1", false, 0},       {"1 ", false, 0},   {"1e3", false, 0},  {"0x10", false, 0},
                 {"9223372036854775807", true, LLONG_MAX}, {"9223372036854775808", false, 0}, {"-", false, 0}};
    for (const auto& c : cases) {
        // No case expects -77, so a parser that reports success without storing a value is caught.
        std::int64_t value = -77;
        EXPECT_EQ(ParsePlanNumber(c.text, value), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(value, c.value) << c.text;
        }
    }
    std::int64_t value = 0;
    EXPECT_FALSE(ParsePlanNumber(nullptr, value));
}

}  // namespace
