#pragma once
// The table behind GDI handles. A handle is a number that is never reused, so a stale or forged
// handle finds nothing instead of freed memory. Objects are shared: a DC keeps what is selected
// into it alive, so deleting a selected object cannot leave the DC drawing with freed memory.

#include "gdi/Region.h"
#include "gdi/Surface.h"
#include "win/Gdi.h"

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <thread>
#include <vector>

namespace vela::ui {

enum class GdiKind : DWORD {
    Pen = OBJ_PEN,
    Brush = OBJ_BRUSH,
    Dc = OBJ_DC,
    Font = OBJ_FONT,
    Bitmap = OBJ_BITMAP,
    Region = OBJ_REGION,
    MemDc = OBJ_MEMDC,
    Icon = 100,
    ImageList = 101,
};

struct GdiObject {
    explicit GdiObject(GdiKind k) : kind(k) {}
    virtual ~GdiObject() = default;
    GdiKind kind;
    bool stock = false;
    void* handle = nullptr; // set by AddObject; stale once the object is removed
};

inline void* FindHandle(const GdiObject* object) { return object ? object->handle : nullptr; }

// Adds an object; the handle stays valid until RemoveObject.
void* AddObject(std::shared_ptr<GdiObject> object);
std::shared_ptr<GdiObject> FindObject(const void* handle);
// Removes a non-stock object; false for unknown handles and stock objects.
bool RemoveObject(const void* handle);
std::size_t LiveObjectCount();

template <class T>
std::shared_ptr<T> Find(const void* handle)
{
    auto object = FindObject(handle);
    if (!object || !T::Accepts(object->kind))
        return nullptr;
    return std::static_pointer_cast<T>(object);
}

struct BitmapObject : GdiObject {
    BitmapObject() : GdiObject(GdiKind::Bitmap) {}
    static bool Accepts(GdiKind k) { return k == GdiKind::Bitmap; }
    Surface surface;
    // 1 for monochrome bitmaps (kept as black and white pixels), otherwise 32; 24 for a
    // compatible bitmap is not needed as every colour bitmap is 32-bit here.
    int bitsPerPixel = 32;
    bool dibSection = false;
    bool topDown = false;
    std::unique_ptr<Pixel[]> dibMemory;
    SIZE dimension{0, 0};
    // Into a memory DC (see AttachBitmap): taken and given back by DCs on any thread.
    std::atomic<bool> selected{false};

    // A bitmap whose pixels wait for their first use (see RealizeBitmap): until then surface is
    // empty and pendingSize is its size. Guarded by the realizing lock; pending is read without it.
    std::atomic<bool> pending{false};
    bool realizing = false;
    std::thread::id realizer;  // the thread making it, while realizing
    SIZE pendingSize{0, 0};
    std::function<void(BitmapObject&)> make;
    // A decode reads nothing of other bitmaps: it runs outside the realizing lock, so that threads
    // needing other pixels meanwhile do not wait for it.
    bool makesAlone = false;
    // The bitmap a waiting copy is taken from: made first, before the copy's own making takes the lock.
    std::shared_ptr<BitmapObject> copiedFrom;
    // Copies of this bitmap's pixels that wait as well: they are made with it, from its pixels as
    // made, before anything can draw on it.
    std::vector<std::weak_ptr<BitmapObject>> pendingCopies;

    // Pixels looked at by more than one bitmap (parts copied from one, see CopyBitmapPart): surface
    // is then a window onto them. Whichever is written first takes pixels of its own
    // (UnshareBitmap), so the others keep what they showed. Guarded by the realizing lock; shares is
    // read without it.
    std::shared_ptr<Surface> sharedPixels;
    std::atomic<bool> shares{false};

