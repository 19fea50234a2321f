// Painting: update regions, device contexts on the top-level surfaces, BeginPaint/EndPaint,
// scrolling, and the composed screen for screenshots.

#include "user/Paint.h"
#include "user/State.h"

#include "gdi/DrawnText.h"
#include "gdi/GdiObject.h"

#include "win/Gdi.h"
#include "win/LastError.h"

#include <algorithm>
#include <iterator>
#include <map>
#include <vector>

using namespace vela::ui;

namespace {

// Keeps track of which parts of each window need painting and gives out device contexts that draw
// on the surface of the top-level window. Invalidation adds to a window's update region in client
// coordinates; BeginPaint takes that region, moves it to surface coordinates, clips it to what is
// visible and records the new DC in a table. ReleaseDC, also reached through EndPaint, looks the
// record up, reports the changed pixels to the backend and puts the caret back. Window state is
// touched only under the state lock, and messages are sent after it is let go, since their
// handlers call back into these functions.
struct DcRecord {
    HWND hwnd = nullptr;
    // A handle and not a pointer: it is looked up again at release, and a window destroyed
    // meanwhile is then just not found.
    HWND topLevel = nullptr;
    RECT dirty{}; // top-level surface coordinates
    bool paint = false;
    // The caret rubbed out for this paint, to be shown again by EndPaint.
    std::shared_ptr<ThreadQueue> caretQueue;
    // Filled by HideCaretForPaintLocked and handed back with the queue when the DC is released.
    std::uint64_t caretSerial = 0;
};

// DCs given out by GetDC/BeginPaint; guarded by the state lock.
std::map<HDC, DcRecord>& DcTable()
{
    static std::map<HDC, DcRecord> table;
    return table;
}

// Composed screens given out by CreateDC("DISPLAY"), freed once their DC is gone; guarded by
// the state lock. Display DCs made while the screen has not changed share one picture of it, as
// they share the one screen on a desktop: most only serve as the reference of a compatible DC.
std::map<HDC, std::shared_ptr<Surface>>& DisplayDcs()
{
    static std::map<HDC, std::shared_ptr<Surface>> table;
    return table;
}

// A cached picture of the screen. It may be used again only while both the generation and the
// bounds still match the current ones.
struct ComposedScreen {
    std::uint64_t generation = 0;
    RECT bounds{};
    std::shared_ptr<Surface> surface;
};

// The reference stays valid for the whole run, but what it refers to is read and replaced only
// under the state lock.
ComposedScreen& LastComposedScreen()
{
    static ComposedScreen last;
    return last;
}

// The window's top-left in its top-level surface.
POINT OffsetInTopLocked(const Window& w)
{
    Window* top = FindWindowLocked(TopLevelOfLocked(w));
    POINT a = WindowOriginOnScreenLocked(w);
    // Without a top-level window the offset becomes 0,0. Otherwise a child at 130,90 on the screen
    // in a top-level window at 100,50 gives 30,40.
    POINT b = top ? WindowOriginOnScreenLocked(*top) : a;
    return POINT{a.x - b.x, a.y - b.y};
}

RECT ClientRectInTopLocked(const Window& w)
{
    POINT o = OffsetInTopLocked(w);
    // w.client counts from the window's own top-left, so the window's offset is added to every
    // side: offset 30,40 and a client area starting at 2,20 give 32,60.
    return RECT{o.x + w.client.left, o.y + w.client.top, o.x + w.client.right, o.y + w.client.bottom};
}

RECT WindowRectInTopLocked(const Window& w)
{
    POINT o = OffsetInTopLocked(w);
    return RECT{o.x, o.y, o.x + (w.rect.right - w.rect.left), o.y + (w.rect.bottom - w.rect.top)};
}

// A child's rectangle in its top-level surface, from where its parent's client area is there.
RECT ChildRectInTop(const Window& child, POINT parentClientInTop)
{
    // A child's rect is kept in its parent's client coordinates, so one shift is enough and the
    // ancestors need not be walked again for each sibling or child.
    RECT r = child.rect;
    OffsetRect(&r, parentClientInTop.x, parentClientInTop.y);
    return r;
}

Region ShapeInTop(const Window& w, const RECT& r)
{
    Region shape(r);
    if (w.windowRegion) {
        Region custom = *w.windowRegion;
        // The window region counts from the window's top-left corner, so it is moved to where that
        // corner lies on the surface.
        custom.Offset(r.left, r.top);
        shape.Intersect(custom);
    }
    return shape;
}

Region WindowShapeInTopLocked(const Window& w) { return ShapeInTop(w, WindowRectInTopLocked(w)); }

void PixelsChangedLocked(HWND topLevel, const RECT& dirty)
{
    Window* top = FindWindowLocked(topLevel);
    // An empty rectangle changes no pixels, so it neither reaches the backend nor outdates the
    // cached screen.
    if (!top || !top->surface || dirty.right <= dirty.left || dirty.bottom <= dirty.top)
        return;
    // Makes the last composed screen stale, so a display DC that needs pixels after this composes
    // a new one.
    ++GetState().screenGeneration;
    GetBackend().WindowPixelsChanged(TopLevelInfoLocked(*top), dirty);
}

void SendNcPaintIfNeeded(HWND hwnd)
{
    bool frame = false;
    {
        auto lock = LockState();
        Window* w = FindWindowLocked(hwnd);
        if (w && w->frameDirty) {
            // Cleared before the message goes out, so a frame made dirty again by the handler is
            // kept for the next call.
            w->frameDirty = false;
            frame = true;
        }
    }
    if (frame)
        SendMessageW(hwnd, WM_NCPAINT, 1, 0);
}

} // namespace

