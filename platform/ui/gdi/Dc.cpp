/*
 * Implements the device context half of GDI on top of in-memory surfaces. A DC either draws on a
 * surface lent to it by the window code's caller or, as a memory DC, on the surface of the bitmap
 * selected into it. Calls look the DC up by handle and read or change its current state, which
 * SaveDC and RestoreDC stack and unstack. Three coordinate spaces meet here: logical, device
 * (logical moved by the window and viewport origins) and surface (device moved by deviceOrigin).
 * The application's clip is kept in device coordinates, the system clip and the effective clip in
 * surface coordinates, so a change to any input of the effective clip has to be followed by
 * UpdateClip.
 */
#include "gdi/GdiObject.h"

#include <algorithm>
#include <climits>
#include <mutex>

namespace vela::ui {

// Rebuilds the effective clip from scratch as system clip ∩ surface bounds ∩ application clip.
// Starting over from systemClip lets the result grow again when the application's clip is widened
// or removed.
void DcObject::UpdateClip()
{
    clip = systemClip;
    if (target)
        clip.IntersectRect(RECT{0, 0, target->Width(), target->Height()});
    else
        clip.Clear();
    // The copy is shifted, not the stored clip, which must stay in device coordinates; shifting
    // the original would move it further on each call.
    if (state.clip) {
        Region user = *state.clip;
        user.Offset(deviceOrigin.x, deviceOrigin.y);
        clip.Intersect(user);
    }
    clipBounds = clip.Bounds();
}

namespace {

// A bitmap can be selected into one memory DC at a time; DCs on several threads may race for it,
// so taking it is one atomic step. The stock bitmap is every new DC's and is never taken.
bool TakeBitmap(BitmapObject& bitmap)
{
    bool held = false;
    // The exchange succeeds only if the flag was false, so of two racing DCs one gets true and the
    // other false.
    return bitmap.stock || bitmap.selected.compare_exchange_strong(held, true, std::memory_order_acq_rel);
}

// The release store pairs with the acquire in TakeBitmap, so the next DC to take the bitmap sees
// what was written to it before this point.
void GiveBackBitmap(BitmapObject& bitmap)
{
    if (!bitmap.stock)
        bitmap.selected.store(false, std::memory_order_release);
}

// False, and the DC unchanged, when another DC holds the bitmap.
bool AttachBitmap(DcObject& dc, std::shared_ptr<BitmapObject> bitmap)
{
    // The new bitmap is taken before the old one is given back, so a failure leaves nothing to
    // undo. A non-stock bitmap this DC already holds fails here as well, so callers must rule that
    // case out first.
    if (!TakeBitmap(*bitmap))
        return false;
    if (dc.state.bitmap)
        GiveBackBitmap(*dc.state.bitmap);
    dc.state.bitmap = std::move(bitmap);
    // Points into the bitmap just stored; the shared pointer in state.bitmap keeps that surface
    // alive, so the two must change together.
    dc.target = &dc.state.bitmap->surface;
    dc.systemClip.SetRect(RECT{0, 0, dc.target->Width(), dc.target->Height()});
    dc.UpdateClip();
    return true;
}

void InitState(DcState& s)
{
    s.pen = StockPen(BLACK_PEN);
    s.brush = StockBrush(WHITE_BRUSH);
    s.font = DefaultGuiFont();
}

} // namespace

// The DC keeps only the surface's address, so the surface must outlive the DC. The clip is in
// surface coordinates; without a reach the DC keeps its default one.
HDC CreateTargetDC(Surface& surface, POINT deviceOrigin, const Region& clip, const RECT* reach)
{
    auto dc = std::make_shared<DcObject>(false);
    InitState(dc->state);
    dc->target = &surface;
    dc->deviceOrigin = deviceOrigin;
    dc->systemClip = clip;
    if (reach)
        dc->reach = *reach;
    dc->UpdateClip();
    return static_cast<HDC>(AddObject(dc));
}

// Ignores unknown handles and memory DCs, whose selected bitmap has to be given back through
// DeleteDC.
void ReleaseTargetDC(HDC dc)
{
    auto object = FindDcState(dc);
    if (object && !object->IsMemory())
        RemoveObject(dc);
}

// Moves a live target DC without touching its pens, colours or saved states. The application's
// clip follows the new origin, since UpdateClip shifts it by deviceOrigin afresh.
bool SetTargetDCClip(HDC dc, POINT deviceOrigin, const Region& clip)
{
    auto object = FindDcState(dc);
    if (!object || object->IsMemory())
        return false;
    object->deviceOrigin = deviceOrigin;
    object->systemClip = clip;
    object->UpdateClip();
    return true;
}

} // namespace vela::ui

