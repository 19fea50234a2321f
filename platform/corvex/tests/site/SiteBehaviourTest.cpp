#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "SiteBehaviour.h"
#include "SiteFixture.h"

TEST(CorvexSite, ScheduledDropAndAlarmFollowTheSiteFile)
{
    SiteFixture site(
        "[Site]\nLively=1\nLoginDelay=0\nConnectDelay=0\n"
        "[Device 1005]\nDropEvery=5\nDropFor=2\n"
        "[Device 1001]\nAlarmEvery=3\nAlarmInput=2\nAlarmKind=2\nAlarmFor=1\n");
    ASSERT_TRUE(site.LoginAndConnect());
    ASSERT_EQ(site.Arm("1001", 2, 2, 1), 0);
    site.ClearEvents();
    PlatformClock::RunFor(3000, 10);
    ASSERT_EQ(site.Count(801), 1);
    LogicCommand alarm = site.Last(801);
    EXPECT_STREQ(alarm.deviceId, "1001");
    EXPECT_EQ(alarm.value, 2);
    EXPECT_EQ(alarm.channel, 1);
    EXPECT_EQ(alarm.wide32, 2);
    EXPECT_EQ(alarm.wide40, 1);
    BYTE active = 0;
    EXPECT_EQ(site.corvex->GetAlarmActive("1001", 2, 2, &active, 1), 0);
    EXPECT_EQ(active, 1);
    PlatformClock::RunFor(1000, 10);
    EXPECT_EQ(site.Last(801).channel, 2) << "the alarm ended";
    site.corvex->GetAlarmActive("1001", 2, 2, &active, 1);
    EXPECT_EQ(active, 0);

    PlatformClock::RunFor(1000, 10);  // 5 s after connecting
    LogicCommand drop = site.Last(403);
    EXPECT_STREQ(drop.deviceId, "1005");
    EXPECT_EQ(drop.value, 0);
    PlatformClock::RunFor(2000, 10);
    EXPECT_EQ(site.Last(403).value, 1);
    EXPECT_EQ(site.Count(403), 2);
}

// Each login reads the site file again, and every object follows the file as it is then, not as
// the last session read it.
TEST(CorvexSite, ALoginAgainFollowsTheSiteFileAsItIsThen)
{
    SiteFixture site("[Site]\nLively=1\nLoginDelay=0\nConnectDelay=0\n[Device 1005]\nDropEvery=5\nDropFor=2\n");
    ASSERT_TRUE(site.LoginAndConnect());
    std::ofstream(site.folder / "Simulator.ini")
        << "[Site]\nLively=1\nLoginDelay=0\nConnectDelay=0\n[Device 1001]\nDropEvery=3\nDropFor=1\n";
    site.ClearEvents();
    ASSERT_TRUE(site.LoginAndConnect());
    site.ClearEvents();
    PlatformClock::RunFor(3000, 10);
    ASSERT_EQ(site.Count(403), 1);
    EXPECT_STREQ(site.Last(403).deviceId, "1001");
    EXPECT_EQ(site.Last(403).value, 0);
    PlatformClock::RunFor(1000, 10);
    EXPECT_EQ(site.Last(403).value, 1) << "back after the new file's second";
    PlatformClock::RunFor(2000, 10);  // 6 s: the old file's drop of 1005 would have come
    for (const LogicCommand& record : site.Events()) {
        if (record.code == 403) {
            EXPECT_STRNE(record.deviceId, "1005");
        }
    }
}