namespace vela::ui {

// Starts from the shape of the window or its client area and cuts away what covers it: siblings
// above, the bounds of each ancestor, then the children if asked. The result is in top-level
// surface coordinates, and it is empty when the top-level window has no surface.
Region VisibleRegionLocked(const Window& w, bool wholeWindow, bool clipChildren, bool clipSiblings, const RECT* within)
{
    Window* top = FindWindowLocked(TopLevelOfLocked(w));
    if (!top || !top->surface)
        return Region();
    Region vis = wholeWindow ? WindowShapeInTopLocked(w) : Region(ClientRectInTopLocked(w));
    // Narrowed before the walk, so siblings and children outside the wanted area fail the
    // Intersects test and cost no subtraction.
    if (within)
        vis.IntersectRect(*within);
    // The whole-window shape already includes the window region; the client rectangle does not.
    if (!wholeWindow && w.windowRegion)
        vis.Intersect(WindowShapeInTopLocked(w));
    // Ancestors clip to their client areas and shapes; siblings above clip where asked.
    const Window* cur = &w;
    // The caller's flag counts only for the window itself. Further up, the style of each ancestor
    // alone decides whether its siblings clip.
    bool siblings = clipSiblings || (w.style & WS_CLIPSIBLINGS);
    while (cur && !IsTopLevel(*cur)) {
        Window* parent = FindWindowLocked(cur->parent);
        if (!parent)
            break;
        if (siblings) {
            const RECT parentClient = ClientRectInTopLocked(*parent);
            for (HWND h : parent->children) {
                // Children are listed topmost first, so those before this window lie above it and
                // those after it cannot cover it.
                if (h == cur->handle)
                    break;
                const Window* sib = FindWindowLocked(h);
                if (!sib || !(sib->style & WS_VISIBLE) || sib->destroyed)
                    continue;
                const RECT r = ChildRectInTop(*sib, POINT{parentClient.left, parentClient.top});
                if (vis.Intersects(r))
                    vis.Subtract(ShapeInTop(*sib, r));
            }
        }
        if (!IsTopLevel(*parent) || true) {
            vis.IntersectRect(ClientRectInTopLocked(*parent));
            if (parent->windowRegion)
                vis.Intersect(WindowShapeInTopLocked(*parent));
        }
        siblings = (parent->style & WS_CLIPSIBLINGS) != 0;
        cur = parent;
    }
    if (clipChildren) {
        // A dialog has many children and a paint is mostly a few small rectangles: only the
        // children over what is left cost a subtraction.
        const RECT client = ClientRectInTopLocked(w);
        for (HWND h : w.children) {
            const Window* c = FindWindowLocked(h);
            if (!c || !(c->style & WS_VISIBLE) || c->destroyed)
                continue;
            const RECT r = ChildRectInTop(*c, POINT{client.left, client.top});
            if (vis.Intersects(r))
                vis.Subtract(ShapeInTop(*c, r));
        }
    }
    // The window rectangle and the surface can differ in size; this keeps the clip within the
    // pixels that exist.
    vis.IntersectRect(RECT{0, 0, top->surface->Width(), top->surface->Height()});
    return vis;
}

// Adds an area in client coordinates to the window's update region, then hands each visible child
// its share. A null region means the whole client area. Windows that are destroyed, not visible or
// have redraw off collect nothing, and neither do their children.
void InvalidateWindowLocked(Window& w, const Region* clientRegion, bool erase, bool frame, bool children)
{
    if (w.destroyed || !IsVisibleLocked(w) || w.redrawOff)
        return;
    PaintMayBeDueLocked();
    const RECT client{0, 0, w.client.right - w.client.left, w.client.bottom - w.client.top};
    Region r = clientRegion ? *clientRegion : Region(client);
    r.IntersectRect(client);
    if (!r.IsEmpty()) {
        w.update.Union(r);
        // Only set here, so an earlier request to erase survives a later invalidation that does
        // not ask for it.
        if (erase)
            w.erasePending = true;
    }
    if (frame)
        w.frameDirty = true;
    if (!children)
        return;
    for (HWND h : w.children) {
        Window* c = FindWindowLocked(h);
        if (!c || !(c->style & WS_VISIBLE))
            continue;
        // The child's part of the region, in its client coordinates.
        Region part = clientRegion ? *clientRegion : Region(client);
        part.IntersectRect(c->rect);
        if (part.IsEmpty())
            continue;
        // What is left of the part outside the child's client area lies on its frame. A child at
        // 10,10 to 110,60 whose client area starts 2,2 inside it has that area from 12,12; a part
        // of 10,10 to 20,20 reaches outside, so the frame is repainted too.
        const bool touchesFrame = !Region::Difference(part, Region(RECT{c->rect.left + c->client.left,
                                                              c->rect.top + c->client.top, c->rect.left + c->client.right,
                                                              c->rect.top + c->client.bottom})).IsEmpty();
        // From the parent's client coordinates to the child's own: in the same example the corner
        // 10,10 becomes -2,-2, and the recursive call cuts off what is negative.
        part.Offset(-(c->rect.left + c->client.left), -(c->rect.top + c->client.top));
        InvalidateWindowLocked(*c, &part, erase, touchesFrame || frame, true);
    }
}

// Reaches the child windows below the area as well, whatever the parent's clipping style, and asks
// for the background to be erased.
void ExposeParentAreaLocked(Window& parent, const RECT& rectInParentClient)
{
    Region r(rectInParentClient);
    InvalidateWindowLocked(parent, &r, true, false, true);
}

// Takes the state lock itself and holds it for the whole copy, so the picture shows all windows at
// one moment. Callers let go of the lock first.
Surface ComposeScreen(RECT* bounds)
{
    EnsureStarted();
    auto lock = LockState();
    auto& s = GetState();
    const RECT screen = GetBackend().VirtualScreen();
    if (bounds)
        *bounds = screen;
    Surface out(screen.right - screen.left, screen.bottom - screen.top);
    // Black shows wherever no window covers the screen.
    out.Fill(PixelFromColorRef(RGB(0, 0, 0)));
    Window* desktop = FindWindowLocked(s.desktop);
    // Bottom of the z-order first.
    for (auto it = desktop->children.rbegin(); it != desktop->children.rend(); ++it) {
        Window* w = FindWindowLocked(*it);
        if (!w || !w->surface || w->messageOnly || !(w->style & WS_VISIBLE) || (w->style & WS_MINIMIZE))
            continue;
        // The virtual screen may start at negative coordinates: with its left edge at -1920, a
        // window at -1900 is copied to column 20.
        const int x = w->rect.left - screen.left;
        const int y = w->rect.top - screen.top;
        Region shape(RECT{0, 0, w->surface->Width(), w->surface->Height()});
        if (w->windowRegion)
            shape.Intersect(*w->windowRegion);
        // Both the layered style and the colour key flag are needed; otherwise every pixel in the
        // window's shape is copied as it is.
        const bool keyed = (w->exStyle & WS_EX_LAYERED) && (w->layeredFlags & LWA_COLORKEY);
        shape.ForEachRect([&](const RECT& r) {
            if (keyed)
                out.CopyFromKeyed(*w->surface, r, x + r.left, y + r.top, w->colorKey);
            else
                out.CopyFrom(*w->surface, r, x + r.left, y + r.top);
        });
    }
    return out;
}

// Copies from the top-level surface, so whatever else is drawn within the window's rectangle, such
// as its children, is in the picture. On failure out is left untouched.
bool CaptureWindow(HWND hwnd, Surface& out)
{
    auto lock = LockState();
    Window* w = FindWindowLocked(hwnd);
    if (!w)
        return false;
    Window* top = FindWindowLocked(TopLevelOfLocked(*w));
    if (!top || !top->surface)
        return false;
    const RECT r = WindowRectInTopLocked(*w);
    // Written whole at once, under the lock every window waits on.
    out = Surface::Mapped(r.right - r.left, r.bottom - r.top, true);
    out.CopyFrom(*top->surface, r, 0, 0);
    return true;
}

} // namespace vela::ui

