/*
 * Turns .ico/.cur data, bitmaps and resources into icon objects in the handle table, and blends
 * them onto DCs. Decoding and conversion end in one form: colour not yet multiplied by its alpha,
 * plus a mask that is white where the icon is clear. Drawing goes by the alpha byte alone, even
 * when the mask is asked for. Loading takes one of two paths: a file is read and decoded here,
 * while a resource goes to the installed loader, with shared icons and cursors remembered under a
 * lock. Until a loader is set, resource loading gives null.
 */
#include "gdi/Icons.h"

#include "gdi/Dib.h"
#include "gdi/Paint.h"
#include "win/Files.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <tuple>

namespace vela::ui {
namespace {

// Box-filtered resize, used when no image of the asked size exists.
Surface Resize(const Surface& in, int width, int height)
{
    Surface out(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            // Each output pixel averages the source columns x0 to x1 - 1, and rows likewise: from
            // 32 to 16 wide, x = 3 takes columns 6 and 7. When enlarging, the span can come out
            // empty (16 to 32, x = 4: both ends are 2), so it is forced to one pixel; otherwise n
            // would be 0 in the division below.
            const int x0 = x * in.Width() / width, x1 = std::max(x0 + 1, (x + 1) * in.Width() / width);
            const int y0 = y * in.Height() / height, y1 = std::max(y0 + 1, (y + 1) * in.Height() / height);
            std::uint32_t sum[4] = {}, n = 0;
            for (int yy = y0; yy < y1; ++yy)
                for (int xx = x0; xx < x1; ++xx, ++n)
                    for (int c = 0; c < 4; ++c)
                        sum[c] += (in.At(xx, yy) >> (8 * c)) & 0xFF;
            // Adding n / 2 rounds to nearest: a sum of 7 over 4 pixels gives 2, not 1. Alpha is
            // averaged like the colours.
            Pixel p = 0;
            for (int c = 0; c < 4; ++c)
                p |= ((sum[c] + n / 2) / n) << (8 * c);
            out.At(x, y) = p;
        }
    return out;
}

// Decodes one image of an icon file: a PNG, or a DIB of twice the height holding the colour
// image over the AND mask.
bool DecodeEntry(std::span<const std::uint8_t> data, IconObject& icon)
{
    if (data.size() >= 8 && data[0] == 0x89 && data[1] == 'P') {
        if (!DecodePng(data, icon.color))
            return false;
        // A PNG image has no AND mask of its own, so the mask is made from its alpha: any alpha
        // above 0 counts as opaque.
        icon.hasAlpha = true;
        icon.mask = Surface(icon.color.Width(), icon.color.Height());
        for (int y = 0; y < icon.color.Height(); ++y)
            for (int x = 0; x < icon.color.Width(); ++x)
                icon.mask.At(x, y) = (icon.color.At(x, y) >> 24) ? 0xFF000000u : 0xFFFFFFFFu;
        return true;
    }
    // 40 bytes is the size of BITMAPINFOHEADER, so the copy below stays inside the data. It is
    // copied out because the data may lie at any alignment.
    if (data.size() < 40)
        return false;
    BITMAPINFOHEADER h;
    std::memcpy(&h, data.data(), sizeof h);
    // The height covers both the colour image and the mask, so it must be even and positive; a
    // 32-pixel icon says 64 here. A larger header is accepted as long as it fits in the data.
    if (h.biSize < 40 || h.biSize > data.size() || h.biHeight <= 0 || (h.biHeight & 1) || h.biWidth <= 0)
        return false;
    const int width = h.biWidth, height = h.biHeight / 2;
    auto color = DecodePackedDib(data, height);
    if (!color)
        return false;
    // The AND mask follows the colour bits: 1 bit per pixel, rows padded to 4 bytes.
    std::size_t colors = h.biBitCount <= 8 ? (h.biClrUsed ? h.biClrUsed : (std::size_t(1) << h.biBitCount)) : 0;
    // For a 32 x 32 image of 4 bits: 40 header bytes, 16 colours of 4 bytes and 32 rows of 16
    // bytes put the mask at 616. Its own rows take 4 bytes each, 128 in all.
    const std::size_t maskAt = h.biSize + colors * 4 + DibStride(width, h.biBitCount) * height;
    const std::size_t maskStride = DibStride(width, 1);
    icon.color = std::move(color->pixels);
    icon.hasAlpha = color->bitsPerPixel == 32 && color->hasAlpha;
    icon.mask = Surface(width, height);
    // The offset is compared first, so the unsigned subtraction cannot wrap. Data cut short before
    // the end of the mask still decodes: without alpha the whole image is then opaque.
    const bool haveMask = maskAt <= data.size() && data.size() - maskAt >= maskStride * height;
    for (int y = 0; y < height; ++y) {
        // Mask rows are stored bottom-up: for a height of 32, y = 0 reads the stored row 31.
        const std::uint8_t* row = haveMask ? data.data() + maskAt + maskStride * (height - 1 - y) : nullptr;
        for (int x = 0; x < width; ++x) {
            bool transparent;
            // Real alpha overrules the AND mask. Otherwise the mask bit decides, highest bit
            // first: x = 10 is byte 1, shifted right by 5.
            if (icon.hasAlpha)
                transparent = (icon.color.At(x, y) >> 24) == 0;
            else
                transparent = row && ((row[x >> 3] >> (7 - (x & 7))) & 1);
            icon.mask.At(x, y) = transparent ? 0xFFFFFFFFu : 0xFF000000u;
            // Clear pixels become 0 in all channels and the others fully opaque, which lets the
            // alpha byte stand for the mask from here on.
            if (!icon.hasAlpha)
                icon.color.At(x, y) = transparent ? 0 : (icon.color.At(x, y) | 0xFF000000u);
        }
    }
    // Icons without alpha get it from the mask, so they can be blended like the others.
    icon.hasAlpha = true;
    return true;
}

// Multiplies the colours by alpha, rounding to nearest, and keeps the alpha byte: a channel of 200
// at alpha 128 becomes 100. Used at drawing time, since icons are stored unmultiplied.
Pixel Premultiplied(Pixel p)
{
    const std::uint32_t a = p >> 24;
    Pixel r = p & 0xFF000000u;
    for (int c = 0; c < 3; ++c)
        r |= ((((p >> (8 * c)) & 0xFF) * a + 127) / 255) << (8 * c);
    return r;
}

} // namespace

HICON AddIcon(std::shared_ptr<IconObject> icon) { return static_cast<HICON>(AddObject(std::move(icon))); }

// Reads the directory, picks one entry, decodes it and scales it if needed. The cursor flag only
// marks the result; whether hotspots are read depends on the type stored in the data.
HICON DecodeIconFile(std::span<const std::uint8_t> data, int width, int height, bool cursor)
{
    // The header is three 16-bit words: zero, the type (1 icon, 2 cursor) and the number of
    // images. A 16-byte directory entry for each image follows, and the whole directory must be
    // present.
    if (data.size() < 6 || Read16(data.data()) != 0)
        return nullptr;
    const int type = Read16(data.data() + 2), count = Read16(data.data() + 4);
    if ((type != 1 && type != 2) || count == 0 || data.size() < 6 + std::size_t(count) * 16)
        return nullptr;
    struct Entry {
        int width, height, bits;
        std::uint32_t size, offset;
        int hotX, hotY;
    };
    std::vector<Entry> entries;
    for (int i = 0; i < count; ++i) {
        const std::uint8_t* e = data.data() + 6 + 16 * i;
        // A size byte of 0 means 256. The words at 4 and 6 hold the hotspot in a cursor file,
        // while in an icon file the word at 6 is the bit depth; cursor entries therefore all score
        // 0 bits.
        Entry entry{e[0] ? e[0] : 256, e[1] ? e[1] : 256, type == 1 ? Read16(e + 6) : 0, Read32(e + 8), Read32(e + 12),
                    type == 2 ? Read16(e + 4) : 0, type == 2 ? Read16(e + 6) : 0};
        // An entry pointing outside the data is skipped, so the remaining images can still be
        // used. Testing the offset first keeps the subtraction from wrapping.
        if (entry.offset > data.size() || entry.size > data.size() - entry.offset)
            continue;
        entries.push_back(entry);
    }
    if (entries.empty())
        return nullptr;
    // A missing dimension is taken from the first usable entry, each one separately.
    if (width <= 0 || height <= 0) {
        width = width > 0 ? width : entries.front().width;
        height = height > 0 ? height : entries.front().height;
    }
    // The closest size, then the most colours.
    const Entry* best = nullptr;
    // The distance is the sum of both differences. Asked for 24 x 24, entries of 16 x 16 and 32 x
    // 32 both score 16, so the deeper one wins; at equal depth the earlier entry stays.
    auto score = [&](const Entry& e) { return std::abs(e.width - width) + std::abs(e.height - height); };
    for (const Entry& e : entries)
        if (!best || score(e) < score(*best) || (score(e) == score(*best) && e.bits > best->bits))
            best = &e;
    auto icon = std::make_shared<IconObject>();
    icon->isIcon = !cursor;
    if (!DecodeEntry(data.subspan(best->offset, best->size), *icon))
        return nullptr;
    if (type == 2)
        icon->hotspot = {best->hotX, best->hotY};
    // The decoded size is compared, not the directory's, which served only for the choice.
    if (icon->color.Width() != width || icon->color.Height() != height) {
        // The hotspot moves with the image and must be computed before the colour surface is
        // replaced, as it needs the old size: x = 10 in a 32-pixel image becomes 5 at 16.
        icon->hotspot = {icon->hotspot.x * width / std::max(icon->color.Width(), 1),
                         icon->hotspot.y * height / std::max(icon->color.Height(), 1)};
        icon->color = Resize(icon->color, width, height);
        // The mask is rebuilt from the scaled alpha, so a pixel that is even partly covered is
        // opaque in it.
        icon->mask = Surface(width, height);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                icon->mask.At(x, y) = (icon->color.At(x, y) >> 24) ? 0xFF000000u : 0xFFFFFFFFu;
    }
    return AddIcon(icon);
}

// Does nothing for a DC without a target, an icon without pixels or an empty rect. The target's
// pixels are written directly, so the DC should come from FindDc, which makes its bitmap's pixels
// its own.
void DrawIconOn(DcObject& dc, const IconObject& icon, const RECT& rect, UINT flags)
{
    if (!dc.target || icon.color.IsEmpty())
        return;
    const int w = rect.right - rect.left, h = rect.bottom - rect.top;
    if (w <= 0 || h <= 0)
        return;
    // An empty surface stands for an icon already at the drawn size, so that no copy is made;
    // color then refers to the icon's own pixels.
    const Surface scaled = (w == icon.color.Width() && h == icon.color.Height()) ? Surface() : Resize(icon.color, w, h);
    const Surface& color = scaled.IsEmpty() ? icon.color : scaled;
    Surface& out = *dc.target;
    // The clip yields the visible parts of rect, and source pixels are counted from rect's corner,
    // so a partly hidden icon keeps its place.
    dc.clip.ForEachRectIn(rect, [&](const RECT& r) {
        for (int y = r.top; y < r.bottom; ++y)
            for (int x = r.left; x < r.right; ++x) {
                const Pixel s = color.At(x - rect.left, y - rect.top);
                Pixel& d = out.At(x, y);
                // DI_NORMAL is DI_MASK and DI_IMAGE together. Either one alone overwrites the
                // target: the mask as black and white, the image with its alpha ignored.
                if ((flags & DI_NORMAL) == DI_MASK) {
                    d = (s >> 24) ? 0xFF000000u : 0xFFFFFFFFu;
                    continue;
                }
                if ((flags & DI_NORMAL) == DI_IMAGE) {
                    d = s | 0xFF000000u;
                    continue;
                }
                const Pixel p = Premultiplied(s);
                const std::uint32_t a = s >> 24;
                Pixel result = 0xFF000000u;
                for (int c = 0; c < 3; ++c) {
                    // Source over target: a channel of 200 at alpha 128 over 100 gives 100 + 50 =
                    // 150. At alpha 0 the target's colour stays, provided the source colour is
                    // multiplied first.
                    const std::uint32_t v = ((p >> (8 * c)) & 0xFF) + (((d >> (8 * c)) & 0xFF) * (255 - a) + 127) / 255;
                    result |= std::min<std::uint32_t>(v, 255) << (8 * c);
                }
                d = dc.IsMono() ? ToMono(result) : result;
            }
    });
}

} // namespace vela::ui

