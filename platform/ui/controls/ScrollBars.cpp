/*
 * Computes scroll bar geometry, draws bars, converts between thumb pixels and positions, and keeps
 * the state of window bars in a map keyed by window handle. LayoutScrollBar turns a rectangle and
 * a ScrollState into part rectangles, and painting, hit testing and dragging all work from that
 * result. The global functions at the end forward SB_CTL requests to the control window and
 * otherwise read or change the map. BarsLock() guards the map and is not recursive, so it is
 * released before anything that sends messages. EnsureDestroyListener must run before an entry is
 * created, so that the entry goes away with its window.
 */
#include "controls/ScrollBars.h"

#include "controls/Control.h"
#include "user/State.h"
#include "win/System.h"

#include <algorithm>
#include <map>
#include <mutex>

namespace vela::ui {

namespace {

// Serves both as the shortest thumb and as the shortest track, in pixels, that gets a thumb at
// all.
constexpr int kMinThumb = 8;
constexpr UINT_PTR kRepeatTimer = 0xFFFA;
constexpr UINT kFirstRepeatMs = 400;
constexpr UINT kRepeatMs = 50;

// Both arrays are indexed directly by SB_HORZ (0) and SB_VERT (1), so other bar codes must be
// rejected before they get here.
struct WindowBars {
    ScrollState bars[2]; // SB_HORZ, SB_VERT
    ScrollPart pressed[2] = {ScrollPart::None, ScrollPart::None};
};

// The mutex is a function-local static, built on first use, so it does not depend on the
// initialization order of other files. Locking it twice on one thread is undefined behavior.
std::mutex& BarsLock()
{
    static std::mutex m;
    return m;
}

// Guarded by BarsLock().
std::map<HWND, WindowBars>& AllBars()
{
    static std::map<HWND, WindowBars> bars;
    return bars;
}

// Registers ForgetWindowScrollBars exactly once per process, even when several threads arrive
// together. Without it, entries would outlive their windows, and a reused handle would inherit old
// state.
void EnsureDestroyListener()
{
    static std::once_flag once;
    std::call_once(once, [] { AddDestroyListener(&ForgetWindowScrollBars); });
}

// Creates a default entry when the window has none. The caller must hold BarsLock() and use the
// reference only while holding it, because the destroy listener may erase the entry.
WindowBars& BarsOfLocked(HWND hwnd)
{
    return AllBars()[hwnd];
}

int Length(const RECT& r, bool vertical) { return vertical ? r.bottom - r.top : r.right - r.left; }

} // namespace

// With min 0, max 100 and page 10 the span is 9 and the result 91, where the last page shows 91 to
// 100. Pages of 0 and 1 both give max. A page larger than the range gives min, so the result is
// never below min.
int ScrollState::MaxPos() const
{
    // The page is unsigned, so it is capped at the largest int before the cast to keep it from
    // turning negative.
    const int pageSpan = page > 0 ? static_cast<int>(std::min<UINT>(page, 0x7FFFFFFF)) - 1 : 0;
    return std::max(min, max - pageSpan);
}

// std::clamp requires low <= high, which holds because MaxPos() never returns less than min.
int ScrollState::Clamp(int value) const
{
    return std::clamp(value, min, MaxPos());
}

// Splits the bar into two arrows and a track, then sizes the thumb by page/range and places it by
// position. For a vertical bar 17 wide and 200 high with range 0 to 99, page 10 and pos 45: arrows
// are 17, the track 166, the thumb 166*10/100 = 16, the free span 150, MaxPos() 90, and the offset
// 45*150/90 = 75.
ScrollLayout LayoutScrollBar(const RECT& bar, bool vertical, const ScrollState& state)
{
    ScrollLayout l;
    const int length = Length(bar, vertical);
    const int thickness = vertical ? bar.right - bar.left : bar.bottom - bar.top;
    // Arrows are square until the bar is shorter than two of them; then each gets half the length,
    // so they cannot overlap.
    const int arrow = std::max(0, std::min(thickness, length / 2));
    if (vertical) {
        l.upArrow = RECT{bar.left, bar.top, bar.right, bar.top + arrow};
        l.downArrow = RECT{bar.left, bar.bottom - arrow, bar.right, bar.bottom};
        l.track = RECT{bar.left, bar.top + arrow, bar.right, bar.bottom - arrow};
    } else {
        l.upArrow = RECT{bar.left, bar.top, bar.left + arrow, bar.bottom};
        l.downArrow = RECT{bar.right - arrow, bar.top, bar.right, bar.bottom};
        l.track = RECT{bar.left + arrow, bar.top, bar.right - arrow, bar.bottom};
    }
    const int track = Length(l.track, vertical);
    // Computed in 64 bits because the count of positions between two ints can exceed the int
    // range.
    const long long range = static_cast<long long>(state.max) - state.min + 1;
    if (!state.Scrollable() || track < kMinThumb || state.disabledArrows == ESB_DISABLE_BOTH)
        return l;
    // Without a page there is no proportion to show, so the thumb is as long as the bar is thick,
    // limited to the track.
    int thumb = state.page > 0 ? static_cast<int>(track * static_cast<long long>(state.page) / range)
                               : std::min(thickness, track);
    thumb = std::clamp(thumb, std::min(kMinThumb, track), track);
    const int span = track - thumb;
    // During a drag the thumb follows trackPos, while pos keeps the last position that was
    // actually set.
    const int pos = state.tracking ? state.trackPos : state.pos;
    const long long steps = static_cast<long long>(state.MaxPos()) - state.min;
    // Multiplying before dividing keeps the precision, and the 64-bit product avoids overflow with
    // large ranges.
    const int offset = steps > 0 ? static_cast<int>((static_cast<long long>(state.Clamp(pos)) - state.min) * span / steps) : 0;
    l.thumb = l.track;
    if (vertical) {
        l.thumb.top = l.track.top + offset;
        l.thumb.bottom = l.thumb.top + thumb;
    } else {
        l.thumb.left = l.track.left + offset;
        l.thumb.right = l.thumb.left + thumb;
    }
    l.hasThumb = true;
    return l;
}

// Tests arrows first, then the track. A track without a thumb yields None, since there is no thumb
// to tell page up from page down.
ScrollPart HitTestScrollBar(const ScrollLayout& l, bool vertical, POINT p)
{
    if (PtInRect(&l.upArrow, p))
        return ScrollPart::LineUp;
    if (PtInRect(&l.downArrow, p))
        return ScrollPart::LineDown;
    if (!PtInRect(&l.track, p))
        return ScrollPart::None;
    if (!l.hasThumb)
        return ScrollPart::None;
    if (PtInRect(&l.thumb, p))
        return ScrollPart::Thumb;
    // The arrows and the thumb are ruled out by now, so the point lies in the track on one side of
    // the thumb.
    const int v = vertical ? p.y : p.x;
    const int start = vertical ? l.thumb.top : l.thumb.left;
    return v < start ? ScrollPart::PageUp : ScrollPart::PageDown;
}

// Inverse of the offset calculation in LayoutScrollBar. Adding span/2 rounds to the nearest
// position: with span 150 and 90 steps, offset 75 gives (75*90 + 75)/150 = 45.
int ScrollPosFromThumb(const ScrollLayout& l, bool vertical, const ScrollState& state, int offset)
{
    if (!l.hasThumb)
        return state.pos;
    const int span = Length(l.track, vertical) - Length(l.thumb, vertical);
    // The thumb fills the track, so there is no room to move, and dividing by the span would fail.
    if (span <= 0)
        return state.min;
    offset = std::clamp(offset, 0, span);
    const long long steps = static_cast<long long>(state.MaxPos()) - state.min;
    return state.Clamp(static_cast<int>(state.min + (offset * steps + span / 2) / span));
}

// Paints back to front: track, arrows, the pressed page area, then the thumb. A disabled bar shows
// inactive arrows and no thumb.
void DrawScrollBar(HDC dc, const RECT& bar, bool vertical, const ScrollState& state, ScrollPart pressed, bool enabled)
{
    const ScrollLayout l = LayoutScrollBar(bar, vertical, state);
    controls::FillSolid(dc, l.track, GetSysColor(COLOR_SCROLLBAR));
    const bool canScroll = enabled && state.Scrollable();
    auto arrow = [&](RECT r, UINT kind, UINT disabledBit, ScrollPart part) {
        // Very short bars can have empty arrow rectangles.
        if (r.right <= r.left || r.bottom <= r.top)
            return;
        UINT flags = kind | DFCS_FLAT;
        if (!canScroll || (state.disabledArrows & disabledBit))
            flags |= DFCS_INACTIVE;
        if (pressed == part)
            flags |= DFCS_PUSHED;
        DrawFrameControl(dc, &r, DFC_SCROLL, flags);
    };
    arrow(l.upArrow, vertical ? DFCS_SCROLLUP : DFCS_SCROLLLEFT, ESB_DISABLE_LTUP, ScrollPart::LineUp);
    arrow(l.downArrow, vertical ? DFCS_SCROLLDOWN : DFCS_SCROLLRIGHT, ESB_DISABLE_RTDN, ScrollPart::LineDown);
    if (!l.hasThumb || !enabled)
        return;
    // Shrinks the track rectangle to the stretch between the thumb and the arrow on the pressed
    // side, and darkens only that.
    if (pressed == ScrollPart::PageUp || pressed == ScrollPart::PageDown) {
        RECT r = l.track;
        if (vertical)
            (pressed == ScrollPart::PageUp ? r.bottom : r.top) = pressed == ScrollPart::PageUp ? l.thumb.top : l.thumb.bottom;
        else
            (pressed == ScrollPart::PageUp ? r.right : r.left) = pressed == ScrollPart::PageUp ? l.thumb.left : l.thumb.right;
        controls::FillSolid(dc, r, GetSysColor(COLOR_3DSHADOW));
    }
    controls::FillSolid(dc, l.thumb, GetSysColor(pressed == ScrollPart::Thumb ? COLOR_3DSHADOW : COLOR_3DFACE));
    controls::FrameSolid(dc, l.thumb, GetSysColor(COLOR_3DSHADOW));
}

WORD ScrollCodeOf(ScrollPart part)
{
    switch (part) {
    case ScrollPart::LineUp: return SB_LINEUP;
    case ScrollPart::LineDown: return SB_LINEDOWN;
    case ScrollPart::PageUp: return SB_PAGEUP;
    case ScrollPart::PageDown: return SB_PAGEDOWN;
    case ScrollPart::Thumb: return SB_THUMBTRACK;
    default: return SB_ENDSCROLL;
    }
}

// The order matters: the range limits the page, and both limit the position. Setting range 0 to 9,
// page 50 and pos 5 together gives page 10, MaxPos() 0 and therefore position 0.
int ApplyScrollInfo(ScrollState& s, const SCROLLINFO& info)
{
    if (info.fMask & SIF_RANGE) {
        s.min = info.nMin;
        s.max = std::max(info.nMin, info.nMax);
    }
    if (info.fMask & SIF_PAGE) {
        const long long range = static_cast<long long>(s.max) - s.min + 1;
        s.page = static_cast<UINT>(std::min<long long>(info.nPage, range));
    } else if (info.fMask & SIF_RANGE) {
        const long long range = static_cast<long long>(s.max) - s.min + 1;
        s.page = static_cast<UINT>(std::min<long long>(s.page, range));
    }
    if (info.fMask & SIF_POS)
        s.pos = info.nPos;
    // Runs even without SIF_POS, because a changed range or page may have left the old position
    // out of bounds.
    s.pos = s.Clamp(s.pos);
    return s.pos;
}

// Writes only the fields selected by fMask and leaves the others as the caller had them.
void ReadScrollInfo(const ScrollState& s, SCROLLINFO& info)
{
    if (info.fMask & SIF_RANGE) {
        info.nMin = s.min;
        info.nMax = s.max;
    }
    if (info.fMask & SIF_PAGE)
        info.nPage = s.page;
    if (info.fMask & SIF_POS)
        info.nPos = s.pos;
    // Outside a drag there is no track position, so the current position stands in for it.
    if (info.fMask & SIF_TRACKPOS)
        info.nTrackPos = s.tracking ? s.trackPos : s.pos;
}

// Places the bars directly outside the client area's right and bottom edges. Subtracting the
// window's screen origin turns screen coordinates into window coordinates, as GetWindowDC uses
// them. Returns false, leaving rect untouched, when the window lacks the style bit.
bool WindowScrollBarRect(HWND hwnd, int bar, RECT& rect)
{
    const DWORD style = static_cast<DWORD>(GetWindowLongW(hwnd, GWL_STYLE));
    const DWORD bit = bar == SB_VERT ? WS_VSCROLL : WS_HSCROLL;
    if (!(style & bit))
        return false;
    RECT window{};
    RECT client{};
    if (!GetWindowRect(hwnd, &window) || !GetClientRect(hwnd, &client))
        return false;
    POINT origin{0, 0};
    ClientToScreen(hwnd, &origin);
    const int left = origin.x - window.left;
    const int top = origin.y - window.top;
    const int right = left + client.right;
    const int bottom = top + client.bottom;
    if (bar == SB_VERT)
        rect = RECT{right, top, right + GetSystemMetrics(SM_CXVSCROLL), bottom};
    else
        rect = RECT{left, bottom, right, bottom + GetSystemMetrics(SM_CYHSCROLL)};
    return true;
}

void PaintWindowScrollBars(HWND hwnd)
{
    RECT rects[2];
    const bool has[2] = {WindowScrollBarRect(hwnd, SB_HORZ, rects[0]), WindowScrollBarRect(hwnd, SB_VERT, rects[1])};
    if (!has[0] && !has[1])
        return;
    // Drawing works from a copy, so the lock is not held while painting. A window without an entry
    // is drawn with the default state, and none is created for it.
    WindowBars copy;
    {
        std::lock_guard lock(BarsLock());
        auto it = AllBars().find(hwnd);
        if (it != AllBars().end())
            copy = it->second;
    }
    HDC dc = GetWindowDC(hwnd);
    if (!dc)
        return;
    const bool enabled = IsWindowEnabled(hwnd) != FALSE;
    for (int bar = 0; bar < 2; ++bar)
        if (has[bar])
            DrawScrollBar(dc, rects[bar], bar == SB_VERT, copy.bars[bar], copy.pressed[bar], enabled);
    // With both bars present, neither covers the square where they meet at the bottom right.
    if (has[0] && has[1])
        controls::FillSolid(dc, RECT{rects[1].left, rects[0].top, rects[1].right, rects[0].bottom},
            GetSysColor(COLOR_3DFACE));
    ReleaseDC(hwnd, dc);
}

// Erasing a window that has no entry does nothing, so this can run for windows that never had
// bars.
void ForgetWindowScrollBars(HWND hwnd)
{
    std::lock_guard lock(BarsLock());
    AllBars().erase(hwnd);
}

namespace {

// Draws at once instead of waiting for WM_NCPAINT, so press and drag feedback shows while the
// tracking loop runs.
void RepaintBars(HWND hwnd)
{
    PaintWindowScrollBars(hwnd);
}

void SetPressed(HWND hwnd, int bar, ScrollPart part, bool tracking, int trackPos)
{
    std::lock_guard lock(BarsLock());
    auto& b = BarsOfLocked(hwnd);
    b.pressed[bar] = part;
    b.bars[bar].tracking = tracking;
    b.bars[bar].trackPos = trackPos;
}

// Returns a snapshot. The tracking loop fetches a new one when needed, because the window's
// handlers may change the state between messages.
ScrollState StateOf(HWND hwnd, int bar)
{
    std::lock_guard lock(BarsLock());
    return BarsOfLocked(hwnd).bars[bar];
}

} // namespace

// Runs a nested message loop from the press until release, Escape, loss of capture, WM_QUIT or
// destruction of the window. Arrows and page areas send their code at once and then repeat by
// timer; the thumb sends SB_THUMBTRACK as its position changes. This function never sets pos
// itself: the window must do so in its handler, or the thumb returns to the old position when
// tracking ends.
void TrackWindowScrollBar(HWND hwnd, LRESULT hitTest, POINT screen)
{
    EnsureDestroyListener();
    const int bar = hitTest == HTVSCROLL ? SB_VERT : SB_HORZ;
    const bool vertical = bar == SB_VERT;
    const UINT message = vertical ? WM_VSCROLL : WM_HSCROLL;
    RECT barRect{};
    RECT window{};
    if (!WindowScrollBarRect(hwnd, bar, barRect) || !GetWindowRect(hwnd, &window) || !IsWindowEnabled(hwnd))
        return;
    // Uses the window origin read at the press, giving the same coordinate space as barRect.
    auto toLocal = [&](POINT p) { return POINT{p.x - window.left, p.y - window.top}; };
    ScrollState state = StateOf(hwnd, bar);
    ScrollLayout layout = LayoutScrollBar(barRect, vertical, state);
    const POINT start = toLocal(screen);
    const ScrollPart part = HitTestScrollBar(layout, vertical, start);
    if (part == ScrollPart::None)
        return;
    if ((part == ScrollPart::LineUp && (state.disabledArrows & ESB_DISABLE_LTUP)) ||
        (part == ScrollPart::LineDown && (state.disabledArrows & ESB_DISABLE_RTDN)) || !state.Scrollable())
        return;
    // Distance from the thumb's leading edge to the pointer. Subtracting it on later moves keeps
    // the thumb from jumping so that its edge meets the pointer. Used only for thumb drags.
    const int grab = vertical ? start.y - layout.thumb.top : start.x - layout.thumb.left;
    // trackPos starts at the current position, so a first mouse move that changes nothing sends no
    // message.
    SetPressed(hwnd, bar, part, part == ScrollPart::Thumb, state.pos);
    RepaintBars(hwnd);
    if (part != ScrollPart::Thumb) {
        SendMessageW(hwnd, message, MAKEWPARAM(ScrollCodeOf(part), 0), 0);
        SetTimer(hwnd, kRepeatTimer, kFirstRepeatMs, nullptr);
    }
    SetCapture(hwnd);
    POINT last = start;
    MSG msg{};
    for (;;) {
        // A handler may have released the capture or destroyed the window during the previous
        // round, so both are checked before waiting again.
        if (GetCapture() != hwnd || !IsWindow(hwnd))
            break;
        const BOOL got = GetMessageW(&msg, nullptr, 0, 0);
        // GetMessageW returns 0 for WM_QUIT. The quit is posted again with its exit code, because
        // this inner loop has consumed it and the outer loop must still see it.
        if (!got || got == -1) {
            PostQuitMessage(static_cast<int>(msg.wParam));
            break;
        }
        if (msg.message == WM_TIMER && msg.hwnd == hwnd && msg.wParam == kRepeatTimer) {
            // Setting a timer with the same id replaces it, so the long first delay gives way to
            // the short repeat interval.
            SetTimer(hwnd, kRepeatTimer, kRepeatMs, nullptr);
            state = StateOf(hwnd, bar);
            layout = LayoutScrollBar(barRect, vertical, state);
            // Repeats only while the pointer is over the part first pressed. The layout is fresh,
            // so paging stops once the thumb has arrived under the pointer.
            if (HitTestScrollBar(layout, vertical, last) == part)
                SendMessageW(hwnd, message, MAKEWPARAM(ScrollCodeOf(part), 0), 0);
            continue;
        }
        if (msg.message == WM_MOUSEMOVE || msg.message == WM_LBUTTONUP) {
            // msg.pt is in screen coordinates, so it needs no conversion from the client
            // coordinates in lParam.
            last = toLocal(msg.pt);
            if (part == ScrollPart::Thumb) {
                state = StateOf(hwnd, bar);
                state.tracking = false;
                const int offset = (vertical ? last.y - layout.track.top : last.x - layout.track.left) - grab;
                const int pos = ScrollPosFromThumb(LayoutScrollBar(barRect, vertical, state), vertical, state, offset);
                // Read before SetPressed overwrites trackPos, so that the comparison below sees
                // the previous value.
                const ScrollState before = StateOf(hwnd, bar);
                SetPressed(hwnd, bar, part, true, pos);
                if (msg.message == WM_MOUSEMOVE && pos != before.trackPos) {
                    RepaintBars(hwnd);
                    // The message carries only 16 bits: position 70000 arrives as 4464. The full
                    // value is already stored, so a handler can fetch it through GetScrollInfo
                    // with SIF_TRACKPOS.
                    SendMessageW(hwnd, message, MAKEWPARAM(SB_THUMBTRACK, static_cast<WORD>(pos)), 0);
                }
                if (msg.message == WM_LBUTTONUP)
                    SendMessageW(hwnd, message, MAKEWPARAM(SB_THUMBPOSITION, static_cast<WORD>(pos)), 0);
            }
            if (msg.message == WM_LBUTTONUP)
                break;
            continue;
        }
        // Escape leaves without SB_THUMBPOSITION, but SB_ENDSCROLL is still sent below.
        if (msg.message == WM_KEYDOWN && msg.wParam == VK_ESCAPE)
            break;
        // Other messages are dispatched normally, so painting and other timers go on during the
        // press.
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    KillTimer(hwnd, kRepeatTimer);
    if (GetCapture() == hwnd)
        ReleaseCapture();
    // For a destroyed window SetPressed would create a new map entry after the destroy listener
    // had removed the old one.
    if (IsWindow(hwnd)) {
        SetPressed(hwnd, bar, ScrollPart::None, false, 0);
        SendMessageW(hwnd, message, MAKEWPARAM(SB_ENDSCROLL, 0), 0);
        RepaintBars(hwnd);
    }
}

} // namespace vela::ui

using namespace vela::ui;

namespace {

// Rejects SB_CTL and SB_BOTH, leaving only values that are valid indexes into WindowBars.
bool IsWindowBar(int bar) { return bar == SB_HORZ || bar == SB_VERT; }

// The bars are repainted with the next WM_NCPAINT, so that a control filling itself item by
// item draws them once.
void InvalidateBars(HWND hwnd)
{
    const RECT none{0, 0, 0, 0};
    RedrawWindow(hwnd, &none, nullptr, RDW_INVALIDATE | RDW_FRAME | RDW_NOCHILDREN);
}

// Acts only when visibility really changes, which spares a frame recalculation on ordinary range
// updates.
void ShowBarsIfNeeded(HWND hwnd, int bar, bool want)
{
    const DWORD bit = bar == SB_VERT ? WS_VSCROLL : WS_HSCROLL;
    const DWORD style = static_cast<DWORD>(GetWindowLongW(hwnd, GWL_STYLE));
    if (((style & bit) != 0) != want)
        ShowScrollBar(hwnd, bar, want ? TRUE : FALSE);
}

} // namespace

// Returns the position after clamping, which can differ from the one requested. For SB_CTL, hwnd
// is the scroll bar control itself and does the work.
int SetScrollInfo(HWND hwnd, int bar, LPCSCROLLINFO info, BOOL redraw)
{
    if (!info || !IsWindow(hwnd))
        return 0;
    if (bar == SB_CTL)
        return static_cast<int>(SendMessageW(hwnd, SBM_SETSCROLLINFO, redraw, reinterpret_cast<LPARAM>(info)));
    if (!IsWindowBar(bar))
        return 0;
    EnsureDestroyListener();
    int pos = 0;
    bool scrollable = false;
    {
        // The lock covers only the state change. Showing a bar below calls SetWindowPos, which
        // sends messages whose handlers may call back into these functions and take the lock
        // again.
        std::lock_guard lock(BarsLock());
        ScrollState& s = BarsOfLocked(hwnd).bars[bar];
        pos = ApplyScrollInfo(s, *info);
        scrollable = s.Scrollable();
    }
    // Only range and page affect visibility here. SIF_DISABLENOSCROLL keeps the bar shown when
    // there is nothing to scroll.
    if (info->fMask & (SIF_RANGE | SIF_PAGE))
        ShowBarsIfNeeded(hwnd, bar, scrollable || (info->fMask & SIF_DISABLENOSCROLL));
    if (redraw)
        InvalidateBars(hwnd);
    return pos;
}

BOOL GetScrollInfo(HWND hwnd, int bar, LPSCROLLINFO info)
{
    if (!info || !IsWindow(hwnd))
        return FALSE;
    if (bar == SB_CTL)
        return SendMessageW(hwnd, SBM_GETSCROLLINFO, 0, reinterpret_cast<LPARAM>(info)) ? TRUE : FALSE;
    if (!IsWindowBar(bar))
        return FALSE;
    // Uses find rather than BarsOfLocked, so a query creates no entry; an unknown window reports
    // the ScrollState defaults, a range of 0 to 100 at position 0.
    std::lock_guard lock(BarsLock());
    auto it = AllBars().find(hwnd);
    ScrollState s;
    if (it != AllBars().end())
        s = it->second.bars[bar];
    ReadScrollInfo(s, *info);
    return TRUE;
}

// Returns the position held before the call, unlike SetScrollInfo, which returns the new one. The
// read and the write take the lock separately.
int SetScrollPos(HWND hwnd, int bar, int pos, BOOL redraw)
{
    const int old = GetScrollPos(hwnd, bar);
    SCROLLINFO info{sizeof(SCROLLINFO), SIF_POS, 0, 0, 0, pos, 0};
    SetScrollInfo(hwnd, bar, &info, redraw);
    return old;
}

// A failed query also returns 0, so callers cannot tell it from position 0.
int GetScrollPos(HWND hwnd, int bar)
{
    SCROLLINFO info{sizeof(SCROLLINFO), SIF_POS, 0, 0, 0, 0, 0};
    return GetScrollInfo(hwnd, bar, &info) ? info.nPos : 0;
}

BOOL SetScrollRange(HWND hwnd, int bar, int minPos, int maxPos, BOOL redraw)
{
    if (!IsWindow(hwnd))
        return FALSE;
    // Only the range is passed, but ApplyScrollInfo also limits the stored page and position to
    // it.
    SCROLLINFO info{sizeof(SCROLLINFO), SIF_RANGE, minPos, maxPos, 0, 0, 0};
    SetScrollInfo(hwnd, bar, &info, redraw);
    return TRUE;
}

BOOL GetScrollRange(HWND hwnd, int bar, LPINT minPos, LPINT maxPos)
{
    SCROLLINFO info{sizeof(SCROLLINFO), SIF_RANGE, 0, 0, 0, 0, 0};
    if (!GetScrollInfo(hwnd, bar, &info))
        return FALSE;
    // Either output pointer may be null when the caller wants just one end.
    if (minPos)
        *minPos = info.nMin;
    if (maxPos)
        *maxPos = info.nMax;
    return TRUE;
}

// The style bits are the sole record of a bar's visibility; WindowScrollBarRect reads them.
// SB_BOTH changes the two bits in one step, and SB_CTL shows or hides the control window itself.
BOOL ShowScrollBar(HWND hwnd, int bar, BOOL show)
{
    if (!IsWindow(hwnd))
        return FALSE;
    if (bar == SB_CTL)
        return ShowWindow(hwnd, show ? SW_SHOW : SW_HIDE), TRUE;
    DWORD bits = 0;
    if (bar == SB_HORZ || bar == SB_BOTH)
        bits |= WS_HSCROLL;
    if (bar == SB_VERT || bar == SB_BOTH)
        bits |= WS_VSCROLL;
    if (!bits)
        return FALSE;
    const DWORD style = static_cast<DWORD>(GetWindowLongW(hwnd, GWL_STYLE));
    const DWORD wanted = show ? (style | bits) : (style & ~bits);
    if (wanted != style) {
        SetWindowLongW(hwnd, GWL_STYLE, static_cast<LONG>(wanted));
        // SWP_FRAMECHANGED makes the window recompute its client area, so that room for the bar is
        // added or given back.
        SetWindowPos(hwnd, nullptr, 0, 0, 0, 0,
            SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
    }
    return TRUE;
}

// Stores which arrows are off. The thumb disappears as well once both are, because LayoutScrollBar
// then returns no thumb. Passing 0 enables both arrows again.
BOOL EnableScrollBar(HWND hwnd, UINT bar, UINT arrows)
{
    if (!IsWindow(hwnd))
        return FALSE;
    if (bar == static_cast<UINT>(SB_CTL))
        return SendMessageW(hwnd, SBM_ENABLE_ARROWS, arrows, 0) ? TRUE : FALSE;
    EnsureDestroyListener();
    {
        std::lock_guard lock(BarsLock());
        auto& b = BarsOfLocked(hwnd);
        if (bar == static_cast<UINT>(SB_HORZ) || bar == static_cast<UINT>(SB_BOTH))
            b.bars[SB_HORZ].disabledArrows = arrows & ESB_DISABLE_BOTH;
        if (bar == static_cast<UINT>(SB_VERT) || bar == static_cast<UINT>(SB_BOTH))
            b.bars[SB_VERT].disabledArrows = arrows & ESB_DISABLE_BOTH;
    }
    InvalidateBars(hwnd);
    return TRUE;
}