// Gives a DC on the top-level surface with its origin at the client area, or at the window corner
// with DCX_WINDOW. A window that is not visible still gets a DC, but with an empty clip. ReleaseDC
// has to follow, as it reports the pixels and ends the drawing announced here.
HDC GetDCEx(HWND hwnd, HRGN clip, DWORD flags)
{
    EnsureStarted();
    // Done before the lock is taken, because CreateDCW takes it itself.
    if (!hwnd || hwnd == GetDesktopWindow())
        return CreateDCW(L"DISPLAY", nullptr, nullptr, nullptr);
    auto lock = LockState();
    Window* w = FindLiveWindowLocked(hwnd);
    if (!w) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return nullptr;
    }
    Window* top = FindWindowLocked(TopLevelOfLocked(*w));
    if (!top || !top->surface)
        return nullptr;
    const bool whole = (flags & DCX_WINDOW) != 0;
    // The window's own WS_CLIPCHILDREN counts only for client DCs; a whole-window DC leaves the
    // children out only when the flag asks for it.
    const bool clipChildren = (flags & DCX_CLIPCHILDREN) || (!(flags & DCX_WINDOW) && (w->style & WS_CLIPCHILDREN));
    Region vis = IsVisibleLocked(*w) ? VisibleRegionLocked(*w, whole, clipChildren, (flags & DCX_CLIPSIBLINGS) != 0)
                                     : Region();
    const POINT base = OffsetInTopLocked(*w);
    const POINT origin = whole ? base : POINT{base.x + w->client.left, base.y + w->client.top};
    if (clip && (flags & (DCX_INTERSECTRGN | DCX_EXCLUDERGN))) {
        if (const Region* r = RegionFromHandle(clip)) {
            Region moved = *r;
            // The given region counts from the DC's origin, while the clip is in surface
            // coordinates.
            moved.Offset(origin.x, origin.y);
            if (flags & DCX_INTERSECTRGN)
                vis.Intersect(moved);
            else
                vis.Subtract(moved);
        }
    }
    HDC dc = CreateTargetDC(*top->surface, origin, vis);
    if (dc) {
        // The bounds of the clip stand for what will be drawn: the real strokes are not tracked,
        // so the whole reachable area is reported at release.
        DcTable()[dc] = DcRecord{hwnd, top->handle, vis.Bounds(), false, nullptr, 0};
        // Opens a drawing that WindowDrawn closes in ReleaseDC.
        GetBackend().WindowDrawing(top->handle, *top->surface, vis.Bounds());
    }
    return dc;
}