using namespace vela::ui;

// Builds an icon from copies of the bitmaps' pixels, so the caller keeps its bitmaps. The mask is
// required and sets the size; the colour bitmap is optional.
HICON CreateIconIndirect(PICONINFO info)
{
    if (!info)
        return nullptr;
    auto mask = Find<BitmapObject>(info->hbmMask);
    auto color = Find<BitmapObject>(info->hbmColor);
    if (!mask)
        return nullptr;
    auto icon = std::make_shared<IconObject>();
    icon->isIcon = info->fIcon != FALSE;
    icon->hotspot = {static_cast<LONG>(info->xHotspot), static_cast<LONG>(info->yHotspot)};
    const Surface maskPixels = PixelsOf(*mask);
    const Surface colorPixels = color ? PixelsOf(*color) : Surface();
    const int w = maskPixels.Width();
    // Without a colour bitmap the mask holds both halves, one above the other.
    const int h = color ? maskPixels.Height() : maskPixels.Height() / 2;
    if (w <= 0 || h <= 0)
        return nullptr;
    icon->mask = Surface(w, h);
    icon->color = Surface(w, h);
    // Only an alpha strictly between 0 and 255 counts as real alpha. A colour bitmap whose alpha
    // bytes are all 0, as plain GDI drawing leaves them, or all 255 goes by the mask instead.
    bool anyAlpha = false;
    if (color && colorPixels.Width() >= w && colorPixels.Height() >= h)
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                anyAlpha |= (colorPixels.At(x, y) >> 24) != 0 && (colorPixels.At(x, y) >> 24) != 0xFF;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // Any mask colour but black means transparent; the alpha byte is left out because mask
            // pixels carry 0xFF there.
            const bool transparent = (maskPixels.At(x, y) & 0xFFFFFF) != 0;
            // Opaque black is the colour where the colour bitmap is smaller than the mask. Without
            // a colour bitmap the colour comes from the mask's lower half, h rows down.
            Pixel c = 0xFF000000u;
            if (color && colorPixels.Contains(x, y))
                c = colorPixels.At(x, y);
            else if (!color)
                c = maskPixels.At(x, y + h);
            if (anyAlpha) {
                icon->color.At(x, y) = c;
            } else {
                icon->color.At(x, y) = transparent ? 0 : (c | 0xFF000000u);
            }
            icon->mask.At(x, y) = transparent ? 0xFFFFFFFFu : 0xFF000000u;
        }
    icon->hasAlpha = true;
    return AddIcon(icon);
}