    int Width() const;
    int Height() const;
};

// Makes a waiting bitmap's pixels now; nothing for one that has them. Every way to its pixels
// passes here first: Find<BitmapObject> and selection into a DC.
void RealizeBitmap(BitmapObject& bitmap);
// Gives a bitmap that shares its pixels a copy of its own before they are written; nothing for one
// that shares none. Every way to write a bitmap passes here first: FindDc and the bits setters.
void UnshareBitmap(BitmapObject& bitmap);

// A bitmap's pixels where they lie, to read (or write, once unshared) outside the realizing lock:
// a part copied from the bitmap on another thread meanwhile changes who keeps them (surface is
// rewritten), never where they lie. Costs a lock per picture, not per pixel.
Surface PixelsOf(BitmapObject& bitmap);

template <>
std::shared_ptr<BitmapObject> Find<BitmapObject>(const void* handle);

struct BrushObject : GdiObject {
    BrushObject() : GdiObject(GdiKind::Brush) {}
    static bool Accepts(GdiKind k) { return k == GdiKind::Brush; }
    UINT style = BS_SOLID;
    COLORREF color = 0;
    int hatch = 0;
    // For pattern brushes: a copy of the bitmap, tiled from the brush origin.
    std::shared_ptr<Surface> pattern;
    bool monoPattern = false;
    bool dcBrush = false;
};

struct PenObject : GdiObject {
    PenObject() : GdiObject(GdiKind::Pen) {}
    static bool Accepts(GdiKind k) { return k == GdiKind::Pen; }
    int style = PS_SOLID;
    int width = 1;
    COLORREF color = 0;
    bool dcPen = false;
};

class FontFace;
struct FontObject : GdiObject {
    FontObject() : GdiObject(GdiKind::Font) {}
    static bool Accepts(GdiKind k) { return k == GdiKind::Font; }
    LOGFONTW logFont{};
    std::shared_ptr<FontFace> face;
};

struct RegionObject : GdiObject {
    RegionObject() : GdiObject(GdiKind::Region) {}
    static bool Accepts(GdiKind k) { return k == GdiKind::Region; }
    Region region;
};

// Icons and cursors: a colour image (alpha kept when the file had it) and the AND mask, where
// white marks the transparent pixels.
struct IconObject : GdiObject {
    IconObject() : GdiObject(GdiKind::Icon) {}
    static bool Accepts(GdiKind k) { return k == GdiKind::Icon; }
    Surface color;
    Surface mask;
    bool hasAlpha = false;
    bool isIcon = true;
    POINT hotspot{0, 0};
    bool shared = false;
};

struct DcState {
    std::shared_ptr<PenObject> pen;
    std::shared_ptr<BrushObject> brush;
    std::shared_ptr<FontObject> font;
    std::shared_ptr<BitmapObject> bitmap;
    COLORREF textColor = RGB(0, 0, 0);
    COLORREF bkColor = RGB(255, 255, 255);
    COLORREF dcBrushColor = RGB(255, 255, 255);
    COLORREF dcPenColor = RGB(0, 0, 0);
    int bkMode = OPAQUE;
    int rop2 = R2_COPYPEN;
    int stretchMode = BLACKONWHITE;
    int polyFillMode = ALTERNATE;
    int mapMode = MM_TEXT;
    UINT textAlign = TA_LEFT | TA_TOP;
    int charExtra = 0;
    POINT viewportOrg{0, 0};
    POINT windowOrg{0, 0};
    POINT brushOrg{0, 0};
    POINT position{0, 0};
    // The application's clip region in device coordinates; none means unclipped.
    std::optional<Region> clip;
};

struct DcObject : GdiObject {
    explicit DcObject(bool memory) : GdiObject(memory ? GdiKind::MemDc : GdiKind::Dc) {}
    static bool Accepts(GdiKind k) { return k == GdiKind::Dc || k == GdiKind::MemDc; }
    bool IsMemory() const { return kind == GdiKind::MemDc; }

    // Where drawing lands: the window system's surface or the selected bitmap's.
    Surface* target = nullptr;
    // A DC on the screen is given the screen's picture when it is first drawn on or read from,
    // the screen as it is then: asking its caps, measuring text with it or making compatible
    // objects composes nothing. Until then target has the screen's size and no pixels.
    std::function<Surface*()> compose;
    POINT deviceOrigin{0, 0};
    // The window system's clip in surface coordinates (memory DCs: the whole bitmap).
    Region systemClip;
    DcState state;
    std::vector<DcState> saved;
    // systemClip intersected with the application's clip, in surface coordinates.
    Region clip;
    RECT clipBounds{0, 0, 0, 0};
    // Where a window DC may draw at most, whatever part of it a paint updates (surface
    // coordinates); unset for the whole target.
    std::optional<RECT> reach;

    void UpdateClip();
    // Logical to surface coordinates.
    int X(int x) const { return x - state.windowOrg.x + state.viewportOrg.x + deviceOrigin.x; }
    int Y(int y) const { return y - state.windowOrg.y + state.viewportOrg.y + deviceOrigin.y; }
    POINT ToSurface(POINT p) const { return {X(p.x), Y(p.y)}; }
    RECT ToSurface(const RECT& r) const { return {X(r.left), Y(r.top), X(r.right), Y(r.bottom)}; }
    // Logical to device coordinates (the DC's own, before the window's offset on the surface).
    POINT ToDevice(POINT p) const
    {
        return {p.x - state.windowOrg.x + state.viewportOrg.x, p.y - state.windowOrg.y + state.viewportOrg.y};
    }
    bool IsMono() const { return state.bitmap && state.bitmap->bitsPerPixel == 1; }
};

// The DC, ready to be drawn on (its bitmap's pixels its own) or read from.
std::shared_ptr<DcObject> FindDc(HDC dc);
// The DC, ready to be read from only: the source of a blit, a pixel read.
std::shared_ptr<DcObject> FindDcToRead(HDC dc);
// The DC for its state and measures only: a screen DC's picture is not composed for them.
std::shared_ptr<DcObject> FindDcState(HDC dc);
std::shared_ptr<BrushObject> StockBrush(int index);
std::shared_ptr<PenObject> StockPen(int index);
std::shared_ptr<FontObject> DefaultGuiFont();
// A new HBITMAP owning surface (1 or 32 bits per pixel).
HBITMAP AddBitmap(Surface surface, int bitsPerPixel);
// The one-pixel monochrome bitmap a new memory DC starts with.
std::shared_ptr<BitmapObject> StockBitmap();
// A colour drawn on a monochrome bitmap becomes black or white by its brightness.
inline Pixel ToMono(Pixel p)
{
    const unsigned sum = ((p >> 16) & 0xFF) * 30 + ((p >> 8) & 0xFF) * 59 + (p & 0xFF) * 11;
    return sum >= 128 * 100 ? 0xFFFFFFFFu : 0xFF000000u;
}

} // namespace vela::ui
