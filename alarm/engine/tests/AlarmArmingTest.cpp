/*
 * Checks when the engine arms and disarms alarm sources, and what it logs and reports as it does
 * so. Tests fill the task and plan lists, post commands or move the virtual clock, run cycles by
 * hand, and then compare the recorded arming requests, reports and log posts. Arming requests and
 * reports are drained when read, so each comparison covers only what came since the last one. The
 * clock stands still during plain cycles, which lets the schedule tests stand exactly on the edges
 * of a window.
 */
#include <cstring>
#include <ctime>

#include "AlarmEngineFixture.h"
#include "win/Utf.h"

namespace {

// The fixture sets the time zone to UTC, so local seconds are UTC seconds here. Day 5 is the day
// on which the fixture's clock starts.
std::int64_t UtcAt(int hour, int minute, int second, int day = 5)
{
    return LocalSeconds(2024, 3, day, hour, minute, second);
}

// A plan entry's window: only the clock times count, so the dates are another day on purpose.
tagAlarmTask Entry(int taskId, int startHour, int endHour)
{
    tagAlarmTask entry;
    entry.id = taskId;
    entry.start = UtcAt(startHour, 0, 0, 1);
    entry.end = UtcAt(endHour, 0, 0, 1);
    return entry;
}

class AlarmArming : public AlarmEngineTest {
protected:
    // Plans get the ids 1, 2 and so on in the order of the sets, all in use. An empty set still
    // makes a plan, one that runs no task.
    void RunningPlans(std::vector<std::vector<tagAlarmTask>> entrySets)
    {
        AlarmPlanMap plans;
        int id = 1;
        for (auto& entries : entrySets) {
            plans[id].id = id;
            plans[id].used = 1;
            plans[id].entries = std::move(entries);
            ++id;
        }
        engine.SetPlans(plans);
    }

    // Moves the clock to hh:mm:ss of the test day and runs one cycle; the task's used flag after it.
    int UsedAt(int taskId, int hour, int minute, int second)
    {
        // The clock only moves forward: a target at or before now leaves it where it is, so calls
        // within a test must go up in time. From the start at 07:59:00, a call for 07:59:59
        // advances 59 seconds.
        const std::int64_t target = UtcAt(hour, minute, second);
        const std::int64_t now = PlatformClock::NowUnixMs() / 1000;
        if (target > now)
            PlatformClock::Advance(static_cast<ULONGLONG>(target - now) * 1000);
        Cycles();
        AlarmTaskMap tasks;
        engine.GetTasks(tasks);
        return tasks.at(taskId).used;
    }
};

TEST_F(AlarmArming, KindsAreArmedInTheirOrderWithTheTargetOfTheSourceKind)
{
    // The external kind gives code 2, and each chosen iDms entry adds its own code: entry 0 gives
    // 100 and entry 9 gives 200. Entry 5 must add nothing.
    tagAlarmParam idms = Source(4, "idms", 3, 7, ALARM_MASK_EXTERNAL);
    idms.idmsalarm[0] = 1;
    idms.idmsalarm[9] = 1;
    idms.idmsalarm[5] = 2;  // only the value 1 chooses
    struct Case {
        const char* what;
        tagAlarmParam source;
        std::vector<std::string> arming;
    } cases[] = {
        {"channel, every kind", Source(1, "cam", 2, 3, 0x10007), {"cam/2/3/1/1", "cam/2/1/1/1", "cam/2/4/1/1", "cam/2/2/1/1"}},
        {"alarm input", Source(2, "dvr", 4, 4, ALARM_MASK_EXTERNAL), {"dvr/4/2/1/1"}},
        {"alarm host", Source(3, "host", 9, 5, ALARM_MASK_EXTERNAL), {"host/-1/2/2/1"}},
        {"iDms channel", idms, {"idms/3/2/3/1", "idms/3/100/3/1", "idms/3/200/3/1"}},
    };
    // Expected texts read source/channel/code/target/enable. The target is 1 for the channel and
    // the alarm input, 2 for the alarm host and 3 for iDms. The host's channel 9 goes out as -1.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        engine.SetTasks({{9, Task(9, L"t", {c.source})}});
        engine.PostCommand(ALARM_CMD_TASK_RUNNING, 9, 1);
        Cycles();
        EXPECT_EQ(Arming(), c.arming);
        engine.PostCommand(ALARM_CMD_TASK_RUNNING, 9, 0);
        Cycles();
        // Stopping must send the same requests in the same order with enable 0. The enable flag is
        // the last character of each text, so replacing that one is enough.
        std::vector<std::string> disarming = c.arming;
        for (std::string& text : disarming)
            text.back() = '0';
        EXPECT_EQ(Arming(), disarming);
    }
}