// Hands out two new bitmaps on each successful call; they belong to the caller, who has to delete
// them.
BOOL GetIconInfo(HICON handle, PICONINFO info)
{
    auto icon = Find<IconObject>(handle);
    if (!icon || !info)
        return FALSE;
    info->fIcon = icon->isIcon;
    info->xHotspot = static_cast<DWORD>(icon->hotspot.x);
    info->yHotspot = static_cast<DWORD>(icon->hotspot.y);
    info->hbmMask = AddBitmap(icon->mask, 1);
    info->hbmColor = AddBitmap(icon->color, 32);
    return TRUE;
}

// A shared icon reports success but keeps its handle, since other holders and the shared table
// still use it.
BOOL DestroyIcon(HICON icon)
{
    auto found = Find<IconObject>(icon);
    if (!found)
        return FALSE;
    if (found->shared)
        return TRUE;
    return RemoveObject(icon) ? TRUE : FALSE;
}

BOOL DestroyCursor(HCURSOR cursor) { return DestroyIcon(cursor); }

HICON CopyIcon(HICON handle)
{
    auto icon = Find<IconObject>(handle);
    if (!icon)
        return nullptr;
    // The copy takes over every field, so the shared mark is cleared to let DestroyIcon remove it,
    // and the old handle is dropped before AddObject assigns a new one.
    auto copy = std::make_shared<IconObject>(*icon);
    copy->shared = false;
    copy->handle = nullptr;
    return AddIcon(copy);
}

