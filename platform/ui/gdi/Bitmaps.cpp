#include "gdi/Dib.h"
#include "gdi/Paint.h"

#include <algorithm>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <optional>
#include <utility>

using namespace vela::ui;

namespace vela::ui {

HBITMAP AddBitmap(Surface surface, int bitsPerPixel)
{
    auto b = std::make_shared<BitmapObject>();
    b->surface = std::move(surface);
    b->bitsPerPixel = bitsPerPixel;
    return static_cast<HBITMAP>(AddObject(b));
}

namespace {

// One lock for every waiting bitmap: making pixels is rare, and a copy's making reaches into its
// source's on the same thread.
std::recursive_mutex& RealizingLock()
{
    static auto* lock = new std::recursive_mutex;  // outlives static destructors that free bitmaps
    return *lock;
}

// Woken when a bitmap's pixels are made, for those waiting on another thread's making.
std::condition_variable_any& RealizedSignal()
{
    static auto* signal = new std::condition_variable_any;  // as the lock
    return *signal;
}

Surface BlackSurface(int width, int height)
{
    Surface s(width, height);
    s.Fill(0xFF000000u);
    return s;
}

// Whether a part of the bitmap can be looked at where it lies. Not the pixels a program writes
// through a pointer (a DIB section's), nor a bitmap a DC may be drawing on, nor monochrome ones
// (a colour copy is asked for); the part lies within the bitmap.
bool CanShare(const BitmapObject& from, const RECT& part)
{
    return from.bitsPerPixel == 32 && !from.dibSection && !from.stock &&
           !from.selected.load(std::memory_order_acquire) && part.left >= 0 && part.top >= 0 &&
           part.right <= from.surface.Width() && part.bottom <= from.surface.Height();
}

// The part of from's pixels as into's, shared between them. Called under the realizing lock.
void SharePart(BitmapObject& from, const RECT& part, BitmapObject& into)
{
    if (!from.sharedPixels) {
        Surface& own = from.surface;
        // Pixels that a DIB's memory holds move with that memory.
        std::shared_ptr<void> memory(std::move(from.dibMemory));
        from.sharedPixels =
            memory ? std::make_shared<Surface>(own.Width(), own.Height(), own.Row(0), own.Stride(), std::move(memory))
                   : std::make_shared<Surface>(std::move(own));
        from.surface = Surface(from.sharedPixels->Width(), from.sharedPixels->Height(), from.sharedPixels->Row(0),
                               from.sharedPixels->Stride());
        from.shares.store(true, std::memory_order_release);
    }
    into.sharedPixels = from.sharedPixels;
    into.surface = Surface(part.right - part.left, part.bottom - part.top, from.surface.Row(part.top) + part.left,
                           from.surface.Stride());
    into.bitsPerPixel = 32;
    into.shares.store(true, std::memory_order_release);
}

// The part of from's pixels as into's: shared when it can be, else copied (what lies outside from
// black; monochrome pixels kept as black and white, which is what a blit into colour makes of them).
// Called under the realizing lock.
void TakePart(BitmapObject& from, const RECT& part, BitmapObject& into)
{
    if (CanShare(from, part)) {
        SharePart(from, part, into);
        return;
    }
    into.surface = BlackSurface(part.right - part.left, part.bottom - part.top);
    into.surface.CopyFrom(from.surface, part, 0, 0);
}

}  // namespace

void RealizeBitmap(BitmapObject& b)
{
    if (!b.pending.load(std::memory_order_acquire))
        return;
    // A copy's source first, outside the lock: a wait below is then never made holding the lock twice.
    std::shared_ptr<BitmapObject> source;
    {
        std::lock_guard lock(RealizingLock());
        source = b.copiedFrom;
    }
    if (source)
        RealizeBitmap(*source);
    std::unique_lock lock(RealizingLock());
    const auto self = std::this_thread::get_id();
    for (;;) {
        if (!b.pending.load(std::memory_order_relaxed))
            return;
        // Set on this thread: a copy being made asks for its source, whose making makes its copies.
        if (!b.realizing)
            break;
        if (b.realizer == self)
            return;
        RealizedSignal().wait(lock);
    }
    b.realizing = true;
    b.realizer = self;
    const auto make = std::move(b.make);
    b.make = nullptr;
    if (b.makesAlone) {
        // Others may make and copy other bitmaps meanwhile; whoever needs these pixels waits above,
        // and a copy asked for meanwhile joins pendingCopies.
        lock.unlock();
        make(b);
        lock.lock();
    } else {
        make(b);
    }
    if (b.surface.Width() != b.pendingSize.cx || b.surface.Height() != b.pendingSize.cy) {
        b.dibMemory.reset();
        b.surface = BlackSurface(b.pendingSize.cx, b.pendingSize.cy);
    }
    // The copies take the pixels as made, before anyone can draw on them.
    for (const auto& weak : std::exchange(b.pendingCopies, {}))
        if (const auto copy = weak.lock())
            RealizeBitmap(*copy);
    b.copiedFrom.reset();
    b.realizing = false;
    b.pending.store(false, std::memory_order_release);
    RealizedSignal().notify_all();
}

void UnshareBitmap(BitmapObject& b)
{
    if (!b.shares.load(std::memory_order_acquire))
        return;
    std::lock_guard lock(RealizingLock());
    if (!b.shares.load(std::memory_order_relaxed))
        return;
    const auto pixels = std::exchange(b.sharedPixels, nullptr);
    const bool whole = pixels->Width() == b.surface.Width() && pixels->Height() == b.surface.Height();
    // The last one to look at them takes them as they are, unless they are a whole sheet of which it
    // shows a part.
    if (pixels.use_count() == 1 && whole)
        b.surface = std::move(*pixels);
    else
        b.surface = Surface(b.surface);
    b.shares.store(false, std::memory_order_release);
}

Surface PixelsOf(BitmapObject& b)
{
    std::lock_guard lock(RealizingLock());
    return Surface(b.surface.Width(), b.surface.Height(), b.surface.Row(0), b.surface.Stride(), b.sharedPixels);
}

int BitmapObject::Width() const
{
    if (pending.load(std::memory_order_acquire))
        return pendingSize.cx;
    std::lock_guard lock(RealizingLock());
    return surface.Width();
}

int BitmapObject::Height() const
{
    if (pending.load(std::memory_order_acquire))
        return pendingSize.cy;
    std::lock_guard lock(RealizingLock());
    return surface.Height();
}

template <>
std::shared_ptr<BitmapObject> Find<BitmapObject>(const void* handle)
{
    auto object = FindObject(handle);
    if (!object || !BitmapObject::Accepts(object->kind))
        return nullptr;
    auto bitmap = std::static_pointer_cast<BitmapObject>(object);
    RealizeBitmap(*bitmap);
    return bitmap;
}

} // namespace vela::ui