using namespace vela::ui;

HDC CreateCompatibleDC(HDC)
{
    auto dc = std::make_shared<DcObject>(true);
    InitState(dc->state);
    // Cannot fail, because the stock bitmap is never marked as taken; it also gives the new DC a
    // target at once.
    AttachBitmap(*dc, StockBitmap());
    return static_cast<HDC>(AddObject(dc));
}

BOOL DeleteDC(HDC dc)
{
    auto object = FindDcState(dc);
    if (!object)
        return FALSE;
    // Without this the bitmap would stay marked as taken after its DC is gone, and no other DC
    // could select it.
    if (object->state.bitmap)
        GiveBackBitmap(*object->state.bitmap);
    return RemoveObject(dc) ? TRUE : FALSE;
}

// Returns the handle of the object replaced, so the caller can select it back. Regions are the
// exception: they yield a clip complexity code cast to a handle.
HGDIOBJ SelectObject(HDC dc, HGDIOBJ handle)
{
    auto d = FindDcState(dc);
    auto object = FindObject(handle);
    if (!d || !object)
        return nullptr;
    switch (object->kind) {
    case GdiKind::Pen: {
        // Holding the old object in a local keeps it alive until its handle has been looked up,
        // even if the state had the last reference.
        auto old = d->state.pen;
        d->state.pen = std::static_pointer_cast<PenObject>(object);
        return FindHandle(old.get());
    }
    case GdiKind::Brush: {
        auto old = d->state.brush;
        d->state.brush = std::static_pointer_cast<BrushObject>(object);
        return FindHandle(old.get());
    }
    case GdiKind::Font: {
        auto old = d->state.font;
        d->state.font = std::static_pointer_cast<FontObject>(object);
        return FindHandle(old.get());
    }
    case GdiKind::Bitmap: {
        auto bitmap = std::static_pointer_cast<BitmapObject>(object);
        RealizeBitmap(*bitmap);
        if (!d->IsMemory())
            return nullptr;
        // Reselecting the current bitmap must not reach AttachBitmap, which would find it marked
        // as taken by this very DC and fail.
        if (bitmap == d->state.bitmap)
            return handle;
        auto old = d->state.bitmap;
        if (!AttachBitmap(*d, bitmap))
            return nullptr;
        return FindHandle(old.get());
    }
    case GdiKind::Region: {
        const int result = SelectClipRgn(dc, static_cast<HRGN>(handle));
        return reinterpret_cast<HGDIOBJ>(static_cast<LONG_PTR>(result));
    }
    default:
        return nullptr;
    }
}

HGDIOBJ GetCurrentObject(HDC dc, UINT type)
{
    auto d = FindDcState(dc);
    if (!d)
        return nullptr;
    switch (type) {
    case OBJ_PEN:
        return FindHandle(d->state.pen.get());
    case OBJ_BRUSH:
        return FindHandle(d->state.brush.get());
    case OBJ_FONT:
        return FindHandle(d->state.font.get());
    case OBJ_BITMAP:
        return FindHandle(d->state.bitmap.get());
    default:
        return nullptr;
    }
}

// Returns the new depth, which serves as the 1-based number RestoreDC accepts. The copy shares
// ownership of the selected objects but does not mark the bitmap as taken; target, deviceOrigin
// and systemClip are not part of it.
int SaveDC(HDC dc)
{
    auto d = FindDcState(dc);
    if (!d)
        return 0;
    d->saved.push_back(d->state);
    return static_cast<int>(d->saved.size());
}