TEST(CorvexSite, ASecondInputOfAnObjectFiresOnItsOwnSchedule)
{
    SiteFixture site(
        "[Site]\nLively=1\nLoginDelay=0\nConnectDelay=0\n"
        "[Device 1001]\nAlarmEvery=7\nAlarmInput=0\nAlarmKind=2\nAlarmFor=1\n"
        "Alarm2Every=4\nAlarm2Input=4\nAlarm2Kind=4\nAlarm2For=2\n");
    ASSERT_TRUE(site.LoginAndConnect());
    ASSERT_EQ(site.Arm("1001", 0, 2, 1), 0);
    ASSERT_EQ(site.Arm("1001", 4, 4, 1), 0);
    site.ClearEvents();
    PlatformClock::RunFor(4000, 10);
    ASSERT_EQ(site.Count(801), 1);
    LogicCommand cover = site.Last(801);
    EXPECT_EQ(cover.value, 4) << "video cover";
    EXPECT_EQ(cover.wide32, 4);
    EXPECT_EQ(cover.channel, 1);
    PlatformClock::RunFor(3000, 10);  // the cover ends at 6 s, the first input fires at 7 s
    std::vector<int> kinds;
    for (const LogicCommand& e : site.Events())
        if (e.code == 801)
            kinds.push_back(e.value * 10 + e.channel);
    EXPECT_EQ(kinds, (std::vector<int>{41, 42, 21}));
}

// The first alarm comes when the site file says; the next ones a period apart, or none.
TEST(CorvexSite, AnAlarmsFirstTimeComesBeforeItsPeriod)
{
    const struct {
        const char* keys;
        std::vector<int> startsAt;  // seconds after connecting, within 12 s
    } cases[] = {
        {"AlarmFirst=2\nAlarmEvery=5\n", {2, 7, 12}},
        {"AlarmFirst=3\nAlarmEvery=0\n", {3}},
        {"AlarmEvery=5\n", {5, 10}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.keys);
        SiteFixture site(std::string("[Site]\nLively=1\nLoginDelay=0\nConnectDelay=0\n"
                                     "[Device 1003]\nAlarmInput=0\nAlarmKind=3\nAlarmFor=1\n") +
                         c.keys);
        ASSERT_TRUE(site.LoginAndConnect());
        ASSERT_EQ(site.Arm("1003", 0, 3, 1), 0);
        std::vector<int> starts;
        for (int second = 0; second <= 12; ++second) {
            if (second > 0)
                PlatformClock::RunFor(1000, 10);
            for (const LogicCommand& e : site.TakeEvents())
                if (e.code == 801 && e.channel == 1)
                    starts.push_back(second);
        }
        EXPECT_EQ(starts, c.startsAt);
    }
}

namespace {

// The seconds after connecting at which the input's alarms began, read from events 801.
std::vector<int> AlarmStarts(SiteFixture& site, int kind, int runSeconds)
{
    std::vector<int> starts;
    for (int second = 1; second <= runSeconds; ++second) {
        site.ClearEvents();
        PlatformClock::RunFor(1000, 10);
        for (const LogicCommand& e : site.Events())
            if (e.code == 801 && e.value == kind && e.channel == 1)
                starts.push_back(second);
    }
    return starts;
}

}  // namespace

TEST(CorvexSite, AnInputFiresFirstAtItsOwnTimeThenInBurstsOnItsPeriod)
{
    SiteFixture site(
        "[Site]\nLively=1\nLoginDelay=0\nConnectDelay=0\n"
        "[Device 1001]\nAlarmEvery=20\nAlarmFirst=2\nAlarmBurst=3\nAlarmBurstGap=4\nAlarmInput=2\nAlarmKind=2\n"
        "AlarmFor=1\n");
    ASSERT_TRUE(site.LoginAndConnect());
    ASSERT_EQ(site.Arm("1001", 2, 2, 1), 0);
    // A burst of three 4 s apart from 2 s on; the next burst 20 s after the last of them.
    EXPECT_EQ(AlarmStarts(site, 2, 40), (std::vector<int>{2, 6, 10, 30, 34, 38}));
}