namespace {

HBITMAP NewBitmap(int width, int height, int bitsPerPixel)
{
    if (!BitmapSizeOk(width, height))
        return nullptr;
    Surface s(width, height);
    s.Fill(0xFF000000u);
    return AddBitmap(std::move(s), bitsPerPixel);
}

std::span<const RGBQUAD> ColorTable(const BITMAPINFO* info)
{
    const auto& h = info->bmiHeader;
    if (h.biBitCount > 8)
        return {};
    const std::size_t n = h.biClrUsed ? std::min<DWORD>(h.biClrUsed, 256) : (std::size_t(1) << h.biBitCount);
    return {info->bmiColors, n};
}

std::optional<DibImage> DecodeInfo(const BITMAPINFO* info, const void* bits, UINT lines)
{
    if (!info || !bits || info->bmiHeader.biSize < sizeof(BITMAPINFOHEADER))
        return std::nullopt;
    BITMAPINFOHEADER h = info->bmiHeader;
    const LONG height = std::abs(h.biHeight);
    if (lines == 0 || static_cast<LONG>(lines) > height || h.biWidth <= 0)
        return std::nullopt;
    h.biHeight = h.biHeight < 0 ? -static_cast<LONG>(lines) : static_cast<LONG>(lines);
    // The caller vouches for the size of its buffer, as with Windows: the rows it describes.
    const std::size_t size = h.biCompression == BI_RGB || h.biCompression == BI_BITFIELDS
                                 ? DibStride(h.biWidth, h.biBitCount) * lines
                                 : h.biSizeImage;
    const DWORD* masks = reinterpret_cast<const DWORD*>(info->bmiColors);
    return DecodeDib(h, ColorTable(info), {static_cast<const std::uint8_t*>(bits), size},
                     h.biCompression == BI_BITFIELDS ? masks : nullptr);
}

} // namespace

HBITMAP CreateCompatibleBitmap(HDC dc, int width, int height)
{
    auto d = FindDcState(dc);
    if (!d)
        return nullptr;
    if (width == 0 || height == 0)
        return NewBitmap(1, 1, 1);
    // As on Windows, a memory DC still holding its first bitmap is monochrome.
    return NewBitmap(width, height, d->IsMono() ? 1 : 32);
}

