/*
 * Keeps one pixel buffer per registered window, which producers fill through WriteVideoFrame and
 * consumers look at through ReadVideoFrame. The registry lock covers only the lookup, while each
 * surface's own lock is held for the whole render or read, so work on one window does not hold up
 * lookups for others. The owner sets the wanted size and visibility beforehand; until it does,
 * writes are skipped. After a write or a clear, the owner's invalidate callback runs with the
 * surface's lock released.
 */
#include "video/VideoSurface.h"

#include <memory>
#include <mutex>
#include <unordered_map>
#include <vector>

namespace {

struct Surface {
    std::function<void()> invalidate;  // set once at registration

    std::mutex lock;
    std::vector<std::uint32_t> pixels;  // guarded by lock, and every member below
    int width = 0;
    int height = 0;
    // The size wanted for the next frame; width and height describe the frame already in pixels,
    // so a resize leaves that one readable until the next write.
    int targetWidth = 0;
    int targetHeight = 0;
    bool visible = false;
    bool hasFrame = false;
    std::uint64_t sequence = 0;
    int sourceWidth = 0;
    int sourceHeight = 0;
};

// Every frame of every stream looks its surface up here: hashed, as a tree of a grid's panes costs a
// cache miss per level.
std::mutex registryLock;
std::unordered_map<HWND, std::shared_ptr<Surface>> registry;  // guarded by registryLock

// The returned reference keeps the surface alive even if the window is unregistered meanwhile.
std::shared_ptr<Surface> Find(HWND window)
{
    std::lock_guard<std::mutex> guard(registryLock);
    auto it = registry.find(window);
    return it == registry.end() ? nullptr : it->second;
}

}  // namespace

void RegisterVideoSurface(HWND window, std::function<void()> invalidate)
{
    auto surface = std::make_shared<Surface>();
    surface->invalidate = std::move(invalidate);
    std::lock_guard<std::mutex> guard(registryLock);
    // Registering a window again replaces its surface: the old frame is dropped and numbering
    // restarts.
    registry[window] = std::move(surface);
}

void UnregisterVideoSurface(HWND window)
{
    // Moved out of the registry so that waiting for a long render below does not block every other
    // lookup.
    std::shared_ptr<Surface> gone;
    {
        std::lock_guard<std::mutex> guard(registryLock);
        auto it = registry.find(window);
        if (it == registry.end())
            return;
        gone = std::move(it->second);
        registry.erase(it);
    }
    // A producer still inside WriteVideoFrame keeps its own reference; wait for it so that its
    // invalidate is not called after the owner went away.
    std::lock_guard<std::mutex> guard(gone->lock);
    gone->invalidate = nullptr;
}

void SetVideoSurfaceTarget(HWND window, int width, int height, bool visible)
{
    std::shared_ptr<Surface> surface = Find(window);
    if (!surface)
        return;
    std::lock_guard<std::mutex> guard(surface->lock);
    surface->targetWidth = width > 0 ? width : 0;
    surface->targetHeight = height > 0 ? height : 0;
    surface->visible = visible;
}

bool ReadVideoFrame(HWND window, const std::function<void(const VideoFrame&)>& read)
{
    std::shared_ptr<Surface> surface = Find(window);
    if (!surface)
        return false;
    std::lock_guard<std::mutex> guard(surface->lock);
    if (!surface->hasFrame)
        return false;
    VideoFrame frame{surface->pixels.data(), surface->width,   surface->height,      surface->width,
                     surface->sequence,      surface->sourceWidth, surface->sourceHeight};
    // The pixels may be used only inside the callback, since a later write can overwrite or
    // reallocate them.
    read(frame);
    return true;
}

VideoWriteResult WriteVideoFrame(HWND window, int sourceWidth, int sourceHeight,
                                 const std::function<void(VideoFrame&)>& render)
{
    std::shared_ptr<Surface> surface = Find(window);
    if (!surface)
        return VideoWriteResult::NoSurface;
    std::function<void()> invalidate;
    {
        std::lock_guard<std::mutex> guard(surface->lock);
        // A skipped write leaves the previous frame and its number in place.
        if (!surface->visible || surface->targetWidth == 0 || surface->targetHeight == 0)
            return VideoWriteResult::Skipped;
        std::size_t size = static_cast<std::size_t>(surface->targetWidth) * surface->targetHeight;
        // Only the pixel count matters here: going from 400x300 to 300x400 keeps the old pixels,
        // so a renderer that reuses them must compare width and height itself.
        if (surface->pixels.size() != size)
            surface->pixels.assign(size, 0);
        surface->width = surface->targetWidth;
        surface->height = surface->targetHeight;
        surface->sourceWidth = sourceWidth;
        surface->sourceHeight = sourceHeight;
        // The frame carries the number it will have once written. A renderer that finds it one
        // above its own last number knows that nobody else has written in between.
        VideoFrame frame{surface->pixels.data(), surface->width, surface->height, surface->width,
                         surface->sequence + 1,  sourceWidth,    sourceHeight};
        // The lock is not recursive, so render must not call back into this same window's surface;
        // another window's is possible, as the zoom does.
        render(frame);
        surface->sequence++;
        surface->hasFrame = true;
        invalidate = surface->invalidate;
    }
    if (invalidate)
        invalidate();
    return VideoWriteResult::Written;
}

void ClearVideoFrame(HWND window)
{
    std::shared_ptr<Surface> surface = Find(window);
    if (!surface)
        return;
    std::function<void()> invalidate;
    {
        std::lock_guard<std::mutex> guard(surface->lock);
        // Pixels and sequence stay as they are; readers just get false until the next write.
        surface->hasFrame = false;
        invalidate = surface->invalidate;
    }
    if (invalidate)
        invalidate();
}
