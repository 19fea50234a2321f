// The program's alarm engine against the simulated site: what it arms reaches the site's inputs,
// and what those inputs report comes back through the engine's linkage.

#include <gtest/gtest.h>

#include <vector>

#include "EngineOnSite.h"
#include "win/Utf.h"

namespace {

// Drives the engine through whole alarms: a task arms an input, the site fires it, and the engine
// answers with reports or a recording. Each test sets the linkage, arms through
// ArmInputThroughATask, fires, lets the site settle and then dispatches, because an alarm reaches
// the engine only when DispatchAlarmEvents takes the waiting events from the site. Reports collect
// in a list shared by all tests, so SetUp and the tests empty it before the part they check. The
// members are declared in the order they depend on each other: the host needs the site's interface
// and the engine needs the host.
class AlarmEngineOnSite : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(site.LoginAndConnect());
        TakeReports();
        engine.Configure(Utf8ToWide((site.folder / "Alarm/").string()).c_str(), &RecordReport);
        engine.SetConfigName(L"127.0.0.1-admin");
    }

    // Runs one task whose only source is the recorder's alarm input 2.
    void ArmInputThroughATask()
    {
        tagAlarmParam input;
        input.id = 1;
        CopyFixedText(input.devid, "1001");
        input.chlindex = 2;
        input.devtype = 4;
        input.alarmtype = ALARM_MASK_EXTERNAL;
        input.valid = ALARM_MASK_EXTERNAL;
        tagAlarmTask task;
        task.id = 7;
        CopyFixedText(task.name, L"Server room");
        task.channels.push_back(input);
        // The task has to be in place before the command that names its id, and the posted command
        // is carried out by the cycle that follows.
        engine.SetTasks({{task.id, task}});
        engine.PostCommand(ALARM_CMD_TASK_RUNNING, task.id, 1);
        engine.RunCycle();
    }

    void SetLinkage(const tagAlarmRelate& relate, const tagAlarmGlobal& global)
    {
        // RelatesLocked hands out the engine's own list, so it is replaced between LockConfig and
        // UnlockConfig. The new list holds this one relation and nothing else.
        engine.LockConfig();
        engine.RelatesLocked() = {relate};
        engine.UnlockConfig();
        engine.SetGlobals({global});
    }

    // The leading :: is needed: without it the name would find this one-parameter member instead
    // of the shared function, and the call would not compile.
    void DispatchAlarmEvents(const char* occurrence) { ::DispatchAlarmEvents(site, engine, occurrence); }

    SiteFixture site;
    SiteAlarmHost host{site.corvex};
    CAlarmEngine engine{&host};
};

TEST_F(AlarmEngineOnSite, AnInputArmedByARunningTaskFiresIntoTheLinkage)
{
    tagAlarmRelate relate;
    relate.id = 1;
    CopyFixedText(relate.devid, "1001");
    relate.chlindex = 2;
    relate.devtype = 4;
    relate.alarmtype = 4;
    relate.nparam2 = RELATE_SWITCH_PAGE;
    tagAlarmGlobal external;
    external.alarmtype = 4;
    external.switchBits = GLOBAL_SWITCH_REPORT | GLOBAL_SWITCH_OUTPUT;
    SetLinkage(relate, external);

    // An input nobody armed fires unheard.
    CorvexFireDeviceAlarm(site.corvex, "1001", 2, 2, 1);
    site.Settle();
    DispatchAlarmEvents("2023-11-14 22:13:20");
    EXPECT_TRUE(TakeReports().empty());
    // Puts the input back to rest, so the later firing with 1 starts from 0.
    CorvexFireDeviceAlarm(site.corvex, "1001", 2, 2, 0);

    ArmInputThroughATask();
    // Starts at 0 so that a query which writes nothing fails the check below.
    BYTE armed = 0;
    site.corvex->GetAlarmArmed("1001", 2, 2, &armed, 1);
    EXPECT_EQ(armed, 1);
    // Drops whatever starting the task reported, leaving only the alarm's reports to be counted.
    TakeReports();

    site.ClearEvents();
    CorvexFireDeviceAlarm(site.corvex, "1001", 2, 2, 1);
    CorvexFireDeviceAlarm(site.corvex, "1001", 2, 3, 1);  // another input, not in the task
    site.Settle();
    DispatchAlarmEvents("2023-11-14 22:13:21");
    std::vector<Report> sent = TakeReports();
    // Fatal, because the lines below index three elements. The relation links no channels, so no
    // camera report is among them.
    ASSERT_EQ(sent.size(), 3u);
    EXPECT_EQ(sent[0].code, 1536);
    EXPECT_EQ(sent[0].value, 3) << "the alarm page";
    EXPECT_EQ(sent[1].code, 1536);
    EXPECT_EQ(sent[1].value, 5);
    EXPECT_EQ(sent[2].code, 1552);
    EXPECT_EQ(sent[2].source, "1001");

    // Stopping the task disarms the input: its next alarm reaches nobody.
    CorvexFireDeviceAlarm(site.corvex, "1001", 2, 2, 0);
    engine.PostCommand(ALARM_CMD_STOP_ALL, 0, 0);
    engine.PostCommand(ALARM_CMD_TASK_RUNNING, 7, 0);
    engine.RunCycle();
    engine.RunCycle();
    site.Settle();
    DispatchAlarmEvents("2023-11-14 22:13:22");
    TakeReports();
    CorvexFireDeviceAlarm(site.corvex, "1001", 2, 2, 1);
    site.Settle();
    // Checks the site and not the engine: a disarmed input does not even raise event 801. The
    // earlier 801 events do not count, as dispatching has already taken them.
    EXPECT_EQ(site.Count(801), 0);
}

