#pragma once
// One playback of a recorded file into a window: a thread on the platform clock that moves the
// record time at the chosen rate (and sleeps while paused, stepping or at the end), draws the channel's test pattern stamped with that time into the
// window's video surface (nothing while the window cannot be seen), reports the record time every
// second and the end of the file, records a clip when asked, and draws a region of its picture
// into a zoom window.

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "corvex/Corvex.h"
#include "recording/RecordingFile.h"
#include "recording/TestPattern.h"
#include "win/Types.h"

namespace corvex {

struct PlaybackSpec {
    std::int32_t windowId = 0;
    std::uint32_t keyWord = 0;  // file id << 16 | request id, as the request gave it
    std::string deviceId;
    int channel = 0;
    recording::RecordingInfo info;  // label, picture, frame rate and kind; beginUnixMs unused
    std::int64_t beginMs = 0;       // the record's span
    std::int64_t endMs = 0;
    std::int64_t startMs = 0;       // where playing starts
};

struct PlaybackState {
    std::int64_t recordTimeMs = 0;
    int rateStep = 0;  // -4..4; 0 normal
    bool paused = false;
    bool stepping = false;
    bool ended = false;
    int volume = 0;
    bool clipRunning = false;
};

struct ZoomRect {
    std::int32_t left = 0;
    std::int32_t top = 0;
    std::int32_t right = 0;
    std::int32_t bottom = 0;
};
static_assert(sizeof(ZoomRect) == 16);

class PlaybackStream {
public:
    // Events leave through post, which hands them to the library's loop thread.
    using Post = std::function<void(const LogicCommand&)>;

    PlaybackStream(PlaybackSpec spec, std::atomic<std::uint64_t>* frameCounter, Post post);
    ~PlaybackStream();  // ends a clip that still runs
    PlaybackStream(const PlaybackStream&) = delete;
    PlaybackStream& operator=(const PlaybackStream&) = delete;

    const PlaybackSpec& Spec() const { return spec; }
    void SetPaused(bool on);
    void Faster();
    void Slower();
    void ResumeNormal();
    void StepFrame();
    // False when the time lies outside the record.
    bool Seek(std::int64_t timeMs);
    void SetVolume(int level);
    PlaybackState State() const;

    // Records what the window shows into a recording file at path, for at most minutes.
    bool StartClip(const std::string& path, int minutes);
    // False when no clip ran or its file could not be written.
    bool StopClip();

    void SetZoom(std::int32_t zoomWindowId, const ZoomRect& rect);
    // The zoom window that was cleared; 0 when none was on.
    std::int32_t ClearZoom();
    std::int32_t ZoomWindow() const;

private:
    struct Clip {
        std::string path;
        std::int64_t capMs = 0;
        std::int64_t firstMs = -1;
        std::unique_ptr<recording::RecordingBuilder> builder;
    };

    DWORD Run();
    // With lock held: the frame at the current record time joins a running clip.
    void ClipFrameLocked();
    bool FinishClipLocked(std::optional<Clip>& finished);
    LogicCommand ProgressEvent(int kind, std::int64_t recordTimeMs) const;
    void Draw(std::int64_t recordTimeMs);

    const PlaybackSpec spec;
    const DWORD intervalMs;
    const recording::PatternLabel label;
    std::atomic<std::uint64_t>* frameCounter;
    const Post post;

    mutable std::mutex lock;
    // All below guarded by lock.
    std::int64_t recordTimeUs = 0;
    int rateStep = 0;
    bool paused = false;
    bool stepping = false;
    bool ended = false;
    bool dirty = true;  // a frame to draw although the time stands (a step, a seek, the first)
    int volume = 0;
    std::optional<Clip> clip;
    std::int32_t zoomWindow = 0;
    ZoomRect zoom;

    HANDLE stop = nullptr;
    HANDLE wake = nullptr;  // a request changed what the thread does next
    HANDLE thread = nullptr;
};

// The rates of the speed steps: 2, 3, 4 and 8 times up, a half, third, quarter and eighth down.
void RateOfStep(int step, int& numerator, int& denominator);

}  // namespace corvex
