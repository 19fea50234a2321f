/*
 * Checks the engine's command queue, its delayed saves, the sleep of its worker thread, and how
 * lists travel between memory and disk. Most tests call cycles by hand on a virtual clock, which
 * puts each step at a known millisecond; a few start the real worker and move the clock around it.
 * Saved state is checked by reading the files back or by their mere presence, and everything else
 * through reports and copies of the lists. Since taking reports empties the recorder, the order of
 * those calls matters.
 */
#include <cstdio>
#include <filesystem>
#include <thread>

#include "AlarmEngineFixture.h"

namespace {

class AlarmEngineCore : public AlarmEngineTest {
protected:
    bool TreeExists() { return std::filesystem::exists(folder.root / "Alarm" / "10.0.0.1-admin.valarm"); }
    // Deleting the tree after a save shows whether another save follows: if one does, the file
    // comes back.
    void RemoveTree() { std::filesystem::remove(folder.root / "Alarm" / "10.0.0.1-admin.valarm"); }
};

// Plan 1, used or not, runs task 5 from 08:00 to 18:00.
AlarmPlanMap DayPlan(int used)
{
    AlarmPlanMap plans;
    plans[1].id = 1;
    plans[1].used = used;
    tagAlarmTask window;
    // The id of a plan entry names the task that the plan runs.
    window.id = 5;
    window.start = LocalSeconds(2024, 3, 1, 8, 0, 0);
    window.end = LocalSeconds(2024, 3, 1, 18, 0, 0);
    plans[1].entries = {window};
    return plans;
}

TEST_F(AlarmEngineCore, CommandsPostedBeforeTheFirstDeviceListRunLaterOneByOneInOrder)
{
    engine.SetTasks({{42, Task(42, L"gate", {})}});
    // Until the device list is ready, cycles leave the queue alone: a whole second of them must
    // report nothing and lose no command.
    host.deviceListReady = false;
    engine.PostCommand(ALARM_CMD_TASK_SHOW, 42, 1);
    engine.PostCommand(ALARM_CMD_TASK_SHOW, 99, 1);
    engine.PostCommand(ALARM_CMD_PACKAGE_IMPORTED, 0, 0);
    engine.PostCommand(102, 0, 0);
    engine.PostCommand(ALARM_CMD_PACKAGE_IMPORTED, 0, 0);
    RunFor(1000);
    EXPECT_TRUE(ReportRecorder::Take().empty());

    host.deviceListReady = true;
    std::vector<std::vector<int>> perCycle;
    for (int i = 0; i < 5; ++i) {
        // RunCycle returns true when it took a command, even one without effect. The empty lists
        // come from task 99, which does not exist, and from type 102; each still uses up a cycle.
        // The sixth call finds the queue empty and returns false.
        EXPECT_TRUE(engine.RunCycle());
        perCycle.push_back(ReportRecorder::Codes(ReportRecorder::Take()));
    }
    EXPECT_EQ(perCycle, (std::vector<std::vector<int>>{{1549}, {}, {1550}, {}, {1550}}));
    EXPECT_FALSE(engine.RunCycle());
}

TEST_F(AlarmEngineCore, ShowCommandReportsTheTaskAndItsFlag)
{
    engine.SetTasks({{42, Task(42, L"gate", {})}});
    engine.PostCommand(ALARM_CMD_TASK_SHOW, 42, 1);
    Cycles();
    const auto reports = ReportRecorder::Take();
    ASSERT_EQ(reports.size(), 1u);
    // The report carries the task's id in value and the new flag in channel.
    EXPECT_EQ(reports[0].record.value, 42);
    EXPECT_EQ(reports[0].record.channel, 1);
    AlarmTaskMap tasks;
    engine.GetTasks(tasks);
    EXPECT_EQ(tasks.at(42).show, 1);
}

TEST_F(AlarmEngineCore, BurstOfChangesGivesOneSaveFiveSecondsAfterTheLast)
{
    engine.SetTasks({{42, Task(42, L"gate", {})}});
    engine.PostCommand(ALARM_CMD_TASK_SHOW, 42, 1);
    RunFor(3000);
    engine.PostCommand(ALARM_CMD_TASK_SHOW, 42, 0);
    engine.PostCommand(ALARM_CMD_TASK_SHOW, 99, 1);  // names no task: marks nothing
    // The second change is taken 3000 ms after the first, so the save is due at 8000 ms. The
    // cycles of this run end at 7990; the next run has one at 7995 and one at 8000, and the latter
    // saves.
    RunFor(4995);
    EXPECT_FALSE(TreeExists());
    RunFor(10);
    ASSERT_TRUE(TreeExists());
    RemoveTree();
    RunFor(20000);
    EXPECT_FALSE(TreeExists());
    // One report for each change of task 42. Task 99 gives none, and the delayed save does not
    // report either.
    EXPECT_EQ(ReportRecorder::Codes(ReportRecorder::Take()), (std::vector<int>{1549, 1549}));
}

// The worker saves while the GUI thread keeps changing running states; whatever the interleaving,
// the tree on disk ends with the last state.
TEST_F(AlarmEngineCore, ChangesMadeDuringASaveAreSavedToo)
{
    // Start gives the engine its own thread, so from here the saves really do run against the
    // changes of the other thread.
    engine.Start(folder.Wide("Alarm/").c_str(), &ReportRecorder::Notify);
    std::atomic<bool> done{false};
    std::thread gui([&] {
        for (int i = 0; i < 200; ++i)
            engine.DefendChannel("cam", 1, 3, 3, i % 2, true);
        engine.DefendChannel("cam", 1, 3, 3, 1, true);
        done = true;
    });
    // The worker sleeps on the virtual clock, so the clock has to move while the other thread
    // works, or no save would fall among the changes.
    ASSERT_TRUE(PlatformClock::AdvanceUntil([&] { return done.load(); }, 5, 60000));
    gui.join();
    // Six more seconds carry the clock past the delay of the last change before the engine is
    // stopped.
    PlatformClock::RunFor(6000, 5);
    StopEngine();
    AlarmLists saved;
    ASSERT_NO_FATAL_FAILURE(LoadSavedTree(saved));
    // All 201 calls name the same source, so they must end as one record, holding the kind of the
    // last call, which armed code 3.
    ASSERT_EQ(saved.tasks.at(ALARM_TREE_TASK_ID).channels.size(), 1u);
    EXPECT_EQ(saved.tasks.at(ALARM_TREE_TASK_ID).channels[0].alarmtype, ALARM_MASK_DETECT);
}

// The worker of an idle program: no wake-ups while nothing happens, yet posts, saves and plan
// windows are on time.
TEST_F(AlarmEngineCore, AnIdleWorkerSleepsUntilWorkIsDueAndDoesItOnTime)
{
    engine.SetTasks({{5, Task(5, L"day", {})}});
    engine.SetPlans(DayPlan(1));  // the clock starts at 07:59
    engine.Start(folder.Wide("Alarm/").c_str(), &ReportRecorder::Notify);

    // A post is taken without the clock moving.
    engine.PostCommand(ALARM_CMD_TASK_SHOW, 5, 1);
    PlatformClock::Settle();
    EXPECT_EQ(ReportRecorder::Codes(ReportRecorder::Take()), std::vector<int>{1549});

    // Its change is saved five seconds later, to the cycle.
    const int asked = host.readyAsked.load();
    // The post was handled with the clock standing still, so the save is due 5000 ms from here.
    // The first run stops 10 ms short of that and the second goes past it.
    PlatformClock::RunFor(4990, 5);
    EXPECT_FALSE(TreeExists());
    PlatformClock::RunFor(20, 5);
    EXPECT_TRUE(TreeExists());

    // The plan's window opens at 08:00:00: the task runs within the second, though the worker
    // has woken only about once a second (every 5 ms cycle would be 11,000 wake-ups).
    auto used = [&] {
        AlarmTaskMap tasks;
        engine.GetTasks(tasks);
        return tasks.at(5).used;
    };
    // The clock stands at 07:59:05.010, about 55 seconds before the window opens, so 70 seconds
    // are enough.
    ASSERT_TRUE(PlatformClock::AdvanceUntil([&] { return used() == 1; }, 5, 70000));
    const std::int64_t opened = PlatformClock::NowUnixMs() - LocalSeconds(2024, 3, 5, 8, 0, 0) * 1000;
    // A negative value would mean that the task started before its window. The upper limit is one
    // second between wake-ups plus one 5 ms step of the clock.
    EXPECT_GE(opened, 0);
    EXPECT_LE(opened, 1005);
    // About 60 virtual seconds have passed since the count was read, so one wake-up a second gives
    // about 60. The limit of 80 leaves room for the cycles of the save and the window.
    EXPECT_LE(host.readyAsked.load() - asked, 80) << "cycles while idle";
    StopEngine();
}

// With no plan in use nothing is timed: the idle worker sleeps until something wakes it, and a
// plan put to use later is followed from then on.
TEST_F(AlarmEngineCore, WithNoPlanInUseTheIdleWorkerWakesOnlyWhenWoken)
{
    engine.SetTasks({{5, Task(5, L"day", {})}});
    engine.SetPlans(DayPlan(0));
    engine.Start(folder.Wide("Alarm/").c_str(), &ReportRecorder::Notify);
    // The cycles that follow the start must be over before the count is read, or they would look
    // like wake-ups of an idle worker.
    PlatformClock::Settle();

    // 07:59 to past 08:01: the plan not in use opens no window and costs no cycle.
    const int asked = host.readyAsked.load();
    PlatformClock::RunFor(130000, 50);
    EXPECT_EQ(host.readyAsked.load() - asked, 0) << "cycles while idle with no plan in use";
    auto used = [&] {
        AlarmTaskMap tasks;
        engine.GetTasks(tasks);
        return tasks.at(5).used;
    };
    EXPECT_EQ(used(), 0);

    // A post still runs at once.
    engine.PostCommand(ALARM_CMD_TASK_SHOW, 5, 1);
    PlatformClock::Settle();
    EXPECT_EQ(ReportRecorder::Codes(ReportRecorder::Take()), std::vector<int>{1549});

    // Put to use inside its window, the plan runs its task within the second.
    engine.SetPlans(DayPlan(1));
    // The sleeping worker has no time to wait for, so SetPlans itself has to wake it. The clock
    // already stands past 08:01, inside the window, and the task must start without waiting for an
    // edge.
    ASSERT_TRUE(PlatformClock::AdvanceUntil([&] { return used() == 1; }, 5, 1005));
    StopEngine();
}

TEST_F(AlarmEngineCore, StoppingEndsWithExactlyOneTreeSave)
{
    engine.Start(folder.Wide("Alarm/").c_str(), &ReportRecorder::Notify);
    engine.PostCommand(ALARM_CMD_PACKAGE_IMPORTED, 0, 0);
    // The condition takes the reports out as it looks, so the import's own report is gone before
    // the final check.
    ASSERT_TRUE(PlatformClock::AdvanceUntil([] { return !ReportRecorder::Take().empty(); }, 5, 1000));
    EXPECT_FALSE(TreeExists());
    StopEngine();
    EXPECT_TRUE(TreeExists());
    // A single saved report shows that stopping saved once. The import had left no file, so the
    // tree found above comes from the stop.
    EXPECT_EQ(ReportRecorder::Codes(ReportRecorder::Take()), std::vector<int>{LOGIC_CMD_ALARM_TASKS_SAVED});
}

TEST_F(AlarmEngineCore, SaveCommandsReportInTheirOrder)
{
    AlarmPlanMap plans;
    plans[1].id = 1;
    // One entry carries an outdated name and the other names a task that is not in the list. The
    // saves must correct the first and drop the second, which is checked after the loop.
    plans[1].entries = {Task(5, L"old name", {}), Task(6, L"gone", {})};
    engine.SetTasks({{5, Task(5, L"new name", {})}});
    engine.SetPlans(plans);
    struct Case {
        std::int32_t type;
        std::int32_t a;
        std::vector<int> reports;
    } cases[] = {
        {ALARM_CMD_SAVE_TASKS, 0, {1541, 1526}},
        {ALARM_CMD_SAVE_TASKS_AND_PLANS, 0, {1548, 1547}},
        {ALARM_CMD_SAVE_GLOBALS, 0, {1528}},
        {ALARM_CMD_SAVE_RELATES, 0, {1531}},
        {ALARM_CMD_SAVE_PLANS, 0, {1541}},
        {ALARM_CMD_SAVE_PLANS_QUIET, 0, {1548}},
        {ALARM_CMD_SAVE_TREE, ALARM_TREE_SAVE_DEFERRED, {}},
        {ALARM_CMD_SAVE_TREE, ALARM_TREE_SAVE_TASKS, {1526}},
        {ALARM_CMD_SAVE_TREE, ALARM_TREE_SAVE_PLANS, {1541}},
        {ALARM_CMD_SAVE_TREE, ALARM_TREE_SAVE_GLOBALS, {1528}},
        {ALARM_CMD_SAVE_TREE, ALARM_TREE_SAVE_RELATES, {1531}},
    };
    // The cases share one engine and run in the order given. The clock does not move between them,
    // so the deferred save cannot come due inside a later case.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type * 10 + c.a);
        engine.PostCommand(c.type, c.a, 0);
        Cycles();
        // Saving tasks also reports the plans, and before the tasks: 1541 and then 1526. The quiet
        // plan save answers with 1548 instead of 1541, and the deferred tree save sends nothing.
        EXPECT_EQ(ReportRecorder::Codes(ReportRecorder::Take()), c.reports);
    }
    AlarmPlanMap synced;
    engine.GetPlans(synced);
    ASSERT_EQ(synced.at(1).entries.size(), 1u);
    EXPECT_STREQ(synced.at(1).entries[0].name, L"new name");
    for (const char* name : {"10.0.0.1-admin.velaa", "10.0.0.1-admin-plan.velaa", "10.0.0.1-admin-global.velaa",
                             "10.0.0.1-admin-Relation.velaa", "10.0.0.1-admin.valarm"})
        EXPECT_TRUE(std::filesystem::exists(folder.root / "Alarm" / name)) << name;
}

