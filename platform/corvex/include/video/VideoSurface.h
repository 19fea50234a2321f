#pragma once
// Video surfaces: the one place where a video producer (the device-logic library's stream workers)
// hands pictures to the window that shows them (a pane of the video grid).
//
// The window that shows video registers a surface for its handle and says, whenever its layout
// changes, at what size frames are wanted and whether it can be seen at all. A producer writes
// each frame through WriteVideoFrame: its render function fills the surface's pixels directly,
// at the wanted size, under the surface's lock; then the surface's invalidate function runs (on
// the producer's thread, outside every lock) so that the window repaints on its GUI thread, where
// ReadVideoFrame gives the latest picture under the same lock. A hidden or zero-sized surface
// skips the render function, so a pane nobody sees costs nothing.
//
// Pixels are 32-bit BGRA words (0xAARRGGBB), rows top-down, as the platform's bitmaps.

#include <cstdint>
#include <functional>

#include "win/Types.h"

struct VideoFrame {
    std::uint32_t* pixels;
    int width;
    int height;
    int stride;               // pixels per row
    std::uint64_t sequence;   // frames written since registration; 0 = none yet
    int sourceWidth;          // size of the picture the producer stands for (its aspect ratio)
    int sourceHeight;
};

enum class VideoWriteResult {
    Written,
    Skipped,    // the surface is hidden or has no size
    NoSurface,  // no window registered this handle
};

// The owner side, on the GUI thread.
void RegisterVideoSurface(HWND window, std::function<void()> invalidate);
void UnregisterVideoSurface(HWND window);
// Frames are made at width x height while visible; a size of 0 or visible false stops the work.
void SetVideoSurfaceTarget(HWND window, int width, int height, bool visible);
// Calls read with the latest frame under the surface's lock; false (read not called) when the
// surface has no frame.
bool ReadVideoFrame(HWND window, const std::function<void(const VideoFrame&)>& read);

// The producer side, from any thread.
VideoWriteResult WriteVideoFrame(HWND window, int sourceWidth, int sourceHeight,
                                 const std::function<void(VideoFrame&)>& render);
// Forgets the picture (the stream closed); the window then shows its idle look.
void ClearVideoFrame(HWND window);

// Window ids of the device-logic records are window handles in 32 bits.
inline HWND WindowFromId(std::int32_t windowId)
{
    return reinterpret_cast<HWND>(static_cast<std::uintptr_t>(static_cast<std::uint32_t>(windowId)));
}
inline std::int32_t IdFromWindow(HWND window)
{
    return static_cast<std::int32_t>(reinterpret_cast<std::uintptr_t>(window));
}
