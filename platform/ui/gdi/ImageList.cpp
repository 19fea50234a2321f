/*
 * Keeps lists of equally sized images, cut from bitmap strips or taken from icons, and draws them
 * through a DC's clip. Transparency is settled when an image goes in: masks and colour keys become
 * the alpha byte, and drawing goes by that. A drag is one state for the whole process, guarded by
 * a mutex: it is begun, entered, moved, shown or hidden, and ended. Moving, showing, hiding and
 * ending it call UpdateDragImageWindow after the lock is released.
 */
#include "gdi/ImageList.h"

#include "gdi/Icons.h"
#include "gdi/Paint.h"
#include "win/ImageList.h"

#include <algorithm>

using namespace vela::ui;

namespace {

// Allocated once and never freed, so it outlives static destruction and can still be locked while
// the process exits.
std::mutex& DragLock()
{
    static std::mutex* m = new std::mutex;
    return *m;
}

// The reference may be used only while DragLock is held; CurrentDragImage hands out a copy for use
// without it.
DragImageState& Drag() // guarded by DragLock
{
    static DragImageState* state = new DragImageState;
    return *state;
}

// Cuts image number index from a horizontal strip: with cx = 16, index 2 covers columns 32 to 47.
Surface Cell(const Surface& strip, int index, int cx, int cy)
{
    Surface s(cx, cy);
    s.CopyFrom(strip, RECT{index * cx, 0, index * cx + cx, cy}, 0, 0);
    return s;
}

// Images of a bitmap with a mask bitmap (white = transparent) or, without one, opaque unless the
// 32-bit image carries alpha.
std::vector<Surface> Split(const ImageListObject& list, BitmapObject& image, BitmapObject* mask, const COLORREF* key)
{
    const Surface pixels = PixelsOf(image);
    const Surface maskPixels = mask ? PixelsOf(*mask) : Surface();
    std::vector<Surface> out;
    // Columns left over at the right are dropped: a strip 40 wide gives two images of 16. A strip
    // narrower than one image gives none, which the callers report as failure.
    const int count = pixels.Width() / list.cx;
    bool anyAlpha = false;
    // 0xFE leaves out the ILC_MASK bit, so a 32-bit list is recognised with or without it. Alpha
    // counts only if some pixel lies strictly between 0 and 255, and one such pixel anywhere in
    // the strip makes all its images keep their alpha.
    if (!mask && !key && (list.flags & 0xFE) == ILC_COLOR32)
        for (int y = 0; y < pixels.Height() && !anyAlpha; ++y)
            for (int x = 0; x < pixels.Width(); ++x)
                if ((pixels.At(x, y) >> 24) != 0xFF && (pixels.At(x, y) >> 24) != 0) {
                    anyAlpha = true;
                    break;
                }
    // The alpha byte is left out on both sides of the comparison, so the key matches by colour
    // alone.
    const Pixel k = key ? (PixelFromColorRef(*key) & 0xFFFFFF) : 0;
    for (int i = 0; i < count; ++i) {
        Surface cell = Cell(pixels, i, list.cx, list.cy);
        for (int y = 0; y < list.cy; ++y)
            for (int x = 0; x < list.cx; ++x) {
                Pixel& p = cell.At(x, y);
                bool transparent = false;
                // The key goes before the mask. Pixels the mask bitmap does not reach count as
                // opaque.
                if (key)
                    transparent = (p & 0xFFFFFF) == k;
                else if (mask && maskPixels.Contains(i * list.cx + x, y))
                    transparent = (maskPixels.At(i * list.cx + x, y) & 0xFFFFFF) != 0;
                if (anyAlpha)
                    continue;
                p = transparent ? 0 : (p | 0xFF000000u);
            }
        out.push_back(std::move(cell));
    }
    return out;
}

// Draws one image into a rectangle in surface coordinates, limited to the DC's clip. The caller
// makes sure that the DC has a target.
void DrawCell(DcObject& d, const ImageListObject& list, const Surface& image, const RECT& at, UINT style, COLORREF bk)
{
    const bool mask = style & ILD_MASK;
    const bool blend = style & (ILD_BLEND25 | ILD_BLEND50);
    const Pixel highlight = PixelFromColorRef(GetSysColor(COLOR_HIGHLIGHT));
    // A background colour is used only for a list with ILC_MASK drawn without ILD_TRANSPARENT. In
    // the other cases the image is blended with what the DC already shows.
    const bool transparent = (style & ILD_TRANSPARENT) || bk == CLR_NONE || !(list.flags & ILC_MASK);
    const bool ownBack = !transparent && (list.flags & ILC_MASK);
    const Pixel back = PixelFromColorRef(bk == CLR_DEFAULT ? GetSysColor(COLOR_WINDOW) : bk);
    const bool mono = d.IsMono();
    const int width = std::max<int>(at.right - at.left, 1);
    const int height = std::max<int>(at.bottom - at.top, 1);
    // Mostly drawn at its own size: then no pixel's place is scaled.
    const bool scaled = width != image.Width() || height != image.Height();
    d.clip.ForEachRectIn(at, [&](const RECT& r) {
        for (int y = r.top; y < r.bottom; ++y) {
            // Scaling takes the nearest source pixel without averaging: an image of 32 drawn at 16
            // reads row 10 for the sixth row.
            const Pixel* from = image.Row(scaled ? (y - at.top) * image.Height() / height : y - at.top);
            Pixel* to = d.target->Row(y);
            for (int x = r.left; x < r.right; ++x) {
                Pixel s = from[scaled ? (x - at.left) * image.Width() / width : x - at.left];
                Pixel& o = to[x];
                // Mask drawing overwrites the target, black where the image has any alpha and
                // white where it has none.
                if (mask) {
                    o = (s >> 24) ? 0xFF000000u : 0xFFFFFFFFu;
                    continue;
                }
                const std::uint32_t a = s >> 24;
                const Pixel base = ownBack ? back : o;
                // Clear pixels are left out, so the highlight does not spread around the image.
                // The shading changes only the colour; the image's own alpha still applies in the
                // blend below.
                if (blend && a) {
                    // Selected images are shaded half towards the highlight colour.
                    const std::uint32_t w = (style & ILD_BLEND50) ? 128 : 64;
                    Pixel mixed = 0;
                    for (int c = 0; c < 24; c += 8)
                        mixed |= ((((s >> c) & 0xFF) * (255 - w) + ((highlight >> c) & 0xFF) * w) / 255) << c;
                    s = (s & 0xFF000000u) | mixed;
                }
                // An opaque or a clear pixel, most of an image's, is the image's or the base's
                // colour as the blend below gives it, without its arithmetic.
                Pixel result;
                if (a == 0xFF) {
                    result = 0xFF000000u | s;
                } else if (a == 0) {
                    result = 0xFF000000u | base;
                } else {
                    // Weighted by alpha and rounded to nearest: 200 at alpha 128 over 100 gives
                    // 150. List images are not multiplied by alpha beforehand, so it is applied
                    // here.
                    result = 0xFF000000u;
                    for (int c = 0; c < 24; c += 8)
                        result |= ((((s >> c) & 0xFF) * a + ((base >> c) & 0xFF) * (255 - a) + 127) / 255) << c;
                }
                o = mono ? ToMono(result) : result;
            }
        }
    });
}

} // namespace