HDC GetDC(HWND hwnd)
{
    return GetDCEx(hwnd, nullptr, 0);
}

HDC GetWindowDC(HWND hwnd)
{
    return GetDCEx(hwnd, nullptr, DCX_WINDOW);
}

// Window DCs are found in one table and display DCs in another; a null or unknown DC returns 0 and
// changes nothing.
int ReleaseDC(HWND, HDC dc)
{
    if (!dc)
        return 0;
    {
        auto lock = LockState();
        auto& table = DcTable();
        auto it = table.find(dc);
        if (it == table.end()) {
            auto d = DisplayDcs().find(dc);
            if (d == DisplayDcs().end())
                return 0;
            // DeleteDC runs without the lock, so the iterator may be stale afterwards and the
            // entry is erased by key. The surface goes only after the DC that draws on it.
            lock.unlock();
            DeleteDC(dc);
            lock.lock();
            DisplayDcs().erase(dc);
            return 1;
        }
        // The changed area is reported while the drawing is still open, in the same order as in
        // ScrollWindowEx.
        PixelsChangedLocked(it->second.topLevel, it->second.dirty);
        GetBackend().WindowDrawn(it->second.topLevel);
        // Set only when this paint hid the caret, so other DCs leave it alone.
        if (it->second.caretQueue)
            RestoreCaretAfterPaintLocked(*it->second.caretQueue, it->second.caretSerial);
        table.erase(it);
    }
    ReleaseTargetDC(dc);
    return 1;
}

// Display DCs are not in this table, so they give nullptr like unknown ones.
HWND WindowFromDC(HDC dc)
{
    auto lock = LockState();
    auto it = DcTable().find(dc);
    return it == DcTable().end() ? nullptr : it->second.hwnd;
}