BOOL RestoreDC(HDC dc, int saved)
{
    auto d = FindDcState(dc);
    if (!d)
        return FALSE;
    const int depth = static_cast<int>(d->saved.size());
    // Negative numbers count back from the newest. With three saved states, -1 gives index 2, 1
    // gives index 0, and 0 gives -1, which is refused.
    const int index = saved < 0 ? depth + saved : saved - 1;
    if (index < 0 || index >= depth)
        return FALSE;
    DcState state = std::move(d->saved[index]);
    // Drops the restored state together with any saved after it.
    d->saved.resize(index);
    if (d->IsMemory() && state.bitmap != d->state.bitmap) {
        // The bitmap still held goes into the restored state first, so AttachBitmap gives back the
        // right one on success, and on failure the DC still owns what its target points to.
        auto bitmap = state.bitmap;
        state.bitmap = d->state.bitmap;
        d->state = std::move(state);
        // Selected into another DC since it was saved: this DC keeps the one it has.
        (void)AttachBitmap(*d, bitmap);
    } else {
        d->state = std::move(state);
    }
    // Needed on both paths: the restored state may bring another application clip, and a failed
    // AttachBitmap does not recompute anything.
    d->UpdateClip();
    return TRUE;
}

// An unknown or null DC is not an error: sizes come back as 0, and the fixed answers, such as 32
// bits and 96 dpi, still apply.
int GetDeviceCaps(HDC dc, int index)
{
    auto d = FindDcState(dc);
    switch (index) {
    case HORZRES:
    case DESKTOPHORZRES:
        return d && d->target ? d->target->Width() : 0;
    case VERTRES:
    case DESKTOPVERTRES:
        return d && d->target ? d->target->Height() : 0;
    case BITSPIXEL:
        return d && d->IsMono() ? 1 : 32;
    case PLANES:
        return 1;
    case NUMCOLORS:
        return -1;
    case LOGPIXELSX:
    case LOGPIXELSY:
        return 96;
    default:
        return 0;
    }
}

// Expands to a declaration and an early return, and relies on a parameter named dc. It must stand
// as a full statement in a function body, not as the unbraced body of an if.
#define VELA_DC_OR(d, value)                                                                                           \
    auto d = FindDcState(dc);                                                                                          \
    if (!d)                                                                                                            \
    return value

namespace {

// The viewport, window and brush origins are set, read and moved alike; the old origin goes back
// to the caller when asked for.
BOOL MoveOrigin(HDC dc, POINT DcState::*origin, POINT to, bool relative, LPPOINT old)
{
    // No UpdateClip follows, because the stored clip is in device coordinates and does not depend
    // on these origins.
    VELA_DC_OR(d, FALSE);
    POINT& current = d->state.*origin;
    if (old)
        *old = current;
    current = relative ? POINT{current.x + to.x, current.y + to.y} : to;
    return TRUE;
}

BOOL ReadOrigin(HDC dc, POINT DcState::*origin, LPPOINT value)
{
    VELA_DC_OR(d, FALSE);
    if (value)
        *value = d->state.*origin;
    return TRUE;
}

} // namespace

BOOL SetViewportOrgEx(HDC dc, int x, int y, LPPOINT old)
{
    return MoveOrigin(dc, &DcState::viewportOrg, POINT{x, y}, false, old);
}

BOOL GetViewportOrgEx(HDC dc, LPPOINT origin)
{
    return ReadOrigin(dc, &DcState::viewportOrg, origin);
}

BOOL OffsetViewportOrgEx(HDC dc, int dx, int dy, LPPOINT old)
{
    return MoveOrigin(dc, &DcState::viewportOrg, POINT{dx, dy}, true, old);
}

BOOL SetWindowOrgEx(HDC dc, int x, int y, LPPOINT old)
{
    return MoveOrigin(dc, &DcState::windowOrg, POINT{x, y}, false, old);
}

BOOL GetWindowOrgEx(HDC dc, LPPOINT origin)
{
    return ReadOrigin(dc, &DcState::windowOrg, origin);
}

BOOL OffsetWindowOrgEx(HDC dc, int dx, int dy, LPPOINT old)
{
    return MoveOrigin(dc, &DcState::windowOrg, POINT{dx, dy}, true, old);
}

BOOL SetBrushOrgEx(HDC dc, int x, int y, LPPOINT old)
{
    return MoveOrigin(dc, &DcState::brushOrg, POINT{x, y}, false, old);
}

// The mode is stored and handed back unchecked; DPtoLP and GetClipBox work by translation alone
// and do not consult it.
int SetMapMode(HDC dc, int mode)
{
    VELA_DC_OR(d, 0);
    const int old = d->state.mapMode;
    d->state.mapMode = mode;
    return old;
}