HBITMAP CreateDeferredBitmap(int width, int height, std::function<HBITMAP()> make)
{
    if (!make || !BitmapSizeOk(width, height))
        return nullptr;
    auto b = std::make_shared<BitmapObject>();
    b->pendingSize = SIZE{width, height};
    b->make = [make = std::move(make)](BitmapObject& into) {
        HBITMAP made = make();
        // Taken as it is, not through Find: a bitmap that waits itself has nothing to give yet.
        const auto object = FindObject(made);
        if (object && BitmapObject::Accepts(object->kind)) {
            auto& source = static_cast<BitmapObject&>(*object);
            RealizeBitmap(source);
            if (source.bitsPerPixel == 32 && !source.selected) {
                into.surface = std::move(source.surface);
                into.dibMemory = std::move(source.dibMemory);
                into.sharedPixels = std::move(source.sharedPixels);
                into.shares.store(source.shares.exchange(false), std::memory_order_release);
            }
        }
        if (made != nullptr)
            DeleteObject(made);
    };
    b->makesAlone = true;
    b->pending.store(true, std::memory_order_release);
    return static_cast<HBITMAP>(AddObject(b));
}

HBITMAP CopyBitmapPart(HBITMAP source, const RECT& part)
{
    const auto object = FindObject(source);
    if (!object || !BitmapObject::Accepts(object->kind))
        return nullptr;
    const auto from = std::static_pointer_cast<BitmapObject>(object);
    const int width = part.right - part.left;
    const int height = part.bottom - part.top;
    // As CreateCompatibleBitmap gives for an empty size.
    if (width == 0 || height == 0)
        return NewBitmap(1, 1, 1);
    if (!BitmapSizeOk(width, height))
        return nullptr;
    auto b = std::make_shared<BitmapObject>();
    {
        std::lock_guard lock(RealizingLock());
        // Made by this very thread, the copy reaches into its source's making: it takes it as it is.
        const bool makingHere = from->realizing && from->realizer == std::this_thread::get_id();
        if (from->pending.load(std::memory_order_relaxed) && !makingHere) {
            b->pendingSize = SIZE{width, height};
            b->copiedFrom = from;
            b->make = [from, part](BitmapObject& into) {
                RealizeBitmap(*from);
                TakePart(*from, part, into);
            };
            b->pending.store(true, std::memory_order_release);
            std::erase_if(from->pendingCopies, [](const auto& weak) { return weak.expired(); });
            from->pendingCopies.push_back(b);
        } else {
            TakePart(*from, part, *b);
        }
    }
    return static_cast<HBITMAP>(AddObject(b));
}

HBITMAP CreateBitmap(int width, int height, UINT planes, UINT bitsPerPixel, const void* bits)
{
    // Initial bits are understood in the two layouts bitmaps have here: 1 and 32 bits per pixel.
    if (planes != 1 || bitsPerPixel == 0 || bitsPerPixel > 32 || (bits && bitsPerPixel != 1 && bitsPerPixel != 32))
        return nullptr;
    if (width == 0 || height == 0)
        return NewBitmap(1, 1, 1);
    if (!BitmapSizeOk(width, height))
        return nullptr;
    const int bpp = bitsPerPixel == 1 ? 1 : 32;
    HBITMAP bitmap = NewBitmap(width, height, bpp);
    if (bitmap && bits)
        SetBitmapBits(bitmap, static_cast<DWORD>((((width * bitsPerPixel) + 15) / 16) * 2 * height), bits);
    return bitmap;
}

HBITMAP CreateBitmapIndirect(const BITMAP* bm)
{
    return bm ? CreateBitmap(bm->bmWidth, bm->bmHeight, bm->bmPlanes, bm->bmBitsPixel, bm->bmBits) : nullptr;
}

