/*
 * Moves an alarm's running jobs forward and ends them by time, by the end of the alarm, by
 * confirmation or by replacement. StepJob covers the timed endings and writes job.state, which
 * EndAlarmJobs later reads to decide whether the end of the alarm may close a job. The other
 * endings report the job and undo its effect: the looping sound stops, outputs go off, alarm
 * recordings get their mark. Sound jobs share one counter, so one sound plays at a time. FinishJob
 * keeps a recording job that has recording cameras in the list as lingering.
 */
#include "alarm/engine/AlarmJob.h"

#include "alarm/engine/AlarmEngine.h"
#include "corvex/LogicCodes.h"
#include "win/Mmsystem.h"
#include "win/Time.h"
#include "win/Utf.h"

#include <cwchar>
#include <cwctype>

namespace {

constexpr DWORD kTenSecondsMs = 10000;

// Milliseconds since the job started. The difference of two tick counts is right across the
// 49.7-day wrap of the counter, where comparing the ticks themselves is not.
DWORD Elapsed(const tagAlarmJob& job)
{
    return static_cast<DWORD>(GetTickCount() - job.startTick);
}

bool SecondsPassed(const tagAlarmJob& job, std::int32_t seconds)
{
    // Widened to 64 bits so that a large setting cannot wrap: 4294968 seconds would come out as
    // 704 ms in 32 bits. Zero or negative seconds give a limit of 0, which is reached at the first
    // step.
    const std::uint64_t limit = seconds > 0 ? static_cast<std::uint64_t>(seconds) * 1000u : 0u;
    return Elapsed(job) >= limit;
}

}  // namespace

bool tagAlarmJob::Step(CAlarmEngine& engine)
{
    return engine.StepJob(*this);
}

bool tagAlarmJob::HasRecordCamera() const
{
    for (const tagRelateChannel& camera : cameras) {
        if ((camera.nparam2 & RELATE_CAMERA_RECORD) != 0)
            return true;
    }
    return false;
}

void CAlarmEngine::PlayAlarmSound(const wchar_t* soundFile)
{
    // Sound jobs call this step after step, so a count other than 0 must leave the loop alone;
    // another PlaySoundW call would start over.
    if (soundFile == nullptr || soundCount != 0)
        return;
    PlaySoundW(soundFile, nullptr, SND_FILENAME | SND_LOOP | SND_ASYNC);
    ++soundCount;
}

// The counter belongs to no single job. When one sound job ends, the sound stops whichever job
// started it, and the next step of another job that still has a file to play finds the count at 0
// and starts its own.
void CAlarmEngine::StopAlarmSound()
{
    if (soundCount <= 0)
        return;
    PlaySoundW(nullptr, nullptr, 0);
    --soundCount;
}

bool CAlarmEngine::CameraInTalk(const tagAlarmJob& job) const
{
    // One snapshot for the whole loop, so that each camera is compared with the same talk.
    const AlarmTalkSnapshot talk = TalkSnapshot();
    if (!talk.centreTalking)
        return false;
    for (const tagRelateChannel& camera : job.cameras) {
        if (FieldText(camera.devid) == FieldText(talk.deviceId) && camera.chlindex == talk.channel)
            return true;
    }
    return false;
}

void CAlarmEngine::ReportJobDone(const tagAlarmJob& job, std::int32_t modeField)
{
    tagAlarmCmd record;
    record.a = job.alarmType;
    CopyFixedText(record.firstText, FieldText(job.sourceId));
    CopyFixedText(record.secondText, FieldText(job.name));
    record.channel = job.channel;
    record.mode = modeField;
    record.sourceKind = job.sourceKind;
    Report(LOGIC_CMD_ALARM_LINKAGE_DONE, &record, job.kind);
}

