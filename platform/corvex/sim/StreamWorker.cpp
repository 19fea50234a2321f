#include "StreamWorker.h"

#include "recording/ScaleRegion.h"

#include "win/Files.h"
#include "win/Sync.h"
#include "win/Threads.h"
#include "win/Time.h"

namespace corvex {

StreamWorker::StreamWorker(std::int32_t windowId, PatternLabel label, int sourceWidth, int sourceHeight,
                           int frameRate, std::atomic<std::uint64_t>* frameCounter,
                           std::shared_ptr<const SharedVideoColour> colour, std::shared_ptr<const PtzChannel> ptz)
    : windowId(windowId),
      label(std::move(label)),
      sourceWidth(sourceWidth),
      sourceHeight(sourceHeight),
      intervalMs(static_cast<DWORD>(1000 / (frameRate > 0 ? frameRate : 25))),
      frameCounter(frameCounter),
      colour(std::move(colour)),
      ptz(std::move(ptz))
{
    stop = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    thread = PlatformCreateThread([this] { return Run(); }, 0, 0, nullptr);
}

StreamWorker::~StreamWorker()
{
    SetEvent(stop);
    if (thread != nullptr) {
        WaitForSingleObject(thread, INFINITE);
        CloseHandle(thread);
    }
    CloseHandle(stop);
}

DWORD StreamWorker::Run()
{
    HWND window = WindowFromId(windowId);
    while (WaitForSingleObject(stop, intervalMs) == WAIT_TIMEOUT) {
        if (!shown.load() || paused.load()) {
            lastPixels.store(0);
            continue;
        }
        std::int64_t now = PlatformClock::NowUnixMs();
        std::int64_t pixels = 0;
        VideoWriteResult result = WriteVideoFrame(window, sourceWidth, sourceHeight, [&](VideoFrame& frame) {
            if (ptz)
                ptz->Render(frame, now);
            else
                recording::RenderTestPattern(frame, label, now);
            if (colour)
                ApplyVideoColour(frame, colour->Get());
            pixels = static_cast<std::int64_t>(frame.width) * frame.height;
        });
        lastPixels.store(pixels);
        if (result == VideoWriteResult::Written && frameCounter != nullptr)
            frameCounter->fetch_add(1);
        if (result == VideoWriteResult::Written)
            DrawZoom(window);
    }
    return 0;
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