TEST_F(AlarmArming, StartingAndStoppingATaskLogsAndReportsUnlessItHoldsOnlyAlarmHosts)
{
    engine.SetTasks({{1, Task(1, L"\u524d\u95e8", {Source(1, "cam", 2, 3, ALARM_MASK_DETECT)})},
                     {2, Task(2, L"hosts", {Source(2, "host", 0, 5, ALARM_MASK_EXTERNAL)})}});
    engine.PostCommand(ALARM_CMD_TASK_RUNNING, 1, 1);
    engine.PostCommand(ALARM_CMD_TASK_RUNNING, 2, 1);
    engine.PostCommand(ALARM_CMD_TASK_RUNNING, 1, 0);
    engine.PostCommand(ALARM_CMD_TASK_RUNNING, 77, 1);
    // One command runs per cycle, so four posts need four cycles.
    Cycles(4);
    const auto reports = ReportRecorder::Take();
    // The two pairs belong to the start and the stop of task 1. Task 2 holds only an alarm host
    // and 77 names no task, so neither adds a report.
    EXPECT_EQ(ReportRecorder::Codes(reports), (std::vector<int>{1530, 1538, 1530, 1538}));
    EXPECT_EQ(reports[0].record.value, 1);
    EXPECT_EQ(reports[0].record.channel, 1);
    EXPECT_EQ(reports[2].record.channel, 0);

    const auto starts = host.corvex.Posted(LOGIC_CMD_LOG_START_ALARM_CONFIG);
    ASSERT_EQ(starts.size(), 2u);
    // The log carries the wide task name as UTF-8. The third text is the host's translation of the
    // key, then a colon and the name.
    EXPECT_STREQ(starts[0].deviceId, "\xe5\x89\x8d\xe9\x97\xa8");
    EXPECT_STREQ(starts[0].secondText, "\xe5\x89\x8d\xe9\x97\xa8");
    EXPECT_STREQ(starts[0].thirdText, "T(Start config):\xe5\x89\x8d\xe9\x97\xa8");
    const auto stops = host.corvex.Posted(LOGIC_CMD_LOG_STOP_ALARM_CONFIG);
    ASSERT_EQ(stops.size(), 1u);
    EXPECT_STREQ(stops[0].thirdText, "T(Stop config):\xe5\x89\x8d\xe9\x97\xa8");

    AlarmTaskMap tasks;
    engine.GetTasks(tasks);
    // Only the log and the reports are left out for a task of alarm hosts; its running state
    // changes like that of others.
    EXPECT_EQ(tasks.at(2).used, 1);
    EXPECT_EQ(tasks.at(2).show, 1);
}