TEST_F(AlarmEngineCore, BinaryFilesLoadBackAndTheTaskLoadRearms)
{
    engine.SetTasks({{5, Task(5, L"five", {Source(1, "cam", 2, 3, ALARM_MASK_DETECT)}, 1)}});
    engine.PostCommand(ALARM_CMD_SAVE_TASKS, 0, 0);
    Cycles();
    // The list is emptied and the reports of the save are dropped, so whatever shows up below can
    // only come from the file.
    engine.SetTasks({});
    ReportRecorder::Take();
    engine.PostCommand(ALARM_CMD_LOAD_TASKS, 0, 0);
    // The second cycle leaves room for the rearm that follows the load, seen as 1527 and 1538.
    Cycles(2);
    EXPECT_EQ(ReportRecorder::Codes(ReportRecorder::Take()), (std::vector<int>{1525, 1527, 1538}));
    AlarmTaskMap tasks;
    engine.GetTasks(tasks);
    ASSERT_EQ(tasks.count(5), 1u);
    // The request proves that the used flag went through the file as well, since rearming passes
    // over stopped tasks.
    EXPECT_EQ(Arming(), std::vector<std::string>{"cam/2/3/1/1"});

    // A missing file is created empty, read as nothing, and the lists stay.
    engine.SetConfigName(L"other");
    engine.PostCommand(ALARM_CMD_LOAD_TASKS, 0, 0);
    Cycles(2);
    // Only the load itself reports here: having read nothing, it does not ask for a rearm.
    EXPECT_EQ(ReportRecorder::Codes(ReportRecorder::Take()), std::vector<int>{1525});
    engine.GetTasks(tasks);
    EXPECT_EQ(tasks.count(5), 1u);
    EXPECT_TRUE(std::filesystem::exists(folder.root / "Alarm" / "other.velaa"));
}