bool CAlarmEngine::StepJob(tagAlarmJob& job)
{
    // Sound and output jobs test the choice bit before the seconds bit, video jobs the other way
    // round, so a job with both bits set ends differently by kind. Timed endings of sound and
    // output jobs send no report; those of video jobs do.
    switch (job.kind) {
    case ALARM_JOB_SOUND: {
        if (job.mode != ALARM_MODE_DEVICE && job.mode != ALARM_MODE_NONE)
            return false;
        if (Elapsed(job) < 0x80000000u && IsAudioFileName(job.wideSoundFile)) {
            CLockGuard guard(talkLock);
            // Silent while a voice talk runs; from its beginning again once the talk ends.
            if (voiceTalk == 0)
                PlayAlarmSound(job.wideSoundFile);
            else
                StopAlarmSound();
        }
        if (job.mode == ALARM_MODE_DEVICE) {
            if ((job.options & JOB_ENDS_BY_CHOICE) != 0) {
                // Value 1 becomes the alarm-time state, which lets EndAlarmJobs end the job. Value
                // 2 is ended here by the clock. Value 3 matches neither and waits for
                // confirmation.
                job.state = job.value;
                if (job.value == JOB_CHOICE_TEN_SECONDS && Elapsed(job) >= kTenSecondsMs) {
                    StopAlarmSound();
                    return true;
                }
            } else if ((job.options & JOB_ENDS_BY_SECONDS) != 0) {
                if (SecondsPassed(job, job.value)) {
                    StopAlarmSound();
                    return true;
                }
                job.state = JOB_STATE_BY_SECONDS;
            }
        } else if (Elapsed(job) >= kTenSecondsMs) {
            StopAlarmSound();
            return true;
        }
        return false;
    }
    case ALARM_JOB_OUTPUTS:
        if (job.mode == ALARM_MODE_DEVICE) {
            if ((job.options & JOB_ENDS_BY_CHOICE) != 0) {
                job.state = job.value;
                if (job.value == JOB_CHOICE_TEN_SECONDS && Elapsed(job) >= kTenSecondsMs) {
                    SwitchOutputs(job.cameras, false);
                    return true;
                }
            } else if ((job.options & JOB_ENDS_BY_SECONDS) != 0) {
                job.state = JOB_STATE_BY_SECONDS;
                if (SecondsPassed(job, job.value)) {
                    SwitchOutputs(job.cameras, false);
                    return true;
                }
            }
        } else if (job.mode == ALARM_MODE_NONE && Elapsed(job) >= kTenSecondsMs) {
            SwitchOutputs(job.cameras, false);
            return true;
        }
        return false;
    case ALARM_JOB_VIDEO:
        // In the one-shot modes a video job has no end here; it stays until it is confirmed or the
        // next linked alarm replaces it.
        if (job.mode != ALARM_MODE_DEVICE)
            return false;
        if ((job.options & JOB_ENDS_BY_SECONDS) != 0) {
            if (CameraInTalk(job)) {
                // Held open for the talk, and no longer ended by time afterwards.
                job.options &= ~JOB_ENDS_BY_SECONDS;
                // This is not the alarm-time state, so without the choice bit the job also
                // outlives the end of its alarm and waits for confirmation.
                job.state = JOB_STATE_HELD_BY_TALK;
                return false;
            }
            job.state = JOB_STATE_BY_SECONDS;
            if (SecondsPassed(job, job.value)) {
                ReportJobDone(job, job.mode);
                return true;
            }
        } else if ((job.options & JOB_ENDS_BY_CHOICE) != 0) {
            job.state = job.value;
            // A talk delays the end but does not stop the clock: if it lasts until second 25, the
            // job ends at the first step after it.
            if (job.value == JOB_CHOICE_TEN_SECONDS && !CameraInTalk(job) && Elapsed(job) >= kTenSecondsMs) {
                ReportJobDone(job, job.mode);
                return true;
            }
        }
        return false;
    // Recording jobs come here. No clock ends them; they wait for the end of the alarm, a
    // confirmation or a replacement.
    default:
        return false;
    }
}

void CAlarmEngine::EndReplacedJob(const tagAlarmJob& job)
{
    ReportJobDone(job, ALARM_MODE_REPLAY);
    if (job.kind == ALARM_JOB_SOUND)
        StopAlarmSound();
    else if (job.kind == ALARM_JOB_OUTPUTS)
        SwitchOutputs(job.cameras, false);
}

void CAlarmEngine::MarkAlarmRecordEnd(const tagRelateChannel& camera)
{
    if ((camera.nparam2 & RELATE_CAMERA_RECORD) == 0 || camera.chlindex < 0 || host == nullptr)
        return;
    char deviceId[32] = {};
    CopyFixedText(deviceId, FieldText(camera.devid));
    LogicChannelStatus status{};
    if (host->QueryChannelStatus(deviceId, camera.chlindex, &status) < 0)
        return;
    // SendRecordRequest starts recordings as kind 3 or 4, so a channel running kind 2 or lower
    // gets no mark.
    if (status.recording > 0 && status.recordType > 2)
        host->SetChannelMarkTime(deviceId, camera.chlindex, PlatformTime());
}