TEST_F(AlarmArming, RearmingMergesSourcesOfRunningTasksAndLogsPlansAndTasks)
{
    // With nothing to arm, rearming still clears the device side once and sends both of its
    // reports.
    engine.PostCommand(ALARM_CMD_REARM, 0, 0);
    Cycles();
    EXPECT_EQ(host.corvex.clears, 1);
    EXPECT_TRUE(Arming().empty());
    EXPECT_EQ(ReportRecorder::Codes(ReportRecorder::Take()), (std::vector<int>{1527, 1538}));

    // Tasks 1 and 2 share channel 2 of cam, one for code 3 and the other for code 1. Merged, these
    // become neighbouring requests for one source, ahead of channel 3. Task 3 is stopped, so its
    // source must not appear.
    engine.SetTasks({{1, Task(1, L"a", {Source(1, "cam", 2, 3, ALARM_MASK_DETECT)}, 1)},
                     {2, Task(2, L"b", {Source(2, "cam", 2, 3, ALARM_MASK_LOSE), Source(3, "cam", 3, 3, ALARM_MASK_COVER)}, 1)},
                     {3, Task(3, L"stopped", {Source(4, "other", 1, 3, ALARM_MASK_DETECT)}, 0)}});
    engine.DefendChannel("tree", 1, 3, 1, 1, true);
    // DefendChannel has already sent its own request; draining it here leaves only those of the
    // rearm for the comparison below.
    Arming();
    RunningPlans({{}});
    engine.PostCommand(ALARM_CMD_REARM, 0, 0);
    Cycles();
    EXPECT_EQ(Arming(), (std::vector<std::string>{"cam/2/3/1/1", "cam/2/1/1/1", "cam/3/4/1/1", "tree/1/1/1/1"}));
    EXPECT_EQ(host.corvex.Posted(LOGIC_CMD_LOG_START_ALARM_PLAN).size(), 1u);
    EXPECT_EQ(host.corvex.Posted(LOGIC_CMD_LOG_START_ALARM_CONFIG).size(), 2u);  // not for the tree task
}

TEST_F(AlarmArming, PlanWindowsHoldBetweenTheirClockTimesOnly)
{
    struct Case {
        int startHour, endHour;
        int hour, minute, second;
        bool holds;
    } cases[] = {
        {8, 18, 7, 59, 59, false}, {8, 18, 8, 0, 0, true},  {8, 18, 18, 0, 0, true},
        {8, 18, 18, 0, 1, false},  {22, 6, 23, 0, 0, false}, {22, 6, 5, 0, 0, false},
    };
    // Both edges belong to the window: 18:00:00 holds and 18:00:01 does not. A window from 22 to 6
    // is not carried over midnight, so it holds at neither 23:00 nor 05:00.
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.startHour) + "-" + std::to_string(c.endHour) + " at " + std::to_string(c.hour) +
                     ":" + std::to_string(c.minute) + ":" + std::to_string(c.second));
        const tagAlarmTask entry = Entry(1, c.startHour, c.endHour);
        EXPECT_EQ(PlanWindowHolds(entry.start, entry.end, UtcAt(c.hour, c.minute, c.second)), c.holds);
    }
}

TEST_F(AlarmArming, RunningPlanSwitchesItsTaskAtTheWindowEdges)
{
    engine.SetTasks({{5, Task(5, L"day", {Source(1, "cam", 2, 3, ALARM_MASK_DETECT)})}});
    RunningPlans({{Entry(5, 8, 18)}});
    EXPECT_EQ(UsedAt(5, 7, 59, 59), 0);
    EXPECT_EQ(UsedAt(5, 8, 0, 0), 1);
    EXPECT_EQ(UsedAt(5, 18, 0, 0), 1);
    EXPECT_EQ(UsedAt(5, 18, 0, 1), 0);
    const auto reports = ReportRecorder::Take();
    // Four looks at the task give only two pairs of reports, since a cycle that finds the task
    // already in the right state sends nothing.
    ASSERT_EQ(ReportRecorder::Codes(reports), (std::vector<int>{1530, 1538, 1530, 1538}));
    EXPECT_EQ(reports[0].record.channel, 1);
    EXPECT_EQ(reports[2].record.channel, 0);
}

TEST_F(AlarmArming, OverlappingWindowsOfTwoPlansHoldTheTaskThroughBoth)
{
    engine.SetTasks({{5, Task(5, L"t", {})}});
    // At 12:30 the first window is over while the second still holds. A schedule that judged each
    // plan alone would switch the task off there.
    RunningPlans({{Entry(5, 8, 12)}, {Entry(5, 11, 15)}});
    EXPECT_EQ(UsedAt(5, 8, 0, 0), 1);
    EXPECT_EQ(UsedAt(5, 12, 30, 0), 1);
    EXPECT_EQ(UsedAt(5, 15, 0, 0), 1);
    EXPECT_EQ(UsedAt(5, 15, 0, 1), 0);
}