TEST_F(AlarmEngineCore, WithoutAConfigurationNameOnlyTheBinaryFilesAreWritten)
{
    // A null name acts as an empty one. The tree commands then neither write nor report, while the
    // binary file gets just its suffix as a name.
    engine.SetConfigName(nullptr);
    engine.PostCommand(ALARM_CMD_SAVE_TREE, ALARM_TREE_SAVE_TASKS, 0);
    engine.PostCommand(ALARM_CMD_SAVE_GLOBALS, 0, 0);
    engine.PostCommand(ALARM_CMD_LOAD_TREE, 0, 0);
    Cycles(3);
    EXPECT_EQ(ReportRecorder::Codes(ReportRecorder::Take()), std::vector<int>{1528});
    EXPECT_TRUE(std::filesystem::exists(folder.root / "Alarm" / "-global.velaa"));
    EXPECT_EQ(folder.Files().size(), 1u);
}

TEST_F(AlarmEngineCore, AccessorsNeverHandOutOrOverwriteTheAlarmTreeTask)
{
    // Recording a channel creates the tree task, so the engine already holds one when the false
    // copy arrives.
    engine.DefendChannel("cam", 1, 3, 3, 1, true);
    AlarmTaskMap incoming{{1, Task(1, L"one", {})}, {ALARM_TREE_TASK_ID, Task(ALARM_TREE_TASK_ID, L"fake", {})}};
    engine.SetTasks(incoming);
    AlarmTaskMap out;
    engine.GetTasks(out);
    EXPECT_EQ(out.size(), 1u);
    EXPECT_EQ(out.count(ALARM_TREE_TASK_ID), 0u);

    engine.PostCommand(ALARM_CMD_SAVE_TREE, ALARM_TREE_SAVE_TASKS, 0);
    Cycles();
    AlarmLists saved;
    ASSERT_NO_FATAL_FAILURE(LoadSavedTree(saved));
    // The engine's own name and the recorded channel are still there, so SetTasks passed over the
    // incoming record with the reserved id.
    EXPECT_STREQ(saved.tasks.at(ALARM_TREE_TASK_ID).name, L"ALARMTREETASK");
    EXPECT_EQ(saved.tasks.at(ALARM_TREE_TASK_ID).channels.size(), 1u);

    // Loading a tree without task 1000 removes it.
    saved.tasks.erase(ALARM_TREE_TASK_ID);
    // The file is rewritten without the engine, so the load meets a tree that lacks the task while
    // memory still holds it.
    ASSERT_NO_FATAL_FAILURE(SaveTree(saved));
    engine.PostCommand(ALARM_CMD_LOAD_TREE, 0, 0);
    Cycles(2);
    EXPECT_EQ(ReportRecorder::Codes(ReportRecorder::Take()), (std::vector<int>{1526, 1525, 1527, 1538}));
    // The false at the end keeps this call from recording the source, which would create the tree
    // task again and spoil the check.
    engine.DefendChannel("x", 1, 3, 3, 0, false);
    engine.PostCommand(ALARM_CMD_SAVE_TREE, ALARM_TREE_SAVE_TASKS, 0);
    Cycles();
    ASSERT_NO_FATAL_FAILURE(LoadSavedTree(saved));
    EXPECT_EQ(saved.tasks.count(ALARM_TREE_TASK_ID), 0u);
}

