// The default window procedure: text, non-client area (size, hit test, painting), background,
// activation, cursors, system commands and the move and size loops.

#include "controls/ScrollBars.h"
#include "user/Input.h"
#include "user/State.h"

#include "win/Gdi.h"
#include "win/LastError.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

using namespace vela::ui;

namespace {

// Shared by HitTest and PaintFrame, so the strip that answers HTCLOSE is as wide as the one the
// cross is drawn in.
constexpr int kCloseButtonWidth = 30;

// A copy of what the frame code needs, taken under one hold of the lock. Hit testing, drawing and
// sending can then go on without the lock and without a Window pointer that might go stale.
struct Frame {
    DWORD style = 0;
    DWORD exStyle = 0;
    RECT rect{};   // screen
    RECT client{}; // relative to rect's top-left
    bool active = false;
    std::wstring text;
    bool hasMenu = false;
};

bool ReadFrame(HWND hwnd, Frame& f)
{
    auto lock = LockState();
    Window* w = FindWindowLocked(hwnd);
    if (!w)
        return false;
    f.style = w->style;
    f.exStyle = w->exStyle;
    f.rect = WindowRectOnScreenLocked(*w);
    f.client = w->client;
    f.active = GetState().active == hwnd;
    f.text = w->text;
    // For a child window the Win32 menu value carries the control's id, so it must not be taken
    // for a menu bar.
    f.hasMenu = w->menu != nullptr && !(w->style & WS_CHILD);
    return true;
}

HBRUSH BrushFromClass(HBRUSH brush)
{
    const auto value = reinterpret_cast<ULONG_PTR>(brush);
    // Small values are system colour numbers plus one, not handles: COLOR_WINDOW is 5, so a class
    // brush of 6 gives the brush for colour 5. Zero and real handles pass through unchanged.
    if (value > 0 && value <= 31)
        return GetSysColorBrush(static_cast<int>(value - 1)); // (HBRUSH)(COLOR_xxx + 1)
    return brush;
}

LRESULT HitTest(HWND hwnd, POINT pt)
{
    Frame f;
    if (!ReadFrame(hwnd, f))
        return HTNOWHERE;
    if (!PtInRect(&f.rect, pt))
        return HTNOWHERE;
    const POINT local{pt.x - f.rect.left, pt.y - f.rect.top};
    // The client area is tested first, so everything below deals with the frame alone. Both
    // rectangles are compared relative to the window's corner, while pt arrives in screen
    // coordinates.
    if (PtInRect(&f.client, local))
        return HTCLIENT;
    const RECT in = NonClientInsets(f.style, f.exStyle, f.hasMenu);
    const int width = f.rect.right - f.rect.left;
    const int height = f.rect.bottom - f.rect.top;
    if (f.style & WS_THICKFRAME) {
        // The sizing band is 4 pixels wide: in a window 200 wide the right edge starts at 196.
        // Corners must be tested before edges, because a point in a corner also satisfies both
        // edge tests.
        const int b = 4;
        const bool left = local.x < b;
        const bool right = local.x >= width - b;
        const bool top = local.y < b;
        const bool bottom = local.y >= height - b;
        if (top && left) return HTTOPLEFT;
        if (top && right) return HTTOPRIGHT;
        if (bottom && left) return HTBOTTOMLEFT;
        if (bottom && right) return HTBOTTOMRIGHT;
        if (left) return HTLEFT;
        if (right) return HTRIGHT;
        if (top) return HTTOP;
        if (bottom) return HTBOTTOM;
    }
    // WS_CAPTION is made of two bits, one of them WS_BORDER, so the whole mask has to match.
    // Testing for non-zero would give every bordered window a caption.
    if ((f.style & WS_CAPTION) == WS_CAPTION) {
        const int frame = in.left;
        const int captionTop = frame;
        const int captionBottom = frame + CaptionHeight();
        if (local.y >= captionTop && local.y < captionBottom) {
            // With a width of 200 and a frame of 4, the close button starts at 200 - 4 - 30 = 166
            // and the rest of the caption drags the window.
            if ((f.style & WS_SYSMENU) && local.x >= width - frame - kCloseButtonWidth)
                return HTCLOSE;
            return HTCAPTION;
        }
        if (f.hasMenu && local.y >= captionBottom && local.y < captionBottom + 20)
            return HTMENU;
    }
    // The point is already known to lie outside the client area, so being right of it or below it
    // is enough to mean a scroll bar. The square where two bars meet matches neither test and
    // falls through to HTBORDER.
    if ((f.style & WS_VSCROLL) && local.x >= f.client.right && local.y < f.client.bottom)
        return HTVSCROLL;
    if ((f.style & WS_HSCROLL) && local.y >= f.client.bottom && local.x < f.client.right)
        return HTHSCROLL;
    return HTBORDER;
}

void PaintFrame(HWND hwnd)
{
    Frame f;
    if (!ReadFrame(hwnd, f))
        return;
    const RECT in = NonClientInsets(f.style, f.exStyle, f.hasMenu);
    // A window without insets has no frame, so no device context is fetched for it.
    if (in.left == 0 && in.top == 0 && in.right == 0 && in.bottom == 0)
        return;
    HDC dc = GetWindowDC(hwnd);
    if (!dc)
        return;
    RECT r{0, 0, f.rect.right - f.rect.left, f.rect.bottom - f.rect.top};
    // Fill the frame around the client area; the client area is left to WM_PAINT.
    const RECT client = f.client;
    HBRUSH face = GetSysColorBrush(COLOR_3DFACE);
    // The top and bottom strips take the full width and the side strips just the client area's
    // height, so the four surround the client area without overlapping. Sides with no thickness
    // give empty strips, which are skipped.
    RECT strips[4] = {
        {0, 0, r.right, client.top},
        {0, client.bottom, r.right, r.bottom},
        {0, client.top, client.left, client.bottom},
        {client.right, client.top, r.right, client.bottom},
    };
    for (auto& s : strips)
        if (s.right > s.left && s.bottom > s.top)
            FillRect(dc, &s, face);
    // Drawn after the strips are filled, or the face colour would cover the edge. A captioned
    // window also takes this branch, since WS_DLGFRAME is part of WS_CAPTION.
    if ((f.style & WS_THICKFRAME) || (f.style & WS_DLGFRAME) || (f.exStyle & WS_EX_DLGMODALFRAME)) {
        RECT e = r;
        DrawEdge(dc, &e, EDGE_RAISED, BF_RECT);
    } else if (f.style & WS_BORDER) {
        FrameRect(dc, &r, GetSysColorBrush(COLOR_WINDOWFRAME));
    }
    if ((f.style & WS_CAPTION) == WS_CAPTION) {
        const int frame = (f.style & WS_THICKFRAME) ? 4 : 3;
        RECT cap{frame, frame, r.right - frame, frame + CaptionHeight()};
        FillRect(dc, &cap, GetSysColorBrush(f.active ? COLOR_ACTIVECAPTION : COLOR_INACTIVECAPTION));
        // The old font is kept and put back before the device context is released.
        HGDIOBJ oldFont = SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
        SetBkMode(dc, TRANSPARENT);
        SetTextColor(dc, GetSysColor(f.active ? COLOR_CAPTIONTEXT : COLOR_INACTIVECAPTIONTEXT));
        // The title starts 6 pixels in and stops where the close button begins, so a long one ends
        // in an ellipsis instead of running under the cross. In a sizable window 200 wide the
        // caption spans 4 to 196 and the title 10 to 166.
        RECT text = cap;
        text.left += 6;
        if (f.style & WS_SYSMENU) {
            text.right -= kCloseButtonWidth;
            RECT close{cap.right - kCloseButtonWidth, cap.top, cap.right, cap.bottom};
            DrawText(dc, L"\u00D7", 1, &close, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
        }
        // DT_NOPREFIX makes an ampersand in the title show as itself instead of underlining the
        // next letter.
        DrawText(dc, f.text.c_str(), static_cast<int>(f.text.size()), &text,
            DT_VCENTER | DT_SINGLELINE | DT_END_ELLIPSIS | DT_NOPREFIX);
        SelectObject(dc, oldFont);
    }
    // The sunken edge lies in the 2 pixels just outside the client area and the static one in the
    // 1 pixel outside it, so neither draws over the window's content.
    if (f.exStyle & WS_EX_CLIENTEDGE) {
        RECT e{client.left - 2, client.top - 2, client.right + 2, client.bottom + 2};
        DrawEdge(dc, &e, EDGE_SUNKEN, BF_RECT);
    } else if (f.exStyle & WS_EX_STATICEDGE) {
        RECT e{client.left - 1, client.top - 1, client.right + 1, client.bottom + 1};
        FrameRect(dc, &e, GetSysColorBrush(COLOR_BTNSHADOW));
    }
    ReleaseDC(hwnd, dc);
}

// How much of a moved top-level window stays on its monitor's work area: its top edge (where a
// caption or the window's own strip is) never above the area, and enough of it inside to be
// taken again.
void KeepReachable(RECT& r, POINT cursor)
{
    constexpr LONG kReach = 32;
    MONITORINFO info{};
    info.cbSize = sizeof info;
    // The monitor is chosen by the cursor, not by the window, so a window dragged across to
    // another monitor is held to the work area the mouse has reached.
    if (!GetMonitorInfoW(MonitorFromPoint(cursor, MONITOR_DEFAULTTONEAREST), &info))
        return;
    const RECT& work = info.rcWork;
    LONG dx = 0;
    LONG dy = 0;
    // With a work area ending at 1040 and a window top at 1100, dy is 1040 - 32 - 1100 = -92,
    // which puts the top at 1008. Sideways, at least 32 pixels of the window are kept inside in
    // the same way.
    if (r.top < work.top)
        dy = work.top - r.top;
    else if (r.top > work.bottom - kReach)
        dy = work.bottom - kReach - r.top;
    if (r.right < work.left + kReach)
        dx = work.left + kReach - r.right;
    else if (r.left > work.right - kReach)
        dx = work.right - kReach - r.left;
    // The rectangle is shifted as a whole, so its size does not change.
    OffsetRect(&r, dx, dy);
}

// Follows the mouse while a button is held: moves the window (HTCAPTION) or one of its edges.
void TrackMoveSize(HWND hwnd, LRESULT hit)
{
    RECT start{};
    bool topLevel = false;
    {
        auto lock = LockState();
        // The window is looked up once for its starting place. The loop below works from the
        // handle, because messages dispatched there may destroy the window.
        Window* w = FindLiveWindowLocked(hwnd);
        if (!w)
            return;
        start = w->rect; // parent coordinates, as SetWindowPos takes them
        topLevel = IsTopLevel(*w);
    }
    POINT origin{};
    GetCursorPos(&origin);
    SetCapture(hwnd);
    SendMessageW(hwnd, WM_ENTERSIZEMOVE, 0, 0);
    MSG msg{};
    for (;;) {
        // Checked before each wait, so the loop ends when a dispatched message has moved the
        // capture elsewhere. Nothing is put back in that case: the window stays where it was last
        // placed.
        if (GetCapture() != hwnd)
            break;
        const BOOL got = GetMessageW(&msg, nullptr, 0, 0);
        if (!got || got == -1) {
            // GetMessageW has taken WM_QUIT out of the queue, so it is posted again for the
            // program's own message loop to see.
            PostQuitMessage(static_cast<int>(msg.wParam));
            break;
        }
        if (msg.message == WM_MOUSEMOVE || msg.message == WM_LBUTTONUP) {
            POINT pt = msg.pt;
            // Each step starts from the original rectangle and the whole distance moved, not from
            // the last step, so limits applied on the way do not add up. From origin (300, 200) to
            // (340, 190) dx is 40 and dy is -10.
            RECT r = start;
            const int dx = pt.x - origin.x;
            const int dy = pt.y - origin.y;
            switch (hit) {
            case HTCAPTION: OffsetRect(&r, dx, dy); break;
            case HTLEFT: r.left += dx; break;
            case HTRIGHT: r.right += dx; break;
            case HTTOP: r.top += dy; break;
            case HTBOTTOM: r.bottom += dy; break;
            case HTTOPLEFT: r.left += dx; r.top += dy; break;
            case HTTOPRIGHT: r.right += dx; r.top += dy; break;
            case HTBOTTOMLEFT: r.left += dx; r.bottom += dy; break;
            case HTBOTTOMRIGHT: r.right += dx; r.bottom += dy; break;
            default: break;
            }
            if (hit != HTCAPTION) {
                // These limits are starting values that the window may change while it handles
                // WM_GETMINMAXINFO.
                MINMAXINFO mmi{};
                mmi.ptMinTrackSize = POINT{8, 8};
                mmi.ptMaxTrackSize = POINT{32767, 32767};
                SendMessageW(hwnd, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&mmi));
                const LONG width = std::clamp<LONG>(r.right - r.left, mmi.ptMinTrackSize.x, mmi.ptMaxTrackSize.x);
                const LONG height = std::clamp<LONG>(r.bottom - r.top, mmi.ptMinTrackSize.y, mmi.ptMaxTrackSize.y);
                // The limited size is applied to the edge being dragged, so the opposite edge
                // stays put. Dragging the left edge to 290 with the right at 300 and a minimum of
                // 112 gives left = 300 - 112 = 188.
                if (hit == HTLEFT || hit == HTTOPLEFT || hit == HTBOTTOMLEFT)
                    r.left = r.right - width;
                else
                    r.right = r.left + width;
                if (hit == HTTOP || hit == HTTOPLEFT || hit == HTTOPRIGHT)
                    r.top = r.bottom - height;
                else
                    r.bottom = r.top + height;
                // The window gets the address of r and may alter it; SetWindowPos below uses
                // whatever it leaves there.
                SendMessageW(hwnd, WM_SIZING, 0, reinterpret_cast<LPARAM>(&r));
            } else {
                // The work area is in screen coordinates, and r is too only for a top-level
                // window; a child's r is relative to its parent.
                if (topLevel)
                    KeepReachable(r, pt);
                SendMessageW(hwnd, WM_MOVING, 0, reinterpret_cast<LPARAM>(&r));
            }
            // Sets the position for every mouse message handled, including the release, so the
            // window ends where the button came up. A plain move passes SWP_NOSIZE and leaves the
            // size alone.
            SetWindowPos(hwnd, nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top,
                SWP_NOZORDER | SWP_NOACTIVATE | (hit == HTCAPTION ? SWP_NOSIZE : 0));
            if (msg.message == WM_LBUTTONUP)
                break;
            continue;
        }
        // Escape puts the window back at its starting rectangle and ends the loop; the key is not
        // passed on to the window.
        if (msg.message == WM_KEYDOWN && msg.wParam == VK_ESCAPE) {
            SetWindowPos(hwnd, nullptr, start.left, start.top, start.right - start.left, start.bottom - start.top,
                SWP_NOZORDER | SWP_NOACTIVATE);
            break;
        }
        // Other messages are dispatched as usual, so painting and timers go on while the button is
        // held.
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    // The capture may already belong to another window, and releasing it then would take it from
    // that window.
    if (GetCapture() == hwnd)
        ReleaseCapture();
    // Each way out of the loop arrives here, so this message pairs with WM_ENTERSIZEMOVE.
    SendMessageW(hwnd, WM_EXITSIZEMOVE, 0, 0);
}

// The window manager maximised or restored the window and places it itself: the window takes the
// state and hears of it, its layout following the size it has or is given next. The place the
// window manager gave with the state (or, restoring, the place the window had before it was
// maximised) is taken in the same change: a captionless window covering the screen without the
// state would read as full screen.
void TakeZoomFromOutside(HWND hwnd, bool maximized)
{
    // Leaves icons alone, and windows already in the wanted state, so a repeated notice sends no
    // second WM_SIZE.
    if (IsIconic(hwnd) || (IsZoomed(hwnd) != FALSE) == maximized)
        return;
    RECT place{};
    bool placed = vela::ui::TakeBackendPlacement(hwnd, place);
    {
        auto lock = LockState();
        Window* w = FindLiveWindowLocked(hwnd);
        if (!w)
            return;
        if (maximized) {
            // The present rectangle is saved before the window takes its new place. It is what the
            // restoring branch falls back on when the window manager gave no place with the state.
            w->placement.rcNormalPosition = w->rect;
            w->style |= WS_MAXIMIZE;
        } else {
            w->style &= ~WS_MAXIMIZE;
            if (!placed) {
                place = w->placement.rcNormalPosition;
                // An empty rectangle means no earlier place was saved, and the window then keeps
                // the one it has.
                placed = !IsRectEmpty(&place);
            }
        }
        // Without a new place SetWindowPos is not called below, so the backend is told of the
        // changed style here.
        if (!placed)
            NotifyBackendLocked(*w);
    }
    // SWP_FRAMECHANGED has the frame worked out again, since the style changed without going
    // through a style call.
    if (placed)
        SetWindowPos(hwnd, nullptr, place.left, place.top, place.right - place.left, place.bottom - place.top,
                     SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
    RECT client{};
    GetClientRect(hwnd, &client);
    // Sent outright so that the window hears of its new state even if its size is the same.
    // GetClientRect starts at 0, so right and bottom are the width and height.
    SendMessageW(hwnd, WM_SIZE, maximized ? SIZE_MAXIMIZED : SIZE_RESTORED, MAKELPARAM(client.right, client.bottom));
}

LRESULT ParentFirst(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    // GetParent gives the owner for a popup, so the style is checked to keep the message from
    // going there. A parent that leaves the message to DefWindowProcW passes it on in turn, so it
    // climbs until someone answers non-zero or the top-level window is reached.
    if (!(GetWindowLongW(hwnd, GWL_STYLE) & WS_CHILD))
        return 0;
    HWND parent = GetParent(hwnd);
    return parent ? SendMessageW(parent, message, wParam, lParam) : 0;
}

} // namespace

LRESULT DefWindowProcW(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == vela::ui::BackendNoticeMessage()) {
        if (wParam == vela::ui::kBackendPlaced) {
            RECT r{};
            // The place is taken from the backend even when the window is an icon, but it is then
            // not applied.
            const bool placed = vela::ui::TakeBackendPlacement(hwnd, r);
            if (placed && vela::ui::InputTraceOn())
                std::fprintf(stderr, "window: %p takes the desktop's place %s%s\n", static_cast<void*>(hwnd),
                             vela::ui::PlaceText(r).c_str(), IsIconic(hwnd) ? " (an icon: left)" : "");
            if (placed && !IsIconic(hwnd))
                SetWindowPos(hwnd, nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top,
                    SWP_NOZORDER | SWP_NOACTIVATE);
        } else if (wParam == vela::ui::kBackendFocused && IsWindowEnabled(hwnd) && GetActiveWindow() != hwnd) {
            // The window manager's focus (a click, or its choice when a window goes): it stacked the
            // window as it wanted, and tells how (a window focused when a dialog closes must not
            // come over a window that came up meanwhile).
            vela::ui::ActivateWindowInternal(hwnd, WA_ACTIVE, false);
        } else if (wParam == vela::ui::kBackendMaximized || wParam == vela::ui::kBackendRestored) {
            TakeZoomFromOutside(hwnd, wParam == vela::ui::kBackendMaximized);
        }
        return 0;
    }
    switch (message) {
    case WM_NCCREATE: {
        auto* cs = reinterpret_cast<CREATESTRUCTW*>(lParam);
        // The title may be a resource number instead of a pointer, and must not be read as text
        // then. Returning TRUE lets the creation go on.
        if (cs && cs->lpszName && !IS_INTRESOURCE(cs->lpszName)) {
            auto lock = LockState();
            if (Window* w = FindWindowLocked(hwnd))
                w->text = cs->lpszName;
        }
        return TRUE;
    }
    // The rectangle comes in as the window's and goes out as the client area. HitTest and
    // PaintFrame use the same insets, so the three must stay in step.
    case WM_NCCALCSIZE: {
        auto* r = reinterpret_cast<RECT*>(lParam);
        if (!r)
            return 0;
        Frame f;
        if (!ReadFrame(hwnd, f))
            return 0;
        const RECT in = NonClientInsets(f.style, f.exStyle, f.hasMenu);
        r->left += in.left;
        r->top += in.top;
        // Left and top are moved first, because they are the lower limits here. A window 5 wide
        // with insets of 4 gets left 4 and right max(4, 1) = 4: an empty client area, not an
        // inverted one.
        r->right = std::max(r->left, r->right - in.right);
        r->bottom = std::max(r->top, r->bottom - in.bottom);
        return 0;
    }
    case WM_NCHITTEST:
        // The macros keep the sign, which points on a monitor left of or above the primary one
        // need.
        return HitTest(hwnd, POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
    case WM_NCPAINT:
        PaintFrame(hwnd);
        vela::ui::PaintWindowScrollBars(hwnd);
        return 0;
    case WM_NCACTIVATE: {
        {
            auto lock = LockState();
            if (Window* w = FindLiveWindowLocked(hwnd); w && (w->style & WS_CAPTION) == WS_CAPTION) {
                // The caption's colours depend on the active state, so the frame is marked to be
                // drawn later. Windows without a caption look the same either way and are left
                // alone.
                w->frameDirty = true;
                PaintMayBeDueLocked();
            }
        }
        return TRUE;
    }
    case WM_ERASEBKGND: {
        HBRUSH brush = reinterpret_cast<HBRUSH>(GetClassLongPtrW(hwnd, GCLP_HBRBACKGROUND));
        // Returning 0 tells the caller that the background has not been erased, leaving it to the
        // window's own painting.
        if (!brush)
            return 0;
        RECT r{};
        GetClientRect(hwnd, &r);
        FillRect(reinterpret_cast<HDC>(wParam), &r, BrushFromClass(brush));
        return 1;
    }
    case WM_PAINT: {
        PAINTSTRUCT ps;
        // BeginPaint validates the update region. Without this pair an unhandled WM_PAINT would
        // keep coming back.
        if (BeginPaint(hwnd, &ps))
            EndPaint(hwnd, &ps);
        return 0;
    }
    case WM_SETTEXT: {
        auto lock = LockState();
        Window* w = FindLiveWindowLocked(hwnd);
        if (!w)
            return FALSE;
        auto* text = reinterpret_cast<LPCWSTR>(lParam);
        w->text = text ? text : L"";
        // Only a visible caption needs drawing again, but the backend is told of the new text in
        // either case.
        if ((w->style & WS_CAPTION) == WS_CAPTION && IsVisibleLocked(*w)) {
            w->frameDirty = true;
            PaintMayBeDueLocked();
        }
        NotifyBackendLocked(*w);
        return TRUE;
    }
    case WM_GETTEXT: {
        auto* buffer = reinterpret_cast<LPWSTR>(lParam);
        // A size of 0 has to be caught here, because wParam - 1 below is unsigned and would wrap
        // to a huge count.
        if (!buffer || wParam == 0)
            return 0;
        auto lock = LockState();
        Window* w = FindWindowLocked(hwnd);
        if (!w) {
            buffer[0] = 0;
            return 0;
        }
        // wParam counts the terminator: "Hello" with room for 3 copies "He" and returns 2.
        const std::size_t count = std::min<std::size_t>(w->text.size(), wParam - 1);
        std::copy_n(w->text.begin(), count, buffer);
        buffer[count] = 0;
        return static_cast<LRESULT>(count);
    }
    case WM_GETTEXTLENGTH: {
        auto lock = LockState();
        Window* w = FindWindowLocked(hwnd);
        return w ? static_cast<LRESULT>(w->text.size()) : 0;
    }
    case WM_CLOSE:
        // A window that wants to ask first, or refuse, has to handle WM_CLOSE itself and not pass
        // it on.
        DestroyWindow(hwnd);
        return 0;
    // WM_MOVE and WM_SIZE are sent from here, so a window that handles this message without
    // passing it on does not get them by this route.
    case WM_WINDOWPOSCHANGED: {
        auto* wp = reinterpret_cast<WINDOWPOS*>(lParam);
        if (!wp)
            return 0;
        Frame f;
        if (!ReadFrame(hwnd, f))
            return 0;
        if (!(wp->flags & kSwpNoClientMove)) {
            POINT p{f.client.left, f.client.top};
            RECT inParent{};
            {
                auto lock = LockState();
                if (Window* w = FindWindowLocked(hwnd))
                    inParent = w->rect;
            }
            // WM_MOVE carries the client area's corner in the parent's coordinates: a window at
            // left 100 whose client area starts at 4 reports 104.
            SendMessageW(hwnd, WM_MOVE, 0, MAKELPARAM(inParent.left + p.x, inParent.top + p.y));
        }
        if (!(wp->flags & kSwpNoClientSize)) {
            const WPARAM kind = (f.style & WS_MAXIMIZE) ? SIZE_MAXIMIZED : (f.style & WS_MINIMIZE) ? SIZE_MINIMIZED : SIZE_RESTORED;
            SendMessageW(hwnd, WM_SIZE, kind, MAKELPARAM(f.client.right - f.client.left, f.client.bottom - f.client.top));
        }
        return 0;
    }
    case WM_SYSCOMMAND:
        // The low four bits can carry a hit code or an edge number, so they are masked off before
        // comparing.
        switch (wParam & 0xFFF0) {
        case SC_CLOSE: SendMessageW(hwnd, WM_CLOSE, 0, 0); return 0;
        case SC_MOVE: TrackMoveSize(hwnd, HTCAPTION); return 0;
        case SC_SIZE: {
            // Edge numbers 1 to 8 map to HTLEFT (10) up to HTBOTTOMRIGHT (17): 6 gives 6 + 10 - 1
            // = 15, HTBOTTOM. A bare SC_SIZE has edge 0, gives 9, and falls back to the bottom
            // right corner.
            const LRESULT hit = static_cast<LRESULT>(wParam & 0x000F) + HTLEFT - 1;
            TrackMoveSize(hwnd, hit >= HTLEFT && hit <= HTBOTTOMRIGHT ? hit : HTBOTTOMRIGHT);
            return 0;
        }
        case SC_MINIMIZE: ShowWindow(hwnd, SW_MINIMIZE); return 0;
        case SC_MAXIMIZE: ShowWindow(hwnd, SW_MAXIMIZE); return 0;
        case SC_RESTORE: ShowWindow(hwnd, SW_RESTORE); return 0;
        default: return 0;
        }
    case WM_NCLBUTTONDOWN:
        switch (wParam) {
        case HTHSCROLL:
        case HTVSCROLL:
            vela::ui::TrackWindowScrollBar(hwnd, static_cast<LRESULT>(wParam),
                                           POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
            return 0;
        case HTCAPTION:
            // A child window cannot be the active window, so dragging one by its caption skips the
            // activation.
            if (!(GetWindowLongW(hwnd, GWL_STYLE) & WS_CHILD))
                SetActiveWindow(hwnd);
            SendMessageW(hwnd, WM_SYSCOMMAND, SC_MOVE | HTCAPTION, lParam);
            return 0;
        case HTLEFT: case HTRIGHT: case HTTOP: case HTTOPLEFT: case HTTOPRIGHT:
        case HTBOTTOM: case HTBOTTOMLEFT: case HTBOTTOMRIGHT:
            // The reverse of the sum under SC_SIZE: HTBOTTOM (15) becomes edge number 6.
            SendMessageW(hwnd, WM_SYSCOMMAND, SC_SIZE + (wParam - HTLEFT + 1), lParam);
            return 0;
        default:
            return 0;
        }
    case WM_NCLBUTTONUP:
        // The close button acts when the mouse is released over it. The press itself falls in the
        // default branch above and does nothing.
        if (wParam == HTCLOSE)
            SendMessageW(hwnd, WM_SYSCOMMAND, SC_CLOSE, lParam);
        return 0;
    case WM_NCLBUTTONDBLCLK:
        // A quick second press on a scroll bar scrolls again.
        if (wParam == HTHSCROLL || wParam == HTVSCROLL) {
            vela::ui::TrackWindowScrollBar(hwnd, static_cast<LRESULT>(wParam),
                                           POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
            return 0;
        }
        if (wParam == HTCAPTION && (GetWindowLongW(hwnd, GWL_STYLE) & WS_MAXIMIZEBOX))
            SendMessageW(hwnd, WM_SYSCOMMAND, IsZoomed(hwnd) ? SC_RESTORE : SC_MAXIMIZE, lParam);
        return 0;
    case WM_MOUSEACTIVATE: {
        // The parent may decide first, for instance to refuse activation; 0 means it has no
        // opinion and the window is activated.
        const LRESULT r = ParentFirst(hwnd, message, wParam, lParam);
        return r ? r : MA_ACTIVATE;
    }
    case WM_SETCURSOR: {
        if (ParentFirst(hwnd, message, wParam, lParam))
            return TRUE;
        // The hit code is a signed 16-bit value. The cast keeps negative codes such as HTERROR
        // negative.
        const LRESULT hit = static_cast<short>(LOWORD(lParam));
        if (hit == HTCLIENT) {
            HCURSOR c = reinterpret_cast<HCURSOR>(GetClassLongPtrW(hwnd, GCLP_HCURSOR));
            if (c)
                SetCursor(c);
            return c ? TRUE : FALSE;
        }
        SetCursor(LoadCursorW(nullptr, IDC_ARROW));
        return FALSE;
    }
    case WM_CONTEXTMENU:
    case WM_MOUSEWHEEL:
    case WM_MOUSEHWHEEL:
        return ParentFirst(hwnd, message, wParam, lParam);
    case WM_ACTIVATE:
        // A non-zero high word means the window is minimised, and it then gets no focus. Focus
        // already on the window or one of its children is left there.
        if (LOWORD(wParam) != WA_INACTIVE && !HIWORD(wParam)) {
            HWND focus = GetFocus();
            if (!focus || (focus != hwnd && !IsChild(hwnd, focus)))
                SetFocus(hwnd);
        }
        return 0;
    case WM_SYSKEYDOWN:
        if (wParam == VK_F4) {
            // The focus is usually on a control, so Alt+F4 is sent to the window at the root of
            // the chain instead of closing that control.
            HWND top = GetAncestor(hwnd, GA_ROOT);
            SendMessageW(top ? top : hwnd, WM_SYSCOMMAND, SC_CLOSE, 0);
        }
        return 0;
    case WM_SETREDRAW: {
        auto lock = LockState();
        if (Window* w = FindLiveWindowLocked(hwnd))
            w->redrawOff = !wParam;
        return 0;
    }
    case WM_CTLCOLORMSGBOX:
    case WM_CTLCOLORDLG:
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORSCROLLBAR: {
        HDC dc = reinterpret_cast<HDC>(wParam);
        // The colours are set to match the returned brush, so the background behind the text
        // blends with the rest of the control. System colour brushes belong to the system and must
        // not be deleted by the caller.
        SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
        SetBkColor(dc, GetSysColor(COLOR_3DFACE));
        return reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_3DFACE));
    }
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX: {
        HDC dc = reinterpret_cast<HDC>(wParam);
        SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
        SetBkColor(dc, GetSysColor(COLOR_WINDOW));
        return reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_WINDOW));
    }
    case WM_CANCELMODE:
        // The capture is released only if this window holds it, so another window's tracking is
        // not cut short.
        if (GetCapture() == hwnd)
            ReleaseCapture();
        return 0;
    case WM_SETICON: {
        // The icons are kept as window properties, one for each size, and WM_GETICON must use the
        // same names. The previous handle is returned and not destroyed, so it stays the caller's
        // to free.
        HANDLE old = GetPropW(hwnd, wParam ? L"#icon-big" : L"#icon-small");
        SetPropW(hwnd, wParam ? L"#icon-big" : L"#icon-small", reinterpret_cast<HANDLE>(lParam));
        {
            // The backend is told after the property is set, so that it can find the new icon.
            auto lock = LockState();
            if (Window* w = FindLiveWindowLocked(hwnd))
                NotifyBackendLocked(*w); // task bars show the new icon
        }
        return reinterpret_cast<LRESULT>(old);
    }
    case WM_GETICON:
        return reinterpret_cast<LRESULT>(GetPropW(hwnd, wParam ? L"#icon-big" : L"#icon-small"));
    case WM_QUERYENDSESSION:
        return TRUE;
    default:
        return 0;
    }
}