// Returns true when the caller must keep the job and step past it, false when the caller must
// erase it. The job itself is not removed here, so the callers' loops stay in charge of the index.
bool CAlarmEngine::FinishJob(tagAlarmJob& job, std::int32_t modeField)
{
    ReportJobDone(job, modeField);
    if (job.kind == ALARM_JOB_SOUND) {
        StopAlarmSound();
    } else if (job.kind == ALARM_JOB_OUTPUTS) {
        SwitchOutputs(job.cameras, false);
    } else if (job.kind == ALARM_JOB_RECORD) {
        for (const tagRelateChannel& camera : job.cameras)
            MarkAlarmRecordEnd(camera);
    }
    if (job.kind == ALARM_JOB_RECORD && job.HasRecordCamera()) {
        job.lingering = true;
        return true;
    }
    return false;
}

void CAlarmEngine::EndAlarmJobs(const char* sourceId, std::int32_t channel, std::int32_t alarmType,
                                std::int32_t sourceKind)
{
    for (std::size_t i = 0; i < jobs.size();) {
        tagAlarmJob& job = jobs[i];
        // Recording jobs match whatever their state. Other kinds need the alarm-time state: an
        // output job set to ten seconds has state 2 and is left to its own clock.
        const bool matches = SameId(job.sourceId, sourceId) && job.channel == channel && job.alarmType == alarmType &&
                             job.sourceKind == sourceKind && (job.state == JOB_CHOICE_ALARM_TIME || job.kind == ALARM_JOB_RECORD);
        if (!matches || (job.kind == ALARM_JOB_VIDEO && CameraInTalk(job))) {
            ++i;
            continue;
        }
        if (FinishJob(job, job.mode))
            ++i;
        else
            jobs.erase(jobs.begin() + static_cast<std::ptrdiff_t>(i));
    }
}

// Asks for the same name as well, but ignores state and talk, so a confirmation also ends jobs
// that the end of the alarm leaves running.
void CAlarmEngine::ConfirmAlarmOccurrence(const char* sourceId, std::int32_t channel, std::int32_t alarmType,
                                          const char* name, std::int32_t sourceKind)
{
    for (std::size_t i = 0; i < jobs.size();) {
        tagAlarmJob& job = jobs[i];
        const bool matches = SameId(job.sourceId, sourceId) && job.channel == channel && job.alarmType == alarmType &&
                             SameId(job.name, name) && job.sourceKind == sourceKind;
        if (!matches) {
            ++i;
            continue;
        }
        if (FinishJob(job, ALARM_MODE_REPLAY))
            ++i;
        else
            jobs.erase(jobs.begin() + static_cast<std::ptrdiff_t>(i));
    }
}

void CAlarmEngine::ConfirmAlarmJobs(std::int32_t key)
{
    // iDms alarms (types 7 and above) are not stopped here. The alarm centre's filters name the
    // keys: external alarms of alarm hosts (type 4 jobs) are key 6, those of other sources key 4.
    auto ends = [key](const tagAlarmJob& job) {
        if (job.alarmType >= 7)
            return false;
        if (key == 6)
            return job.alarmType == 4 && job.sourceKind == ALARM_SOURCE_HOST;
        if (key == 4)
            return job.alarmType == 4 && job.sourceKind != ALARM_SOURCE_HOST;
        return key == 0 || job.alarmType == key;
    };
    for (std::size_t i = 0; i < jobs.size();) {
        // A copy, because after the erase a reference would point at the next job or past the end,
        // while the report and the clean-up still need this one.
        const tagAlarmJob job = jobs[i];
        if (!ends(job)) {
            ++i;
            continue;
        }
        jobs.erase(jobs.begin() + static_cast<std::ptrdiff_t>(i));
        ReportJobDone(job, ALARM_MODE_REPLAY);
        if (job.kind == ALARM_JOB_SOUND) {
            StopAlarmSound();
        } else if (job.kind == ALARM_JOB_OUTPUTS || job.kind == ALARM_JOB_RECORD) {
            for (const tagRelateChannel& camera : job.cameras) {
                SwitchOutputs({camera}, false);
                MarkAlarmRecordEnd(camera);
            }
        }
    }
}

bool IsAudioFileName(const wchar_t* name)
{
    if (name == nullptr)
        return false;
    const wchar_t* dot = std::wcsrchr(name, L'.');
    // Exactly three characters must follow the dot, which also bounds the loop below: "siren.wav"
    // goes on and passes, "siren.wave" stops here.
    if (dot == nullptr || std::wcslen(dot + 1) != 3)
        return false;
    wchar_t extension[4] = {};
    for (int i = 0; i < 3; ++i)
        extension[i] = static_cast<wchar_t>(std::towupper(dot[1 + i]));
    return std::wcscmp(extension, L"WAV") == 0 || std::wcscmp(extension, L"MP3") == 0;
}