namespace vela::ui {

DragImageState CurrentDragImage()
{
    std::lock_guard lock(DragLock());
    return Drag();
}

} // namespace vela::ui

// The initial and growth counts are ignored, as the list grows when images are added.
HIMAGELIST ImageList_Create(int cx, int cy, UINT flags, int, int)
{
    if (cx <= 0 || cy <= 0 || cx > 4096 || cy > 4096)
        return nullptr;
    auto list = std::make_shared<ImageListObject>();
    list->cx = cx;
    list->cy = cy;
    list->flags = flags;
    return static_cast<HIMAGELIST>(AddObject(list));
}

BOOL ImageList_Destroy(HIMAGELIST list) { return Find<ImageListObject>(list) && RemoveObject(list) ? TRUE : FALSE; }

int ImageList_GetImageCount(HIMAGELIST list)
{
    auto l = Find<ImageListObject>(list);
    return l ? static_cast<int>(l->images.size()) : 0;
}

// Shrinking drops images from the end; growing appends new surfaces of the list's size, to be
// filled by ImageList_Replace.
BOOL ImageList_SetImageCount(HIMAGELIST list, UINT count)
{
    auto l = Find<ImageListObject>(list);
    if (!l || count > 100000)
        return FALSE;
    l->images.resize(count, Surface(l->cx, l->cy));
    return TRUE;
}

