// The queue between the GUI thread and the display server's thread.

#include "backend/PresentQueue.h"

#include "gdi/GdiObject.h"

#include <algorithm>
#include <utility>

namespace vela::ui {

namespace {

struct HeapFrame final : FrameBuffer {
    HeapFrame(int width, int height) { pixels = Surface(width, height); }
};

bool IsEmptyRect(const RECT& r) { return r.right <= r.left || r.bottom <= r.top; }

// The cast comes before the multiplication, so that large rectangles do not overflow 32 bits.
// Inverted rectangles count as 0.
long long Area(const RECT& r) { return IsEmptyRect(r) ? 0 : (long long)(r.right - r.left) * (r.bottom - r.top); }

// The bounding box, which may hold pixels of neither rectangle. Empty rectangles must be sorted
// out before: an empty one at 0,0 would stretch the result to the origin.
RECT Union(const RECT& a, const RECT& b)
{
    return RECT{std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right), std::max(a.bottom, b.bottom)};
}

bool Covers(const RECT& outer, const RECT& inner)
{
    return outer.left <= inner.left && outer.top <= inner.top && outer.right >= inner.right && outer.bottom >= inner.bottom;
}

// Right and bottom are exclusive: rectangles ending and starting at x = 10 touch but do not
// overlap.
bool Overlaps(const RECT& a, const RECT& b)
{
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

RECT Clip(const RECT& r, const Surface& s)
{
    return RECT{std::max<LONG>(0, r.left), std::max<LONG>(0, r.top), std::min<LONG>(s.Width(), r.right),
        std::min<LONG>(s.Height(), r.bottom)};
}

// Copies everything but iconData, which Update fills in. A field added to WindowState has to be
// copied here and compared in SameState, or a change in it alone does not reach the server thread.
WindowState StateOf(const TopLevelInfo& info)
{
    WindowState s;
    s.screenRect = info.screenRect;
    s.visible = info.visible;
    s.minimized = info.minimized;
    s.fullScreen = info.fullScreen;
    s.maximized = info.maximized;
    s.popup = info.popup;
    s.modal = info.modal;
    s.noActivate = info.noActivate;
    s.takesFocus = info.takesFocus;
    s.listed = info.listed;
    s.fixedSize = info.fixedSize;
    s.maximizable = info.maximizable;
    s.captionless = info.captionless;
    s.kind = info.kind;
    s.owner = info.owner;
    s.title = info.title;
    s.icon = info.icon;
    s.layeredKey = info.layeredKey;
    s.colorKey = info.colorKey;
    return s;
}

// iconData is left out of the comparison: it is made from the icon handle, which is compared.
bool SameState(const WindowState& a, const WindowState& b)
{
    return a.screenRect.left == b.screenRect.left && a.screenRect.top == b.screenRect.top &&
           a.screenRect.right == b.screenRect.right && a.screenRect.bottom == b.screenRect.bottom &&
           a.visible == b.visible && a.minimized == b.minimized && a.fullScreen == b.fullScreen && a.popup == b.popup &&
           a.maximized == b.maximized && a.modal == b.modal && a.noActivate == b.noActivate &&
           a.takesFocus == b.takesFocus && a.listed == b.listed && a.fixedSize == b.fixedSize &&
           a.maximizable == b.maximizable && a.captionless == b.captionless && a.kind == b.kind && a.owner == b.owner &&
           a.title == b.title && a.icon == b.icon && a.layeredKey == b.layeredKey && a.colorKey == b.colorKey;
}

} // namespace

// Returns width, height and then the pixels row by row, one unsigned long each, with alpha in the
// top byte. No icon, or one without color pixels, gives an empty vector.
std::vector<unsigned long> IconPixels(HICON icon)
{
    std::vector<unsigned long> out;
    auto object = icon ? Find<IconObject>(icon) : nullptr;
    if (!object || object->color.IsEmpty())
        return out;
    const Surface& color = object->color;
    // The mask counts only for an icon without alpha of its own, and only when it has the color
    // bitmap's size, as it is read at the same x and y.
    const bool masked = !object->hasAlpha && object->mask.Width() == color.Width() &&
                        object->mask.Height() == color.Height();
    out.reserve(2 + static_cast<std::size_t>(color.Width()) * color.Height());
    out.push_back(static_cast<unsigned long>(color.Width()));
    out.push_back(static_cast<unsigned long>(color.Height()));
    for (int y = 0; y < color.Height(); ++y)
        for (int x = 0; x < color.Width(); ++x) {
            Pixel p = color.At(x, y);
            // A non-black mask pixel means transparent: color 0x112233 becomes 0x00112233 there
            // and 0xFF112233 where the mask is black or not used.
            if (!object->hasAlpha)
                p = (p & 0xFFFFFFu) | ((masked && (object->mask.At(x, y) & 0xFFFFFFu) != 0) ? 0u : 0xFF000000u);
            out.push_back(p);
        }
    return out;
}

std::shared_ptr<FrameBuffer> AllocateHeapFrame(int width, int height)
{
    return std::make_shared<HeapFrame>(width, height);
}

// Adds rect to a list that stands for a region to copy or show. Merging may grow the region but
// does not lose pixels of it, and the list ends with at most maxRects entries (at least one is
// allowed).
void AddDirtyRect(std::vector<RECT>& rects, const RECT& rect, std::size_t maxRects)
{
    if (IsEmptyRect(rect))
        return;
    RECT add = rect;
    // Merging can make the new rectangle swallow or touch others: repeat until nothing changes.
    for (bool changed = true; changed;) {
        changed = false;
        for (auto it = rects.begin(); it != rects.end(); ++it) {
            if (Covers(*it, add))
                return;
            const RECT u = Union(*it, add);
            // Overlapping rectangles merge when the union is at most 4/3 of their summed areas,
            // separate ones only when it adds no pixels. 10x10 squares at (0,0) and (5,5): 225 * 3
            // = 675 <= 800, merged. At (0,0) and (10,10): 400 > 200, kept apart.
            const bool cheap = Overlaps(*it, add) ? Area(u) * 3 <= (Area(*it) + Area(add)) * 4
                                                  : Area(u) <= Area(*it) + Area(add);
            if (Covers(add, *it) || cheap) {
                add = u;
                // Erasing invalidates the iterator, hence the break and a new pass with the grown
                // rectangle.
                rects.erase(it);
                changed = true;
                break;
            }
        }
    }
    rects.push_back(add);
    // Past the limit, the pair whose union adds the fewest pixels becomes one, until it fits.
    while (rects.size() > std::max<std::size_t>(1, maxRects)) {
        std::size_t bestA = 0, bestB = 1;
        long long bestWaste = -1;
        for (std::size_t a = 0; a < rects.size(); ++a)
            for (std::size_t b = a + 1; b < rects.size(); ++b) {
                const long long waste = Area(Union(rects[a], rects[b])) - Area(rects[a]) - Area(rects[b]);
                if (bestWaste < 0 || waste < bestWaste) {
                    bestWaste = waste;
                    bestA = a;
                    bestB = b;
                }
            }
        rects[bestA] = Union(rects[bestA], rects[bestB]);
        // bestB is greater than bestA, so erasing it does not shift the merged rectangle.
        rects.erase(rects.begin() + static_cast<std::ptrdiff_t>(bestB));
    }
}

// Without an allocator, frames come from the heap; without a wake function, the queue is only
// polled.
PresentQueue::PresentQueue(FrameAllocator allocate, std::function<void()> wake)
    : allocate_(allocate ? std::move(allocate) : FrameAllocator(AllocateHeapFrame)), wake_(std::move(wake))
{
}

// Pixels of a frame just made or taken wait for the window's first drawing (unless one is open).
void PresentQueue::AwaitDrawingLocked(Entry& e)
{
    if (e.drawings != 0)
        return;
    e.awaitingDrawing = true;
    e.awaitingSince = std::chrono::steady_clock::now();
}

// An order of 0 means nothing waits for this window. A window already queued keeps its place, so
// constant repainting does not push it behind the others.
void PresentQueue::MarkLocked(Entry& e)
{
    if (e.order == 0)
        e.order = nextOrder_++;
}

bool PresentQueue::EmptyLocked() const
{
    return std::all_of(entries_.begin(), entries_.end(), [](const auto& kv) { return kv.second.order == 0; });
}

// True for the first change after a Take and false until the next one, so a burst of changes wakes
// the server thread once. A caller that gets true has to call WakeIfNeeded after letting go of the
// lock.
bool PresentQueue::NeedsWakeLocked()
{
    return !std::exchange(wakeSent_, true);
}

bool PresentQueue::Empty() const
{
    std::lock_guard guard(lock_);
    return EmptyLocked();
}

void PresentQueue::WakeIfNeeded(bool wake)
{
    if (wake && wake_)
        wake_();
}

// The window's frame buffers go to the server thread to be let go of; loans on them are forgotten
// (the server thread keeps what it lent until the server is done with it).
void PresentQueue::RetireLocked(Entry& e)
{
    // The frames are moved to e.retired rather than freed here, and leave with the next Take.
    // Afterwards buffers[0] is the newest and empty, which the callers that put a new frame there
    // rely on.
    for (Buffer& b : e.buffers) {
        if (b.frame)
            e.retired.push_back(std::move(b.frame));
        b = Buffer{};
    }
    e.newest = 0;
}

// Gives the window a surface lying directly in a frame, so that its first show needs no copy. The
// frame is noted under the address of its first row until ClaimLocked matches it to a window; a
// size of zero or less, or a failed allocation, gives an ordinary mapped surface.
Surface PresentQueue::NewSurface(int width, int height)
{
    if (width <= 0 || height <= 0)
        return Surface::Mapped(width, height);
    auto frame = allocate_(width, height);
    if (!frame)
        return Surface::Mapped(width, height);
    Surface& pixels = frame->pixels;
    std::lock_guard guard(lock_);
    // unclaimed_ holds frames only weakly, so entries of surfaces dropped before being claimed are
    // swept out here.
    std::erase_if(unclaimed_, [](const auto& kv) { return kv.second.expired(); });
    unclaimed_[pixels.Row(0)] = frame;
    return Surface(width, height, pixels.Row(0), pixels.Stride(), frame);
}

// When surface is a frame of NewSurface not yet the window's, it becomes the window's only frame,
// to be shown whole; the frames the window had go. True when it did.
bool PresentQueue::ClaimLocked(Entry& e, const Surface* surface)
{
    if (!surface || surface->IsEmpty() || unclaimed_.empty())
        return false;
    auto found = unclaimed_.find(surface->Row(0));
    if (found == unclaimed_.end())
        return false;
    auto frame = found->second.lock();
    // The entry goes even if the checks below fail: a frame can be claimed once. Size and stride
    // are compared because the address alone may by now belong to other memory.
    unclaimed_.erase(found);
    if (!frame || frame->pixels.Width() != surface->Width() || frame->pixels.Height() != surface->Height() ||
        frame->pixels.Stride() != surface->Stride())
        return false;
    RetireLocked(e);
    e.buffers[0].frame = std::move(frame);
    e.dirty.assign(1, RECT{0, 0, surface->Width(), surface->Height()});
    return true;
}

// Copies rect of the window's surface into the buffer with the newest pixels, making a new buffer
// when the size changed (then all of it is copied). Pixels the server may be reading are not
// written: the other buffer is brought up to date and takes the paint. Returns false when there
// is nothing to show.
bool PresentQueue::CopyInLocked(Entry& e, const TopLevelInfo& info, const RECT& rect)
{
    if (!info.surface || info.surface->IsEmpty())
        return false;
    const int width = info.surface->Width();
    const int height = info.surface->Height();
    const RECT whole{0, 0, width, height};
    RECT r = rect;
    Buffer* newest = &e.buffers[e.newest];
    // The window's first pixels or a new size: the old frames are retired, and the old dirty
    // rectangles are dropped because they refer to the old size.
    if (!newest->frame || newest->frame->pixels.Width() != width || newest->frame->pixels.Height() != height) {
        RetireLocked(e);
        newest = &e.buffers[0];
        newest->frame = allocate_(width, height);
        if (!newest->frame)
            return false;
        r = whole;
        e.dirty.clear();
    }
    r = Clip(r, *info.surface);
    if (IsEmptyRect(r))
        return false;
    Buffer& other = e.buffers[1 - e.newest];
    // Only an overlap with the rectangles on loan matters; elsewhere in the same buffer the server
    // is not reading, and writing goes on in place.
    const bool lent = std::any_of(newest->loans.begin(), newest->loans.end(), [&](const Loan& loan) {
        return std::any_of(loan.rects.begin(), loan.rects.end(), [&](const RECT& l) { return Overlaps(l, r); });
    });
    if (lent && !other.frame) {
        other.frame = allocate_(width, height);
        other.behind.assign(1, whole);
    }
    // The other buffer is never lent while the newest is (a window has one loan at a time); a
    // failed allocation leaves only the newest, written in place: shown late, never lost.
    if (lent && other.frame && other.loans.empty()) {
        // behind lists where this buffer lacks newer pixels. They are fetched from the newest
        // buffer, except parts that r covers, which the copy below overwrites anyway. After the
        // swap the former newest lacks exactly r.
        for (const RECT& b : other.behind)
            if (!Covers(r, b))
                other.frame->pixels.CopyFrom(newest->frame->pixels, b, b.left, b.top);
        other.behind.clear();
        newest->behind.assign(1, r);
        e.newest = 1 - e.newest;
        newest = &other;
    } else if (other.frame) {
        // The newest buffer is written in place, so the other one falls behind by r.
        AddDirtyRect(other.behind, r);
    }
    newest->frame->pixels.CopyFrom(*info.surface, r, r.left, r.top);
    AddDirtyRect(e.dirty, r);
    return true;
}

// Whether surface is the window's newest frame buffer itself.
bool PresentQueue::DrawsInFrameLocked(const Entry& e, const Surface* surface) const
{
    // Compares the address of the first row, not the contents: equal means the GUI thread draws
    // straight into the frame and nothing needs copying.
    const auto& frame = e.buffers[e.newest].frame;
    return surface && frame && !surface->IsEmpty() && surface->Width() == frame->pixels.Width() &&
           surface->Height() == frame->pixels.Height() && surface->Row(0) == frame->pixels.Row(0);
}

// Points surface at the memory of a frame buffer that is not lent, holding the surface's pixels.
void PresentQueue::AdoptLocked(Entry& e, Surface& surface)
{
    const int width = surface.Width();
    const int height = surface.Height();
    const RECT whole{0, 0, width, height};
    Buffer* target = &e.buffers[e.newest];
    if (!target->frame || target->frame->pixels.Width() != width || target->frame->pixels.Height() != height) {
        RetireLocked(e);
        target = &e.buffers[0];
        // A missing frame or a changed size calls for a new frame; a failed allocation leaves the
        // surface in its own memory, and Pixels then copies from it.
        target->frame = allocate_(width, height);
    } else if (!target->loans.empty()) {
        Buffer& other = e.buffers[1 - e.newest];
        if (!other.frame)
            other.frame = allocate_(width, height);
        if (!other.frame || !other.loans.empty())
            return;  // drawn where it is, copied in when told
        target->behind.assign(1, whole);
        e.newest = 1 - e.newest;
        target = &other;
    }
    if (!target->frame)
        return;
    // The copy has to come before surface is reassigned below, as it reads from the surface's
    // former memory. The target is then fully up to date, and the other buffer is marked as behind
    // everywhere.
    target->frame->pixels.CopyFrom(surface, whole, 0, 0);
    target->behind.clear();
    if (Buffer& other = e.buffers[1 - e.newest]; other.frame)
        other.behind.assign(1, whole);
    const Surface& pixels = target->frame->pixels;
    surface = Surface(width, height, const_cast<Pixel*>(pixels.Row(0)), pixels.Stride(), target->frame);
}

// Moves the surface from the newest frame buffer to the other one, brought up to date first: the
// server may be reading where the GUI thread is about to draw. What open drawings have drawn so
// far comes along.
void PresentQueue::SwitchLocked(Entry& e, Surface& surface)
{
    Buffer& newest = e.buffers[e.newest];
    Buffer& other = e.buffers[1 - e.newest];
    const int width = surface.Width();
    const int height = surface.Height();
    if (!other.frame) {
        other.frame = allocate_(width, height);
        other.behind.assign(1, RECT{0, 0, width, height});
    }
    // A window has one loan at a time; without a second buffer the drawing goes on in place:
    // shown late, never lost.
    if (!other.frame || !other.loans.empty())
        return;
    // Open drawings may have changed pixels that Pixels has not yet reported, so behind does not
    // list them; the whole drawn area is copied along.
    AddDirtyRect(other.behind, e.drawArea);
    for (const RECT& b : other.behind)
        other.frame->pixels.CopyFrom(newest.frame->pixels, b, b.left, b.top);
    other.behind.clear();
    // Both buffers hold the same pixels at this point. What is drawn from here on is added to the
    // old buffer's behind by Pixels.
    newest.behind.clear();
    e.newest = 1 - e.newest;
    const Surface& pixels = other.frame->pixels;
    surface = Surface(width, height, const_cast<Pixel*>(pixels.Row(0)), pixels.Stride(), other.frame);
}

// Has to run before the GUI thread draws, since it may move surface to other memory. It sees to it
// that, where buffers allow, the drawing goes into a frame and not over pixels on loan. A window
// that Update has not entered yet is left alone.
void PresentQueue::Drawing(HWND hwnd, Surface& surface, const RECT& rect)
{
    std::lock_guard guard(lock_);
    auto it = entries_.find(hwnd);
    if (it == entries_.end() || it->second.destroyed || surface.IsEmpty())
        return;
    Entry& e = it->second;
    const RECT r = Clip(rect, surface);
    e.awaitingDrawing = false;
    // Drawings can nest. The outermost one starts the area and the clock, and inner ones only
    // widen the area, so kDrawingHold is measured from the first.
    if (e.drawings++ == 0) {
        e.drawArea = RECT{};
        e.drawingSince = std::chrono::steady_clock::now();
    }
    if (!IsEmptyRect(r))
        e.drawArea = IsEmptyRect(e.drawArea) ? r : Union(e.drawArea, r);
    if (ClaimLocked(e, &surface))
        MarkLocked(e);
    // No loan check is needed after AdoptLocked: it picks a buffer that is not lent or leaves the
    // surface where it was.
    if (!DrawsInFrameLocked(e, &surface)) {
        AdoptLocked(e, surface);
        return;
    }
    const auto& loans = e.buffers[e.newest].loans;
    const bool lent = std::any_of(loans.begin(), loans.end(), [&](const Loan& loan) {
        return std::any_of(loan.rects.begin(), loan.rects.end(), [&](const RECT& l) { return Overlaps(l, r); });
    });
    if (lent)
        SwitchLocked(e, surface);
}

void PresentQueue::Drawn(HWND hwnd)
{
    bool wake = false;
    {
        std::lock_guard guard(lock_);
        auto it = entries_.find(hwnd);
        // A Drawing that found no entry was not counted, so its Drawn must not bring the count
        // below 0.
        if (it == entries_.end() || it->second.drawings == 0)
            return;
        Entry& e = it->second;
        if (--e.drawings == 0)
            e.drawArea = RECT{};
        // Also while another drawing stays open (a device context kept): the server thread holds
        // the pixels back no longer than kDrawingHold.
        wake = !e.dirty.empty() && NeedsWakeLocked();
    }
    WakeIfNeeded(wake);
}

// Tells whether the last Take kept pixels back for a drawing. They may fall due by time alone,
// without a wake call.
bool PresentQueue::HeldForDrawing() const
{
    std::lock_guard guard(lock_);
    return heldForDrawing_;
}

void PresentQueue::Update(const TopLevelInfo& info)
{
    bool wake = false;
    {
        std::lock_guard guard(lock_);
        auto found = entries_.find(info.hwnd);
        if (found == entries_.end() && !info.visible && !info.minimized)
            return; // never shown: nothing to tell the server yet
        // Asked only after the early return above, because asking already marks the wake as sent.
        wake = NeedsWakeLocked();
        Entry& e = entries_[info.hwnd];
        WindowState s = StateOf(info);
        // The icon is converted again only when its handle changes, not on each move or title
        // change.
        s.iconData = found != entries_.end() && e.state.icon == info.icon ? e.state.iconData : IconPixels(info.icon);
        if (found == entries_.end() || !SameState(e.state, s)) {
            e.state = s;
            e.stateChanged = true;
            MarkLocked(e);
        }
        const bool claimed = info.visible && ClaimLocked(e, info.surface);
        if (info.visible && DrawsInFrameLocked(e, info.surface)) {
            AddDirtyRect(e.dirty, RECT{0, 0, info.surface->Width(), info.surface->Height()});
            MarkLocked(e);
            if (claimed)
                AwaitDrawingLocked(e);
        } else if (info.visible && info.surface) {
            // A different frame afterwards means CopyInLocked made a new one or went over to the
            // other buffer; its pixels then wait for the first drawing, for at most kDrawingHold.
            const FrameBuffer* before = e.buffers[e.newest].frame.get();
            if (CopyInLocked(e, info, RECT{0, 0, info.surface->Width(), info.surface->Height()})) {
                MarkLocked(e);
                if (e.buffers[e.newest].frame.get() != before)
                    AwaitDrawingLocked(e);
            }
        }
    }
    WakeIfNeeded(wake);
}

void PresentQueue::Pixels(const TopLevelInfo& info, const RECT& rect)
{
    bool wake = false;
    {
        std::lock_guard guard(lock_);
        auto it = entries_.find(info.hwnd);
        if (it == entries_.end() || it->second.destroyed)
            return;
        Entry& e = it->second;
        // While the window is drawn on, its Drawn wakes the server thread.
        wake = e.drawings == 0 && NeedsWakeLocked();
        if (ClaimLocked(e, info.surface))
            MarkLocked(e);
        if (DrawsInFrameLocked(e, info.surface)) {
            // Drawn in place: nothing to copy, only to show, and to bring the other buffer up to.
            const RECT r = Clip(rect, *info.surface);
            if (!IsEmptyRect(r)) {
                AddDirtyRect(e.dirty, r);
                if (Buffer& other = e.buffers[1 - e.newest]; other.frame)
                    AddDirtyRect(other.behind, r);
                MarkLocked(e);
            } else if (wake) {
                // This rectangle queued nothing, so the mark set by NeedsWakeLocked is taken back;
                // otherwise the next real change would not call wake_.
                wakeSent_ = false;
            }
        } else if (CopyInLocked(e, info, rect)) {
            MarkLocked(e);
        } else if (wake) {
            wakeSent_ = false;
        }
    }
    WakeIfNeeded(wake);
}

// The entry stays until Take reports the destruction and hands over the retired frames. Until then
// Drawing, Pixels, Raise and Reshow ignore the window.
void PresentQueue::Destroy(HWND hwnd)
{
    bool wake = false;
    {
        std::lock_guard guard(lock_);
        auto it = entries_.find(hwnd);
        if (it == entries_.end())
            return;
        wake = NeedsWakeLocked();
        Entry& e = it->second;
        e.destroyed = true;
        e.dirty.clear();
        RetireLocked(e);
        e.raise = false;
        MarkLocked(e);
    }
    WakeIfNeeded(wake);
}

// True from Raise until the Take that hands the raise out, or the Destroy that drops it.
bool PresentQueue::RaisePending() const
{
    std::lock_guard guard(lock_);
    return std::any_of(entries_.begin(), entries_.end(), [](const auto& e) { return e.second.raise; });
}

void PresentQueue::Raise(HWND hwnd)
{
    bool wake = false;
    {
        std::lock_guard guard(lock_);
        auto it = entries_.find(hwnd);
        if (it == entries_.end() || it->second.destroyed)
            return;
        wake = NeedsWakeLocked();
        it->second.raise = true;
        // Taken anew on each raise, while the place in the queue stays. With nextOrder_ at 5 and
        // nothing queued, raising A, B and A again gives A order 6 and raiseOrder 9, and B order 8
        // and raiseOrder 7: A is handed out first, yet was raised last.
        it->second.raiseOrder = nextOrder_++;
        MarkLocked(it->second);
    }
    WakeIfNeeded(wake);
}

// Queues part of the newest frame again without copying anything. wake_ is not called, so the
// rectangle goes out with whichever Take comes next.
void PresentQueue::Reshow(HWND hwnd, const RECT& rect)
{
    std::lock_guard guard(lock_);
    auto it = entries_.find(hwnd);
    if (it == entries_.end() || it->second.destroyed)
        return;
    Entry& e = it->second;
    const auto& frame = e.buffers[e.newest].frame;
    if (!frame)
        return;
    const RECT r = Clip(rect, frame->pixels);
    if (IsEmptyRect(r))
        return;
    AddDirtyRect(e.dirty, r);
    MarkLocked(e);
}

// Ends a loan, after which its pixels may be written again and Take may present the window's next
// ones. A loan on a frame retired meanwhile is no longer listed, and its return changes nothing.
void PresentQueue::Returned(HWND hwnd, std::uint64_t loan)
{
    std::lock_guard guard(lock_);
    auto it = entries_.find(hwnd);
    if (it == entries_.end())
        return;
    for (Buffer& b : it->second.buffers)
        std::erase_if(b.loans, [&](const Loan& l) { return l.id == loan; });
}

// Hands the server thread the waiting work, longest waiting window first. Frames go out as loans
// that have to be given back through Returned; until then the window gets no further pixels,
// though state changes and raises still go out.
std::vector<PresentWork> PresentQueue::Take(const std::function<bool(HWND)>& ready,
                                            std::chrono::steady_clock::time_point now)
{
    std::lock_guard guard(lock_);
    // Cleared under the lock, so a change made after this Take sends a new wake.
    wakeSent_ = false;
    heldForDrawing_ = false;
    std::vector<std::pair<std::uint64_t, HWND>> order;
    for (const auto& [hwnd, e] : entries_)
        if (e.order != 0)
            order.emplace_back(e.order, hwnd);
    std::sort(order.begin(), order.end());
    std::vector<PresentWork> out;
    for (const auto& [when, hwnd] : order) {
        auto it = entries_.find(hwnd);
        Entry& e = it->second;
        PresentWork w;
        w.hwnd = hwnd;
        w.retired = std::move(e.retired);
        e.retired.clear();
        if (e.destroyed) {
            w.destroyed = true;
            out.push_back(std::move(w));
            entries_.erase(it);
            continue;
        }
        w.stateChanged = std::exchange(e.stateChanged, false);
        w.state = e.state;
        w.raise = std::exchange(e.raise, false);
        w.raiseOrder = e.raiseOrder;
        Buffer& newest = e.buffers[e.newest];
        // Pixels are held only if they touch the area being drawn, so that no half-drawn picture
        // is shown, and only until kDrawingHold has passed.
        const bool drawnOn =
            e.drawings > 0 && now - e.drawingSince < kDrawingHold &&
            std::any_of(e.dirty.begin(), e.dirty.end(), [&](const RECT& r) { return Overlaps(r, e.drawArea); });
        if (e.awaitingDrawing && now - e.awaitingSince >= kDrawingHold)
            e.awaitingDrawing = false;
        const bool held = drawnOn || (e.awaitingDrawing && !e.dirty.empty());
        heldForDrawing_ = heldForDrawing_ || held;
        // Both buffers have to be free of loans, which keeps a window to one loan at a time. ready
        // is asked last, only when there is something to present.
        const bool present = !e.dirty.empty() && newest.frame && e.buffers[0].loans.empty() &&
                             e.buffers[1].loans.empty() && !held && ready(hwnd);
        if (present) {
            w.dirty = std::move(e.dirty);
            e.dirty.clear();
            w.frame = newest.frame;
            w.loan = nextLoan_++;
            // The loan remembers just the rectangles handed out, so drawing elsewhere in the frame
            // need not switch buffers.
            newest.loans.push_back(Loan{w.loan, w.dirty});
        }
        // Pixels held back keep their place for the next Take.
        if (e.dirty.empty())
            e.order = 0;
        // A window whose pixels are all held back and that has nothing else to tell yields no
        // entry.
        if (w.stateChanged || w.raise || present || !w.retired.empty())
            out.push_back(std::move(w));
    }
    return out;
}

} // namespace vela::ui