// The size is in logical units. Zero means the icon's own size, or 32 with DI_DEFAULTSIZE, settled
// for width and height separately. Flags of 0 draw as DI_NORMAL.
BOOL DrawIconEx(HDC dc, int x, int y, HICON handle, int width, int height, UINT, HBRUSH flicker, UINT flags)
{
    auto d = FindDc(dc);
    auto icon = Find<IconObject>(handle);
    if (!d || !icon)
        return FALSE;
    if (width == 0)
        width = (flags & DI_DEFAULTSIZE) ? 32 : icon->color.Width();
    if (height == 0)
        height = (flags & DI_DEFAULTSIZE) ? 32 : icon->color.Height();
    // The brush is painted over the whole rectangle first, so the icon's clear and half-clear
    // pixels show it instead of what was on the DC.
    if (flicker) {
        const RECT r{x, y, x + width, y + height};
        FillRect(dc, &r, flicker);
    }
    DrawIconOn(*d, *icon, d->ToSurface(RECT{x, y, x + width, y + height}), flags ? flags : DI_NORMAL);
    return TRUE;
}

BOOL DrawIcon(HDC dc, int x, int y, HICON icon) { return DrawIconEx(dc, x, y, icon, 0, 0, 0, nullptr, DI_NORMAL); }

namespace {

HBITMAP LoadBitmapFile(const std::string& path, int width, int height, UINT flags)
{
    auto image = ReadBmpFile(path);
    if (!image)
        return nullptr;
    Surface pixels = std::move(image->pixels);
    // A dimension of zero or less keeps the file's own, without regard to the proportions.
    if ((width > 0 && width != pixels.Width()) || (height > 0 && height != pixels.Height()))
        pixels = Resize(pixels, width > 0 ? width : pixels.Width(), height > 0 ? height : pixels.Height());
    // Runs before the reduction to black and white, so with both flags the window colour is itself
    // turned to black or white.
    if (flags & LR_LOADTRANSPARENT) {
        // The first pixel's colour becomes the window colour.
        const Pixel key = pixels.At(0, 0) & 0xFFFFFF;
        const Pixel window = PixelFromColorRef(GetSysColor(COLOR_WINDOW));
        for (int y = 0; y < pixels.Height(); ++y)
            for (int x = 0; x < pixels.Width(); ++x)
                if ((pixels.At(x, y) & 0xFFFFFF) == key)
                    pixels.At(x, y) = window;
    }
    // Files keep their colours, two-colour ones too; only LR_MONOCHROME asks for black and white.
    const bool mono = flags & LR_MONOCHROME;
    if (mono)
        for (int y = 0; y < pixels.Height(); ++y)
            for (int x = 0; x < pixels.Width(); ++x)
                pixels.At(x, y) = ToMono(pixels.At(x, y));
    return AddBitmap(std::move(pixels), mono ? 1 : 32);
}

} // namespace

