#pragma once
// One open stream: renders its channel's test pattern (or its camera's view) into the window's video surface at the
// site's frame rate while the stream is the one its window shows and not paused. One thread draws the frames of every
// open stream (FrameTicker in StreamWorker.cpp), each stream on a fixed cadence.

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>

#include "PtzChannel.h"
#include "VideoColour.h"
#include "recording/TestPattern.h"
#include "win/Types.h"

namespace corvex {

using recording::PatternLabel;

// What a stream last wrote into its window's surface: the buffer, the surface's frame number and
// the picture's size and time.
struct ShownPicture {
    const std::uint32_t* pixels = nullptr;
    std::uint64_t sequence = 0;
    int width = 0;
    int height = 0;
    std::int64_t time = 0;
};

class StreamWorker {
public:
    // colour: the channel's picture adjustments, applied to every frame (may be null). ptz: the
    // camera whose view is drawn instead of the test pattern (null for a fixed channel).
    StreamWorker(std::int32_t windowId, PatternLabel label, int sourceWidth, int sourceHeight, int frameRate,
                 std::atomic<std::uint64_t>* frameCounter, std::shared_ptr<const SharedVideoColour> colour = nullptr,
                 std::shared_ptr<const PtzChannel> ptz = nullptr);
    ~StreamWorker();
    StreamWorker(const StreamWorker&) = delete;
    StreamWorker& operator=(const StreamWorker&) = delete;

    void SetShown(bool on) { shown.store(on); }
    void SetPaused(bool on) { paused.store(on); }
    bool Paused() const { return paused.load(); }
    bool Shown() const { return shown.load(); }
    // Pixels of the last frame written, 0 while nothing is drawn.
    std::int64_t PixelsPerFrame() const { return lastPixels.load(); }
    // After each frame, the region (left, top, right, bottom in this stream's picture pixels) is
    // drawn stretched over the whole of another window's pane: the electronic zoom.
    void SetZoom(std::int32_t zoomWindowId, int left, int top, int right, int bottom);
    // Stops the zoom; the window it drew into, 0 when none.
    std::int32_t ClearZoom();
    std::int32_t ZoomWindow() const;
    int SourceWidth() const { return sourceWidth; }
    int SourceHeight() const { return sourceHeight; }

private:
    friend class FrameTicker;
    // One frame, on the ticker's thread; frames drawn on one wake-up show the same instant, now.
    void DrawFrame(std::int64_t now);
    void DrawZoom(HWND source);

    const std::int32_t windowId;
    const PatternLabel label;
    const int sourceWidth;
    const int sourceHeight;
    const DWORD intervalMs;
    const HWND window;
    std::atomic<std::uint64_t>* frameCounter;
    const std::shared_ptr<const SharedVideoColour> colour;
    const std::shared_ptr<const PtzChannel> ptz;
    ShownPicture shownPicture;  // the ticker's thread only
    std::atomic<bool> shown{false};
    std::atomic<bool> paused{false};
    std::atomic<std::int64_t> lastPixels{0};
    mutable std::mutex zoomLock;
    std::int32_t zoomWindow = 0;  // guarded by zoomLock, as is zoomRegion
    int zoomRegion[4] = {};
};

}  // namespace corvex
