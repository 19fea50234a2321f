/*
 * Drives the simulated site through its alarm rules: a test logs in, arms inputs, fires alarms and
 * reads the resulting events and states. Firing changes the state of an input at once or after
 * Settle, while an event appears only if arming lets it through. Events pile up until ClearEvents,
 * so the expected counts are running totals. In a reported alarm the event's channel is 1 for a
 * start and 2 for an end, and wide32 names the input.
 */
#include <gtest/gtest.h>

#include "SiteFixture.h"

namespace {

// These are bits that CorvexGetAlarmState combines: a zone that is in alarm, reported and
// confirmed gives 1 + 2 + 4 = 7. The reported bit outlasts the end of the alarm.
constexpr int kActive = 1;
constexpr int kReported = 2;
constexpr int kConfirmed = 4;

// Keeps the events in the order they came, so index 0 is the oldest one with a wanted code since
// the last ClearEvents.
std::vector<LogicCommand> EventsOf(SiteFixture& site, std::initializer_list<int> codes)
{
    std::vector<LogicCommand> out;
    for (const LogicCommand& e : site.Events())
        if (std::find(codes.begin(), codes.end(), e.code) != codes.end())
            out.push_back(e);
    return out;
}

TEST(CorvexAlarms, OnlyArmedInputsAreReportedAndArmingAgainNeverRepeatsAStart)
{
    struct Case {
        const char* what;
        const char* source;
        int target;
        int code;       // as the arming request and the event give it
        int channel;
        // Differs from channel only for the alarm host, which is armed as a whole with -1 while
        // the alarm comes from zone 5.
        int armChannel; // the arming that opens the gate
        int eventCode;
        bool endEvent;
    } cases[] = {
        {"alarm input of a recorder", "1001", 1, 2, 3, 3, 801, true},
        {"motion of a camera", "1003", 1, 3, 0, 0, 801, true},
        {"zone of an armed alarm host", "H-01", 2, 2, 5, -1, 801, true},
        {"iDms channel", "IDMS-01", 3, 203, 2, 2, 807, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new site for each case, so no arming or running alarm carries over from the one
        // before.
        SiteFixture site;
        ASSERT_TRUE(site.LoginAndConnect());
        site.ClearEvents();

        // Fired before arming on purpose: the state must be kept even though nothing is reported,
        // or the later arming would have no running alarm to announce.
        ASSERT_EQ(CorvexFireDeviceAlarm(site.corvex, c.source, c.code, c.channel, 1), 0);
        site.Settle();
        EXPECT_TRUE(EventsOf(site, {801, 807}).empty()) << "not armed";
        BYTE active = 0;
        EXPECT_EQ(site.corvex->GetAlarmActive(c.source, c.channel, c.code, &active, c.target), 0);
        EXPECT_EQ(active, 1) << "the input is in alarm all the same";
        EXPECT_EQ(CorvexGetAlarmState(site.corvex, c.source, c.channel, c.code, c.target), kActive);

        // Arming an input that is already in alarm reports its start now.
        ASSERT_EQ(site.Arm(c.source, c.armChannel, c.code, c.target), 0);
        site.Settle();
        std::vector<LogicCommand> alarms = EventsOf(site, {801, 807});
        ASSERT_EQ(alarms.size(), 1u);
        EXPECT_EQ(alarms[0].code, c.eventCode);
        EXPECT_EQ(alarms[0].value, c.code);
        EXPECT_EQ(alarms[0].channel, 1);
        EXPECT_EQ(alarms[0].wide32, c.channel);
        EXPECT_EQ(alarms[0].wide40, c.target);
        EXPECT_STREQ(alarms[0].deviceId, c.source);
        BYTE armed = 0;
        EXPECT_EQ(site.corvex->GetAlarmArmed(c.source, c.channel, c.code, &armed, c.target), 0);
        EXPECT_EQ(armed, 1);

        // The engine's re-arming at every login: forget everything, arm again.
        EXPECT_EQ(site.corvex->ClearAlarmArming(), 0);
        // Preset to the opposite value, so the query has to write the 0 itself.
        armed = 1;
        site.corvex->GetAlarmArmed(c.source, c.channel, c.code, &armed, c.target);
        EXPECT_EQ(armed, 0);
        // Neither arming again nor firing again while the alarm still runs counts as a new start.
        // The total for the recorder input goes 0, 1, 1, 2, 2 through this test, and for the iDms
        // channel 0, 1, 1, 1, 1.
        site.Arm(c.source, c.armChannel, c.code, c.target);
        CorvexFireDeviceAlarm(site.corvex, c.source, c.code, c.channel, 1);
        site.Settle();
        EXPECT_EQ(EventsOf(site, {801, 807}).size(), 1u) << "the start is not repeated";

        CorvexFireDeviceAlarm(site.corvex, c.source, c.code, c.channel, 0);
        site.Settle();
        alarms = EventsOf(site, {801, 807});
        // An iDms alarm ends silently, because code 807 is used for starts only; the other sources
        // report the end as a second 801.
        if (c.endEvent) {
            ASSERT_EQ(alarms.size(), 2u);
            EXPECT_EQ(alarms[1].code, 801);
            EXPECT_EQ(alarms[1].channel, 2);
            EXPECT_EQ(alarms[1].wide32, c.channel);
        } else {
            EXPECT_EQ(alarms.size(), 1u) << "an iDms end would read as a new alarm";
        }
        site.corvex->GetAlarmActive(c.source, c.channel, c.code, &active, c.target);
        EXPECT_EQ(active, 0);

        // Disarmed, the next alarm of the input stays unreported.
        site.Arm(c.source, c.armChannel, c.code, c.target, 0);
        CorvexFireDeviceAlarm(site.corvex, c.source, c.code, c.channel, 1);
        site.Settle();
        EXPECT_EQ(EventsOf(site, {801, 807}).size(), c.endEvent ? 2u : 1u);
    }
}

TEST(CorvexAlarms, AReportedAlarmEndsAlsoWhenDisarmedMeanwhile)
{
    SiteFixture site;
    ASSERT_TRUE(site.LoginAndConnect());
    site.Arm("1002", 1, 2, 1);
    CorvexFireDeviceAlarm(site.corvex, "1002", 2, 1, 1);
    site.Settle();
    // The last argument 0 disarms. The end is reported because its start was, not because of the
    // arming at that moment; otherwise a listener would keep the alarm open for ever.
    site.Arm("1002", 1, 2, 1, 0);
    CorvexFireDeviceAlarm(site.corvex, "1002", 2, 1, 0);
    site.Settle();
    std::vector<LogicCommand> alarms = EventsOf(site, {801});
    ASSERT_EQ(alarms.size(), 2u);
    EXPECT_EQ(alarms[1].channel, 2);
}

TEST(CorvexAlarms, AlarmHostZonesFollowHostArmingAndBypass)
{
    SiteFixture site;
    ASSERT_TRUE(site.LoginAndConnect());
    site.ClearEvents();

    ASSERT_EQ(site.Arm("H-01", -1, 2, 2), 0);
    site.Settle();
    LogicCommand notice = site.Last(803);
    EXPECT_STREQ(notice.deviceId, "H-01");
    EXPECT_EQ(notice.channel, 1);
    EXPECT_EQ(notice.wide32, -1) << "every zone's alarm and arming";
    // Arming the host as a whole answers for a single zone as well as for the negative channel
    // values.
    for (int channel : {-1, -2, 4}) {
        BYTE armed = 0;
        EXPECT_EQ(site.corvex->GetAlarmArmed("H-01", channel, 2, &armed, 2), 0);
        EXPECT_EQ(armed, 1) << channel;
    }

    AlarmArmRequest bypass{};
    std::strcpy(bypass.sourceId, "H-01");
    bypass.channel = 4;
    // In a host request the code -1 selects the bypass instead of the arming, and the same -1 is
    // used to query it below.
    bypass.alarmCode = -1;
    bypass.target = 2;
    bypass.enable = 1;
    site.ClearEvents();
    ASSERT_EQ(site.corvex->SetAlarmHostArming(&bypass, 1), 0);
    site.Settle();
    notice = site.Last(803);
    EXPECT_EQ(notice.wide32, 4);
    EXPECT_EQ(notice.wide40, 1) << "the bypass states";
    BYTE bypassed = 0;
    EXPECT_EQ(site.corvex->GetAlarmHostArmed("H-01", 4, -1, &bypassed), 0);
    EXPECT_EQ(bypassed, 1);
    // The flag still holds 1 from zone 4, so reading 0 proves that the query wrote it and that the
    // bypass covers one zone only.
    site.corvex->GetAlarmHostArmed("H-01", 3, -1, &bypassed);
    EXPECT_EQ(bypassed, 0);
    ASSERT_EQ(site.Logs().size(), 1u);
    EXPECT_NE(site.Logs()[0].find("Op=Alarm_ByPass\n"), std::string::npos);

    // A bypassed zone stays quiet; restoring it reports the alarm it is in.
    site.ClearEvents();
    CorvexFireDeviceAlarm(site.corvex, "H-01", 2, 4, 1);
    CorvexFireDeviceAlarm(site.corvex, "H-01", 2, 6, 1);
    site.Settle();
    std::vector<LogicCommand> alarms = EventsOf(site, {801});
    // Zones 4 and 6 are both in alarm, but only 6 is reported because 4 is bypassed. Zone 4
    // follows as the second event once the bypass is lifted.
    ASSERT_EQ(alarms.size(), 1u);
    EXPECT_EQ(alarms[0].wide32, 6);
    EXPECT_EQ(alarms[0].wide40, 2);
    bypass.enable = 0;
    site.corvex->SetAlarmHostArming(&bypass, 1);
    site.Settle();
    alarms = EventsOf(site, {801});
    ASSERT_EQ(alarms.size(), 2u);
    EXPECT_EQ(alarms[1].wide32, 4);

    // Clearing the host ends both reported zone alarms.
    site.ClearEvents();
    // The call takes an untyped pointer, which here leads to the host id as text.
    char selection[64] = "H-01";
    EXPECT_EQ(site.corvex->ClearAlarmHost(selection), 0);
    site.Settle();
    alarms = EventsOf(site, {801});
    ASSERT_EQ(alarms.size(), 2u);
    for (const LogicCommand& end : alarms)
        EXPECT_EQ(end.channel, 2);
    BYTE active = 1;
    // Channel -1 asks about all zones at once, so 0 means that neither 4 nor 6 is still in alarm.
    site.corvex->GetAlarmActive("H-01", -1, 2, &active, 2);
    EXPECT_EQ(active, 0);
    EXPECT_NE(site.Logs().back().find("Op=Alarm_ClearHost\n"), std::string::npos);

    // Forgetting all arming has the alarm centre read every host again.
    site.ClearEvents();
    site.corvex->ClearAlarmArming();
    site.Settle();
    ASSERT_EQ(site.Count(803), 1);
    // Channel 0 sets this notice apart from the one for a single host's arming, which had channel
    // 1.
    EXPECT_EQ(site.Last(803).channel, 0);
}

TEST(CorvexAlarms, ConfirmationAcknowledgesAReportedOccurrenceUntilTheNextOne)
{
    SiteFixture site;
    ASSERT_TRUE(site.LoginAndConnect());
    site.Arm("1001", 0, 2, 1);
    // The host is armed too, so that the confirmation below can be tried on a zone as well as on a
    // device input.
    site.Arm("H-01", -1, 2, 2);
    EXPECT_EQ(site.corvex->ConfirmAlarm("1001", 0, 2), -1) << "nothing to confirm";
    CorvexFireDeviceAlarm(site.corvex, "1001", 2, 0, 1);
    // Input 0 has already ended when it is confirmed, while the zone fired next is still running;
    // both must be accepted.
    CorvexFireDeviceAlarm(site.corvex, "1001", 2, 0, 0);
    CorvexFireDeviceAlarm(site.corvex, "H-01", 2, 1, 1);
    CorvexFireDeviceAlarm(site.corvex, "1001", 2, 1, 1);  // input 1 is not armed
    site.Settle();

    EXPECT_EQ(site.corvex->ConfirmAlarm("1001", 0, 2), 0) << "after its end too";
    EXPECT_EQ(CorvexGetAlarmState(site.corvex, "1001", 0, 2, 1), kReported | kConfirmed);
    // The zone alarm was fired with code 2 but is confirmed with code 8, so both numbers must lead
    // to the same alarm.
    EXPECT_EQ(site.corvex->ConfirmAlarm("H-01", 1, 8), 0) << "the log type of a zone alarm";
    EXPECT_EQ(CorvexGetAlarmState(site.corvex, "H-01", 1, 2, 2), kActive | kReported | kConfirmed);
    EXPECT_EQ(site.corvex->ConfirmAlarm("1001", 1, 2), -1) << "never reported";
    EXPECT_EQ(site.corvex->ConfirmAlarm("1001", 0, 3), -1);
    EXPECT_EQ(site.corvex->ConfirmAlarm("9999", 0, 2), -1);

    // A new start is a new occurrence: the confirmed bit is dropped and the state goes from 2 + 4
    // to 1 + 2.
    CorvexFireDeviceAlarm(site.corvex, "1001", 2, 0, 1);
    site.Settle();
    EXPECT_EQ(CorvexGetAlarmState(site.corvex, "1001", 0, 2, 1), kActive | kReported);
}

TEST(CorvexAlarms, AnActiveQuestionSeesTheSourcesOwnAlarmsOnOneOrAnyChannel)
{
    SiteFixture site;
    ASSERT_TRUE(site.LoginAndConnect());
    // Alarms of neighbouring sources and of other codes and channels around the ones asked about.
    ASSERT_EQ(CorvexFireDeviceAlarm(site.corvex, "1001", 3, 5, 1), 0);
    // Nothing is armed in this test, which shows that being active does not depend on arming. The
    // alarm with code 1 on channel 6 is started and ended, so it must answer 0 later.
    ASSERT_EQ(CorvexFireDeviceAlarm(site.corvex, "1001", 2, 2, 1), 0);
    ASSERT_EQ(CorvexFireDeviceAlarm(site.corvex, "1001", 1, 6, 1), 0);
    ASSERT_EQ(CorvexFireDeviceAlarm(site.corvex, "1001", 1, 6, 0), 0);
    ASSERT_EQ(CorvexFireDeviceAlarm(site.corvex, "1002", 4, 3, 1), 0);
    ASSERT_EQ(CorvexFireDeviceAlarm(site.corvex, "H-01", 2, 4, 1), 0);
    site.Settle();
    // Channel -1 matches any channel of the source, but source and code must still agree: device
    // 1001 has code 3 on channel 5, so -1 gives 1, channel 4 gives 0, and device 1002 asked for
    // code 3 gives 0.
    struct Case {
        const char* source;
        int channel;
        int code;
        int target;
        BYTE active;
    } cases[] = {
        {"1001", 5, 3, 1, 1},  {"1001", -1, 3, 1, 1}, {"1001", 4, 3, 1, 0},  {"1001", 5, 1, 1, 0},
        {"1001", -1, 4, 1, 0}, {"1001", 2, 2, 1, 1},  {"1001", -1, 2, 1, 1}, {"1001", 6, 1, 1, 0},
        {"1001", -1, 1, 1, 0}, {"1002", -1, 4, 1, 1}, {"1002", 3, 4, 1, 1},  {"1002", -1, 3, 1, 0},
        {"1003", -1, 4, 1, 0}, {"H-01", -1, 2, 2, 1}, {"H-01", 4, 8, 2, 1},  {"H-01", 3, 2, 2, 0},
    };
    for (const Case& c : cases) {
        // Preset to 2, which is neither answer, so a query that leaves the flag alone fails.
        BYTE active = 2;
        EXPECT_EQ(site.corvex->GetAlarmActive(c.source, c.channel, c.code, &active, c.target), 0);
        EXPECT_EQ(active, c.active) << c.source << " channel " << c.channel << " code " << c.code;
    }
    ASSERT_EQ(CorvexFireDeviceAlarm(site.corvex, "1001", 3, 5, 0), 0);
    site.Settle();
    BYTE active = 1;
    site.corvex->GetAlarmActive("1001", -1, 3, &active, 1);
    EXPECT_EQ(active, 0) << "its end";
}

TEST(CorvexAlarms, RequestsForWhatTheSiteDoesNotHaveFail)
{
    SiteFixture site;
    EXPECT_EQ(site.Arm("1001", 0, 2, 1), -1) << "before the login";
    ASSERT_TRUE(site.LoginAndConnect());
    BYTE flag = 0;
    // The calls run while the array is being built, in the order listed and after the login; the
    // loop below only checks their results. Moving the array above the login would make them fail
    // for the wrong reason.
    struct Case {
        const char* what;
        int result;
    } cases[] = {
        {"null request", site.corvex->SetAlarmArming(nullptr, 1)},
        {"unknown source", site.Arm("9999", 0, 2, 1)},
        {"device armed as an alarm host", site.Arm("1001", -1, 2, 2)},
        {"unknown target", site.Arm("1001", 0, 2, 4)},
        {"armed query of an unknown source", site.corvex->GetAlarmArmed("9999", 0, 2, &flag, 1)},
        {"active query with the wrong kind", site.corvex->GetAlarmActive("H-01", 0, 2, &flag, 1)},
        {"bypass query of a device", site.corvex->GetAlarmHostArmed("1001", 0, -1, &flag)},
        {"clearing a device as a host", site.corvex->ClearAlarmHost("1001")},
        {"alarm of an input the device lacks", CorvexFireDeviceAlarm(site.corvex, "1001", 2, 4, 1)},
        {"alarm of a channel the device lacks", CorvexFireDeviceAlarm(site.corvex, "1003", 3, 1, 1)},
        {"zone the host lacks", CorvexFireDeviceAlarm(site.corvex, "H-01", 2, 8, 1)},
        {"code no iDms reports", CorvexFireDeviceAlarm(site.corvex, "IDMS-01", 109, 0, 1)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.result, -1) << c.what;
    AlarmArmRequest bypass{};
    std::strcpy(bypass.sourceId, "H-01");
    bypass.channel = 8;
    bypass.target = 2;
    bypass.enable = 1;
    EXPECT_EQ(site.corvex->SetAlarmHostArming(&bypass, 1), -1) << "zone the host lacks";
}

TEST(CorvexAlarms, ANewLoginStartsWithoutArmingOrTheOldSessionsAlarms)
{
    // The alarm starts every 5 seconds and lasts 3, so after 5 seconds it is running and its end
    // is still to come.
    SiteFixture site("[Site]\nLively=1\nLoginDelay=0\nConnectDelay=0\n"
                     "[Device 1003]\nAlarmEvery=5\nAlarmInput=0\nAlarmKind=3\nAlarmFor=3\n");
    ASSERT_TRUE(site.LoginAndConnect());
    site.Arm("1003", 0, 3, 1);
    PlatformClock::RunFor(5000, 10);
    ASSERT_EQ(site.Count(801), 1);

    // Logged in again while the alarm runs: its end belonged to the old session's schedule.
    site.ClearEvents();
    // A second login without logging out must drop both the running alarm and the arming, as the
    // two flags below show. Both are preset to 1 so that the zeros come from the queries.
    site.Login("admin", "admin");
    ASSERT_TRUE(site.WaitFor(101));
    BYTE flag = 1;
    site.corvex->GetAlarmActive("1003", 0, 3, &flag, 1);
    EXPECT_EQ(flag, 0);
    flag = 1;
    site.corvex->GetAlarmArmed("1003", 0, 3, &flag, 1);
    EXPECT_EQ(flag, 0);
}

TEST(CorvexAlarms, TheSiteFileSchedulesIdmsAlarmsByCode)
{
    SiteFixture site("[Site]\nLively=1\nLoginDelay=0\nConnectDelay=0\n"
                     "[IDms IDMS-01]\nAlarmEvery=4\nAlarmInput=1\nAlarmKind=205\nAlarmFor=2\n");
    ASSERT_TRUE(site.LoginAndConnect());
    site.Arm("IDMS-01", 1, 205, 3);
    // Cleared after arming, so the counts below cover only what the schedule produces.
    site.ClearEvents();
    PlatformClock::RunFor(4000, 10);
    ASSERT_EQ(site.Count(807), 1);
    EXPECT_EQ(site.Last(807).value, 205);
    EXPECT_EQ(site.Last(807).wide32, 1);
    // The alarm lasts 2 seconds, so it is over at 6 seconds: the active bit is gone, the reported
    // bit stays, and the count remains 1 because the end sends no event.
    PlatformClock::RunFor(2000, 10);
    EXPECT_EQ(CorvexGetAlarmState(site.corvex, "IDMS-01", 1, 205, 3), kReported);
    EXPECT_EQ(site.Count(807), 1);
}

}  // namespace