TEST_F(AlarmArming, ANightWindowNeverStartsItsTaskAndAHandStartOutsideTheWindowIsUndone)
{
    engine.SetTasks({{5, Task(5, L"night", {}), }, {6, Task(6, L"free", {})}});
    RunningPlans({{Entry(5, 22, 6)}});
    EXPECT_EQ(UsedAt(5, 23, 0, 0), 0);
    // Each cycle takes one command, so the first deals with task 5 alone and task 6 starts in the
    // second.
    engine.PostCommand(ALARM_CMD_TASK_RUNNING, 5, 1);
    engine.PostCommand(ALARM_CMD_TASK_RUNNING, 6, 1);
    Cycles();
    AlarmTaskMap tasks;
    engine.GetTasks(tasks);
    EXPECT_EQ(tasks.at(5).used, 0);  // started and switched off again in the same cycle
    Cycles();
    engine.GetTasks(tasks);
    EXPECT_EQ(tasks.at(6).used, 1);  // in no plan: never switched by the schedule
}

TEST_F(AlarmArming, PlanCommandLogsReportsAndMarksAChange)
{
    AlarmPlanMap plans;
    plans[3].id = 3;
    CopyFixedText(plans[3].name, L"weekend");
    engine.SetPlans(plans);
    engine.PostCommand(ALARM_CMD_PLAN_RUNNING, 3, 1);
    engine.PostCommand(ALARM_CMD_PLAN_RUNNING, 3, 0);
    // No plan has id 4, so this post must leave no report and no log.
    engine.PostCommand(ALARM_CMD_PLAN_RUNNING, 4, 1);
    Cycles(3);
    const auto reports = ReportRecorder::Take();
    ASSERT_EQ(ReportRecorder::Codes(reports), (std::vector<int>{1542, 1542}));
    EXPECT_EQ(reports[0].record.value, 3);
    EXPECT_EQ(reports[0].record.channel, 1);
    EXPECT_STREQ(host.corvex.Posted(LOGIC_CMD_LOG_START_ALARM_PLAN).at(0).thirdText, "T(Start project):weekend");
    EXPECT_STREQ(host.corvex.Posted(LOGIC_CMD_LOG_STOP_ALARM_PLAN).at(0).thirdText, "T(Stop project):weekend");
    // The cycles above did not move the clock, so the save delay counts from here. RunFor(5005)
    // runs cycles at 0, 5 and so on up to 5000 ms, and the last one meets the five seconds.
    RunFor(5005);
    EXPECT_TRUE(std::filesystem::exists(folder.root / "Alarm" / "10.0.0.1-admin.valarm"));
}

TEST_F(AlarmArming, DefendChannelArmsAtOnceAndRecordsTheSourceInTheTreeTask)
{
    // The id tables outlive a test, so they are emptied first. With id 1 then marked as taken, the
    // first recorded source must get id 2.
    ClearAlarmIdTables();
    ReplaceAlarmIds(AlarmIdTable::Param, {1});
    // Channel 2 of cam is armed for codes 3 and 1 and then disarmed for 3, which leaves only the
    // lose kind in its record. The last argument decides whether the source is recorded: host
    // passes false, so three sources remain in the tree although six requests went out.
    engine.DefendChannel("cam", 2, 3, 3, 1, true);
    engine.DefendChannel("cam", 2, 3, 1, 1, true);
    engine.DefendChannel("cam", 2, 3, 3, 0, true);
    engine.DefendChannel("off", 1, 3, 4, 0, true);
    engine.DefendChannel("idms", 2, 7, 200, 1, true);
    engine.DefendChannel("host", -1, 5, 2, 1, false);
    EXPECT_EQ(Arming(), (std::vector<std::string>{"cam/2/3/1/1", "cam/2/1/1/1", "cam/2/3/1/0", "off/1/4/1/0",
                                                  "idms/2/200/3/1", "host/-1/2/2/1"}));
    EXPECT_TRUE(ReportRecorder::Take().empty());

    engine.PostCommand(ALARM_CMD_SAVE_TREE, ALARM_TREE_SAVE_TASKS, 0);
    Cycles();
    AlarmLists saved;
    ASSERT_NO_FATAL_FAILURE(LoadSavedTree(saved));
    const tagAlarmTask& tree = saved.tasks.at(ALARM_TREE_TASK_ID);
    EXPECT_EQ(tree.used, 1);
    ASSERT_EQ(tree.channels.size(), 3u);
    EXPECT_EQ(tree.channels[0].id, 2);
    EXPECT_EQ(tree.channels[0].alarmtype, ALARM_MASK_LOSE);
    EXPECT_STREQ(tree.channels[1].devid, "off");
    EXPECT_EQ(tree.channels[1].alarmtype, 0);  // a disarm of a new source records it with no kind
    EXPECT_EQ(tree.channels[2].alarmtype, ALARM_MASK_EXTERNAL);
    EXPECT_EQ(tree.channels[2].idmsalarm[9], 1);
}