// Makes a DC for the whole virtual screen. It begins on a placeholder of the right size, and the
// compose callback swaps in the real picture when pixels are first needed.
HDC CreateDCW(LPCWSTR driver, LPCWSTR, LPCWSTR, const void*)
{
    std::wstring name = driver ? driver : L"";
    for (auto& c : name)
        c = static_cast<wchar_t>(std::towupper(c));
    if (name != L"DISPLAY") {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    EnsureStarted();
    RECT bounds{};
    {
        auto lock = LockState();
        // Frees composed screens whose DCs were deleted with DeleteDC.
        auto& table = DisplayDcs();
        for (auto it = table.begin(); it != table.end();)
            it = GetObjectType(it->first) == 0 ? table.erase(it) : std::next(it);
        bounds = GetBackend().VirtualScreen();
    }
    // Most display DCs only measure or serve as the reference of a compatible DC: the screen is
    // composed at the first drawing or reading, not here.
    const int width = std::max<LONG>(0, bounds.right - bounds.left);
    const int height = std::max<LONG>(0, bounds.bottom - bounds.top);
    auto unread = std::make_shared<Surface>(width, height, nullptr, width);
    // The origin lets callers use screen coordinates: if the screen starts at -1920, the origin is
    // 1920 and the point -1920 lands in column 0.
    HDC dc = CreateTargetDC(*unread, POINT{-bounds.left, -bounds.top}, Region(RECT{0, 0, width, height}));
    if (!dc)
        return nullptr;
    {
        auto lock = LockState();
        // The DC was made from a plain reference, so this entry is what keeps the surface alive.
        DisplayDcs()[dc] = unread;
    }
    // Takes over the last composed screen if nothing has changed, and otherwise composes a new
    // one. The lock is let go between the two blocks because ComposeScreen takes it itself.
    FindDcState(dc)->compose = [dc]() -> Surface* {
        ComposedScreen screen;
        std::uint64_t generation = 0;
        {
            auto lock = LockState();
            const ComposedScreen& last = LastComposedScreen();
            const RECT now = GetBackend().VirtualScreen();
            // Read before composing. If pixels change in between, the picture is stored under the
            // older number and the next DC composes again, instead of a stale picture passing as
            // current.
            generation = GetState().screenGeneration;
            if (last.surface && last.generation == generation && last.bounds.left == now.left &&
                last.bounds.top == now.top && last.bounds.right == now.right && last.bounds.bottom == now.bottom)
                screen = last;
        }
        if (!screen.surface) {
            screen.surface = std::make_shared<Surface>(ComposeScreen(&screen.bounds));
            screen.generation = generation;
        }
        auto lock = LockState();
        // Replaces the placeholder and holds the reference that keeps the returned raw pointer
        // valid.
        DisplayDcs()[dc] = screen.surface;
        LastComposedScreen() = screen;
        return screen.surface.get();
    };
    return dc;
}

namespace {
// The windows between BeginPaint and EndPaint on this thread, innermost last.
thread_local std::vector<HWND> t_painting;
}  // namespace

// When one window is painted from inside another's paint, this is the inner one until its
// EndPaint, and then the outer one again.
HWND vela::ui::WindowBeingPainted() { return t_painting.empty() ? nullptr : t_painting.back(); }

// Takes over the window's pending update and returns a DC clipped to the visible part of it, then
// asks the window to erase its background through that DC. On failure it returns nullptr and
// ps->hdc stays null.
HDC BeginPaint(HWND hwnd, LPPAINTSTRUCT ps)
{
    if (!ps)
        return nullptr;
    *ps = PAINTSTRUCT{};
    // The frame is painted before the client area, and before the lock is taken, as it sends a
    // message.
    SendNcPaintIfNeeded(hwnd);
    HDC dc = nullptr;
    bool erase = false;
    {
        auto lock = LockState();
        Window* w = FindLiveWindowLocked(hwnd);
        if (!w) {
            SetLastError(ERROR_INVALID_WINDOW_HANDLE);
            return nullptr;
        }
        Window* top = FindWindowLocked(TopLevelOfLocked(*w));
        if (!top || !top->surface)
            return nullptr;
        // Taken out before any drawing, so whatever is invalidated during the paint collects
        // afresh and leads to another one.
        Region update = std::move(w->update);
        // A moved-from region has no promised content, so it is emptied explicitly.
        w->update.Clear();
        erase = w->erasePending;
        w->erasePending = false;
        w->internalPaint = false;
        const POINT base = OffsetInTopLocked(*w);
        const POINT origin{base.x + w->client.left, base.y + w->client.top};
        const bool visible = IsVisibleLocked(*w);
        const bool clipChildren = (w->style & WS_CLIPCHILDREN) != 0;
        Region updateInTop = update;
        // An update of 0,0 to 50,20 with the client area at 8,30 on the surface becomes 8,30 to
        // 58,50.
        updateInTop.Offset(origin.x, origin.y);
        const RECT updateBounds = updateInTop.Bounds();
        // The bounds of the update narrow the work cheaply; the Intersect after it cuts to the
        // exact shape.
        Region clip = visible ? VisibleRegionLocked(*w, false, clipChildren, false, &updateBounds) : Region();
        clip.Intersect(updateInTop);
        // Only the drawn-text hook reads the reach, and it needs the whole visible area: worked
        // out only while the hook is set, the idle program's paints stay within their updates.
        RECT reach{0, 0, 0, 0};
        const bool told = DrawnTextHookSet();
        if (visible && told)
            reach = VisibleRegionLocked(*w, false, clipChildren, false).Bounds();
        dc = CreateTargetDC(*top->surface, origin, clip, told ? &reach : nullptr);
        if (!dc)
            return nullptr;
        DcRecord record{hwnd, top->handle, clip.Bounds(), true, nullptr, 0};
        // Painting over a shown caret would leave its inverted pixels behind.
        auto queue = CurrentQueueLocked();
        // The queue is kept only if a caret was really hidden, so the release restores just what
        // this paint took away.
        if (HideCaretForPaintLocked(*queue, top->handle, record.caretSerial))
            record.caretQueue = queue;
        GetBackend().WindowDrawing(top->handle, *top->surface, record.dirty);
        DcTable()[dc] = std::move(record);
        ps->hdc = dc;
        // In client coordinates and taken before clipping to the visible area, so it can be larger
        // than what the DC lets through.
        ps->rcPaint = update.Bounds();
    }
    // Entered before WM_ERASEBKGND is sent, so drawing done in that handler already counts as part
    // of this paint.
    t_painting.push_back(hwnd);
    // A handler that returns zero did not erase, and fErase then tells the painter to do it.
    if (erase)
        ps->fErase = SendMessageW(hwnd, WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), 0) ? FALSE : TRUE;
    return dc;
}

BOOL EndPaint(HWND hwnd, const PAINTSTRUCT* ps)
{
    if (!ps)
        return FALSE;
    // Searches from the innermost paint outwards, so of two entries for one window the later goes.
    // A reverse iterator's base lies one element further on, hence the std::next: with A and B
    // listed and B sought, it yields the position of B itself.
    if (auto it = std::find(t_painting.rbegin(), t_painting.rend(), hwnd); it != t_painting.rend())
        t_painting.erase(std::next(it).base());
    // A null hdc, left by a failed BeginPaint, makes this return FALSE.
    return ReleaseDC(hwnd, ps->hdc) ? TRUE : FALSE;
}