TEST(CorvexSite, ABusySiteRunsEveryScheduleFiveTimesAsOften)
{
    const char* schedule = "[Device 1001]\nAlarmEvery=20\nAlarmInput=2\nAlarmKind=2\nAlarmFor=1\n"
                           "[Device 1005]\nDropEvery=40\nDropFor=2\n";
    struct Case {
        const char* lively;
        std::vector<int> alarms;
        int drops;  // drops and returns (event 403) in the first 30 s
    };
    const Case cases[] = {
        {"Lively=1", {20}, 0},
        {"Lively=2", {4, 8, 12, 16, 20, 24, 28}, 6},
    };
    for (const Case& c : cases) {
        SiteFixture site(std::string("[Site]\n") + c.lively + "\nLoginDelay=0\nConnectDelay=0\n" + schedule);
        ASSERT_TRUE(site.LoginAndConnect());
        ASSERT_EQ(site.Arm("1001", 2, 2, 1), 0);
        site.ClearEvents();
        int drops = 0;
        std::vector<int> alarms;
        for (int second = 1; second <= 30; ++second) {
            PlatformClock::RunFor(1000, 10);
            for (const LogicCommand& e : site.Events()) {
                drops += e.code == 403 && std::string(e.deviceId) == "1005" ? 1 : 0;
                if (e.code == 801 && e.channel == 1)
                    alarms.push_back(second);
            }
            site.ClearEvents();
        }
        EXPECT_EQ(alarms, c.alarms) << c.lively;
        EXPECT_EQ(drops, c.drops) << c.lively;
    }
}

TEST(CorvexSite, StillSiteChangesNothingByItself)
{
    SiteFixture site("[Site]\nLively=0\nLoginDelay=0\nConnectDelay=0\n[Device 1005]\nDropEvery=1\nDropFor=1\n");
    ASSERT_TRUE(site.LoginAndConnect());
    site.ClearEvents();
    PlatformClock::RunFor(5000, 50);
    EXPECT_TRUE(site.Events().empty());
}

TEST(CorvexSite, OperationLogRequestsComeBackAsRecords)
{
    SiteFixture site;
    ASSERT_TRUE(site.LoginAndConnect());
    LogicCommand open = SiteFixture::Command(1028);
    open.value = 1;
    open.channel = 3;
    std::strcpy(open.deviceId, "1001");
    std::strcpy(open.thirdText, "StartRealPlayFail Device:Lobby DVR");
    LogicCommand arm = SiteFixture::Command(1036);
    arm.value = 2;
    arm.channel = 1;
    arm.wide32 = 3;
    std::strcpy(arm.deviceId, "1001");
    LogicCommand task = SiteFixture::Command(1001);
    std::strcpy(task.deviceId, "Night round");
    std::strcpy(task.secondText, "Night round");
    LogicCommand unknown = SiteFixture::Command(1025);
    for (LogicCommand* r : {&open, &arm, &unknown, &task})
        site.corvex->PostCommand(r);
    ASSERT_TRUE(site.WaitForLogs(3));
    PlatformClock::RunFor(100, 10);
    std::vector<std::string> logs = site.Logs();
    ASSERT_EQ(logs.size(), 3u);
    EXPECT_EQ(logs[0], "Time=20231114_221320\nOp=RealPlay_Start\nRet=1\nDevId=1001\nChl=3\n"
                       "Text=StartRealPlayFail Device:Lobby DVR\n");
    EXPECT_EQ(logs[1], "Time=20231114_221320\nOp=Alarm_Link\nRet=0\nDevId=1001\nAlarmType=2\nChl=3\n");
    EXPECT_EQ(logs[2], "Time=20231114_221320\nOp=RealPlay_StartTask\nRet=0\nTaskName=Night round\n");
}

// The program posts its logout entry (and, on a quick exit, its login entry) just before it lets
// the library go: every entry posted before that still comes back as a record.
TEST(CorvexSite, OperationLogRequestsPostedBeforeTheLibraryEndsAllComeBack)
{
    SiteFixture site;
    ASSERT_TRUE(site.LoginAndConnect());
    site.ClearEvents();
    constexpr int kEntries = 300;
    for (int i = 0; i < kEntries; ++i) {
        LogicCommand logout = SiteFixture::Command(1027);
        std::snprintf(logout.thirdText, sizeof logout.thirdText, "Entry %d", i);
        site.corvex->PostCommand(&logout);
    }
    site.corvex->Shutdown();  // as the program lets the library go
    const std::vector<std::string> logs = site.Logs();
    ASSERT_EQ(logs.size(), static_cast<std::size_t>(kEntries));
    EXPECT_NE(logs.back().find("Entry 299"), std::string::npos) << logs.back();
}