LONG SetBitmapBits(HBITMAP bitmap, DWORD size, const void* bits)
{
    auto b = Find<BitmapObject>(bitmap);
    if (!b || !bits)
        return 0;
    UnshareBitmap(*b);
    Surface s = PixelsOf(*b);
    const auto* in = static_cast<const std::uint8_t*>(bits);
    // Device-dependent rows are padded to 16 bits.
    const int bpp = b->bitsPerPixel;
    const std::size_t stride = ((static_cast<std::size_t>(s.Width()) * bpp + 15) / 16) * 2;
    const int rows = static_cast<int>(std::min<std::size_t>(s.Height(), size / stride));
    for (int y = 0; y < rows; ++y) {
        const std::uint8_t* r = in + stride * y;
        Pixel* out = s.Row(y);
        for (int x = 0; x < s.Width(); ++x) {
            if (bpp == 1)
                out[x] = ((r[x >> 3] >> (7 - (x & 7))) & 1) ? 0xFFFFFFFFu : 0xFF000000u;
            else
                out[x] = 0xFF000000u | (Pixel(r[4 * x + 2]) << 16) | (Pixel(r[4 * x + 1]) << 8) | r[4 * x];
        }
    }
    return static_cast<LONG>(stride * rows);
}

LONG GetBitmapBits(HBITMAP bitmap, LONG size, LPVOID bits)
{
    auto b = Find<BitmapObject>(bitmap);
    if (!b || size < 0)
        return 0;
    const Surface s = PixelsOf(*b);
    const int bpp = b->bitsPerPixel;
    const std::size_t stride = ((static_cast<std::size_t>(s.Width()) * bpp + 15) / 16) * 2;
    if (!bits)
        return static_cast<LONG>(stride * s.Height());
    auto* out = static_cast<std::uint8_t*>(bits);
    const int rows = static_cast<int>(std::min<std::size_t>(s.Height(), size / stride));
    for (int y = 0; y < rows; ++y) {
        std::uint8_t* r = out + stride * y;
        std::memset(r, 0, stride);
        const Pixel* in = s.Row(y);
        for (int x = 0; x < s.Width(); ++x) {
            if (bpp == 1) {
                if (in[x] & 0xFFFFFF)
                    r[x >> 3] |= static_cast<std::uint8_t>(0x80 >> (x & 7));
            } else {
                std::memcpy(r + 4 * x, &in[x], 4);
            }
        }
    }
    return static_cast<LONG>(stride * rows);
}

HBITMAP CreateDIBSection(HDC, const BITMAPINFO* info, UINT usage, void** bits, HANDLE section, DWORD)
{
    if (bits)
        *bits = nullptr;
    if (!info || section || usage != DIB_RGB_COLORS)
        return nullptr;
    const auto& h = info->bmiHeader;
    const bool standardMasks =
        h.biCompression == BI_RGB ||
        (h.biCompression == BI_BITFIELDS && reinterpret_cast<const DWORD*>(info->bmiColors)[0] == 0x00FF0000u &&
         reinterpret_cast<const DWORD*>(info->bmiColors)[1] == 0x0000FF00u &&
         reinterpret_cast<const DWORD*>(info->bmiColors)[2] == 0x000000FFu);
    // Direct pixel access is given for 32-bit sections, the form the program draws into.
    if (h.biSize < sizeof(BITMAPINFOHEADER) || h.biBitCount != 32 || !standardMasks || h.biPlanes != 1)
        return nullptr;
    const LONG width = h.biWidth;
    const LONG height = h.biHeight < 0 ? -h.biHeight : h.biHeight;
    if (!BitmapSizeOk(width, height))
        return nullptr;
    auto b = std::make_shared<BitmapObject>();
    b->dibSection = true;
    b->topDown = h.biHeight < 0;
    b->dibMemory = std::make_unique<Pixel[]>(static_cast<std::size_t>(width) * height); // zeroed
    Pixel* memory = b->dibMemory.get();
    if (b->topDown)
        b->surface = Surface(width, height, memory, width);
    else
        b->surface = Surface(width, height, memory + static_cast<std::size_t>(width) * (height - 1), -width);
    if (bits)
        *bits = memory;
    return static_cast<HBITMAP>(AddObject(b));
}

HBITMAP CreateDIBitmap(HDC dc, const BITMAPINFOHEADER* header, DWORD init, const void* bits, const BITMAPINFO* info,
                       UINT usage)
{
    if (!header)
        return nullptr;
    const LONG height = header->biHeight < 0 ? -header->biHeight : header->biHeight;
    HBITMAP bitmap = NewBitmap(header->biWidth, height, 32);
    if (!bitmap)
        return nullptr;
    (void)dc;
    if ((init & CBM_INIT) && bits && info &&
        SetDIBits(nullptr, bitmap, 0, static_cast<UINT>(height), bits, info, usage) == 0) {
        DeleteObject(bitmap);
        return nullptr;
    }
    return bitmap;
}