namespace {
// Atomic, as it may be set on one thread while another loads an image.
std::atomic<ImageResourceLoader> resourceLoader{nullptr};

// Icons and cursors of the resources loaded with LR_SHARED: one handle for each, kept for the
// whole run, as Windows gives them (a tree's image list asks for the same icon many times).
struct SharedImageKey {
    HINSTANCE instance;
    // Held as text, not as the caller's pointer, so that equal names at different addresses meet.
    std::wstring name;  // "#<number>" for a numbered resource
    UINT type;
    int width, height;
    bool operator<(const SharedImageKey& o) const
    {
        return std::tie(instance, name, type, width, height) < std::tie(o.instance, o.name, o.type, o.width, o.height);
    }
};
std::mutex sharedImagesLock;
std::map<SharedImageKey, HANDLE> sharedImages;  // guarded by sharedImagesLock

HANDLE LoadResourceImage(HINSTANCE instance, LPCWSTR name, UINT type, int width, int height, UINT flags)
{
    // Read once, so that the pointer tested is the one called, even if the loader is replaced
    // meanwhile.
    const ImageResourceLoader loader = resourceLoader;
    if (!loader)
        return nullptr;
    if (!(flags & LR_SHARED) || (type != IMAGE_ICON && type != IMAGE_CURSOR))
        return loader(instance, name, type, width, height, flags);
    // A name whose value fits in 16 bits is a resource number, not a pointer, and must not be read
    // as a string: 5 becomes "#5".
    const auto number = reinterpret_cast<ULONG_PTR>(name);
    SharedImageKey key{instance, (number >> 16) == 0 ? L"#" + std::to_wstring(number) : name, type, width, height};
    {
        // A remembered handle is used only while it still finds an icon. The lock ends with this
        // block, so a slow loader does not hold up other threads; two of them may therefore load
        // the same image.
        std::lock_guard guard(sharedImagesLock);
        auto found = sharedImages.find(key);
        if (found != sharedImages.end() && Find<IconObject>(found->second))
            return found->second;
    }
    HANDLE loaded = loader(instance, name, type, width, height, flags);
    auto icon = Find<IconObject>(loaded);
    if (!icon)
        return loaded;
    // Set before the handle enters the table, so that nobody who gets it from there can destroy
    // it.
    icon->shared = true;
    std::lock_guard guard(sharedImagesLock);
    auto [at, added] = sharedImages.try_emplace(key, loaded);
    // The loader may itself return the handle already listed; that one must not be removed.
    if (!added && at->second != loaded) {
        // Another thread loaded it meanwhile: its handle is the one.
        if (Find<IconObject>(at->second)) {
            // RemoveObject is called directly because DestroyIcon would leave an icon marked as
            // shared in place.
            RemoveObject(loaded);
            return at->second;
        }
        // The listed handle no longer finds an icon, so the new one takes its place.
        at->second = loaded;
    }
    return loaded;
}

} // namespace