// The alarm centre asks for one record per alarm: it gets a copy of the first that matches, and
// writes back only the record it changed, wherever it stands in the list.
TEST_F(AlarmEngineCore, OneRecordLookUpsCopyTheFirstMatchAndReplaceOnlyThatRecord)
{
    auto global = [](std::int32_t type, std::int32_t switches) {
        tagAlarmGlobal record;
        record.alarmtype = type;
        record.switchBits = switches;
        return record;
    };
    // Two records share type 3, with the switches 1 and 9, so the look-up has to return the one
    // with 1.
    engine.SetGlobals({global(3, 1), global(-1, 5), global(3, 9)});
    tagAlarmGlobal found;
    ASSERT_TRUE(engine.FindGlobal(3, found));
    EXPECT_EQ(found.switchBits, 1);
    EXPECT_FALSE(engine.FindGlobal(4, found));

    tagAlarmGlobal wall;
    ASSERT_TRUE(engine.FindGlobal(-1, wall));
    wall.switchBits = 7;
    wall.tvs.resize(2);
    EXPECT_TRUE(engine.FindGlobal(-1, found) && found.switchBits == 5 && found.tvs.empty()) << "a copy, not the record";
    EXPECT_TRUE(engine.ReplaceGlobal(wall));
    // A type that is not in the list is refused rather than appended, so the list keeps its three
    // records.
    EXPECT_FALSE(engine.ReplaceGlobal(global(4, 2)));
    AlarmGlobalList globals;
    engine.GetGlobals(globals);
    ASSERT_EQ(globals.size(), 3u);
    // Only the middle record went from 5 to 7; both neighbours of type 3 are as they were.
    EXPECT_EQ(std::vector<std::int32_t>({globals[0].switchBits, globals[1].switchBits, globals[2].switchBits}),
              std::vector<std::int32_t>({1, 7, 9}));
    EXPECT_EQ(globals[1].tvs.size(), 2u);

    auto relate = [](std::int32_t id, const char* source, std::int32_t type) {
        tagAlarmRelate record;
        record.id = id;
        std::snprintf(record.devid, sizeof record.devid, "%s", source);
        record.alarmtype = type;
        return record;
    };
    // RelatesLocked hands out the engine's own list, so it is used only between LockConfig and
    // UnlockConfig.
    engine.LockConfig();
    engine.RelatesLocked() = {relate(1, "gate", 1), relate(2, "yard", 3), relate(3, "yard", 3)};
    engine.UnlockConfig();
    tagAlarmRelate match;
    ASSERT_TRUE(engine.FindRelate(
        [](const tagAlarmRelate& candidate) { return SameId(candidate.devid, "yard") && candidate.alarmtype == 3; },
        match));
    // Records 2 and 3 both match, and the one that stands first wins.
    EXPECT_EQ(match.id, 2);
    EXPECT_FALSE(engine.FindRelate([](const tagAlarmRelate& candidate) { return candidate.alarmtype == 4; }, match));
}

