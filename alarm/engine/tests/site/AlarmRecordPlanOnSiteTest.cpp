// Alarm recording on the simulated site asks the record-plan service whether the alarm may record
// now, by the alarm record plan the demonstration site ships.

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <string>

#include "EngineOnSite.h"
#include "live/RecordPlanService.h"
#include "win/Utf.h"

namespace {

// The service reads the plans only; it schedules no channel of its own here.
class PlansOnlyHost final : public IRecordPlanHost {
public:
    void ListDeviceChannelCounts(std::vector<DeviceChannelCount>&) override {}
    int QueryChannelStatus(const char*, int, LogicChannelStatus*) override { return -1; }
    int GetDeviceState(const char*) override { return 1; }
    void PostCommand(const LogicCommand&) override {}
    bool IsRecordPlanEditing() override { return false; }
    void SetStorageFull(bool) override {}
    bool QueryVolumeSpace(const std::wstring&, std::uint64_t&, std::uint64_t&) override { return false; }
};

class PlannedAlarmHost final : public SiteAlarmHost {
public:
    PlannedAlarmHost(ICorvex* corvex, RecordPlanService& plans) : SiteAlarmHost(corvex), plans(plans) {}
    // The base class answers 1 to every question, which would let any alarm record; here the
    // service's plans decide.
    int IsAlarmRecordTime(const char* deviceId, int recordType, int channel) override
    {
        // Counted before the answer is known, so a refusal counts too. That lets a test tell
        // "asked and refused" from "never asked".
        ++asked;
        return plans.IsAlarmRecordTime(deviceId, recordType, channel);
    }
    std::atomic<int> asked{0};

private:
    // Not owned: the service must outlive this host, which is why the fixture declares it first.
    RecordPlanService& plans;
};

class AlarmRecordPlanOnSite : public testing::Test {
protected:
    void SetUp() override
    {
        // copy_file does not create missing folders, and the plan has to be in place before the
        // service starts and looks for it.
        std::filesystem::create_directories(program / "admin" / "xml");
        std::filesystem::copy_file(std::string(VELA_SOURCE_DIR) + "/dist/admin/xml/AlarmRecordPlan.xml",
                                   program / "admin" / "xml" / "AlarmRecordPlan.xml");
        service.Start();
        ASSERT_TRUE(site.LoginAndConnect());
        TakeReports();
        engine.Configure(Utf8ToWide((site.folder / "Alarm/").string()).c_str(), &RecordReport);
        engine.SetConfigName(L"127.0.0.1-admin");
    }
    // Googletest calls this even when an assertion in SetUp fails, so the service is stopped
    // before the members it uses are destroyed.
    void TearDown() override { service.Stop(); }

    // One source channel or input armed by a running task, linked to recording one camera.
    void RecordOnAlarm(const char* source, int channel, int devtype, int engineType, int mask, const char* camera,
                       int cameraChannel)
    {
        tagAlarmParam input;
        input.id = 1;
        CopyFixedText(input.devid, source);
        input.chlindex = channel;
        input.devtype = devtype;
        // The task names the kind of alarm by mask, while the relation and the global setting
        // below name it by number. The two must agree: ALARM_MASK_DETECT goes with 3,
        // ALARM_MASK_EXTERNAL with 4.
        input.alarmtype = mask;
        input.valid = mask;
        tagAlarmTask task;
        task.id = 7;
        CopyFixedText(task.name, L"Recording");
        task.channels.push_back(input);
        // A second call uses id 7 again and passes a map that holds only the new source.
        engine.SetTasks({{task.id, task}});
        engine.PostCommand(ALARM_CMD_TASK_RUNNING, task.id, 1);
        engine.RunCycle();

        tagAlarmRelate relate;
        relate.id = 1;
        CopyFixedText(relate.devid, source);
        relate.chlindex = channel;
        relate.devtype = devtype;
        relate.alarmtype = engineType;
        tagRelateChannel linked = MakeRelateChannel();
        linked.id = 1;
        CopyFixedText(linked.devid, camera);
        linked.chlindex = cameraChannel;
        linked.devtype = 3;
        linked.nparam2 = RELATE_CAMERA_RECORD;
        relate.channels.push_back(linked);
        tagAlarmGlobal global;
        global.alarmtype = engineType;
        global.switchBits = GLOBAL_SWITCH_RECORD;
        global.Record = {0, 2, 0};
        engine.LockConfig();
        engine.RelatesLocked() = {relate};
        engine.UnlockConfig();
        engine.SetGlobals({global});
    }

    SiteFixture site;
    // Members are initialised in declaration order, and each one from here on uses earlier ones:
    // the folder comes from the site, the service takes the folder and plansHost, the host takes
    // the service, and the engine takes the host. Reordering them would hand out objects not yet
    // built.
    std::filesystem::path program = site.folder / "program";
    PlansOnlyHost plansHost;
    RecordPlanService service{&plansHost,
                              RecordPlanPaths{program.wstring() + L"/", (program / "vssconfig.ini").wstring()}};
    PlannedAlarmHost host{site.corvex, service};
    CAlarmEngine engine{&host};
};

TEST_F(AlarmRecordPlanOnSite, TheGateCamerasMotionRecordsByItsPlanAndAnUnplannedAlarmDoesNot)
{
    // Waits up to 2000 ms of simulated time, in steps of 10, until the plan file has loaded and
    // allows the gate camera to record. It asks the service directly, so host.asked stays at 0.
    ASSERT_TRUE(PlatformClock::AdvanceUntil([&] { return service.LastAlarmPlanLoad() == 0 &&
                                                          service.IsAlarmRecordTime("1003", 1, 0) == 1; },
                                            10, 2000));
    RecordOnAlarm("1003", 0, 3, 3, ALARM_MASK_DETECT, "1003", 0);
    site.ClearEvents();
    CorvexFireDeviceAlarm(site.corvex, "1003", 3, 0, 1);
    site.Settle();
    DispatchAlarmEvents(site, engine, OccurrenceNow());
    EXPECT_GT(host.asked.load(), 0);
    ASSERT_TRUE(site.WaitFor(212));
    EXPECT_EQ(site.Last(212).value, 0);
    EXPECT_STREQ(site.Last(212).deviceId, "1003");
    // Ends the motion alarm before the second half begins.
    CorvexFireDeviceAlarm(site.corvex, "1003", 3, 0, 0);

    // The recorder's external input has no alarm record plan: the engine asks and records nothing.
    host.asked = 0;
    // The same input, camera and recording settings do start a recording in AlarmEngineOnSite,
    // where the host always answers 1. Here the plan's answer is what makes the difference.
    RecordOnAlarm("1001", 2, 4, 4, ALARM_MASK_EXTERNAL, "1002", 6);
    // Removes the first half's 212 event, which would otherwise spoil the count of 0 below.
    site.ClearEvents();
    CorvexFireDeviceAlarm(site.corvex, "1001", 2, 2, 1);
    site.Settle();
    DispatchAlarmEvents(site, engine, OccurrenceNow());
    // Gives a wrongly started recording half a second to show itself; counting at once could pass
    // too early.
    PlatformClock::RunFor(500, 10);
    EXPECT_GT(host.asked.load(), 0);
    EXPECT_EQ(site.Count(212), 0);
}

}  // namespace