void SetImageResourceLoader(ImageResourceLoader loader) { resourceLoader = loader; }

// Without LR_LOADFROMFILE the name is a resource name or number. With it the name is a path, and
// icon files are read with a limit of 16 MiB.
HANDLE LoadImage(HINSTANCE instance, LPCWSTR name, UINT type, int width, int height, UINT flags)
{
    if (!name)
        return nullptr;
    if (!(flags & LR_LOADFROMFILE))
        return LoadResourceImage(instance, name, type, width, height, flags);
    const std::string path = NativePath(name);
    if (type == IMAGE_BITMAP)
        return LoadBitmapFile(path, width, height, flags);
    if (type != IMAGE_ICON && type != IMAGE_CURSOR)
        return nullptr;
    auto data = ReadWholeFile(path, 16u << 20);
    if (!data)
        return nullptr;
    if ((flags & LR_DEFAULTSIZE) && width == 0)
        width = 32;
    if ((flags & LR_DEFAULTSIZE) && height == 0)
        height = 32;
    return DecodeIconFile(*data, width, height, type == IMAGE_CURSOR);
}

// The result is a new object of its own. Any type other than IMAGE_BITMAP is handled as an icon or
// cursor.
HANDLE CopyImage(HANDLE image, UINT type, int width, int height, UINT)
{
    if (type == IMAGE_BITMAP) {
        // A colour copy of the same size shares the pixels until either bitmap is written, and
        // waits with a bitmap whose pixels wait: a splash or a skin handed over by copy costs
        // nothing until it is drawn.
        if (const auto object = FindObject(image); object && BitmapObject::Accepts(object->kind)) {
            // The object comes from FindObject because Find<BitmapObject> would make the pixels of
            // a waiting bitmap.
            const auto& source = static_cast<const BitmapObject&>(*object);
            const int w = source.Width(), h = source.Height();
            if (source.bitsPerPixel == 32 && !source.dibSection && w > 0 && h > 0 && (width <= 0 || width == w) &&
                (height <= 0 || height == h))
                return CopyBitmapPart(static_cast<HBITMAP>(image), RECT{0, 0, w, h});
        }
        auto b = Find<BitmapObject>(image);
        if (!b)
            return nullptr;
        // Reached for monochrome bitmaps, DIB sections and changed sizes. The view only looks at
        // the source's pixels, hence the copy before resizing or storing.
        const Surface view = PixelsOf(*b);
        Surface pixels = view;  // a copy of its own
        if ((width > 0 && width != pixels.Width()) || (height > 0 && height != pixels.Height()))
            pixels = Resize(pixels, width > 0 ? width : pixels.Width(), height > 0 ? height : pixels.Height());
        return AddBitmap(std::move(pixels), b->bitsPerPixel);
    }
    auto icon = Find<IconObject>(image);
    if (!icon)
        return nullptr;
    auto copy = std::make_shared<IconObject>(*icon);
    // A copy of a shared icon is the caller's own and can be destroyed.
    copy->shared = false;
    if ((width > 0 && width != icon->color.Width()) || (height > 0 && height != icon->color.Height())) {
        const int w = width > 0 ? width : icon->color.Width(), h = height > 0 ? height : icon->color.Height();
        copy->color = Resize(icon->color, w, h);
        copy->mask = Resize(icon->mask, w, h);
    }
    return AddIcon(copy);
}

HBITMAP LoadBitmapFromMemory(const void* data, std::size_t size)
{
    if (!data)
        return nullptr;
    auto image = ReadBmp({static_cast<const std::uint8_t*>(data), size});
    if (!image)
        return nullptr;
    return AddBitmap(std::move(image->pixels), 32);
}

BOOL SaveBitmapToFile(HBITMAP bitmap, LPCWSTR path)
{
    auto b = Find<BitmapObject>(bitmap);
    if (!b || !path)
        return FALSE;
    // The view is taken under the realizing lock, but the file is written outside it, so other
    // threads do not wait for the disk.
    return WriteBmpFile(PixelsOf(*b), NativePath(path)) ? TRUE : FALSE;
}
