/*
 * Drives the alarm engine through jobs that sound, show video, switch outputs and record, and
 * checks how each one ends: by time, by the end of its alarm, by a confirmation or by a stop
 * command. A test sets relations and globals first, then posts an alarm and runs cycles on a
 * virtual clock, because posted items take effect only in a cycle. Results are read from the
 * engine's job list, the recorded reports, the sound history and the commands posted to the fake
 * host. ReportRecorder::Take empties the record, so a call without a check discards earlier
 * reports.
 */
#include <cstdio>
#include <string>
#include <vector>

#include "AlarmEngineFixture.h"
#include "win/Utf.h"

namespace {

// A mono 16-bit PCM file at 8000 samples a second: 1600 data bytes at 16000 a second last 0.1 s.
// The size at 4 is the file length less 8, hence 36 + 1600.
std::string Wav()
{
    Bytes wav(44 + 1600);
    wav.Text(0, "RIFF").Int(4, 36 + 1600).Text(8, "WAVEfmt ").Int(16, 16).Int(20, 1, 2).Int(22, 1, 2);
    wav.Int(24, 8000).Int(28, 16000).Int(32, 2, 2).Int(34, 16, 2).Text(36, "data").Int(40, 1600);
    return wav.data;
}

class AlarmJobs : public AlarmEngineTest {
protected:
    void SetUp() override
    {
        AlarmEngineTest::SetUp();
        folder.Write("siren.wav", Wav());
        folder.Write("bell.WAV", Wav());
    }

    // The meaning of value follows options: a number of seconds with JOB_ENDS_BY_SECONDS, one of
    // the choices with JOB_ENDS_BY_CHOICE.
    tagAlarmGlobal SoundGlobal(int key, int options, int value, const char* file)
    {
        tagAlarmGlobal global = Global(key, GLOBAL_SWITCH_SOUND);
        global.Autio.nparam2 = options | 0x10000;
        global.Autio.nparam1 = value;
        CopyFixedText(global.Autio.szParam10, folder.Native(file));
        return global;
    }

    std::wstring Playing() { return PlatformSound::Current(); }
    std::wstring File(const char* name) { return folder.Wide(name); }