TEST_F(AlarmArming, StartingAShownTaskKeepsTheKindsDisarmedByHand)
{
    // The task would arm codes 3 and 1. Code 3 is disarmed by hand before the start, so only the
    // request for code 1 may go out.
    engine.SetTasks({{4, Task(4, L"t", {Source(1, "cam", 2, 3, ALARM_MASK_DETECT | ALARM_MASK_LOSE)})}});
    EXPECT_EQ(engine.AddManualDisarm("cam", 4, 2, 3, 3), 1);
    EXPECT_EQ(engine.AddManualDisarm("cam", 4, 9, 3, 3), 0);
    engine.PostCommand(ALARM_CMD_START_TASK_SHOWN, 4, 0);
    Cycles();
    EXPECT_EQ(Arming(), std::vector<std::string>{"cam/2/1/1/1"});
    // Unlike the plain running command, this start writes no log entry, and it leaves the show
    // flag at 0.
    EXPECT_EQ(host.corvex.Posted(LOGIC_CMD_LOG_START_ALARM_CONFIG).size(), 0u);
    AlarmTaskMap tasks;
    engine.GetTasks(tasks);
    EXPECT_EQ(tasks.at(4).used, 1);
    EXPECT_EQ(tasks.at(4).show, 0);

    std::int32_t found = 0;
    EXPECT_EQ(engine.CheckManualDisarm(4, "cam", 2, 3, 3, &found, true), 0);
    EXPECT_EQ(found, 1);
    found = 0;
    // The add for channel 9 returned 0, yet the disarm was kept: the first look finds it. That
    // look also uses it up, so the same question then finds nothing.
    EXPECT_EQ(engine.CheckManualDisarm(4, "cam", 9, 3, 3, &found, true), 1);
    EXPECT_EQ(found, 1);
    found = 0;
    EXPECT_EQ(engine.CheckManualDisarm(4, "cam", 9, 3, 3, &found, true), 0);
    EXPECT_EQ(found, 0);
    engine.AddManualDisarm("cam", 4, 2, 3, 3);
    // Clearing returns true only when there was something to drop, hence false the second time.
    EXPECT_TRUE(engine.ClearManualDisarms(4));
    EXPECT_FALSE(engine.ClearManualDisarms(4));
}

TEST(AlarmKindFlag, SetsTheBitOfEachAlarmCode)
{
    struct Case {
        int index;
        std::int32_t bit;
    } cases[] = {{0, ALARM_MASK_LOSE}, {1, ALARM_MASK_EXTERNAL}, {2, ALARM_MASK_DETECT}, {3, ALARM_MASK_COVER}};
    for (const Case& c : cases) {
        // Bit 0x40 belongs to none of the four kinds and must survive both calls. The second call
        // starts from the mask that the first one left, so the value 2 has to clear the bit that 3
        // has just set.
        std::int32_t mask = 0x40;
        EXPECT_EQ(*SetAlarmKindFlag(&mask, c.index, 3), 0x40 | c.bit);
        EXPECT_EQ(*SetAlarmKindFlag(&mask, c.index, 2), 0x40);
    }
}

}  // namespace
