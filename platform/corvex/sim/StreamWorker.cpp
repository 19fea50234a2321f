#include "StreamWorker.h"

#include "recording/ScaleRegion.h"

#include "win/Files.h"
#include "win/Sync.h"
#include "win/Threads.h"
#include "win/Time.h"

#include <algorithm>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

namespace corvex {

// Draws the frames of every open stream of the process on one thread: a stream's next frame is due
// one interval after its last was due (not after it was drawn), so that streams keep their frame
// rate; the thread sleeps until the earliest is due, and for good while no stream is open.
class FrameTicker {
public:
    static FrameTicker& Instance()
    {
        // Never destroyed: streams may still close while the process ends.
        static FrameTicker* ticker = new FrameTicker;
        return *ticker;
    }

    void Add(StreamWorker* worker, DWORD intervalMs)
    {
        {
            std::lock_guard<std::mutex> guard(lock);
            entries.push_back({worker, intervalMs, GetTickCount64() + intervalMs});
        }
        SetEvent(wake);
    }

    // Returns once the worker's frame, if one is being drawn, is done; none follows.
    void Remove(StreamWorker* worker)
    {
        std::lock_guard<std::mutex> guard(lock);
        std::erase_if(entries, [worker](const Entry& entry) { return entry.worker == worker; });
    }

private:
    FrameTicker()
    {
        wake = CreateEventW(nullptr, FALSE, FALSE, nullptr);
        thread = PlatformCreateThread([this] { return Run(); }, 0, 0, nullptr);
    }

    DWORD Run()
    {
        for (;;) {
            DWORD wait = INFINITE;
            {
                std::lock_guard<std::mutex> guard(lock);
                const ULONGLONG now = GetTickCount64();
                const std::int64_t frameTime = PlatformClock::NowUnixMs();
                for (Entry& entry : entries) {
                    // Frames due within kEarlyMs are drawn with this wake-up, so that streams opened
                    // at different moments do not wake the thread once each.
                    if (entry.due > now + kEarlyMs)
                        continue;
                    entry.worker->DrawFrame(frameTime);
                    // A frame that came late (the thread was held up) is followed by the next at
                    // once until the stream is on time again, as a camera's buffered frames would
                    // be: no frame is lost to a short stall. Behind by more than kCatchUpMs (the
                    // clock moved on), the cadence starts again from now instead.
                    entry.due += entry.intervalMs;
                    if (entry.due + kCatchUpMs <= now)
                        entry.due = now + entry.intervalMs;
                }
                const ULONGLONG after = GetTickCount64();
                for (const Entry& entry : entries)
                    wait = std::min<DWORD>(wait, entry.due > after ? static_cast<DWORD>(entry.due - after) : 0);
            }
            WaitForSingleObject(wake, wait);
        }
    }

    static constexpr ULONGLONG kCatchUpMs = 1000;
    static constexpr ULONGLONG kEarlyMs = 4;

    struct Entry {
        StreamWorker* worker;
        DWORD intervalMs;
        ULONGLONG due;
    };
    // Guards entries, and is held while frames are drawn, so that Remove waits for a frame under way.
    std::mutex lock;
    std::vector<Entry> entries;
    HANDLE wake = nullptr;
    HANDLE thread = nullptr;
};

StreamWorker::StreamWorker(std::int32_t windowId, PatternLabel label, int sourceWidth, int sourceHeight, int frameRate,
                           std::atomic<std::uint64_t>* frameCounter, std::shared_ptr<const SharedVideoColour> colour,
                           std::shared_ptr<const PtzChannel> ptz)
    : windowId(windowId), label(std::move(label)), sourceWidth(sourceWidth), sourceHeight(sourceHeight),
      intervalMs(static_cast<DWORD>(1000 / (frameRate > 0 ? frameRate : 25))), window(WindowFromId(windowId)),
      frameCounter(frameCounter), colour(std::move(colour)), ptz(std::move(ptz))
{
    FrameTicker::Instance().Add(this, intervalMs);
}

StreamWorker::~StreamWorker() { FrameTicker::Instance().Remove(this); }

void StreamWorker::DrawFrame(std::int64_t now)
{
    if (!shown.load() || paused.load()) {
        lastPixels.store(0);
        return;
    }
    // Everything the render needs behind one pointer, so that handing it over allocates nothing.
    struct Job {
        StreamWorker* self;
        std::int64_t now;
        std::int64_t pixels;
    } job{this, now, 0};
    const VideoWriteResult result = WriteVideoFrame(window, sourceWidth, sourceHeight, [&job](VideoFrame& frame) {
        // One reading of the adjustments for the whole frame: whether they left the picture as
        // drawn decides what the next frame may keep of it.
        const VideoColour adjustments = job.self->colour ? job.self->colour->Get() : VideoColour{};
        ShownPicture& last = job.self->shownPicture;
        if (job.self->ptz) {
            job.self->ptz->Render(frame, job.now);
        } else if (last.pixels == frame.pixels && last.sequence + 1 == frame.sequence && last.width == frame.width &&
                   last.height == frame.height) {
            // The surface still holds this stream's last picture: only the parts that moved are drawn.
            recording::UpdateTestPattern(frame, job.self->label, last.time, job.now);
        } else {
            recording::RenderTestPattern(frame, job.self->label, job.now);
        }
        last = job.self->ptz ? ShownPicture{}
                             : ShownPicture{frame.pixels, frame.sequence, frame.width, frame.height, job.now};
        ApplyVideoColour(frame, adjustments);
        if (!adjustments.Neutral())
            job.self->shownPicture = ShownPicture{};
        job.pixels = static_cast<std::int64_t>(frame.width) * frame.height;
    });
    lastPixels.store(job.pixels);
    if (result == VideoWriteResult::Written && frameCounter != nullptr)
        frameCounter->fetch_add(1);
    if (result == VideoWriteResult::Written)
        DrawZoom(window);
}

void StreamWorker::SetZoom(std::int32_t zoomWindowId, int left, int top, int right, int bottom)
{
    std::lock_guard<std::mutex> guard(zoomLock);
    zoomWindow = zoomWindowId;
    zoomRegion[0] = left;
    zoomRegion[1] = top;
    zoomRegion[2] = right;
    zoomRegion[3] = bottom;
}

std::int32_t StreamWorker::ClearZoom()
{
    std::lock_guard<std::mutex> guard(zoomLock);
    const std::int32_t cleared = zoomWindow;
    zoomWindow = 0;
    return cleared;
}

std::int32_t StreamWorker::ZoomWindow() const
{
    std::lock_guard<std::mutex> guard(zoomLock);
    return zoomWindow;
}

void StreamWorker::DrawZoom(HWND source)
{
    std::int32_t target;
    int region[4];
    {
        std::lock_guard<std::mutex> guard(zoomLock);
        target = zoomWindow;
        std::copy(std::begin(zoomRegion), std::end(zoomRegion), region);
    }
    if (target == 0)
        return;
    // Both surfaces are made at their panes' sizes, so the region, in the source pane's pixels, is
    // in the source picture's pixels too.
    WriteVideoFrame(WindowFromId(target), sourceWidth, sourceHeight, [&](VideoFrame& frame) {
        ReadVideoFrame(source, [&](const VideoFrame& picture) {
            recording::ScaleRegion(picture, region[0], region[1], region[2], region[3], frame);
        });
    });
}

}  // namespace corvex