int SetDIBits(HDC, HBITMAP bitmap, UINT start, UINT lines, const void* bits, const BITMAPINFO* info, UINT usage)
{
    auto b = Find<BitmapObject>(bitmap);
    if (!b || usage != DIB_RGB_COLORS)
        return 0;
    auto image = DecodeInfo(info, bits, lines);
    if (!image)
        return 0;
    UnshareBitmap(*b);
    Surface s = PixelsOf(*b);
    const bool topDown = info->bmiHeader.biHeight < 0;
    // Bottom-up scan lines count from the bottom of the bitmap.
    const int fullHeight = std::abs(info->bmiHeader.biHeight);
    const int firstRow = topDown ? static_cast<int>(start) : fullHeight - static_cast<int>(start + lines);
    const int rowShift = s.Height() - fullHeight;
    Surface converted = std::move(image->pixels);
    if (b->bitsPerPixel == 1)
        for (int y = 0; y < converted.Height(); ++y)
            for (int x = 0; x < converted.Width(); ++x)
                converted.At(x, y) = ToMono(converted.At(x, y));
    s.CopyFrom(converted, RECT{0, 0, converted.Width(), converted.Height()}, 0, firstRow + (topDown ? 0 : rowShift));
    return static_cast<int>(lines);
}

int GetDIBits(HDC, HBITMAP bitmap, UINT start, UINT lines, LPVOID bits, LPBITMAPINFO info, UINT usage)
{
    auto b = Find<BitmapObject>(bitmap);
    if (!b || !info || info->bmiHeader.biSize < sizeof(BITMAPINFOHEADER) || usage != DIB_RGB_COLORS)
        return 0;
    const Surface s = PixelsOf(*b);
    auto& h = info->bmiHeader;
    if (!bits) {
        if (h.biBitCount == 0) {
            // Describe the bitmap.
            h.biWidth = s.Width();
            h.biHeight = s.Height();
            h.biPlanes = 1;
            h.biBitCount = static_cast<WORD>(b->bitsPerPixel);
            h.biCompression = BI_RGB;
            h.biSizeImage = static_cast<DWORD>(DibStride(s.Width(), h.biBitCount) * s.Height());
            h.biClrUsed = 0;
        } else {
            h.biSizeImage = static_cast<DWORD>(DibStride(std::abs(h.biWidth), h.biBitCount) * std::abs(h.biHeight));
        }
        return s.Height();
    }
    const int bpp = h.biBitCount;
    if ((bpp != 24 && bpp != 32 && bpp != 1) || h.biCompression != BI_RGB || h.biWidth != s.Width())
        return 0;
    const bool topDown = h.biHeight < 0;
    const int height = std::abs(h.biHeight);
    if (height != s.Height() || start >= static_cast<UINT>(height))
        return 0;
    lines = std::min<UINT>(lines, height - start);
    const std::size_t stride = DibStride(s.Width(), bpp);
    auto* out = static_cast<std::uint8_t*>(bits);
    if (bpp == 1) {
        info->bmiColors[0] = RGBQUAD{0, 0, 0, 0};
        (&info->bmiColors[0])[1] = RGBQUAD{255, 255, 255, 0};
    }
    for (UINT i = 0; i < lines; ++i) {
        const int line = static_cast<int>(start + i);
        const int y = topDown ? line : height - 1 - line;
        const Pixel* in = s.Row(y);
        std::uint8_t* r = out + stride * i;
        std::memset(r, 0, stride);
        for (int x = 0; x < s.Width(); ++x) {
            if (bpp == 32) {
                std::memcpy(r + 4 * x, &in[x], 4);
            } else if (bpp == 24) {
                r[3 * x] = static_cast<std::uint8_t>(in[x]);
                r[3 * x + 1] = static_cast<std::uint8_t>(in[x] >> 8);
                r[3 * x + 2] = static_cast<std::uint8_t>(in[x] >> 16);
            } else if (ToMono(in[x]) & 0xFFFFFF) {
                r[x >> 3] |= static_cast<std::uint8_t>(0x80 >> (x & 7));
            }
        }
    }
    h.biSizeImage = static_cast<DWORD>(stride * height);
    return static_cast<int>(lines);
}