// A tree that exists but does not load must neither be replaced by another login's lists nor be
// overwritten by the next save.
TEST_F(AlarmEngineCore, UnreadableTreeKeepsTheListsAndIsNeverSavedOver)
{
    engine.SetTasks({{1, Task(1, L"mine", {})}});
    std::filesystem::create_directories(folder.root / "Alarm");
    // The XML stops inside an attribute, so the file exists but cannot be parsed.
    const std::string damaged = "<Alarm><Task id='1' name='half";
    folder.Write("Alarm/10.0.0.1-admin.valarm", damaged);
    engine.PostCommand(ALARM_CMD_LOAD_TREE, 0, 0);
    Cycles();
    auto reports = ReportRecorder::Take();
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].code, LOGIC_CMD_ALARM_TREE_LOADED);
    // The load report carries the result in channel, and LastTreeLoadResult keeps the same number
    // for later callers.
    EXPECT_EQ(reports[0].record.channel, -102);
    EXPECT_EQ(engine.LastTreeLoadResult(), -102);
    AlarmTaskMap tasks;
    engine.GetTasks(tasks);
    EXPECT_EQ(tasks.count(1), 1u);

    // The change makes a delayed save due within the six seconds, and the final save comes on top.
    // Both ways of saving must leave the file byte for byte as it was.
    engine.PostCommand(ALARM_CMD_TASK_SHOW, 1, 1);
    RunFor(6000);
    engine.RunFinalSave();
    EXPECT_EQ(folder.Read("Alarm/10.0.0.1-admin.valarm"), damaged);
    reports = ReportRecorder::Take();
    ASSERT_FALSE(reports.empty());
    EXPECT_EQ(reports.back().code, LOGIC_CMD_ALARM_TASKS_SAVED);
    // A refused save still reports, with -1 in channel, so the caller learns that nothing was
    // written.
    EXPECT_EQ(reports.back().record.channel, -1);

    // Once the user has repaired the file it loads, and saves go to it again.
    CAlarmXmlFile repaired;
    // This file is written without the engine, as a repair from outside would be. After the load
    // its lists replace the old ones: task 2 is there and task 1 is gone.
    repaired.SetLists({{2, Task(2, L"repaired", {})}}, {}, {}, {});
    ASSERT_EQ(repaired.Save(folder.Native("Alarm/10.0.0.1-admin.valarm").c_str()), 0);
    engine.PostCommand(ALARM_CMD_LOAD_TREE, 0, 0);
    Cycles();
    engine.GetTasks(tasks);
    EXPECT_EQ(tasks.count(2), 1u);
    EXPECT_EQ(tasks.count(1), 0u);
}

TEST_F(AlarmEngineCore, ALoginWithoutATreeStartsEmpty)
{
    engine.SetTasks({{1, Task(1, L"previous login", {})}});
    engine.PostCommand(ALARM_CMD_SAVE_TREE, ALARM_TREE_SAVE_TASKS, 0);
    Cycles();
    // The new name has no tree on disk. Unlike a damaged tree, which keeps the lists, a missing
    // one empties them, so the tasks of one login do not pass to the next.
    engine.SetConfigName(L"10.0.0.1-guest");
    engine.PostCommand(ALARM_CMD_LOAD_TREE, 0, 0);
    Cycles();
    AlarmTaskMap tasks;
    engine.GetTasks(tasks);
    EXPECT_TRUE(tasks.empty());
}

}  // namespace