int GetMapMode(HDC dc)
{
    VELA_DC_OR(d, 0);
    return d->state.mapMode;
}

BOOL LPtoDP(HDC dc, LPPOINT points, int count)
{
    VELA_DC_OR(d, FALSE);
    // A null array converts nothing and still returns TRUE, as in DPtoLP.
    for (int i = 0; points && i < count; ++i)
        points[i] = d->ToDevice(points[i]);
    return TRUE;
}

BOOL DPtoLP(HDC dc, LPPOINT points, int count)
{
    VELA_DC_OR(d, FALSE);
    for (int i = 0; points && i < count; ++i) {
        // Undoes the origin shift: with a window origin of 3 and a viewport origin of 10, device x
        // 15 becomes 15 + 3 - 10 = 8.
        points[i].x += d->state.windowOrg.x - d->state.viewportOrg.x;
        points[i].y += d->state.windowOrg.y - d->state.viewportOrg.y;
    }
    return TRUE;
}

// Generates a setter that stores the value unchecked and returns the previous one, or the given
// fail value when the DC is unknown.
#define VELA_DC_SETTER(Name, Type, field, fail)       \
    Type Name(HDC dc, Type value)                      \
    {                                                  \
        VELA_DC_OR(d, fail);                           \
        const Type old = d->state.field;               \
        d->state.field = value;                        \
        return old;                                    \
    }
VELA_DC_SETTER(SetTextColor, COLORREF, textColor, CLR_INVALID)
VELA_DC_SETTER(SetBkColor, COLORREF, bkColor, CLR_INVALID)
VELA_DC_SETTER(SetBkMode, int, bkMode, 0)
VELA_DC_SETTER(SetROP2, int, rop2, 0)
VELA_DC_SETTER(SetStretchBltMode, int, stretchMode, 0)
VELA_DC_SETTER(SetPolyFillMode, int, polyFillMode, 0)
VELA_DC_SETTER(SetTextAlign, UINT, textAlign, GDI_ERROR)
VELA_DC_SETTER(SetDCBrushColor, COLORREF, dcBrushColor, CLR_INVALID)
VELA_DC_SETTER(SetDCPenColor, COLORREF, dcPenColor, CLR_INVALID)
VELA_DC_SETTER(SetTextCharacterExtra, int, charExtra, 0)
#undef VELA_DC_SETTER

COLORREF GetTextColor(HDC dc)
{
    VELA_DC_OR(d, CLR_INVALID);
    return d->state.textColor;
}

COLORREF GetBkColor(HDC dc)
{
    VELA_DC_OR(d, CLR_INVALID);
    return d->state.bkColor;
}

int GetBkMode(HDC dc)
{
    VELA_DC_OR(d, 0);
    return d->state.bkMode;
}

int GetROP2(HDC dc)
{
    VELA_DC_OR(d, 0);
    return d->state.rop2;
}

int GetStretchBltMode(HDC dc)
{
    VELA_DC_OR(d, 0);
    return d->state.stretchMode;
}

UINT GetTextAlign(HDC dc)
{
    VELA_DC_OR(d, GDI_ERROR);
    return d->state.textAlign;
}

namespace {

// Describes the effective clip, so a simple application region can still report as complex, or
// empty, once the system clip has cut it.
int ClipResult(const DcObject& d) { return d.clip.Complexity(); }

// The region the application may draw in, in device coordinates, when it has set none.
Region DeviceExtent(const DcObject& d)
{
    // The reverse of the shift in UpdateClip: with deviceOrigin (100, 50), a system clip of (100,
    // 50)-(300, 250) becomes (0, 0)-(200, 200).
    Region r = d.systemClip;
    r.Offset(-d.deviceOrigin.x, -d.deviceOrigin.y);
    return r;
}

} // namespace

int SelectClipRgn(HDC dc, HRGN region) { return ExtSelectClipRgn(dc, region, RGN_COPY); }