// Objects the file says nothing of take the defaults of their kind (a device's alarm is an alarm
// input, an iDms node's its first code); one the file describes, in whatever case, takes its own
// keys, and the next undescribed one is not given them. A section without keys describes nothing.
TEST(CorvexSite, EachObjectTakesItsOwnSectionOrTheDefaultsOfItsKind)
{
    const std::filesystem::path ini =
        std::filesystem::temp_directory_path() / ("site-behaviour-" + std::to_string(::getpid()) + ".ini");
    std::ofstream(ini) << "[Site]\nLively=0\n"
                          "[device 2]\nOnline=0\nPtz=all\nAlarmKind=3\n"
                          "[IDms 2]\nAlarmKind=201\nDropEvery=40\n"
                          "[IDms 4]\n"
                          "[server \xC3\xA9st]\nOnline=0\n";
    const corvex::SiteBehaviour site =
        corvex::ReadSiteBehaviour(ini.string(), {"Device 1", "IDms 1", "Device 2", "IDms 2", "Device 3", "IDms 3",
                                                 "Server 1", "IDms 4", "Server \xC3\x89st", "Server est"});
    std::filesystem::remove(ini);
    struct Expected {
        const char* section;
        bool online;
        bool ptzAll;
        int alarmKind;
        int secondKind;  // never described: the kind's default
        int dropEverySec;
    };
    const Expected table[] = {
        {"Device 1", true, false, 2, 2, 0},           {"IDms 1", true, false, 100, 100, 0},
        {"Device 2", false, true, 3, 2, 0},           {"IDms 2", true, false, 201, 100, 40},
        {"Device 3", true, false, 2, 2, 0},           {"IDms 3", true, false, 100, 100, 0},
        {"Server 1", true, false, 2, 2, 0},           {"IDms 4", true, false, 100, 100, 0},
        {"Server \xC3\x89st", false, false, 2, 2, 0}, {"Server est", true, false, 2, 2, 0},
    };
    for (const Expected& e : table) {
        SCOPED_TRACE(e.section);
        const corvex::ObjectBehaviour b = site.Of(e.section);
        EXPECT_EQ(b.online, e.online);
        EXPECT_EQ(b.ptzAll, e.ptzAll);
        EXPECT_EQ(b.alarm.kind, e.alarmKind);
        EXPECT_EQ(b.second.kind, e.secondKind);
        EXPECT_EQ(b.dropEverySec, e.dropEverySec);
    }
}

// A site file of many sections: each object still finds its own, the last as the first, and the
// objects it says nothing of take no room of their own.
TEST(CorvexSite, EveryObjectOfAFileOfManySectionsFindsItsOwn)
{
    const std::filesystem::path ini =
        std::filesystem::temp_directory_path() / ("site-sections-" + std::to_string(::getpid()) + ".ini");
    std::vector<std::string> sections;
    {
        std::ofstream file(ini);
        file << "[Site]\nLively=0\n";
        for (int n = 1; n <= 2000; ++n) {
            sections.push_back("Device " + std::to_string(n));
            if (n % 2 == 0)
                file << "[Device " << n << "]\nDropEvery=" << n << "\n";
        }
    }
    const corvex::SiteBehaviour site = corvex::ReadSiteBehaviour(ini.string(), sections);
    std::filesystem::remove(ini);
    for (int n : {1, 2, 3, 1000, 1999, 2000}) {
        SCOPED_TRACE(n);
        EXPECT_EQ(site.Of("Device " + std::to_string(n)).dropEverySec, n % 2 == 0 ? n : 0);
    }
    // Only the described are held one by one; the rest share their kind's defaults.
    EXPECT_EQ(site.objects.size(), 1000u);
}