namespace {

// A 32-bit DIB whose pixels are already the surface's own form (0xAARRGGBB, some alpha set) is
// read where it lies: decoding it would only copy it. Empty when it needs decoding.
std::optional<Surface> PixelsInPlace(const BITMAPINFO* info, const void* bits)
{
    const BITMAPINFOHEADER& h = info->bmiHeader;
    const DWORD* masks = reinterpret_cast<const DWORD*>(info->bmiColors);
    const bool plainMasks = h.biCompression == BI_RGB || (h.biCompression == BI_BITFIELDS && masks[0] == 0x00FF0000u &&
                                                          masks[1] == 0x0000FF00u && masks[2] == 0x000000FFu);
    const std::int64_t height = std::abs(static_cast<std::int64_t>(h.biHeight));
    if (!bits || h.biSize < sizeof(BITMAPINFOHEADER) || h.biBitCount != 32 || !plainMasks || h.biPlanes > 1 ||
        h.biWidth <= 0 || !BitmapSizeOk(h.biWidth, height))
        return std::nullopt;
    auto* pixels = static_cast<Pixel*>(const_cast<void*>(bits));
    const std::size_t count = static_cast<std::size_t>(h.biWidth) * static_cast<std::size_t>(height);
    // A picture whose alpha is zero throughout is opaque (see DecodeDib): only a decoded copy has
    // that alpha. The look stops at the first pixel with alpha: at once for a video frame.
    if (std::none_of(pixels, pixels + count, [](Pixel p) { return (p >> 24) != 0; }))
        return std::nullopt;
    if (h.biHeight < 0)
        return Surface(h.biWidth, static_cast<int>(height), pixels, h.biWidth);
    return Surface(h.biWidth, static_cast<int>(height), pixels + static_cast<std::size_t>(h.biWidth) * (height - 1),
                   -static_cast<std::ptrdiff_t>(h.biWidth));
}

}  // namespace

int StretchDIBits(HDC dc, int x, int y, int width, int height, int srcX, int srcY, int srcWidth, int srcHeight,
                  const void* bits, const BITMAPINFO* info, UINT usage, DWORD rop)
{
    if (usage != DIB_RGB_COLORS || !info)
        return 0;
    const LONG fullHeight = std::abs(info->bmiHeader.biHeight);
    std::optional<Surface> pixels = PixelsInPlace(info, bits);
    if (!pixels) {
        auto image = DecodeInfo(info, bits, static_cast<UINT>(fullHeight));
        if (!image)
            return 0;
        pixels = std::move(image->pixels);
    }
    // Source coordinates of a bottom-up DIB count from its bottom row.
    if (info->bmiHeader.biHeight > 0)
        srcY = fullHeight - srcY - srcHeight;
    HDC memory = CreateCompatibleDC(dc);
    HBITMAP bitmap = AddBitmap(std::move(*pixels), 32);
    HGDIOBJ old = SelectObject(memory, bitmap);
    const BOOL ok = StretchBlt(dc, x, y, width, height, memory, srcX, srcY, srcWidth, srcHeight, rop);
    SelectObject(memory, old);
    DeleteObject(bitmap);
    DeleteDC(memory);
    return ok ? height : 0;
}

int SetDIBitsToDevice(HDC dc, int x, int y, DWORD width, DWORD height, int srcX, int srcY, UINT start, UINT lines,
                      const void* bits, const BITMAPINFO* info, UINT usage)
{
    if (!info || start != 0)
        return 0;
    (void)lines;
    return StretchDIBits(dc, x, y, static_cast<int>(width), static_cast<int>(height), srcX, srcY,
                         static_cast<int>(width), static_cast<int>(height), bits, info, usage, SRCCOPY)
               ? static_cast<int>(height)
               : 0;
}

BOOL GetBitmapDimensionEx(HBITMAP bitmap, LPSIZE size)
{
    auto b = Find<BitmapObject>(bitmap);
    if (!b || !size)
        return FALSE;
    *size = b->dimension;
    return TRUE;
}

COLORREF GetPixel(HDC dc, int x, int y)
{
    auto d = FindDcToRead(dc);
    if (!d || !d->target)
        return CLR_INVALID;
    const int sx = d->X(x), sy = d->Y(y);
    if (!d->clip.Contains(sx, sy))
        return CLR_INVALID;
    return ColorRefFromPixel(d->target->At(sx, sy));
}

COLORREF SetPixel(HDC dc, int x, int y, COLORREF color)
{
    auto d = FindDc(dc);
    if (!d || !d->target)
        return CLR_INVALID;
    const int sx = d->X(x), sy = d->Y(y);
    if (!d->clip.Contains(sx, sy))
        return CLR_INVALID;
    const Pixel p = DcPixel(*d, color);
    d->target->At(sx, sy) = p;
    return ColorRefFromPixel(p);
}

BOOL SetPixelV(HDC dc, int x, int y, COLORREF color) { return SetPixel(dc, x, y, color) != CLR_INVALID; }