namespace {

// Shared by the Invalidate and Validate functions. With no window given, every live child of the
// desktop is invalidated whole, with frame and children, whatever region was passed.
bool InvalidateCommon(HWND hwnd, const Region* region, bool erase, bool validate)
{
    EnsureStarted();
    auto lock = LockState();
    if (!hwnd) {
        Window* desktop = FindWindowLocked(GetState().desktop);
        for (HWND h : desktop->children)
            if (Window* w = FindLiveWindowLocked(h))
                InvalidateWindowLocked(*w, nullptr, true, true, true);
        return true;
    }
    Window* w = FindLiveWindowLocked(hwnd);
    if (!w) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return false;
    }
    if (validate) {
        if (region)
            w->update.Subtract(*region);
        else
            w->update.Clear();
        // A pending erase belongs to the update region, so it is dropped only once nothing of that
        // region is left.
        if (w->update.IsEmpty())
            w->erasePending = false;
        return true;
    }
    // A window that clips its children cannot draw over them, so they keep their pixels and need
    // no repaint.
    InvalidateWindowLocked(*w, region, erase, false, !(w->style & WS_CLIPCHILDREN));
    return true;
}

} // namespace

BOOL InvalidateRect(HWND hwnd, const RECT* rect, BOOL erase)
{
    if (rect) {
        Region r(*rect);
        return InvalidateCommon(hwnd, &r, erase != FALSE, false);
    }
    return InvalidateCommon(hwnd, nullptr, erase != FALSE, false);
}

BOOL InvalidateRgn(HWND hwnd, HRGN region, BOOL erase)
{
    const Region* r = region ? RegionFromHandle(region) : nullptr;
    // An unknown handle fails here; passed on as null it would mean the whole client area.
    if (region && !r)
        return FALSE;
    return InvalidateCommon(hwnd, r, erase != FALSE, false);
}

BOOL ValidateRect(HWND hwnd, const RECT* rect)
{
    if (rect) {
        Region r(*rect);
        return InvalidateCommon(hwnd, &r, false, true);
    }
    return InvalidateCommon(hwnd, nullptr, false, true);
}

BOOL ValidateRgn(HWND hwnd, HRGN region)
{
    const Region* r = region ? RegionFromHandle(region) : nullptr;
    return InvalidateCommon(hwnd, r, false, true);
}

// Reports the bounds of the update region without taking it, so the paint stays due. If asked, it
// also sends a pending WM_ERASEBKGND.
BOOL GetUpdateRect(HWND hwnd, LPRECT rect, BOOL erase)
{
    bool sendErase = false;
    BOOL result = FALSE;
    {
        auto lock = LockState();
        Window* w = FindLiveWindowLocked(hwnd);
        if (!w)
            return FALSE;
        if (rect)
            *rect = w->update.Bounds();
        result = w->update.IsEmpty() ? FALSE : TRUE;
        // Sent only when there is something to update and its erase has not been done yet.
        sendErase = erase && result && w->erasePending;
    }
    if (sendErase) {
        HDC dc = GetDC(hwnd);
        {
            auto lock = LockState();
            // Looked up again, as the lock was let go in between. Clearing the flag before the
            // message keeps BeginPaint from erasing a second time.
            if (Window* w = FindLiveWindowLocked(hwnd))
                w->erasePending = false;
        }
        SendMessageW(hwnd, WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), 0);
        ReleaseDC(hwnd, dc);
    }
    return result;
}

// Copies the update region and leaves it pending; returns 0 when the window or the region handle
// is not found.
int GetUpdateRgn(HWND hwnd, HRGN region, BOOL)
{
    auto lock = LockState();
    Window* w = FindLiveWindowLocked(hwnd);
    Region* out = region ? MutableRegionFromHandle(region) : nullptr;
    if (!w || !out)
        return 0;
    *out = w->update;
    return out->Complexity();
}

namespace {

// Paints a window and, if asked, all those below it by sending the messages directly. A window
// that is not visible ends the walk for its whole subtree.
void UpdateTree(HWND hwnd, bool children)
{
    bool needs = false;
    std::vector<HWND> kids;
    {
        auto lock = LockState();
        Window* w = FindLiveWindowLocked(hwnd);
        if (!w || !IsVisibleLocked(*w))
            return;
        needs = !w->update.IsEmpty() || w->internalPaint;
        // A copy, since paint handlers may create, destroy or reorder children. Those that died
        // meanwhile are dropped by the live check in the recursive call.
        if (children)
            kids = w->children;
    }
    SendNcPaintIfNeeded(hwnd);
    if (needs)
        SendMessageW(hwnd, WM_PAINT, 0, 0);
    // Bottom of the z-order first, as the message loop paints.
    for (auto it = kids.rbegin(); it != kids.rend(); ++it)
        UpdateTree(*it, true);
}

} // namespace

