#include "StreamWorker.h"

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
    }
    return 0;
}

}  // namespace corvex
