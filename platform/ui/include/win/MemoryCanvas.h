#pragma once
// A memory DC with a bitmap selected into it, kept between paints and freed together: the picture a
// control draws off screen before it goes to the screen, or a decoded image it copies from.

#include "win/Gdi.h"

#include <algorithm>
#include <utility>

class MemoryCanvas {
public:
    MemoryCanvas() = default;
    ~MemoryCanvas() { Free(); }
    MemoryCanvas(const MemoryCanvas&) = delete;
    MemoryCanvas& operator=(const MemoryCanvas&) = delete;
    MemoryCanvas(MemoryCanvas&& other) noexcept { *this = std::move(other); }
    MemoryCanvas& operator=(MemoryCanvas&& other) noexcept
    {
        if (this != &other) {
            Free();
            std::swap(dc, other.dc);
            std::swap(bitmap, other.bitmap);
            std::swap(old, other.old);
            std::swap(width, other.width);
            std::swap(height, other.height);
        }
        return *this;
    }

    // Holds the bitmap, which the canvas deletes from now on, in a DC compatible with the screen's.
    // False, and nothing held, when the bitmap is null or no DC can be made.
    bool Hold(HDC screen, HBITMAP image, int imageWidth, int imageHeight)
    {
        Free();
        HDC memory = image != nullptr ? CreateCompatibleDC(screen) : nullptr;
        if (memory == nullptr) {
            if (image != nullptr)
                DeleteObject(image);
            return false;
        }
        dc = memory;
        bitmap = image;
        old = SelectObject(dc, bitmap);
        width = imageWidth;
        height = imageHeight;
        return true;
    }

    // A DC of at least width x height: the canvas is grown as needed and never shrunk, so one canvas
    // serves pictures of several sizes drawn one after the other. Null when none can be made.
    HDC AtLeast(HDC screen, int minimumWidth, int minimumHeight)
    {
        if (dc != nullptr && minimumWidth <= width && minimumHeight <= height)
            return dc;
        const int w = std::max(minimumWidth, width);
        const int h = std::max(minimumHeight, height);
        Free();
        return Hold(screen, CreateCompatibleBitmap(screen, w, h), w, h) ? dc : nullptr;
    }

    void Free()
    {
        if (dc != nullptr) {
            SelectObject(dc, old);
            DeleteDC(dc);
        }
        if (bitmap != nullptr)
            DeleteObject(bitmap);
        dc = nullptr;
        bitmap = nullptr;
        old = nullptr;
        width = 0;
        height = 0;
    }

    bool Empty() const { return dc == nullptr; }
    HDC Dc() const { return dc; }
    int Width() const { return width; }
    int Height() const { return height; }

private:
    HDC dc = nullptr;
    HBITMAP bitmap = nullptr;
    HGDIOBJ old = nullptr;
    int width = 0;
    int height = 0;
};
