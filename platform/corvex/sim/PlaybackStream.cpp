/*
 * Plays a recorded span by advancing a record time on a worker thread and drawing a test pattern
 * for that time into a window. Callers change the shared state under one mutex and then signal the
 * wake event when the thread has something new to do. Each turn of the thread advances the time,
 * feeds a running clip and takes a snapshot under the mutex, then draws and posts events after
 * releasing it. The thread starts in the constructor and is joined in the destructor before its
 * events are closed.
 */
#include "PlaybackStream.h"

#include <algorithm>
#include <cstring>
#include <fstream>

#include "corvex/LogicCommand.h"
#include "recording/ScaleRegion.h"
#include "recording/TestPattern.h"
#include "setvane/AdminStore.h"
#include "video/VideoSurface.h"
#include "win/Files.h"
#include "win/Sync.h"
#include "win/Time.h"
#include "win/Threads.h"
#include "win/Utf.h"
#include "win/WholeFile.h"

namespace corvex {

// Gives the speed as a fraction so that Run can stay in integers: step 3 is 4/1, step -2 is 1/3
// and step 0 is 1/1. The clamp keeps the index inside the table for steps beyond 4 either way.
void RateOfStep(int step, int& numerator, int& denominator)
{
    static constexpr int kFactors[5] = {1, 2, 3, 4, 8};
    int factor = kFactors[std::clamp(step < 0 ? -step : step, 0, 4)];
    numerator = step >= 0 ? factor : 1;
    denominator = step >= 0 ? 1 : factor;
}

// The initialisers read spec, not the moved-from parameter, which works because spec is declared
// first in the class. At 25 frames a second the interval is 40 ms; the max avoids dividing by
// zero.
PlaybackStream::PlaybackStream(PlaybackSpec playbackSpec, std::atomic<std::uint64_t>* counter, Post postEvent)
    : spec(std::move(playbackSpec)),
      intervalMs(static_cast<DWORD>(1000 / std::max(spec.info.frameRate, 1))),
      label{spec.info.deviceName, spec.info.channelText, spec.info.seed},
      frameCounter(counter),
      post(std::move(postEvent))
{
    // The start is pulled into the record's span, which requires beginMs not to exceed endMs. No
    // lock is needed yet, as the thread is created last, once the events it waits on exist.
    recordTimeUs = std::clamp(spec.startMs, spec.beginMs, spec.endMs) * 1000;
    // The stop event is manual-reset and stays set; the wake event resets itself, so one signal
    // gives one turn.
    stop = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    wake = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    thread = PlatformCreateThread([this] { return Run(); }, 0, 0, nullptr);
}

PlaybackStream::~PlaybackStream()
{
    SetEvent(stop);
    if (thread != nullptr) {
        WaitForSingleObject(thread, INFINITE);
        CloseHandle(thread);
    }
    CloseHandle(stop);
    CloseHandle(wake);
    // Declared before the guard, so it is destroyed after it: the clip's builder is freed once the
    // mutex is released.
    std::optional<Clip> finished;
    std::lock_guard<std::mutex> guard(lock);
    FinishClipLocked(finished);
}

// Only the change from playing to paused reports a position; a repeated pause, or one after the
// end, posts nothing. The event is posted after unlocking, so a receiver that calls back into the
// stream does not deadlock.
void PlaybackStream::SetPaused(bool on)
{
    std::optional<LogicCommand> report;
    {
        std::lock_guard<std::mutex> guard(lock);
        // A pause reports where the picture stands, so that playing on can start there.
        if (on && !paused && !ended)
            report = ProgressEvent(0, recordTimeUs / 1000);
        paused = on;
    }
    SetEvent(wake);
    if (report)
        post(*report);
}

// A change of speed also ends frame stepping: the picture moves at the new speed.
void PlaybackStream::Faster()
{
    {
        std::lock_guard<std::mutex> guard(lock);
        rateStep = std::min(rateStep + 1, 4);
        stepping = false;
    }
    SetEvent(wake);
}

// Steps down through normal speed: from 2 times (step 1) one call gives step 0, the next a half.
// The floor of -4 is one eighth.
void PlaybackStream::Slower()
{
    {
        std::lock_guard<std::mutex> guard(lock);
        rateStep = std::max(rateStep - 1, -4);
        stepping = false;
    }
    SetEvent(wake);
}

void PlaybackStream::ResumeNormal()
{
    {
        std::lock_guard<std::mutex> guard(lock);
        rateStep = 0;
        stepping = false;
    }
    SetEvent(wake);
}

void PlaybackStream::StepFrame()
{
    {
        std::lock_guard<std::mutex> guard(lock);
        // Set even at the end of the record, so a later Seek back leaves the picture standing
        // until a speed call clears it.
        stepping = true;
        if (ended)
            return;
        // Advances by one frame interval whatever the speed step, 40 ms at 25 frames a second, and
        // stops at the record's end without marking it ended.
        recordTimeUs = std::min(recordTimeUs + static_cast<std::int64_t>(intervalMs) * 1000, spec.endMs * 1000);
        dirty = true;
        ClipFrameLocked();
    }
    SetEvent(wake);
}

bool PlaybackStream::Seek(std::int64_t timeMs)
{
    // Both ends of the span are valid targets. Clearing ended below lets a finished stream run
    // again, but a pause stays in force.
    if (timeMs < spec.beginMs || timeMs > spec.endMs)
        return false;
    {
        std::lock_guard<std::mutex> guard(lock);
        recordTimeUs = timeMs * 1000;
        ended = false;
        dirty = true;
    }
    SetEvent(wake);
    return true;
}

void PlaybackStream::SetVolume(int level)
{
    std::lock_guard<std::mutex> guard(lock);
    volume = level;
}

PlaybackState PlaybackStream::State() const
{
    std::lock_guard<std::mutex> guard(lock);
    return PlaybackState{recordTimeUs / 1000, rateStep, paused, stepping, ended, volume, clip.has_value()};
}

bool PlaybackStream::StartClip(const std::string& path, int minutes)
{
    // The file is made only at the end; find out now whether it can be.
    {
        std::ofstream probe(path + ".part", std::ios::binary | std::ios::trunc);
        if (!probe)
            return false;
    }
    // The probe's block has closed the file by now, which Windows needs before it can be removed.
    // Probing a .part name leaves a file already at path untouched.
    std::remove((path + ".part").c_str());
    std::optional<Clip> finished;
    std::lock_guard<std::mutex> guard(lock);
    // A clip still running is written out first, so starting a second one does not lose it.
    FinishClipLocked(finished);
    // Built whole: clang's optional cannot see the nested record's default constructor here.
    clip = Clip{path, static_cast<std::int64_t>(minutes) * 60000, -1, nullptr};
    return true;
}

bool PlaybackStream::StopClip()
{
    std::optional<Clip> finished;
    std::lock_guard<std::mutex> guard(lock);
    return FinishClipLocked(finished);
}

// The first frame creates the builder and sets the clip's zero point, so offsets count from there
// and not from the StartClip call.
void PlaybackStream::ClipFrameLocked()
{
    if (!clip)
        return;
    std::int64_t timeMs = recordTimeUs / 1000;
    if (!clip->builder) {
        recording::RecordingInfo info = spec.info;
        info.beginUnixMs = timeMs;
        clip->builder = std::make_unique<recording::RecordingBuilder>(info);
        clip->firstMs = timeMs;
    }
    std::int64_t offset = timeMs - clip->firstMs;
    // The cap is in record time, not clock time: a one-minute clip at double speed is full after
    // 30 seconds. The frame that reaches the cap is left out.
    if (offset >= clip->capMs) {
        std::optional<Clip> finished;
        FinishClipLocked(finished);
        return;
    }
    // A frame from before the clip's last one (after a seek back) is not part of its time line.
    if (offset >= 0) {
        // True for the first frame and for one landing within the first interval of a second: at
        // 40 ms, offset 1020 qualifies and 1040 does not. Those frames carry the audio tick.
        bool secondStarts = clip->builder->FrameCount() == 0 || offset % 1000 < static_cast<std::int64_t>(intervalMs);
        static const std::vector<std::uint8_t> tick = recording::TickAudio();
        clip->builder->AddFrame(static_cast<std::uint32_t>(offset), secondStarts,
                                secondStarts ? std::span<const std::uint8_t>(tick) : std::span<const std::uint8_t>());
    }
}

// Moves the clip into the caller's variable, so the caller decides when it is destroyed. The reset
// is needed because a moved-from optional still counts as holding a value.
bool PlaybackStream::FinishClipLocked(std::optional<Clip>& finished)
{
    if (!clip)
        return false;
    finished = std::move(clip);
    clip.reset();
    // A clip stopped before its first frame still produces a file, an empty recording stamped with
    // the current record time.
    if (!finished->builder) {
        recording::RecordingInfo info = spec.info;
        info.beginUnixMs = recordTimeUs / 1000;
        finished->builder = std::make_unique<recording::RecordingBuilder>(info);
    }
    std::vector<std::uint8_t> bytes = finished->builder->Finish();
    return WriteWholeFile(finished->path, bytes);
}

// Kind 0 reports a position and 1 the end of the record. The time goes out in whole seconds,
// rounded down. It reads only the constant spec, so it can be called with or without the lock.
LogicCommand PlaybackStream::ProgressEvent(int kind, std::int64_t recordTimeMs) const
{
    LogicCommand event = MakeLogicCommand(LOGIC_CMD_PLAYBACK_POS);
    event.kind = static_cast<std::int32_t>(spec.keyWord);
    event.value = kind;
    event.channel = static_cast<std::int32_t>(recordTimeMs / 1000);
    event.wide32 = spec.windowId;
    CopyFixedText(event.deviceId, sizeof event.deviceId, spec.deviceId.c_str());
    return event;
}

void PlaybackStream::SetZoom(std::int32_t zoomWindowId, const ZoomRect& rect)
{
    {
        std::lock_guard<std::mutex> guard(lock);
        zoomWindow = zoomWindowId;
        zoom = rect;
        dirty = true;
    }
    SetEvent(wake);
}

std::int32_t PlaybackStream::ClearZoom()
{
    std::lock_guard<std::mutex> guard(lock);
    std::int32_t cleared = zoomWindow;
    zoomWindow = 0;
    return cleared;
}

std::int32_t PlaybackStream::ZoomWindow() const
{
    std::lock_guard<std::mutex> guard(lock);
    return zoomWindow;
}

// Must be called without the lock, which it takes itself to copy the zoom settings. Skipping the
// zoom when the main picture wasn't written avoids scaling a picture that was not refreshed.
void PlaybackStream::Draw(std::int64_t recordTimeMs)
{
    HWND window = WindowFromId(spec.windowId);
    VideoWriteResult result = WriteVideoFrame(window, spec.info.width, spec.info.height, [&](VideoFrame& frame) {
        recording::RenderTestPattern(frame, label, recordTimeMs);
    });
    if (result == VideoWriteResult::Written && frameCounter != nullptr)
        frameCounter->fetch_add(1);

    std::int32_t zoomId;
    ZoomRect region;
    {
        std::lock_guard<std::mutex> guard(lock);
        zoomId = zoomWindow;
        region = zoom;
    }
    if (zoomId == 0 || result != VideoWriteResult::Written)
        return;
    // The region is in the source pane's pixels, which are the source surface's.
    WriteVideoFrame(WindowFromId(zoomId), spec.info.width, spec.info.height, [&](VideoFrame& target) {
        ReadVideoFrame(window, [&](const VideoFrame& source) {
            recording::ScaleRegion(source, region.left, region.top, region.right, region.bottom, target);
        });
    });
}

DWORD PlaybackStream::Run()
{
    // A paused, stepping or finished stream sleeps until a request changes it; a moving one counts
    // the platform time that passed since its last turn.
    ULONGLONG last = GetTickCount64();
    ULONGLONG sinceReport = 0;
    bool wasMoving = true;
    DWORD wait = intervalMs;
    const HANDLE handles[2] = {stop, wake};
    // Stop comes first in the array, so it wins when both events are set. A timeout and a wake
    // both lead to an ordinary turn.
    while (WaitForMultipleObjects(2, handles, FALSE, wait) != WAIT_OBJECT_0) {
        ULONGLONG now = GetTickCount64();
        ULONGLONG elapsed = now - last;
        last = now;
        std::int64_t timeMs;
        bool draw;
        std::optional<LogicCommand> report;
        {
            std::lock_guard<std::mutex> guard(lock);
            bool moving = !paused && !stepping && !ended;
            // The first turn after a standstill adds no time, because elapsed then covers the
            // whole sleep: a ten-minute pause would otherwise jump the record ten minutes ahead.
            if (moving && wasMoving) {
                int numerator, denominator;
                RateOfStep(rateStep, numerator, denominator);
                // Microseconds keep the fraction slow speeds need: 40 ms at one third adds 13333,
                // where whole milliseconds would lose a third of one every turn.
                recordTimeUs += static_cast<std::int64_t>(elapsed) * 1000 * numerator / denominator;
                if (recordTimeUs >= spec.endMs * 1000) {
                    recordTimeUs = spec.endMs * 1000;
                    ended = true;
                    report = ProgressEvent(1, spec.endMs);
                } else {
                    ClipFrameLocked();
                }
                sinceReport += elapsed;
                // Counts platform time, so reports come about once a second at any speed.
                // Subtracting 1000 carries the excess over: 1030 leaves 30. The end report takes
                // the place of a position report.
                if (!report && sinceReport >= 1000) {
                    sinceReport -= 1000;
                    report = ProgressEvent(0, recordTimeUs / 1000);
                }
            }
            if (ended && clip) {
                std::optional<Clip> finished;
                FinishClipLocked(finished);
            }
            // Uses moving as it was before the advance, so the turn that reaches the end still
            // draws the last picture.
            draw = moving || dirty;
            // Cleared under the lock and before drawing, so a request that arrives during Draw
            // sets it again and its wake signal brings another turn.
            dirty = false;
            timeMs = recordTimeUs / 1000;
            wasMoving = !paused && !stepping && !ended;
            wait = wasMoving ? intervalMs : INFINITE;
        }
        if (draw)
            Draw(timeMs);
        if (report)
            post(*report);
    }
    return 0;
}

}  // namespace corvex