TEST_F(AlarmEngineOnSite, AlarmRecordingRunsOnTheSiteAndTheConfirmationMarksIt)
{
    tagAlarmRelate relate;
    relate.id = 1;
    CopyFixedText(relate.devid, "1001");
    relate.chlindex = 2;
    relate.devtype = 4;
    relate.alarmtype = 4;
    tagRelateChannel camera = MakeRelateChannel();
    camera.id = 1;
    CopyFixedText(camera.devid, "1002");
    camera.chlindex = 6;
    camera.devtype = 3;
    camera.nparam2 = RELATE_CAMERA_RECORD;
    relate.channels.push_back(camera);
    tagAlarmGlobal external;
    external.alarmtype = 4;
    external.switchBits = GLOBAL_SWITCH_RECORD;
    // The 2 is the recording length in minutes, which comes back below as durationMinutes.
    external.Record = {0, 2, 0};
    SetLinkage(relate, external);
    ArmInputThroughATask();

    site.ClearEvents();
    CorvexFireDeviceAlarm(site.corvex, "1001", 2, 2, 1);
    site.Settle();
    DispatchAlarmEvents("2023-11-14 22:13:21");
    // The recording starts asynchronously, so its event has to arrive before Last and the channel
    // status mean anything.
    ASSERT_TRUE(site.WaitFor(212));
    EXPECT_EQ(site.Last(212).value, 0);
    LogicChannelStatus status{};
    ASSERT_EQ(site.corvex->GetChannelStreamStatus("1002", 6, 1, &status), 0);
    EXPECT_EQ(status.recording, 1);
    EXPECT_EQ(status.recordType, 4) << "an external alarm's recording";
    EXPECT_EQ(status.durationMinutes, 2);

    // Moves the clock on by three seconds, so the mark checked at the end cannot be mistaken for
    // the time the recording started.
    PlatformClock::RunFor(3000, 100);
    tagAlarmCmd confirmed;
    confirmed.type = ALARM_ITEM_ALARM;
    confirmed.a = 2;
    confirmed.b = ALARM_STATE_CONFIRMED;
    // Device, occurrence time, code 2 and channel 2 repeat those of the item dispatched above;
    // only b differs, carrying the confirmed state.
    CopyFixedText(confirmed.firstText, "1001");
    CopyFixedText(confirmed.secondText, "2023-11-14 22:13:21");
    confirmed.channel = 2;
    confirmed.mode = ALARM_MODE_DEVICE;
    confirmed.sourceKind = ALARM_SOURCE_DEVICE;
    engine.PostAlarmItem(confirmed);
    engine.RunCycle();
    EXPECT_EQ(site.corvex->ConfirmAlarm("1001", 2, 2), 0);
    std::int64_t mark = 0;
    ASSERT_EQ(CorvexGetChannelMark(site.corvex, "1002", 6, &mark), 0);
    // Holds only while the clock stands still after the cycle that handled the confirmation;
    // running it on in between would break the equality.
    EXPECT_EQ(mark, PlatformTime());
}

}  // namespace
