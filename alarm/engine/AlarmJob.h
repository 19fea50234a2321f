#pragma once
// One running linkage action of an alarm: its sound, its linked video, its outputs or its
// recordings. Jobs live in the engine's job list and are touched only by its worker thread.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "alarm/engine/AlarmRecords.h"

class CAlarmEngine;

// True when the part after the last "." is exactly "WAV" or "MP3" in any letter case: the sound
// files a sound job plays.
bool IsAudioFileName(const wchar_t* name);

constexpr std::int32_t ALARM_JOB_SOUND = 1;
constexpr std::int32_t ALARM_JOB_VIDEO = 2;
constexpr std::int32_t ALARM_JOB_OUTPUTS = 6;
constexpr std::int32_t ALARM_JOB_RECORD = 7;

// Option bits of an action block: how a job ends.
constexpr std::int32_t JOB_ENDS_BY_CHOICE = 0x1;  // value 1 alarm time, 2 ten seconds, 3 confirmation
constexpr std::int32_t JOB_ENDS_BY_SECONDS = 0x2;
constexpr std::int32_t JOB_CHOICE_ALARM_TIME = 1;
constexpr std::int32_t JOB_CHOICE_TEN_SECONDS = 2;
constexpr std::int32_t JOB_STATE_BY_SECONDS = 4;
constexpr std::int32_t JOB_STATE_HELD_BY_TALK = 3;

struct tagAlarmJob {
    // One step of the job on the worker thread; true when the job has finished.
    bool Step(CAlarmEngine& engine);

    bool HasRecordCamera() const;

    std::int32_t options = 0;
    std::int32_t value = 0;
    char soundFile[256] = {};       // sound jobs: the ANSI path of the sound
    std::int32_t thirdValue = 0;    // other jobs: nparam10 of their block
    char sourceId[32] = {};
    std::int32_t channel = 0;
    std::int32_t alarmType = 0;     // alarm type index, not the alarm code
    std::int32_t kind = 0;
    std::int32_t state = 0;
    std::int32_t sourceKind = 0;
    std::uint32_t startTick = 0;
    wchar_t wideSoundFile[256] = {};
    char name[32] = {};
    std::vector<tagRelateChannel> cameras;
    std::int32_t mode = 0;
    // A recording job kept after its alarm ended or was confirmed, because its cameras still
    // record; it no longer stands for a linked alarm.
    bool lingering = false;
};

// The recordings one alarm starts on its linked cameras, camera by camera. A camera whose planned
// recording must be restarted holds the run for the pause between the stop and the new start.
struct tagRecordingRun {
    std::vector<tagRelateChannel> cameras;
    std::int32_t alarmType = 0;
    std::int32_t minutes = 0;
    std::size_t next = 0;     // the camera being handled
    bool raised = false;      // the run raised the record-plan flag for that camera
    bool restarting = false;  // its stop has gone out and the start waits for the pause
    std::uint32_t stopTick = 0;
};