BOOL UpdateWindow(HWND hwnd)
{
    if (!IsWindow(hwnd))
        return FALSE;
    // The window and its children paint one after another. Told as one drawing, they are shown
    // together when all are done: shown after the first, the pixels would be lent to the server
    // while the next paints over them (a window's first paint would need a second frame).
    HWND drawn = nullptr;
    {
        auto lock = LockState();
        Window* w = FindLiveWindowLocked(hwnd);
        Window* top = w ? FindWindowLocked(TopLevelOfLocked(*w)) : nullptr;
        if (w && top && top->surface && IsVisibleLocked(*w)) {
            const POINT at = OffsetInTopLocked(*w);
            // The whole window rectangle on the surface, so it spans the client area, the frame
            // and the children painted below.
            const RECT area{at.x, at.y, at.x + (w->rect.right - w->rect.left), at.y + (w->rect.bottom - w->rect.top)};
            // Remembered as a handle, so the drawing is closed even if a paint handler destroys
            // the window.
            drawn = top->handle;
            GetBackend().WindowDrawing(drawn, *top->surface, area);
        }
    }
    UpdateTree(hwnd, true);
    if (drawn) {
        auto lock = LockState();
        GetBackend().WindowDrawn(drawn);
    }
    return TRUE;
}

// Changes the update state first, under the lock, and only then paints at once if the flags ask
// for it.
BOOL RedrawWindow(HWND hwnd, const RECT* update, HRGN region, UINT flags)
{
    EnsureStarted();
    if (!hwnd)
        hwnd = GetDesktopWindow();
    Region area;
    const Region* part = nullptr;
    // A region takes precedence over a rectangle; with neither, part stays null and means the
    // whole client area.
    if (region) {
        part = RegionFromHandle(region);
    } else if (update) {
        area = Region(*update);
        part = &area;
    }
    {
        auto lock = LockState();
        Window* w = FindWindowLocked(hwnd);
        if (!w)
            return FALSE;
        // RDW_ALLCHILDREN wins over RDW_NOCHILDREN; with neither, children are included unless the
        // window clips them.
        bool children = (flags & RDW_ALLCHILDREN) || (!(flags & RDW_NOCHILDREN) && !(w->style & WS_CLIPCHILDREN));
        // The given area is not used for the desktop: each live top-level window is invalidated
        // whole.
        if (hwnd == GetState().desktop) {
            for (HWND h : w->children)
                if (Window* c = FindLiveWindowLocked(h); c && (flags & RDW_INVALIDATE))
                    InvalidateWindowLocked(*c, nullptr, (flags & RDW_ERASE) != 0, (flags & RDW_FRAME) != 0, true);
        } else if (flags & RDW_INVALIDATE) {
            InvalidateWindowLocked(*w, part, (flags & RDW_ERASE) != 0, (flags & RDW_FRAME) != 0, children);
            if (flags & RDW_INTERNALPAINT) {
                // Makes UpdateTree send WM_PAINT even when the update region is empty; BeginPaint
                // clears it.
                w->internalPaint = true;
                PaintMayBeDueLocked();
            }
        } else if (flags & RDW_VALIDATE) {
            if (part)
                w->update.Subtract(*part);
            else
                w->update.Clear();
            if (flags & RDW_NOFRAME)
                w->frameDirty = false;
            if (flags & RDW_NOINTERNALPAINT)
                w->internalPaint = false;
            if (flags & RDW_NOERASE)
                w->erasePending = false;
        }
    }
    if (flags & RDW_UPDATENOW)
        UpdateTree(hwnd, (flags & RDW_ALLCHILDREN) != 0 || !(flags & RDW_NOCHILDREN));
    else if (flags & RDW_ERASENOW)
        SendNcPaintIfNeeded(hwnd);
    return TRUE;
}

BOOL LockWindowUpdate(HWND)
{
    return TRUE;
}

