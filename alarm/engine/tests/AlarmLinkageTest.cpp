/*
 * Posts alarm items to the engine and checks what its relations and global settings make of them:
 * jobs, device commands and reports. A test sets relations and globals first, posts an item and
 * lets the engine run, then reads engine.Jobs(), the commands collected by host.corvex and the
 * reports held by ReportRecorder. Take empties the recorder, so it is also called just to drop
 * reports before the next step. Two tests start the engine's own worker and advance the platform
 * clock; the other fixture tests step the engine with Cycles and RunFor.
 */
#include <atomic>
#include <thread>

#include "win/Files.h"
#include "win/Threads.h"
#include "win/Utf.h"

#include "AlarmEngineFixture.h"

namespace {

class AlarmLinkage : public AlarmEngineTest {
protected:
    // For tests that step the engine themselves: the cycles after the post let the checks that
    // follow see the result. Tests that call engine.Start post directly and advance the clock
    // instead.
    void Alarmed(const tagAlarmCmd& item)
    {
        engine.PostAlarmItem(item);
        Cycles();
    }

    // An external alarm of "dev" records camera "plan" 2, which is already recording by its plan, so
    // that its linkage restarts the recording; more relations may come beside it.
    void ArmRecordingRestart(std::vector<tagAlarmRelate> others = {})
    {
        // The restarting relation goes in front of whatever the caller passes.
        others.insert(others.begin(), Relate("dev", 2, 4, 4, 0, {Camera(1, "plan", 2, "", RELATE_CAMERA_RECORD)}));
        SetRelates(others);
        tagAlarmGlobal external = Global(4, GLOBAL_SWITCH_RECORD);
        external.Record = {2, 3, 0};
        engine.SetGlobals({external});
        host.alarmRecordTime = 1;
        // This state is what forces the restart: a channel already recording with type 2 gets a
        // stop, a pause and a new start, while an idle one gets only a start. The key below must
        // match the camera's device id and channel in the relation.
        LogicChannelStatus planned{};
        planned.recording = 1;
        planned.recordType = 2;
        host.statuses[{"plan", 2}] = planned;
    }
};

TEST(AlarmCodes, MapBetweenAlarmCodesAndTypeIndices)
{
    struct Case {
        int code;
        // The samples take both ends of two runs with a constant offset: 100 to 7 and 108 to 15
        // lie 93 apart, 200 to 16 and 211 to 27 lie 184 apart. Codes 2 and 4 trade places, so only
        // pairs such as 7 and 5 tell the two directions apart.
        int type;
    } cases[] = {{1, 1}, {2, 4}, {3, 3}, {4, 2}, {7, 5}, {100, 7}, {108, 15}, {200, 16}, {211, 27}, {300, 28}, {401, 31}};
    for (const Case& c : cases) {
        EXPECT_EQ(AlarmCodeToAlarmType(c.code), c.type) << c.code;
        EXPECT_EQ(AlarmTypeToAlarmCode(c.type), c.code) << c.type;
    }
    // The two directions fail differently: a code without an index gives -1, an index without a
    // code gives 0.
    EXPECT_EQ(AlarmCodeToAlarmType(5), -1);
    EXPECT_EQ(AlarmCodeToAlarmType(0), -1);
    EXPECT_EQ(AlarmTypeToAlarmCode(6), 0);
}

TEST_F(AlarmLinkage, SoundOnlyMakesOneJobAndNoFinalReportAndTheOutputSwitchAddsTheAlarmsOwnVideo)
{
    SetRelates({Relate("dev", 2, 3, 3, RELATE_SWITCH_SOUND)});
    tagAlarmGlobal detect = Global(3, GLOBAL_SWITCH_SOUND);
    // With this ending the sound job outlives the cycles in Alarmed, which the repeated alarm
    // below needs.
    detect.Autio = {JOB_ENDS_BY_CHOICE, JOB_CHOICE_ALARM_TIME, ""};
    engine.SetGlobals({detect});
    Alarmed(Alarm(3, 1, "dev", 2, "2024-03-05 07:59:00"));
    ASSERT_EQ(engine.Jobs().size(), 1u);
    EXPECT_EQ(engine.Jobs()[0].kind, ALARM_JOB_SOUND);
    EXPECT_EQ(engine.Jobs()[0].alarmType, 3);
    // Sound alone sends no report, so the job list is the only trace of the linkage.
    EXPECT_TRUE(ReportRecorder::Take().empty());

    // The same alarm again while its job lives: already linked.
    Alarmed(Alarm(3, 1, "dev", 2, "2024-03-05 07:59:01"));
    EXPECT_EQ(engine.Jobs().size(), 1u);
    EXPECT_TRUE(ReportRecorder::Take().empty());

    // The old job must go first, or the next alarm would count as already linked. Take then drops
    // any reports the stop has made.
    engine.PostCommand(ALARM_CMD_STOP_ALL, 0, 0);
    Cycles();
    ReportRecorder::Take();
    // The sound bit stays set, so the next alarm makes the sound job at index 0 and the video job
    // at index 1.
    detect.switchBits |= GLOBAL_SWITCH_OUTPUT;
    engine.SetGlobals({detect});
    Alarmed(Alarm(3, 1, "dev", 2, "2024-03-05 08:00:00"));
    const auto reports = ReportRecorder::Take();
    ASSERT_EQ(ReportRecorder::Codes(reports), (std::vector<int>{1536, 1552}));
    EXPECT_EQ(reports[0].value, 5);
    EXPECT_EQ(reports[0].record.value, 3);  // the alarm type index
    EXPECT_EQ(reports[1].record.value, 3);  // the alarm code again
    EXPECT_STREQ(reports[1].record.deviceId, "dev");
    EXPECT_STREQ(reports[1].record.secondText, "2024-03-05 08:00:00");
    EXPECT_EQ(reports[1].record.part1, 0);  // no camera block
    ASSERT_EQ(engine.Jobs().size(), 2u);
    EXPECT_EQ(engine.Jobs()[1].kind, ALARM_JOB_VIDEO);
    // The relation names no cameras; the output switch alone is enough for a video job with an
    // empty camera list.
    EXPECT_TRUE(engine.Jobs()[1].cameras.empty());
}

TEST_F(AlarmLinkage, RelationsAreFoundByTheRulesOfEachSourceKind)
{
    struct Case {
        const char* what;
        tagAlarmRelate relate;
        tagAlarmCmd item;
        // Key of the only global setting installed for the case. It is not simply the type index:
        // code 2 has index 4, yet the host zone needs key 6, and code 200 has index 16, yet the
        // iDms channel alarm needs key 7.
        int globalKey;
        bool linked;
    } cases[] = {
        {"disconnection ignores the channel", Relate("dvr", 0, 1, 5, RELATE_SWITCH_MAP),
         Alarm(7, 1, "dvr", 9, "n"), 5, true},
        {"disconnection of an alarm host", Relate("host", 0, 6, 5, RELATE_SWITCH_MAP),
         Alarm(7, 1, "host", 3, "n", 1, ALARM_SOURCE_HOST), 5, true},
        {"device disconnection never takes the host's relation", Relate("dvr", 0, 6, 5, RELATE_SWITCH_MAP),
         Alarm(7, 1, "dvr", 0, "n"), 5, false},
        {"host zone", Relate("host", 4, 5, 4, RELATE_SWITCH_MAP), Alarm(2, 1, "host", 4, "n", 1, ALARM_SOURCE_HOST), 6,
         true},
        {"device input never takes a zone's relation", Relate("dvr", 4, 5, 4, RELATE_SWITCH_MAP),
         Alarm(2, 1, "dvr", 4, "n"), 4, false},
        {"iDms channel alarm", Relate("idms", 2, 8, 16, RELATE_SWITCH_MAP),
         Alarm(200, 1, "idms", 2, "n", 1, ALARM_SOURCE_IDMS), 7, true},
        {"whole iDms disconnection", Relate("idms", -1, 7, 5, RELATE_SWITCH_MAP),
         Alarm(7, 1, "idms", -1, "n", 1, ALARM_SOURCE_IDMS), 5, true},
        {"ids compare exactly", Relate("DVR", 2, 3, 3, RELATE_SWITCH_MAP), Alarm(3, 1, "dvr", 2, "n"), 3, false},
        {"unknown code", Relate("dvr", 2, 3, 3, RELATE_SWITCH_MAP), Alarm(5, 1, "dvr", 2, "n"), 3, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetRelates({c.relate});
        // A global setting with the output switch only for the key the alarm must use.
        engine.SetGlobals({Global(c.globalKey, GLOBAL_SWITCH_OUTPUT)});
        Alarmed(c.item);
        const auto reports = ReportRecorder::Take();
        // The output switch accounts for one 1536 and the 1552, as in the sound test; the
        // relation's map switch adds the other 1536. Without a matching relation the output switch
        // sends nothing, even though its global setting is there.
        if (c.linked)
            EXPECT_EQ(ReportRecorder::Codes(reports), (std::vector<int>{1536, 1536, 1552}));
        else
            EXPECT_TRUE(reports.empty());
        engine.PostCommand(ALARM_CMD_STOP_ALL, 0, 0);
        // The second stop names the linked alarm's type index. Unlinked cases pass 0, which also
        // keeps the -1 that code 5 converts to out of the command.
        engine.PostCommand(ALARM_CMD_STOP_ALL, c.linked ? AlarmCodeToAlarmType(c.item.a) : 0, 0);
        Cycles(2);
        ReportRecorder::Take();
        // iDms jobs are not stopped by the stop-all command; end them by their alarm.
        tagAlarmCmd ended = c.item;
        ended.b = ALARM_STATE_ENDED;
        Alarmed(ended);
        ReportRecorder::Take();
        // ASSERT leaves the whole test and not just this case, since a job left over would change
        // what the following cases see.
        ASSERT_TRUE(engine.Jobs().empty());
    }
}

TEST_F(AlarmLinkage, LinkedCamerasMoveToPresetsShowInThePanesAndSwitchTheirOutputs)
{
    // The cameras differ in both respects under test: cam-a has preset 5 and the light flag, cam-b
    // has the preset text "none" and no flag. So one preset command and one output command are
    // expected, but two camera reports.
    SetRelates({Relate("dev", 2, 3, 3, 0,
                       {Camera(11, "cam-a", 1, "5", RELATE_CAMERA_LIGHT), Camera(12, "cam-b", 3, "none", 0)})});
    tagAlarmGlobal detect = Global(3, GLOBAL_SWITCH_VIDEO | GLOBAL_SWITCH_ASSISTANT);
    // Different times let the two endings be told apart: the video stops after 20 s while the
    // outputs stay on until 30 s.
    detect.Video = {JOB_ENDS_BY_SECONDS, 20, 0};
    detect.Assistant = {JOB_ENDS_BY_SECONDS, 30, 0};
    engine.SetGlobals({detect});
    tagAlarmCmd item = Alarm(3, 1, "dev", 2, "2024-03-05 07:59:00");
    // Shows which report carries the item's own third text: the closing 1545 does, while the
    // camera reports hold the alarm time there.
    CopyFixedText(item.thirdText, "marker");
    Alarmed(item);

    const auto presets = host.corvex.Posted(LOGIC_CMD_PTZ_EXTENDED);
    ASSERT_EQ(presets.size(), 1u);
    EXPECT_EQ(presets[0].value, 1);
    EXPECT_EQ(presets[0].channel, 1);
    EXPECT_EQ(presets[0].wide32, 5);
    EXPECT_STREQ(presets[0].deviceId, "cam-a");
    const auto outputs = host.corvex.Posted(LOGIC_CMD_SWITCH_OUTPUT);
    ASSERT_EQ(outputs.size(), 1u);
    EXPECT_EQ(outputs[0].value, 1);
    EXPECT_EQ(outputs[0].channel, 1);
    EXPECT_EQ(outputs[0].wide32, 1);
    EXPECT_EQ(outputs[0].wide40, 0);

    const auto reports = ReportRecorder::Take();
    // One 1536 for each linked camera, in relation order, then one closing report for the alarm as
    // a whole.
    ASSERT_EQ(ReportRecorder::Codes(reports), (std::vector<int>{1536, 1536, 1545}));
    const LogicCommand& first = reports[0].record;
    EXPECT_EQ(first.value, 3);
    EXPECT_EQ(first.channel, 2);
    EXPECT_EQ(first.part1, 5);   // preset
    EXPECT_EQ(first.part2, 1);   // alarm source kind
    EXPECT_EQ(first.word24, 11); // camera id
    EXPECT_EQ(first.wide32, 2);  // alarm channel
    EXPECT_EQ(first.wide40, 1);  // camera channel
    EXPECT_STREQ(first.deviceId, "dev");
    EXPECT_STREQ(first.secondText, "cam-a");
    EXPECT_STREQ(first.thirdText, "2024-03-05 07:59:00");
    EXPECT_EQ(reports[1].record.part1, 0);  // "none" is no preset
    EXPECT_STREQ(reports[2].record.thirdText, "marker");
    EXPECT_EQ(reports[2].record.part1, 0);

    // 20 s later the video ends by time and reports; 30 s the outputs switch off.
    RunFor(19995);
    EXPECT_TRUE(ReportRecorder::Take().empty());
    RunFor(10);
    auto done = ReportRecorder::Take();
    ASSERT_EQ(ReportRecorder::Codes(done), std::vector<int>{1551});
    EXPECT_EQ(done[0].value, ALARM_JOB_VIDEO);
    EXPECT_EQ(done[0].record.part2, ALARM_MODE_DEVICE);
    RunFor(10000);
    // Unlike Take, Posted keeps earlier commands, so the switch-on is still at index 0 and the
    // switch-off is the second entry.
    const auto off = host.corvex.Posted(LOGIC_CMD_SWITCH_OUTPUT);
    ASSERT_EQ(off.size(), 2u);
    EXPECT_EQ(off[1].value, 0);
    EXPECT_TRUE(engine.Jobs().empty());
}

TEST_F(AlarmLinkage, RecordCamerasStartAlarmRecordingsByTheChannelsState)
{
    // One camera for each channel state: idle, recording with type 2, recording with type 3, and a
    // last one without the record flag, which must get no command at all.
    tagAlarmRelate relate = Relate("dev", 2, 4, 4, 0,
                                   {Camera(1, "idle", 1, "", RELATE_CAMERA_RECORD), Camera(2, "plan", 2, "", RELATE_CAMERA_RECORD),
                                    Camera(3, "timed", 3, "", RELATE_CAMERA_RECORD), Camera(4, "plain", 4, "", 0)});
    SetRelates({relate});
    tagAlarmGlobal external = Global(4, GLOBAL_SWITCH_RECORD);
    external.Record = {2, 3, 0};
    engine.SetGlobals({external});
    host.alarmRecordTime = 1;
    LogicChannelStatus idle{};
    LogicChannelStatus planned{};
    planned.recording = 1;
    planned.recordType = 2;
    // One hour before the clock's 07:59:00, in seconds. The stop command must therefore name a
    // file of 06_59_00, the one being recorded, while the start for the idle camera names a new
    // file of 07_59_00.
    planned.fileStart = PlatformClock::NowUnixMs() / 1000 - 3600;
    LogicChannelStatus timed{};
    timed.recording = 1;
    timed.recordType = 3;
    host.statuses[{"idle", 1}] = idle;
    host.statuses[{"plan", 2}] = planned;
    host.statuses[{"timed", 3}] = timed;

    Alarmed(Alarm(2, 1, "dev", 2, "n"));
    // The planned recording's stop goes out at once; its new start waits 2 s on the clock, and
    // the cameras after it wait behind it.
    EXPECT_EQ(host.corvex.Posted(LOGIC_CMD_STOP_PLAN_RECORD).size(), 1u);
    EXPECT_EQ(host.corvex.Posted(LOGIC_CMD_START_PLAN_RECORD).size(), 1u);
    // The idle camera raised and lowered the flag; the planned one has raised it and keeps it up
    // for the whole pause.
    EXPECT_EQ(host.editingChanges, (std::vector<bool>{true, false, true}));
    RunFor(2000);
    EXPECT_EQ(host.corvex.Posted(LOGIC_CMD_START_PLAN_RECORD).size(), 1u);
    // At the 2 s mark the second start is still unsent. These cycles send it, stamped 07:59:02,
    // and go on to the cameras that waited behind it.
    Cycles();

    // The record type is asked for once, with type index 4 for the posted code 2, and not once for
    // each camera.
    EXPECT_EQ(host.recordTypesAsked, std::vector<int>{4});
    const auto starts = host.corvex.Posted(LOGIC_CMD_START_PLAN_RECORD);
    const auto stops = host.corvex.Posted(LOGIC_CMD_STOP_PLAN_RECORD);
    ASSERT_EQ(starts.size(), 2u);
    ASSERT_EQ(stops.size(), 1u);
    EXPECT_STREQ(starts[0].deviceId, "idle");
    EXPECT_EQ(starts[0].value, 1);
    EXPECT_EQ(starts[0].channel, 4);  // an external alarm records as kind 4
    EXPECT_EQ(starts[0].wide40, 3);
    EXPECT_STREQ(starts[0].secondText, "manual\\idle\\1\\2024_03_05_07_59_00.dav");
    EXPECT_STREQ(starts[0].thirdText, "2024-03-05 07:59:00");
    EXPECT_STREQ(stops[0].deviceId, "plan");
    EXPECT_EQ(stops[0].channel, 2);
    EXPECT_EQ(stops[0].wide40, 15);
    EXPECT_STREQ(stops[0].secondText, "manual\\plan\\2\\2024_03_05_06_59_00.dav");
    EXPECT_STREQ(starts[1].deviceId, "plan");
    EXPECT_STREQ(starts[1].thirdText, "2024-03-05 07:59:02");
    // The record-plan flag went up and down around each recording camera.
    EXPECT_EQ(host.editingChanges, (std::vector<bool>{true, false, true, false, true, false}));
    EXPECT_EQ(ReportRecorder::Codes(ReportRecorder::Take()), std::vector<int>{});
}

TEST_F(AlarmLinkage, AnAlarmOfAnotherSourceIsLinkedAtOnceDuringARecordingRestart)
{
    // The second relation belongs to another device and has only the map switch, so its one report
    // cannot be confused with the restart.
    ArmRecordingRestart({Relate("gate", 1, 3, 3, RELATE_SWITCH_MAP)});

    // The engine's own worker, as in the program: the clock moves only while the test advances it.
    engine.Start(nullptr, &ReportRecorder::Notify);
    engine.PostAlarmItem(Alarm(2, 1, "dev", 2, "n"));
    ASSERT_TRUE(
        PlatformClock::AdvanceUntil([&] { return !host.corvex.Posted(LOGIC_CMD_STOP_PLAN_RECORD).empty(); }, 5, 1000));
    // Later checks measure from here with unsigned differences, which stay right even if the tick
    // count wraps.
    const DWORD stopped = GetTickCount();

    std::vector<SentReport> reports;
    engine.PostAlarmItem(Alarm(3, 1, "gate", 1, "m"));
    ASSERT_TRUE(PlatformClock::AdvanceUntil(
        [&] {
            // Each Take empties the recorder, so the polls have to collect what they get;
            // otherwise the report that ends the wait would be gone before the checks below.
            for (const SentReport& report : ReportRecorder::Take())
                reports.push_back(report);
            return !reports.empty();
        },
        5, 5000));
    // Less than 2 s since the stop and no start yet: the other alarm was linked inside the pause
    // and not after it.
    EXPECT_LT(GetTickCount() - stopped, 2000u);
    EXPECT_TRUE(host.corvex.Posted(LOGIC_CMD_START_PLAN_RECORD).empty());
    ASSERT_EQ(ReportRecorder::Codes(reports), std::vector<int>{LOGIC_CMD_ALARM_EVENT});
    EXPECT_EQ(reports[0].value, ALARM_EVENT_MAP);
    EXPECT_STREQ(reports[0].record.deviceId, "gate");

    // The restart still ends with its start, 2 s after the stop.
    ASSERT_TRUE(
        PlatformClock::AdvanceUntil([&] { return !host.corvex.Posted(LOGIC_CMD_START_PLAN_RECORD).empty(); }, 5, 5000));
    EXPECT_GE(GetTickCount() - stopped, 2000u);
    EXPECT_STREQ(host.corvex.Posted(LOGIC_CMD_START_PLAN_RECORD)[0].deviceId, "plan");
}

TEST_F(AlarmLinkage, StoppingTheEngineDuringARecordingRestartStillSendsTheStartAfterThePause)
{
    ArmRecordingRestart();

    engine.Start(nullptr, &ReportRecorder::Notify);
    engine.PostAlarmItem(Alarm(2, 1, "dev", 2, "n"));
    ASSERT_TRUE(
        PlatformClock::AdvanceUntil([&] { return !host.corvex.Posted(LOGIC_CMD_STOP_PLAN_RECORD).empty(); }, 5, 1000));
    const DWORD stopped = GetTickCount();
    // The test advances nothing itself after this call, so the pause has to pass, and the start
    // has to go out, before StopEngine returns.
    StopEngine();

    const auto starts = host.corvex.Posted(LOGIC_CMD_START_PLAN_RECORD);
    ASSERT_EQ(starts.size(), 1u);
    EXPECT_STREQ(starts[0].deviceId, "plan");
    EXPECT_GE(GetTickCount() - stopped, 2000u);
    // The flag is lowered again too; a stop in the middle of the pause must not leave it raised.
    EXPECT_EQ(host.editingChanges, (std::vector<bool>{true, false}));
}

TEST_F(AlarmLinkage, ReplayMakesOneReplayVideoJobAndCarriesItsCameras)
{
    // Without relations, the cameras can only come from the block that the item carries.
    SetRelates({});
    void* block = NewMemory(3 * static_cast<int>(sizeof(tagRelateChannel)));
    auto* cameras = static_cast<tagRelateChannel*>(block);
    for (int i = 0; i < 3; ++i)
        cameras[i] = Camera(i + 1, "cam", i, "7", 0);
    // In a replay item the second number, b, goes with the length of the block: 3 here and 1 for
    // the next replay. In ordinary alarms the same field holds the alarm's state.
    tagAlarmCmd replay = Alarm(3, 3, "dev", 2, "2024-03-05 07:00:00", ALARM_MODE_REPLAY);
    replay.type = ALARM_ITEM_REPLAY;
    CopyFixedText(replay.thirdText, "Last");
    replay.list = block;
    Alarmed(replay);

    ASSERT_EQ(engine.Jobs().size(), 1u);
    EXPECT_EQ(engine.Jobs()[0].mode, ALARM_MODE_REPLAY);
    EXPECT_EQ(engine.Jobs()[0].cameras.size(), 3u);
    // Each camera has the preset text "7", so a replay moves its cameras just as a live alarm
    // does.
    EXPECT_EQ(host.corvex.Posted(LOGIC_CMD_PTZ_EXTENDED).size(), 3u);
    const auto reports = ReportRecorder::Take();
    ASSERT_EQ(ReportRecorder::Codes(reports), (std::vector<int>{1536, 1536, 1536, 1552}));
    EXPECT_EQ(reports[3].cameras.size(), 3u);
    EXPECT_EQ(reports[3].cameras[2].chlindex, 2);
    EXPECT_STREQ(reports[3].record.thirdText, "Last");

    // The next replay replaces the one-shot job and reports its end.
    tagAlarmCmd again = replay;
    // The copy above took over the block pointer as well. The first block went out with the first
    // item, so the second needs one of its own.
    again.list = NewMemory(static_cast<int>(sizeof(tagRelateChannel)));
    again.b = 1;
    Alarmed(again);
    const auto next = ReportRecorder::Take();
    // The old job's end, 1551, comes before the new replay's reports, and the count below shows
    // that the job was replaced and not joined by a second one.
    ASSERT_EQ(ReportRecorder::Codes(next), (std::vector<int>{1551, 1536, 1552}));
    EXPECT_EQ(next[0].record.part2, ALARM_MODE_REPLAY);
    EXPECT_EQ(engine.Jobs().size(), 1u);
}

}  // namespace