    // The second argument of Alarm tells the event apart in these tests: 1 starts an alarm, 2 ends
    // it and 3 confirms it.
    void Alarmed(const tagAlarmCmd& item)
    {
        engine.PostAlarmItem(item);
        Cycles();
    }
};

TEST_F(AlarmJobs, SoundForFixedSecondsPlaysFromItsFirstStepAndEndsWithoutReport)
{
    SetRelates({Relate("dev", 2, 3, 3, RELATE_SWITCH_SOUND)});
    engine.SetGlobals({SoundGlobal(3, JOB_ENDS_BY_SECONDS, 30, "siren.wav")});
    Alarmed(Alarm(3, 1, "dev", 2, "n"));
    EXPECT_EQ(Playing(), File("siren.wav"));
    const auto history = PlatformSound::History();
    ASSERT_FALSE(history.empty());
    // The loop flag matters, as the file lasts only 0.1 s but has to sound for 30 s.
    EXPECT_EQ(history[0].flags, SND_FILENAME | SND_LOOP | SND_ASYNC);
    // The two runs bracket the limit: still playing after 29990 ms, stopped by 30010 ms.
    RunFor(29990);
    EXPECT_EQ(Playing(), File("siren.wav"));
    EXPECT_EQ(engine.Jobs().size(), 1u);
    RunFor(20);
    EXPECT_EQ(Playing(), L"");
    EXPECT_TRUE(engine.Jobs().empty());
    EXPECT_TRUE(ReportRecorder::Take().empty());
    EXPECT_EQ(engine.SoundCount(), 0);
}

// Tick counts wrap after 49.7 days; a job started just before the wrap must still end on time.
TEST_F(AlarmJobs, TimeLimitsHoldAcrossTheTickCountWrap)
{
    SYSTEMTIME start{};
    start.wYear = 2024;
    start.wMonth = 3;
    start.wDay = 5;
    start.wHour = 7;
    // The wrap comes about a second after the start, so the 30 s limit falls near tick 29000 of
    // the next round. Elapsed time has to be an unsigned 32-bit difference; comparing with an
    // absolute end tick would go wrong here.
    PlatformClock::SetVirtual(start, 0xFFFFFFFFull - 1000);
    SetRelates({Relate("dev", 2, 3, 3, RELATE_SWITCH_SOUND)});
    engine.SetGlobals({SoundGlobal(3, JOB_ENDS_BY_SECONDS, 30, "siren.wav")});
    Alarmed(Alarm(3, 1, "dev", 2, "n"));
    RunFor(5000);
    EXPECT_EQ(Playing(), File("siren.wav"));
    RunFor(25010);
    EXPECT_EQ(Playing(), L"");
    EXPECT_TRUE(engine.Jobs().empty());
}

TEST_F(AlarmJobs, AlarmTimeSoundStopsAtTheAlarmsEndAndReports)
{
    SetRelates({Relate("dev", 2, 3, 3, RELATE_SWITCH_SOUND)});
    engine.SetGlobals({SoundGlobal(3, JOB_ENDS_BY_CHOICE, JOB_CHOICE_ALARM_TIME, "siren.wav")});
    Alarmed(Alarm(3, 1, "dev", 2, "n"));
    RunFor(60000);
    EXPECT_EQ(Playing(), File("siren.wav"));
    // The end carries another text than the start and still ends the job. The report below has the
    // start's "n".
    Alarmed(Alarm(3, 2, "dev", 2, "ended at"));
    EXPECT_EQ(Playing(), L"");
    const auto reports = ReportRecorder::Take();
    ASSERT_EQ(ReportRecorder::Codes(reports), std::vector<int>{1551});
    EXPECT_EQ(reports[0].value, ALARM_JOB_SOUND);
    EXPECT_EQ(reports[0].record.value, 3);
    EXPECT_EQ(reports[0].record.part2, ALARM_MODE_DEVICE);
    EXPECT_STREQ(reports[0].record.secondText, "n");
    EXPECT_TRUE(engine.Jobs().empty());
}

TEST_F(AlarmJobs, VoiceTalkSilencesTheSoundUntilItEnds)
{
    SetRelates({Relate("dev", 2, 3, 3, RELATE_SWITCH_SOUND)});
    engine.SetGlobals({SoundGlobal(3, JOB_ENDS_BY_CHOICE, JOB_CHOICE_ALARM_TIME, "siren.wav")});
    Alarmed(Alarm(3, 1, "dev", 2, "n"));
    EXPECT_EQ(Playing(), File("siren.wav"));
    engine.OnTalkStarted();
    // Talk is a state and not a counter, so the single stop below brings the sound back.
    engine.OnTalkStarted();  // a second start does not need a second stop
    Cycles();
    EXPECT_EQ(Playing(), L"");
    Cycles(10);
    EXPECT_EQ(Playing(), L"");
    engine.OnTalkStopped();
    Cycles();
    EXPECT_EQ(Playing(), File("siren.wav"));
    PlatformSound::ClearHistory();
    Cycles(10);
    EXPECT_TRUE(PlatformSound::History().empty());  // one play while it plays, not one per cycle
}

TEST_F(AlarmJobs, OnlyOneSoundPlaysAndTheNextStartsWhenTheFirstEnds)
{
    SetRelates({Relate("dev", 2, 3, 3, RELATE_SWITCH_SOUND), Relate("dev", 3, 3, 1, RELATE_SWITCH_SOUND)});
    engine.SetGlobals({SoundGlobal(3, JOB_ENDS_BY_SECONDS, 10, "siren.wav"),
                       SoundGlobal(1, JOB_ENDS_BY_SECONDS, 60, "bell.WAV")});
    Alarmed(Alarm(3, 1, "dev", 2, "n"));
    Alarmed(Alarm(1, 1, "dev", 3, "n"));
    EXPECT_EQ(engine.Jobs().size(), 2u);
    // Both jobs exist from the start, but the second stays silent until the first reaches its 10
    // s. Its own sound begins only then.
    RunFor(9990);
    EXPECT_EQ(Playing(), File("siren.wav"));
    RunFor(20);
    EXPECT_EQ(Playing(), File("bell.WAV"));
}

TEST_F(AlarmJobs, LinkedVideoHeldByATalkOnItsCameraNeverEndsByTime)
{
    SetRelates({Relate("dev", 2, 3, 3, 0, {Camera(1, "cam", 4, "", 0)})});
    tagAlarmGlobal detect = Global(3, GLOBAL_SWITCH_VIDEO);
    detect.Video = {JOB_ENDS_BY_SECONDS, 20, 0};
    engine.SetGlobals({detect});
    // The talk is on the same camera and channel that the relation links, and it is set up before
    // the alarm, so the video job starts in the held state.
    engine.SetCurrentTalk(2, "cam", 4);
    engine.SetCentreTalking(true);
    Alarmed(Alarm(3, 1, "dev", 2, "n"));
    EXPECT_EQ(engine.Jobs().at(0).state, JOB_STATE_HELD_BY_TALK);
    engine.SetCentreTalking(false);
    // Three times the 20 s limit passes after the talk has ended and the job is still there: the
    // end of the talk does not bring the time limit back.
    RunFor(60000);
    EXPECT_EQ(engine.Jobs().size(), 1u);
    EXPECT_EQ(ReportRecorder::Codes(ReportRecorder::Take()), (std::vector<int>{1536, 1545}));
}

TEST_F(AlarmJobs, StopAllEndsDeviceAlarmJobsAndLeavesIdmsAlarms)
{
    SetRelates({Relate("dev", 2, 3, 3, RELATE_SWITCH_SOUND),
                Relate("idms", 1, 8, 7, 0, {Camera(1, "cam", 1, "", RELATE_CAMERA_LIGHT | RELATE_CAMERA_ASSIST2)})});
    tagAlarmGlobal idms = Global(7, GLOBAL_SWITCH_ASSISTANT);
    idms.Assistant = {JOB_ENDS_BY_CHOICE, 3, 0};
    engine.SetGlobals({SoundGlobal(3, JOB_ENDS_BY_CHOICE, 3, "siren.wav"), idms});
    Alarmed(Alarm(3, 1, "dev", 2, "n"));
    Alarmed(Alarm(100, 1, "idms", 1, "n", 1, ALARM_SOURCE_IDMS));
    ASSERT_EQ(engine.Jobs().size(), 2u);
    // Drops the reports from starting the jobs, so that what follows comes from the stop command
    // alone.
    ReportRecorder::Take();
    engine.PostCommand(ALARM_CMD_STOP_ALL, 0, 0);
    Cycles();
    ASSERT_EQ(engine.Jobs().size(), 1u);
    EXPECT_EQ(engine.Jobs()[0].alarmType, 7);
    EXPECT_EQ(Playing(), L"");
    const auto reports = ReportRecorder::Take();
    ASSERT_EQ(ReportRecorder::Codes(reports), std::vector<int>{1551});
    // The report of a job ended by this command carries ALARM_MODE_REPLAY, whereas one ended by
    // its own alarm carries ALARM_MODE_DEVICE.
    EXPECT_EQ(reports[0].record.part2, ALARM_MODE_REPLAY);
}

TEST_F(AlarmJobs, ConfirmingAnOccurrenceEndsOnlyItsOwnJobs)
{
    SetRelates({Relate("dev", 2, 3, 3, 0, {Camera(1, "cam", 1, "", RELATE_CAMERA_ASSIST1)})});
    tagAlarmGlobal detect = Global(3, GLOBAL_SWITCH_ASSISTANT);
    detect.Assistant = {JOB_ENDS_BY_CHOICE, 3, 0};
    engine.SetGlobals({detect});
    Alarmed(Alarm(3, 1, "dev", 2, "2024-03-05 07:00:00"));
    ReportRecorder::Take();
    // The time text identifies the occurrence. 07:30 matches no running alarm, so nothing ends and
    // nothing is reported; 07:00 below is the one that started the job.
    Alarmed(Alarm(3, 3, "dev", 2, "2024-03-05 07:30:00"));
    EXPECT_EQ(engine.Jobs().size(), 1u);
    EXPECT_TRUE(ReportRecorder::Take().empty());
    Alarmed(Alarm(3, 3, "dev", 2, "2024-03-05 07:00:00"));
    EXPECT_TRUE(engine.Jobs().empty());
    const auto off = host.corvex.Posted(LOGIC_CMD_SWITCH_OUTPUT);
    // One command switched the output on and one switches it off, so the confirmation that did not
    // match sent none.
    ASSERT_EQ(off.size(), 2u);
    EXPECT_EQ(off[1].value, 0);
    EXPECT_EQ(off[1].wide32, 4);
    EXPECT_EQ(off[1].wide40, 1);
    EXPECT_EQ(ReportRecorder::Codes(ReportRecorder::Take()), std::vector<int>{1551});
}

// The alarm centre's "AllAlarmOK" sends its filter as the key: "Host" (6) ends the external alarms
// of alarm hosts, "External" (4) those of every other source, a kind its own jobs, 0 everything.
TEST_F(AlarmJobs, ConfirmAllByKeyTellsHostZonesFromOtherExternalAlarms)
{
    const tagRelateChannel camera = Camera(1, "cam", 1, "", RELATE_CAMERA_ASSIST1);
    SetRelates({Relate("host", 1, 5, 4, 0, {camera}), Relate("dev", 1, 3, 4, 0, {camera}),
                Relate("dev", 2, 3, 3, 0, {camera})});
    std::vector<tagAlarmGlobal> globals;
    for (int key : {3, 4, 6}) {
        tagAlarmGlobal global = Global(key, GLOBAL_SWITCH_ASSISTANT);
        global.Assistant = {JOB_ENDS_BY_CHOICE, 3, 0};
        globals.push_back(global);
    }
    engine.SetGlobals(globals);
    // The first two alarms have the same code and linked alarm type and differ in their source,
    // which is what keys 6 and 4 must tell apart.
    Alarmed(Alarm(2, 1, "host", 1, "n", ALARM_MODE_DEVICE, ALARM_SOURCE_HOST));
    Alarmed(Alarm(2, 1, "dev", 1, "n"));
    Alarmed(Alarm(3, 1, "dev", 2, "n"));
    ASSERT_EQ(engine.Jobs().size(), 3u);

    auto remaining = [&] {
        std::vector<std::string> out;
        for (const tagAlarmJob& job : engine.Jobs())
            out.push_back(std::string(FieldText(job.sourceId)) + "/" + std::to_string(job.alarmType));
        return out;
    };
    // The steps build on each other, as each one starts from the jobs the last one left. The
    // repeated 6 shows that a key without matching jobs does no harm to the others.
    const struct {
        int key;
        std::vector<std::string> left;
    } steps[] = {
        {6, {"dev/4", "dev/3"}},
        {6, {"dev/4", "dev/3"}},
        {4, {"dev/3"}},
        {0, {}},
    };
    for (const auto& step : steps) {
        engine.PostCommand(ALARM_CMD_STOP_ALL, step.key, 0);
        Cycles();
        EXPECT_EQ(remaining(), step.left) << "key " << step.key;
    }
}

TEST_F(AlarmJobs, OutputsOfAnAlarmWithoutModeSwitchOffOnceAfterTenSeconds)
{
    SetRelates({Relate("dev", 2, 3, 3, 0, {Camera(1, "cam", 1, "", RELATE_CAMERA_LIGHT)})});
    tagAlarmGlobal detect = Global(3, GLOBAL_SWITCH_ASSISTANT);
    // The 600 s set here do not count for an alarm without a mode: its outputs go off after 10 s.
    detect.Assistant = {JOB_ENDS_BY_SECONDS, 600, 0};
    engine.SetGlobals({detect});
    Alarmed(Alarm(3, 1, "dev", 2, "preview", ALARM_MODE_NONE));
    RunFor(9990);
    EXPECT_EQ(host.corvex.Posted(LOGIC_CMD_SWITCH_OUTPUT).size(), 1u);
    // The long run past the limit would expose a repeated switch-off. Exactly two commands may
    // exist, one on and one off.
    RunFor(20000);
    const auto outputs = host.corvex.Posted(LOGIC_CMD_SWITCH_OUTPUT);
    ASSERT_EQ(outputs.size(), 2u);
    EXPECT_EQ(outputs[1].value, 0);
    EXPECT_TRUE(engine.Jobs().empty());
}

// A recording job whose cameras still record outlives its alarm; it must not make later alarms of
// the same source look linked already.
TEST_F(AlarmJobs, ALingeringRecordingDoesNotSwallowTheNextAlarm)
{
    SetRelates({Relate("dev", 2, 3, 3, RELATE_SWITCH_SOUND, {Camera(1, "cam", 1, "", RELATE_CAMERA_RECORD)})});
    tagAlarmGlobal detect = SoundGlobal(3, JOB_ENDS_BY_CHOICE, JOB_CHOICE_ALARM_TIME, "siren.wav");
    detect.switchBits |= GLOBAL_SWITCH_RECORD;
    detect.Record = {2, 5, 0};
    engine.SetGlobals({detect});
    LogicChannelStatus timed{};
    timed.recording = 1;
    timed.recordType = 3;
    // The fake host reports camera 1 as still recording, which keeps the recording job alive after
    // its alarm has ended.
    host.statuses[{"cam", 1}] = timed;

    Alarmed(Alarm(3, 1, "dev", 2, "first"));
    ASSERT_EQ(engine.Jobs().size(), 2u);
    Alarmed(Alarm(3, 2, "dev", 2, "first"));
    ASSERT_EQ(engine.Jobs().size(), 1u);
    EXPECT_EQ(engine.Jobs()[0].kind, ALARM_JOB_RECORD);
    ASSERT_EQ(host.marks.size(), 1u);
    EXPECT_EQ(host.marks[0].first, "cam:1");
    ReportRecorder::Take();

    Alarmed(Alarm(3, 1, "dev", 2, "second"));
    EXPECT_EQ(Playing(), File("siren.wav"));
    // The three are the lingering recording plus a new sound and a new recording job for the
    // second alarm.
    EXPECT_EQ(engine.Jobs().size(), 3u);

    // The stop command removes the recording jobs too, although the camera still reports that it
    // is recording.
    engine.PostCommand(ALARM_CMD_STOP_ALL, 0, 0);
    Cycles();
    EXPECT_TRUE(engine.Jobs().empty());
}

}  // namespace

// The text after the last dot must match in full and in any letter case: "a.b.WAV" passes, while
// "alarm.wave" and a bare "wav" do not. A null name gives false.
TEST(AlarmJob, AudioFileNamesNeedExactlyWavOrMp3)
{
    struct Case {
        const wchar_t* name;
        bool audio;
    };
    const Case cases[] = {
        {L"alarm.wav", true}, {L"ALARM.Mp3", true}, {L"a.b.WAV", true}, {L"alarm.wave", false},
        {L"alarm.mp34", false}, {L"alarm.ogg", false}, {L"alarm", false}, {L"wav", false},
        {L"alarm.", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsAudioFileName(c.name), c.audio) << c.name;
    EXPECT_FALSE(IsAudioFileName(nullptr));
}