// Adds as many images as fit across the bitmap and returns the index of the first. A mask handle
// that finds no bitmap is treated as no mask.
int ImageList_Add(HIMAGELIST list, HBITMAP image, HBITMAP mask)
{
    auto l = Find<ImageListObject>(list);
    auto b = Find<BitmapObject>(image);
    if (!l || !b)
        return -1;
    auto m = Find<BitmapObject>(mask);
    auto cells = Split(*l, *b, m.get(), nullptr);
    if (cells.empty())
        return -1;
    const int first = static_cast<int>(l->images.size());
    for (auto& c : cells)
        l->images.push_back(std::move(c));
    return first;
}

int ImageList_AddMasked(HIMAGELIST list, HBITMAP image, COLORREF mask)
{
    auto l = Find<ImageListObject>(list);
    auto b = Find<BitmapObject>(image);
    if (!l || !b)
        return -1;
    auto cells = Split(*l, *b, nullptr, &mask);
    if (cells.empty())
        return -1;
    const int first = static_cast<int>(l->images.size());
    for (auto& c : cells)
        l->images.push_back(std::move(c));
    return first;
}

// Only the first image of the bitmap is used, even if it is wide enough for several.
BOOL ImageList_Replace(HIMAGELIST list, int index, HBITMAP image, HBITMAP mask)
{
    auto l = Find<ImageListObject>(list);
    auto b = Find<BitmapObject>(image);
    if (!l || !b || index < 0 || index >= static_cast<int>(l->images.size()))
        return FALSE;
    auto m = Find<BitmapObject>(mask);
    auto cells = Split(*l, *b, m.get(), nullptr);
    if (cells.empty())
        return FALSE;
    l->images[index] = std::move(cells.front());
    return TRUE;
}

// An index of -1 appends; any other must name an existing image. Returns the index used, or -1 on
// failure.
int ImageList_ReplaceIcon(HIMAGELIST list, int index, HICON icon)
{
    auto l = Find<ImageListObject>(list);
    auto i = Find<IconObject>(icon);
    if (!l || !i || index < -1 || index >= static_cast<int>(l->images.size()))
        return -1;
    // Scale the icon to the list's size through a temporary surface and DC.
    Surface cell(l->cx, l->cy);
    HDC dc = CreateTargetDC(cell, POINT{0, 0}, Region(0, 0, l->cx, l->cy));
    auto d = FindDc(dc);
    // DI_IMAGE writes averaged colours and sets alpha to 255 everywhere, so the icon's alpha has
    // to be put back afterwards.
    DrawIconOn(*d, *i, RECT{0, 0, l->cx, l->cy}, DI_IMAGE);
    ReleaseTargetDC(dc);
    // Alpha from the icon, resampled.
    for (int y = 0; y < l->cy; ++y)
        for (int x = 0; x < l->cx; ++x) {
            // Alpha is taken from the nearest icon pixel: for a 32-pixel icon in a 16-pixel list,
            // x = 5 reads column 10.
            const int ix = x * i->color.Width() / l->cx, iy = y * i->color.Height() / l->cy;
            cell.At(x, y) = (cell.At(x, y) & 0xFFFFFF) | (i->color.At(ix, iy) & 0xFF000000u);
        }
    if (index == -1) {
        l->images.push_back(std::move(cell));
        return static_cast<int>(l->images.size()) - 1;
    }
    l->images[index] = std::move(cell);
    return index;
}