int ExtSelectClipRgn(HDC dc, HRGN region, int mode)
{
    VELA_DC_OR(d, ERROR);
    // A null region removes the application's clip, which has a meaning only for RGN_COPY; the
    // other modes need an operand.
    if (!region) {
        if (mode != RGN_COPY)
            return ERROR;
        d->state.clip.reset();
        d->UpdateClip();
        return ClipResult(*d);
    }
    const Region* r = RegionFromHandle(region);
    if (!r)
        return ERROR;
    // With no clip set, the whole drawable extent is the left operand, so RGN_DIFF cuts a hole out
    // of it. Work is done on a copy, so an unknown mode returns with the DC unchanged.
    Region current = d->state.clip ? *d->state.clip : DeviceExtent(*d);
    switch (mode) {
    case RGN_COPY:
        current = *r;
        break;
    case RGN_AND:
        current.Intersect(*r);
        break;
    case RGN_OR:
        current.Union(*r);
        break;
    case RGN_DIFF:
        current.Subtract(*r);
        break;
    case RGN_XOR:
        current.Xor(*r);
        break;
    default:
        return ERROR;
    }
    d->state.clip = std::move(current);
    d->UpdateClip();
    return ClipResult(*d);
}

int IntersectClipRect(HDC dc, int left, int top, int right, int bottom)
{
    VELA_DC_OR(d, ERROR);
    // The corners are converted now and the result kept in device coordinates, so moving the
    // origins later does not move the clip.
    const POINT a = d->ToDevice({left, top});
    const POINT b = d->ToDevice({right, bottom});
    Region current = d->state.clip ? *d->state.clip : DeviceExtent(*d);
    current.IntersectRect(RECT{a.x, a.y, b.x, b.y});
    d->state.clip = std::move(current);
    d->UpdateClip();
    return ClipResult(*d);
}

int ExcludeClipRect(HDC dc, int left, int top, int right, int bottom)
{
    VELA_DC_OR(d, ERROR);
    const POINT a = d->ToDevice({left, top});
    const POINT b = d->ToDevice({right, bottom});
    Region current = d->state.clip ? *d->state.clip : DeviceExtent(*d);
    // Starting from the extent matters here: with no clip set there would otherwise be nothing to
    // subtract from.
    current.SubtractRect(RECT{a.x, a.y, b.x, b.y});
    d->state.clip = std::move(current);
    d->UpdateClip();
    return ClipResult(*d);
}

int OffsetClipRgn(HDC dc, int dx, int dy)
{
    VELA_DC_OR(d, ERROR);
    // The offset is applied directly in device units. With no application clip nothing moves, and
    // the current complexity is returned.
    if (d->state.clip) {
        d->state.clip->Offset(dx, dy);
        d->UpdateClip();
    }
    return ClipResult(*d);
}

int GetClipBox(HDC dc, LPRECT rect)
{
    VELA_DC_OR(d, ERROR);
    if (!rect)
        return ERROR;
    RECT r = d->clipBounds;
    if (!d->clip.IsEmpty()) {
        // The total shift from logical to surface, subtracted to go back: deviceOrigin 100,
        // viewport 10 and window 0 turn a surface left of 130 into 20. An empty clip skips this
        // and reports its bounds unshifted.
        const int dx = d->deviceOrigin.x + d->state.viewportOrg.x - d->state.windowOrg.x;
        const int dy = d->deviceOrigin.y + d->state.viewportOrg.y - d->state.windowOrg.y;
        r = {r.left - dx, r.top - dy, r.right - dx, r.bottom - dy};
    }
    *rect = r;
    return ClipResult(*d);
}

// Returns 1 with a copy of the application's clip in device coordinates, 0 with the region
// untouched when none is set, and -1 for a bad DC or region handle. The system clip is not
// included.
int GetClipRgn(HDC dc, HRGN region)
{
    VELA_DC_OR(d, -1);
    Region* out = MutableRegionFromHandle(region);
    if (!out)
        return -1;
    if (!d->state.clip)
        return 0;
    *out = *d->state.clip;
    return 1;
}

BOOL PtVisible(HDC dc, int x, int y)
{
    VELA_DC_OR(d, FALSE);
    return d->clip.Contains(d->X(x), d->Y(y)) ? TRUE : FALSE;
}

BOOL RectVisible(HDC dc, const RECT* rect)
{
    VELA_DC_OR(d, FALSE);
    // The effective clip is in surface coordinates, so the logical rectangle is converted before
    // the test; a null rectangle counts as not visible.
    return rect && d->clip.Intersects(d->ToSurface(*rect)) ? TRUE : FALSE;
}