// Moves the visible pixels of the area by dx, dy and works out the part left uncovered, which is
// returned through updateRect and updateRgn and invalidated with SW_INVALIDATE. The work on
// regions is in client coordinates, and origin turns them into surface coordinates. Child windows
// are moved last, without the lock.
int ScrollWindowEx(HWND hwnd, int dx, int dy, const RECT* scroll, const RECT* clipRect, HRGN updateRgn,
    LPRECT updateRect, UINT flags)
{
    std::vector<HWND> kids;
    Region exposed;
    {
        auto lock = LockState();
        Window* w = FindLiveWindowLocked(hwnd);
        if (!w)
            return 0;
        Window* top = FindWindowLocked(TopLevelOfLocked(*w));
        const RECT client{0, 0, w->client.right - w->client.left, w->client.bottom - w->client.top};
        RECT area = client;
        if (scroll)
            IntersectRect(&area, &area, scroll);
        RECT clipArea = client;
        if (clipRect)
            IntersectRect(&clipArea, &clipArea, clipRect);
        const POINT base = OffsetInTopLocked(*w);
        const POINT origin{base.x + w->client.left, base.y + w->client.top};
        // The caret is lifted off before its pixels move and put back where the text went.
        auto queue = CurrentQueueLocked();
        const bool caretLifted = LiftCaretForScrollLocked(*queue, hwnd);
        // Only pixels that are visible move; what was hidden or leaves the area is repainted.
        Region vis = IsVisibleLocked(*w) ? VisibleRegionLocked(*w, false, true, false) : Region();
        // Back from surface to client coordinates, to match the scroll area.
        vis.Offset(-origin.x, -origin.y);
        Region source(area);
        source.Intersect(vis);
        Region moved = source;
        moved.Offset(dx, dy);
        moved.IntersectRect(clipArea);
        const RECT areaInTop{origin.x + area.left, origin.y + area.top, origin.x + area.right, origin.y + area.bottom};
        const bool drawing = top && top->surface && IsVisibleLocked(*w);
        if (drawing) {
            GetBackend().WindowDrawing(top->handle, *top->surface, areaInTop);
            // Source and target overlap on the same surface. Without a copy, rows already written
            // would be read again and repeated.
            Surface copy = *top->surface;
            moved.ForEachRect([&](const RECT& r) {
                // r is the target, so the source lies the opposite way: with dy -10 the row at 0
                // is read from row 10.
                RECT src{r.left - dx + origin.x, r.top - dy + origin.y, r.right - dx + origin.x, r.bottom - dy + origin.y};
                top->surface->CopyFrom(copy, src, r.left + origin.x, r.top + origin.y);
            });
        }
        exposed = Region(area);
        exposed.IntersectRect(clipArea);
        // Everything that got no valid pixels. Scrolling a fully visible 100 by 100 client area by
        // dy -10 moves rows 10 to 100 up to 0 to 90 and leaves rows 90 to 100 exposed.
        exposed.Subtract(moved);
        // The pending update region moves with the contents.
        if (!w->update.IsEmpty()) {
            // Only the part within the scrolled area moves: rows 20 to 30 still to be painted are
            // at 10 to 20 after dy -10. The rest stays pending where it was.
            Region inArea = w->update;
            inArea.IntersectRect(area);
            w->update.Subtract(inArea);
            inArea.Offset(dx, dy);
            inArea.IntersectRect(clipArea);
            w->update.Union(inArea);
            PaintMayBeDueLocked();
        }
        if (flags & SW_INVALIDATE)
            InvalidateWindowLocked(*w, &exposed, (flags & SW_ERASE) != 0, false, false);
        if (top)
            PixelsChangedLocked(top->handle, areaInTop);
        if (drawing)
            GetBackend().WindowDrawn(top->handle);
        if (caretLifted)
            DropCaretAfterScrollLocked(*queue, area, dx, dy);
        // Without a scroll rectangle the whole client area moves, so the children go along even
        // without SW_SCROLLCHILDREN.
        if ((flags & SW_SCROLLCHILDREN) || !scroll)
            kids = w->children;
    }
    for (HWND k : kids) {
        RECT r{};
        GetWindowRect(k, &r);
        POINT p{r.left, r.top};
        // SetWindowPos expects a child's position in its parent's client coordinates, while
        // GetWindowRect gives screen coordinates.
        ScreenToClient(hwnd, &p);
        SetWindowPos(k, nullptr, p.x + dx, p.y + dy, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    if (updateRect)
        *updateRect = exposed.Bounds();
    if (updateRgn)
        if (Region* out = MutableRegionFromHandle(updateRgn))
            *out = exposed;
    return exposed.IsEmpty() ? 1 /* NULLREGION */ : exposed.Complexity();
}

// ScrollWindowEx returns 0 only when the window is not found and 1 when nothing was exposed, so a
// scroll that uncovers nothing still counts as success.
BOOL ScrollWindow(HWND hwnd, int dx, int dy, const RECT* scroll, const RECT* clip)
{
    return ScrollWindowEx(hwnd, dx, dy, scroll, clip, nullptr, nullptr, SW_INVALIDATE | SW_ERASE |
                                                                        (scroll ? 0 : SW_SCROLLCHILDREN)) != 0;
}

// Copies the pixels the window already has instead of asking it to paint: they go from the
// captured surface into a 32-bit bitmap and from there to dc.
BOOL PrintWindow(HWND hwnd, HDC dc, UINT)
{
    Surface shot;
    if (!CaptureWindow(hwnd, shot))
        return FALSE;
    HDC mem = CreateCompatibleDC(dc);
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = shot.Width();
    // A negative height makes the bitmap top-down, so its row 0 is the top row, as in the surface.
    info.bmiHeader.biHeight = -shot.Height();
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    HBITMAP bmp = CreateDIBSection(dc, &info, 0, &bits, nullptr, 0);
    if (!bmp || !bits) {
        DeleteDC(mem);
        return FALSE;
    }
    for (int y = 0; y < shot.Height(); ++y)
        std::copy_n(shot.Row(y), shot.Width(), static_cast<Pixel*>(bits) + static_cast<std::ptrdiff_t>(y) * shot.Width());
    HGDIOBJ old = SelectObject(mem, bmp);
    BitBlt(dc, 0, 0, shot.Width(), shot.Height(), mem, 0, 0, SRCCOPY);
    // A bitmap cannot be deleted while it is selected into a DC, so the old one goes back first.
    SelectObject(mem, old);
    DeleteObject(bmp);
    DeleteDC(mem);
    return TRUE;
}