// An index of -1 empties the list. Removing a single image moves the later ones down by one, so
// indexes kept by callers change.
BOOL ImageList_Remove(HIMAGELIST list, int index)
{
    auto l = Find<ImageListObject>(list);
    if (!l)
        return FALSE;
    if (index == -1) {
        l->images.clear();
        return TRUE;
    }
    if (index < 0 || index >= static_cast<int>(l->images.size()))
        return FALSE;
    l->images.erase(l->images.begin() + index);
    return TRUE;
}

BOOL ImageList_GetIconSize(HIMAGELIST list, int* cx, int* cy)
{
    auto l = Find<ImageListObject>(list);
    if (!l || !cx || !cy)
        return FALSE;
    *cx = l->cx;
    *cy = l->cy;
    return TRUE;
}

BOOL ImageList_SetIconSize(HIMAGELIST list, int cx, int cy)
{
    auto l = Find<ImageListObject>(list);
    if (!l || cx <= 0 || cy <= 0)
        return FALSE;
    l->cx = cx;
    l->cy = cy;
    // The stored images have the old size, while drawing and copying rely on cx and cy, so they
    // cannot stay.
    l->images.clear();
    return TRUE;
}

// Returns the previous colour. CLR_NONE is also the answer for an unknown list.
COLORREF ImageList_SetBkColor(HIMAGELIST list, COLORREF color)
{
    auto l = Find<ImageListObject>(list);
    if (!l)
        return CLR_NONE;
    const COLORREF old = l->bkColor;
    l->bkColor = color;
    return old;
}

COLORREF ImageList_GetBkColor(HIMAGELIST list)
{
    auto l = Find<ImageListObject>(list);
    return l ? l->bkColor : CLR_NONE;
}

// A width or height of zero or less means the list's own. The foreground colour is ignored:
// ILD_BLEND25 and ILD_BLEND50 use the system highlight.
BOOL ImageList_DrawEx(HIMAGELIST list, int index, HDC dc, int x, int y, int dx, int dy, COLORREF background,
                      COLORREF, UINT style)
{
    auto l = Find<ImageListObject>(list);
    auto d = FindDc(dc);
    if (!l || !d || !d->target || index < 0 || index >= static_cast<int>(l->images.size()))
        return FALSE;
    const int w = dx > 0 ? dx : l->cx, h = dy > 0 ? dy : l->cy;
    DrawCell(*d, *l, l->images[index], d->ToSurface(RECT{x, y, x + w, y + h}), style, background);
    return TRUE;
}

BOOL ImageList_Draw(HIMAGELIST list, int index, HDC dc, int x, int y, UINT style)
{
    auto l = Find<ImageListObject>(list);
    if (!l)
        return FALSE;
    return ImageList_DrawEx(list, index, dc, x, y, 0, 0, l->bkColor, CLR_DEFAULT, style);
}

// The icon's mask is made from the image's alpha: white where it is 0, black elsewhere.
HICON ImageList_GetIcon(HIMAGELIST list, int index, UINT)
{
    auto l = Find<ImageListObject>(list);
    if (!l || index < 0 || index >= static_cast<int>(l->images.size()))
        return nullptr;
    auto icon = std::make_shared<IconObject>();
    icon->color = l->images[index];
    icon->mask = Surface(l->cx, l->cy);
    for (int y = 0; y < l->cy; ++y)
        for (int x = 0; x < l->cx; ++x)
            icon->mask.At(x, y) = (icon->color.At(x, y) >> 24) ? 0xFF000000u : 0xFFFFFFFFu;
    icon->hasAlpha = true;
    return AddIcon(icon);
}

BOOL ImageList_GetImageInfo(HIMAGELIST list, int index, IMAGEINFO* info)
{
    auto l = Find<ImageListObject>(list);
    if (!l || !info || index < 0 || index >= static_cast<int>(l->images.size()))
        return FALSE;
    *info = IMAGEINFO{};
    // The rectangle is the image's place in an imagined strip: index 2 of width 16 spans 32 to 48.
    // No bitmap handles are given.
    info->rcImage = RECT{index * l->cx, 0, (index + 1) * l->cx, l->cy};
    return TRUE;
}

