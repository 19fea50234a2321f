#pragma once
// A 32-bit BGRA pixel surface (bytes B, G, R, A in memory; one uint32_t 0xAARRGGBB per pixel) and
// the entry points the window system draws through: device contexts that land on a surface,
// clipped to a region, and PNG output for screenshots.

#include "win/Types.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>

namespace vela::ui {

class Region;

using Pixel = std::uint32_t;

// COLORREF is 0x00BBGGRR; a pixel is 0xAARRGGBB.
constexpr Pixel PixelFromColorRef(COLORREF color, std::uint8_t alpha = 0xFF)
{
    return (Pixel(alpha) << 24) | ((color & 0xFF) << 16) | (color & 0xFF00) | ((color >> 16) & 0xFF);
}

constexpr COLORREF ColorRefFromPixel(Pixel pixel)
{
    return ((pixel >> 16) & 0xFF) | (pixel & 0xFF00) | ((pixel & 0xFF) << 16);
}

// Frees pixel memory from calloc.
struct FreePixels {
    void operator()(Pixel* pixels) const;
};

class Surface {
public:
    Surface() = default;
    // An owning surface cleared to 0 (transparent black).
    Surface(int width, int height);
    // A surface over memory someone else owns (a bottom-up DIB passes its last row and a negative
    // stride). The memory must outlive the surface, or be kept alive by keep.
    Surface(int width, int height, Pixel* firstRow, std::ptrdiff_t strideInPixels, std::shared_ptr<void> keep = {});

    Surface(const Surface& other);
    Surface& operator=(const Surface& other);
    Surface(Surface&&) noexcept = default;
    Surface& operator=(Surface&&) noexcept = default;

    int Width() const { return width_; }
    int Height() const { return height_; }
    // Distance from one row to the next, in pixels; negative for bottom-up memory.
    std::ptrdiff_t Stride() const { return stride_; }
    bool IsEmpty() const { return width_ <= 0 || height_ <= 0; }
    bool Contains(int x, int y) const { return x >= 0 && y >= 0 && x < width_ && y < height_; }

    Pixel* Row(int y) { return first_ + y * stride_; }
    const Pixel* Row(int y) const { return first_ + y * stride_; }
    Pixel At(int x, int y) const { return Row(y)[x]; }
    Pixel& At(int x, int y) { return Row(y)[x]; }
    // Out-of-range reads give 0; out-of-range writes are ignored.
    Pixel Get(int x, int y) const { return Contains(x, y) ? At(x, y) : 0; }
    void Set(int x, int y, Pixel pixel)
    {
        if (Contains(x, y))
            At(x, y) = pixel;
    }

    // An owning surface cleared to 0 whose memory is mapped straight from the system: its pages
    // cost nothing until drawn on, so a window's surface costs no memory while it is never shown.
    // For large surfaces that live long; passing ones are cheaper from the heap, which reuses memory.
    // The memory of the last one let go of (up to a few megabytes) serves the next one it fits.
    // pagesAtOnce: all pages put in now, in one call, for a surface about to be written whole (a first
    // write to each page one by one is dear on some machines).
    static Surface Mapped(int width, int height, bool pagesAtOnce = false);
    // For a surface over kept memory (Mapped ones, a backend's frames): what writes each of its
    // pages once, leaving every pixel as it is, to be run on another thread while the drawing has
    // not come yet; it keeps the memory while it runs. Nothing for other surfaces.
    std::function<void()> PagesWriter() const;

    // Reallocates as an owning surface; the contents are cleared. pagesAtOnce: for a surface about
    // to be written whole (a decoded picture), a large one's pages are put in by one call rather
    // than met one by one.
    void Resize(int width, int height, bool pagesAtOnce = false);
    void Fill(Pixel pixel);
    // Fills the part of rect that lies on the surface.
    void FillRect(const RECT& rect, Pixel pixel);
    // Moves the pixels of rect by (dx, dy) within the surface (overlap allowed); parts that would
    // come from or go outside the surface are left alone.
    void Scroll(const RECT& rect, int dx, int dy);
    // Copies srcRect of source to (x, y), clipped to both surfaces.
    void CopyFrom(const Surface& source, const RECT& srcRect, int x, int y);
    // As CopyFrom, skipping source pixels whose colour (alpha ignored) equals key.
    void CopyFromKeyed(const Surface& source, const RECT& srcRect, int x, int y, COLORREF key);

    bool operator==(const Surface& other) const;

private:
    int width_ = 0;
    int height_ = 0;
    std::ptrdiff_t stride_ = 0;
    Pixel* first_ = nullptr;
    std::unique_ptr<Pixel[], FreePixels> owned_;
    std::shared_ptr<void> keep_;  // what keeps memory of someone else's alive, if anything
};

// A device context whose drawing lands on surface: logical (0,0) is at deviceOrigin (surface
// coordinates) and nothing is drawn outside clip (surface coordinates). The surface must outlive
// the DC; release it with ReleaseTargetDC.
// reach: where the DC may draw at most, before a paint's update region narrows its clip (the
// window's visible area); none for the whole clip.
HDC CreateTargetDC(Surface& surface, POINT deviceOrigin, const Region& clip, const RECT* reach = nullptr);
void ReleaseTargetDC(HDC dc);
// Replaces the window-given clip (surface coordinates) and origin of a target DC, e.g. when the
// window moved while a DC from GetDC was kept.
bool SetTargetDCClip(HDC dc, POINT deviceOrigin, const Region& clip);

// Writes the surface as an 8-bit RGBA PNG (alpha forced opaque: the window surfaces carry no
// meaningful alpha). It appears whole, but is not synced to the disk: these are pictures of the
// screen to look at. False when the file cannot be written.
bool WritePng(const Surface& surface, const std::string& nativePath);
// Reads a PNG written by WritePng or any 8-bit PNG, for tests comparing screenshots.
bool ReadPng(const std::string& nativePath, Surface& out);
// Decodes a PNG image held in memory (icons carry them); alpha is kept.
bool DecodePng(std::span<const std::uint8_t> bytes, Surface& out);

} // namespace vela::ui