HIMAGELIST ImageList_Duplicate(HIMAGELIST list)
{
    auto l = Find<ImageListObject>(list);
    if (!l)
        return nullptr;
    auto copy = std::make_shared<ImageListObject>();
    copy->cx = l->cx;
    copy->cy = l->cy;
    copy->flags = l->flags;
    copy->bkColor = l->bkColor;
    copy->images = l->images;
    return static_cast<HIMAGELIST>(AddObject(copy));
}

BOOL ImageList_BeginDrag(HIMAGELIST list, int index, int hotspotX, int hotspotY)
{
    auto l = Find<ImageListObject>(list);
    if (!l || index < 0 || index >= static_cast<int>(l->images.size()))
        return FALSE;
    // Ends a drag still running and frees its list. This must come before the lock, which
    // ImageList_EndDrag takes itself and which a thread cannot take twice. The index is checked
    // earlier, so a bad call leaves a running drag alone.
    ImageList_EndDrag();
    std::lock_guard lock(DragLock());
    DragImageState& s = Drag();
    s.dragging = true;
    s.hotspot = {hotspotX, hotspotY};
    s.image = l->images[index];
    // The drag gets a list of its own with one image, so the caller may change or destroy the
    // source list meanwhile.
    auto temporary = std::make_shared<ImageListObject>();
    temporary->cx = l->cx;
    temporary->cy = l->cy;
    temporary->flags = l->flags;
    temporary->images.push_back(s.image);
    s.list = static_cast<HIMAGELIST>(AddObject(temporary));
    return TRUE;
}

BOOL ImageList_DragEnter(HWND lock, int x, int y)
{
    {
        std::lock_guard guard(DragLock());
        DragImageState& s = Drag();
        if (!s.dragging)
            return FALSE;
        s.lock = lock;
        s.position = {x, y};
        s.shown = true;
    }
    // The lock is released by now, so a reader can take it again through CurrentDragImage.
    UpdateDragImageWindow();
    return TRUE;
}

BOOL ImageList_DragMove(int x, int y)
{
    {
        std::lock_guard guard(DragLock());
        DragImageState& s = Drag();
        if (!s.dragging)
            return FALSE;
        s.position = {x, y};
    }
    UpdateDragImageWindow();
    return TRUE;
}

// Hides the image but keeps the drag going, so a later ImageList_DragEnter can show it again.
BOOL ImageList_DragLeave(HWND)
{
    {
        std::lock_guard guard(DragLock());
        Drag().shown = false;
    }
    UpdateDragImageWindow();
    return TRUE;
}

BOOL ImageList_DragShowNolock(BOOL show)
{
    {
        std::lock_guard guard(DragLock());
        DragImageState& s = Drag();
        if (!s.dragging)
            return FALSE;
        s.shown = show != FALSE;
    }
    UpdateDragImageWindow();
    return TRUE;
}

// Can be called with no drag running: the state is reset and there is no list to remove.
void ImageList_EndDrag()
{
    HIMAGELIST temporary;
    {
        std::lock_guard guard(DragLock());
        // The handle is taken out before the reset forgets it. The list is removed last, once the
        // state no longer names it and the window has been updated.
        temporary = Drag().list;
        Drag() = DragImageState{};
    }
    UpdateDragImageWindow();
    if (temporary)
        RemoveObject(temporary);
}

// The returned list still belongs to the drag: ImageList_EndDrag removes it, so the caller must
// not destroy it. Either pointer may be null.
HIMAGELIST ImageList_GetDragImage(POINT* point, POINT* hotspot)
{
    std::lock_guard guard(DragLock());
    const DragImageState& s = Drag();
    if (!s.dragging)
        return nullptr;
    if (point)
        *point = s.position;
    if (hotspot)
        *hotspot = s.hotspot;
    return s.list;
}
