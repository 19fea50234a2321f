// The bar-shaped controls: "ScrollBar", "msctls_trackbar32" (slider), "msctls_progress32" and
// "msctls_updown32".

#include "controls/Control.h"
#include "controls/ScrollBars.h"

#include "win/Dialogs.h"

#include <algorithm>
#include <string>

namespace vela::ui::controls {

namespace {

constexpr UINT_PTR kRepeatTimer = 1;

// Sends WM_HSCROLL or WM_VSCROLL to the parent, as the scroll bar and track bar controls do.
void SendScroll(HWND hwnd, bool vertical, WORD code, int pos)
{
    if (HWND parent = GetParent(hwnd))
        SendMessageW(parent, vertical ? WM_VSCROLL : WM_HSCROLL, MAKEWPARAM(code, static_cast<WORD>(pos)),
            reinterpret_cast<LPARAM>(hwnd));
}

class ScrollBarControl : public Control {
public:
    using Control::Control;

    LRESULT Handle(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        switch (message) {
        case WM_ERASEBKGND:
            return 1;
        case WM_PAINT: {
            PaintScope paint(hwnd_, Font());
            if (paint.dc())
                DrawScrollBar(paint.dc(), ClientRect(), Vertical(), state_, pressed_, Enabled());
            return 0;
        }
        case WM_LBUTTONDOWN: {
            if (!Enabled() || !state_.Scrollable())
                return 0;
            const POINT p{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
            const ScrollLayout l = LayoutScrollBar(ClientRect(), Vertical(), state_);
            pressed_ = HitTestScrollBar(l, Vertical(), p);
            if (pressed_ == ScrollPart::None)
                return 0;
            last_ = p;
            SetCapture(hwnd_);
            if (pressed_ == ScrollPart::Thumb) {
                grab_ = Vertical() ? p.y - l.thumb.top : p.x - l.thumb.left;
                state_.tracking = true;
                state_.trackPos = state_.pos;
            } else {
                SendScroll(hwnd_, Vertical(), ScrollCodeOf(pressed_), 0);
                SetTimer(hwnd_, kRepeatTimer, 400, nullptr);
            }
            Redraw(false);
            return 0;
        }
        case WM_TIMER:
            if (wParam == kRepeatTimer && pressed_ != ScrollPart::None && pressed_ != ScrollPart::Thumb) {
                SetTimer(hwnd_, kRepeatTimer, 50, nullptr);
                const ScrollLayout l = LayoutScrollBar(ClientRect(), Vertical(), state_);
                if (HitTestScrollBar(l, Vertical(), last_) == pressed_)
                    SendScroll(hwnd_, Vertical(), ScrollCodeOf(pressed_), 0);
            }
            return 0;
        case WM_MOUSEMOVE:
            last_ = POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
            if (pressed_ == ScrollPart::Thumb) {
                ScrollState plain = state_;
                plain.tracking = false;
                const ScrollLayout l = LayoutScrollBar(ClientRect(), Vertical(), plain);
                const int offset = (Vertical() ? last_.y - l.track.top : last_.x - l.track.left) - grab_;
                const int pos = ScrollPosFromThumb(l, Vertical(), plain, offset);
                if (pos != state_.trackPos) {
                    state_.trackPos = pos;
                    Redraw(false);
                    SendScroll(hwnd_, Vertical(), SB_THUMBTRACK, pos);
                }
            }
            return 0;
        case WM_LBUTTONUP:
        case WM_CAPTURECHANGED: {
            if (pressed_ == ScrollPart::None)
                return 0;
            const ScrollPart was = pressed_;
            pressed_ = ScrollPart::None;
            KillTimer(hwnd_, kRepeatTimer);
            if (message == WM_LBUTTONUP && GetCapture() == hwnd_)
                ReleaseCapture();
            if (was == ScrollPart::Thumb) {
                state_.tracking = false;
                SendScroll(hwnd_, Vertical(), SB_THUMBPOSITION, state_.trackPos);
            }
            SendScroll(hwnd_, Vertical(), SB_ENDSCROLL, 0);
            Redraw(false);
            return 0;
        }
        case WM_KEYDOWN: {
            WORD code = 0xFFFF;
            switch (wParam) {
            case VK_UP: case VK_LEFT: code = SB_LINEUP; break;
            case VK_DOWN: case VK_RIGHT: code = SB_LINEDOWN; break;
            case VK_PRIOR: code = SB_PAGEUP; break;
            case VK_NEXT: code = SB_PAGEDOWN; break;
            case VK_HOME: code = SB_TOP; break;
            case VK_END: code = SB_BOTTOM; break;
            default: break;
            }
            if (code != 0xFFFF) {
                SendScroll(hwnd_, Vertical(), code, 0);
                SendScroll(hwnd_, Vertical(), SB_ENDSCROLL, 0);
            }
            return 0;
        }
        case WM_GETDLGCODE:
            return DLGC_WANTARROWS;
        case SBM_SETSCROLLINFO: {
            auto* info = reinterpret_cast<const SCROLLINFO*>(lParam);
            if (!info)
                return state_.pos;
            const int pos = ApplyScrollInfo(state_, *info);
            if (wParam)
                Redraw(false);
            return pos;
        }
        case SBM_GETSCROLLINFO: {
            auto* info = reinterpret_cast<SCROLLINFO*>(lParam);
            if (!info)
                return FALSE;
            ReadScrollInfo(state_, *info);
            return TRUE;
        }
        case SBM_SETPOS: {
            const int old = state_.pos;
            state_.pos = state_.Clamp(static_cast<int>(wParam));
            if (lParam)
                Redraw(false);
            return old;
        }
        case SBM_GETPOS:
            return state_.pos;
        case SBM_SETRANGE:
        case SBM_SETRANGEREDRAW: {
            SCROLLINFO info{sizeof(SCROLLINFO), SIF_RANGE, static_cast<int>(wParam), static_cast<int>(lParam), 0, 0, 0};
            ApplyScrollInfo(state_, info);
            if (message == SBM_SETRANGEREDRAW)
                Redraw(false);
            return state_.pos;
        }
        case SBM_GETRANGE:
            if (wParam)
                *reinterpret_cast<LPINT>(wParam) = state_.min;
            if (lParam)
                *reinterpret_cast<LPINT>(lParam) = state_.max;
            return 0;
        case SBM_ENABLE_ARROWS:
            state_.disabledArrows = static_cast<UINT>(wParam) & ESB_DISABLE_BOTH;
            Redraw(false);
            return TRUE;
        default:
            return Control::Handle(message, wParam, lParam);
        }
    }

private:
    bool Vertical() const { return (Style() & SBS_VERT) != 0; }

    ScrollState state_;
    ScrollPart pressed_ = ScrollPart::None;
    POINT last_{};
    int grab_ = 0;
};

class Trackbar : public Control {
public:
    using Control::Control;

    LRESULT Handle(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        switch (message) {
        case WM_GETDLGCODE:
            return DLGC_WANTARROWS;
        case WM_ERASEBKGND:
            return 1;
        case WM_PAINT: {
            PaintScope paint(hwnd_, Font());
            if (paint.dc())
                Paint(paint.dc());
            return 0;
        }
        case WM_SETFOCUS:
        case WM_KILLFOCUS:
            Redraw(false);
            return 0;
        case WM_LBUTTONDOWN:
        case WM_LBUTTONDBLCLK: {
            SetFocus(hwnd_);
            if (!Enabled())
                return 0;
            const POINT p{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
            const RECT thumb = ThumbRect();
            if (PtInRect(&thumb, p)) {
                dragging_ = true;
                grab_ = Vertical() ? p.y - (thumb.top + thumb.bottom) / 2 : p.x - (thumb.left + thumb.right) / 2;
                SetCapture(hwnd_);
                Redraw(false);
                return 0;
            }
            const int clicked = PosFromPixel(Vertical() ? p.y : p.x);
            const bool up = Reversed() ? clicked > pos_ : clicked < pos_;
            Move(pos_ + (clicked < pos_ ? -page_ : page_), up ? TB_PAGEUP : TB_PAGEDOWN);
            SendScroll(hwnd_, Vertical(), TB_ENDTRACK, 0);
            return 0;
        }
        case WM_MOUSEMOVE:
            if (dragging_) {
                const POINT p{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
                const int pos = PosFromPixel((Vertical() ? p.y : p.x) - grab_);
                if (pos != pos_)
                    Move(pos, TB_THUMBTRACK);
            }
            return 0;
        case WM_LBUTTONUP:
            if (dragging_) {
                dragging_ = false;
                if (GetCapture() == hwnd_)
                    ReleaseCapture();
                SendScroll(hwnd_, Vertical(), TB_THUMBPOSITION, pos_);
                SendScroll(hwnd_, Vertical(), TB_ENDTRACK, 0);
                Redraw(false);
            }
            return 0;
        case WM_CAPTURECHANGED:
            dragging_ = false;
            return 0;
        case WM_KEYDOWN: {
            int to = pos_;
            WORD code = 0;
            switch (wParam) {
            case VK_LEFT: case VK_UP: to -= line_; code = TB_LINEUP; break;
            case VK_RIGHT: case VK_DOWN: to += line_; code = TB_LINEDOWN; break;
            case VK_PRIOR: to -= page_; code = TB_PAGEUP; break;
            case VK_NEXT: to += page_; code = TB_PAGEDOWN; break;
            case VK_HOME: to = min_; code = TB_TOP; break;
            case VK_END: to = max_; code = TB_BOTTOM; break;
            default: return 0;
            }
            Move(to, code);
            SendScroll(hwnd_, Vertical(), TB_ENDTRACK, 0);
            return 0;
        }
        case TBM_GETPOS: return pos_;
        case TBM_GETRANGEMIN: return min_;
        case TBM_GETRANGEMAX: return max_;
        case TBM_SETPOS:
            pos_ = std::clamp(static_cast<int>(lParam), min_, std::max(min_, max_));
            if (wParam)
                Redraw(false);
            return 0;
        case TBM_SETRANGE:
            SetRange(static_cast<SHORT>(LOWORD(lParam)), static_cast<SHORT>(HIWORD(lParam)), wParam != 0);
            return 0;
        case TBM_SETRANGEMIN:
            SetRange(static_cast<int>(lParam), max_, wParam != 0);
            return 0;
        case TBM_SETRANGEMAX:
            SetRange(min_, static_cast<int>(lParam), wParam != 0);
            return 0;
        case TBM_SETPAGESIZE: { const int old = page_; page_ = static_cast<int>(lParam); return old; }
        case TBM_GETPAGESIZE: return page_;
        case TBM_SETLINESIZE: { const int old = line_; line_ = static_cast<int>(lParam); return old; }
        case TBM_GETLINESIZE: return line_;
        case TBM_SETTICFREQ: ticFreq_ = std::max(1, static_cast<int>(wParam)); Redraw(false); return 0;
        case TBM_SETTIC: return TRUE;
        case TBM_CLEARTICS: return 0;
        case TBM_GETNUMTICS: return (Style() & TBS_NOTICKS) ? 0 : (max_ - min_) / ticFreq_ + 1;
        case TBM_SETSEL: selStart_ = static_cast<SHORT>(LOWORD(lParam)); selEnd_ = static_cast<SHORT>(HIWORD(lParam)); if (wParam) Redraw(false); return 0;
        case TBM_SETSELSTART: selStart_ = static_cast<int>(lParam); if (wParam) Redraw(false); return 0;
        case TBM_SETSELEND: selEnd_ = static_cast<int>(lParam); if (wParam) Redraw(false); return 0;
        case TBM_GETSELSTART: return selStart_;
        case TBM_GETSELEND: return selEnd_;
        case TBM_CLEARSEL: selStart_ = selEnd_ = 0; if (wParam) Redraw(false); return 0;
        case TBM_GETTHUMBRECT:
            if (lParam)
                *reinterpret_cast<RECT*>(lParam) = ThumbRect();
            return 0;
        case TBM_GETCHANNELRECT:
            if (lParam)
                *reinterpret_cast<RECT*>(lParam) = ChannelRect();
            return 0;
        case TBM_SETTHUMBLENGTH: thumbLength_ = static_cast<int>(wParam); Redraw(); return 0;
        case TBM_GETTHUMBLENGTH: return ThumbLength();
        default:
            return Control::Handle(message, wParam, lParam);
        }
    }

private:
    bool Vertical() const { return (Style() & TBS_VERT) != 0; }
    bool Reversed() const { return false; }
    int ThumbLength() const { return thumbLength_ > 0 ? thumbLength_ : 20; }
    static constexpr int kThumbWidth = 11;

    void SetRange(int low, int high, bool redraw)
    {
        min_ = low;
        max_ = high;
        pos_ = std::clamp(pos_, min_, std::max(min_, max_));
        if (redraw)
            Redraw(false);
    }

    bool Ticks() const { return (Style() & TBS_AUTOTICKS) && !(Style() & TBS_NOTICKS); }

    // The thumb's centre across the channel: the middle, or further from the ticks.
    int CrossCentre() const
    {
        const RECT c = ClientRect();
        const int across = Vertical() ? c.right : c.bottom;
        if (!Ticks())
            return across / 2;
        return std::min(across / 2, 2 + std::min<int>(ThumbLength(), across) / 2);
    }

    RECT ChannelRect() const
    {
        const RECT c = ClientRect();
        const int centre = CrossCentre();
        if (Vertical())
            return RECT{centre - 2, c.top + kThumbWidth / 2 + 2, centre + 2, c.bottom - kThumbWidth / 2 - 2};
        return RECT{c.left + kThumbWidth / 2 + 2, centre - 2, c.right - kThumbWidth / 2 - 2, centre + 2};
    }

    int PixelOf(int pos) const
    {
        const RECT ch = ChannelRect();
        const int a = Vertical() ? ch.top : ch.left;
        const int b = Vertical() ? ch.bottom : ch.right;
        if (max_ <= min_)
            return a;
        return a + static_cast<int>(static_cast<long long>(pos - min_) * (b - a) / (max_ - min_));
    }

    int PosFromPixel(int pixel) const
    {
        const RECT ch = ChannelRect();
        const int a = Vertical() ? ch.top : ch.left;
        const int b = Vertical() ? ch.bottom : ch.right;
        if (b <= a || max_ <= min_)
            return min_;
        const long long offset = std::clamp(pixel, a, b) - a;
        return min_ + static_cast<int>((offset * (max_ - min_) + (b - a) / 2) / (b - a));
    }

    RECT ThumbRect() const
    {
        const RECT c = ClientRect();
        const int at = PixelOf(pos_);
        const int length = std::min<int>(ThumbLength(), Vertical() ? c.right : c.bottom);
        const int start = CrossCentre() - length / 2;
        if (Vertical())
            return RECT{start, at - kThumbWidth / 2, start + length, at - kThumbWidth / 2 + kThumbWidth};
        return RECT{at - kThumbWidth / 2, start, at - kThumbWidth / 2 + kThumbWidth, start + length};
    }

    void Move(int to, WORD code)
    {
        to = std::clamp(to, min_, std::max(min_, max_));
        if (to != pos_) {
            pos_ = to;
            Redraw(false);
        }
        SendScroll(hwnd_, Vertical(), code, pos_);
    }

    void Paint(HDC dc)
    {
        const RECT c = ClientRect();
        HBRUSH background = ParentColors(dc, WM_CTLCOLORSTATIC);
        FillRect(dc, &c, background);
        const RECT ch = ChannelRect();
        FillSolid(dc, ch, GetSysColor(COLOR_WINDOW));
        FrameSolid(dc, ch, GetSysColor(COLOR_3DSHADOW));
        if ((Style() & TBS_ENABLESELRANGE) && selEnd_ > selStart_) {
            RECT sel = ch;
            if (Vertical()) {
                sel.top = PixelOf(selStart_);
                sel.bottom = PixelOf(selEnd_);
            } else {
                sel.left = PixelOf(selStart_);
                sel.right = PixelOf(selEnd_);
            }
            InflateRect(&sel, Vertical() ? -1 : 0, Vertical() ? 0 : -1);
            FillSolid(dc, sel, GetSysColor(COLOR_HIGHLIGHT));
        }
        if (Ticks() && max_ > min_) {
            const RECT thumb = ThumbRect();
            for (int v = min_; v <= max_; v += ticFreq_) {
                const int at = PixelOf(v);
                if (Vertical())
                    FillSolid(dc, RECT{thumb.right + 2, at, thumb.right + 6, at + 1}, GetSysColor(COLOR_3DSHADOW));
                else
                    FillSolid(dc, RECT{at, thumb.bottom + 2, at + 1, thumb.bottom + 6}, GetSysColor(COLOR_3DSHADOW));
                if (v > max_ - ticFreq_)
                    break;
            }
        }
        if (!(Style() & TBS_NOTHUMB)) {
            const RECT thumb = ThumbRect();
            FillSolid(dc, thumb, GetSysColor(dragging_ ? COLOR_3DSHADOW : COLOR_3DFACE));
            FrameSolid(dc, thumb, GetSysColor(Enabled() ? COLOR_3DDKSHADOW : COLOR_3DSHADOW));
        }
        if (Focused()) {
            RECT focus = c;
            DrawFocusRect(dc, &focus);
        }
    }

    int min_ = 0;
    int max_ = 100;
    int pos_ = 0;
    int page_ = 20;
    int line_ = 1;
    int ticFreq_ = 1;
    int selStart_ = 0;
    int selEnd_ = 0;
    int thumbLength_ = 0;
    bool dragging_ = false;
    int grab_ = 0;
};

class Progress : public Control {
public:
    using Control::Control;

    LRESULT Handle(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        switch (message) {
        case WM_ERASEBKGND:
            return 1;
        case WM_PAINT: {
            PaintScope paint(hwnd_, Font());
            if (paint.dc())
                Paint(paint.dc());
            return 0;
        }
        case PBM_SETRANGE: {
            const LRESULT old = MAKELONG(static_cast<WORD>(low_), static_cast<WORD>(high_));
            SetRange(static_cast<SHORT>(LOWORD(lParam)), static_cast<SHORT>(HIWORD(lParam)));
            return old;
        }
        case PBM_SETRANGE32: {
            const LRESULT old = MAKELONG(static_cast<WORD>(low_), static_cast<WORD>(high_));
            SetRange(static_cast<int>(wParam), static_cast<int>(lParam));
            return old;
        }
        case PBM_GETRANGE:
            if (lParam) {
                auto* r = reinterpret_cast<PBRANGE*>(lParam);
                r->iLow = low_;
                r->iHigh = high_;
            }
            return wParam ? low_ : high_;
        case PBM_SETPOS: return SetPos(static_cast<int>(wParam));
        case PBM_DELTAPOS: return SetPos(pos_ + static_cast<int>(wParam));
        case PBM_GETPOS: return pos_;
        case PBM_SETSTEP: { const int old = step_; step_ = static_cast<int>(wParam); return old; }
        case PBM_GETSTEP: return step_;
        case PBM_STEPIT: {
            int next = pos_ + step_;
            if (next > high_)
                next = low_ + (next - high_);
            return SetPos(next);
        }
        case PBM_SETBARCOLOR: { const COLORREF old = bar_; bar_ = static_cast<COLORREF>(lParam); Redraw(false); return static_cast<LRESULT>(old); }
        case PBM_SETBKCOLOR: { const COLORREF old = back_; back_ = static_cast<COLORREF>(lParam); Redraw(false); return static_cast<LRESULT>(old); }
        case PBM_GETBARCOLOR: return static_cast<LRESULT>(bar_);
        case PBM_GETBKCOLOR: return static_cast<LRESULT>(back_);
        default:
            return Control::Handle(message, wParam, lParam);
        }
    }

private:
    void SetRange(int low, int high)
    {
        low_ = low;
        high_ = high;
        pos_ = std::clamp(pos_, low_, std::max(low_, high_));
        Redraw(false);
    }

    int SetPos(int pos)
    {
        const int old = pos_;
        pos_ = std::clamp(pos, low_, std::max(low_, high_));
        if (pos_ != old)
            Redraw(false);
        return old;
    }

    void Paint(HDC dc)
    {
        const RECT c = ClientRect();
        FillSolid(dc, c, back_ == CLR_DEFAULT ? GetSysColor(COLOR_3DFACE) : back_);
        FrameSolid(dc, c, GetSysColor(COLOR_3DSHADOW));
        if (high_ <= low_)
            return;
        RECT fill = c;
        InflateRect(&fill, -2, -2);
        const long long span = high_ - low_;
        if (Style() & PBS_VERTICAL)
            fill.top = fill.bottom - static_cast<LONG>((fill.bottom - fill.top) * static_cast<long long>(pos_ - low_) / span);
        else
            fill.right = fill.left + static_cast<LONG>((fill.right - fill.left) * static_cast<long long>(pos_ - low_) / span);
        if (fill.right > fill.left && fill.bottom > fill.top)
            FillSolid(dc, fill, bar_ == CLR_DEFAULT ? GetSysColor(COLOR_HIGHLIGHT) : bar_);
    }

    int low_ = 0;
    int high_ = 100;
    int pos_ = 0;
    int step_ = 10;
    COLORREF bar_ = CLR_DEFAULT;
    COLORREF back_ = CLR_DEFAULT;
};

class UpDown : public Control {
public:
    using Control::Control;

    LRESULT Handle(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        switch (message) {
        case WM_CREATE:
            if (Style() & UDS_AUTOBUDDY) {
                HWND previous = GetWindow(hwnd_, GW_HWNDPREV);
                if (previous)
                    SetBuddy(previous);
            }
            return 0;
        case WM_ERASEBKGND:
            return 1;
        case WM_PAINT: {
            PaintScope paint(hwnd_, Font());
            if (paint.dc())
                Paint(paint.dc());
            return 0;
        }
        case WM_LBUTTONDOWN:
        case WM_LBUTTONDBLCLK: {
            if (!Enabled())
                return 0;
            const POINT p{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
            RECT up{}, down{};
            Halves(up, down);
            pressed_ = PtInRect(&up, p) ? 1 : PtInRect(&down, p) ? -1 : 0;
            if (!pressed_)
                return 0;
            SetCapture(hwnd_);
            Step(pressed_);
            SetTimer(hwnd_, kRepeatTimer, 400, nullptr);
            Redraw(false);
            return 0;
        }
        case WM_TIMER:
            if (wParam == kRepeatTimer && pressed_) {
                SetTimer(hwnd_, kRepeatTimer, 100, nullptr);
                Step(pressed_);
            }
            return 0;
        case WM_LBUTTONUP:
        case WM_CAPTURECHANGED:
            if (pressed_) {
                pressed_ = 0;
                KillTimer(hwnd_, kRepeatTimer);
                if (message == WM_LBUTTONUP && GetCapture() == hwnd_)
                    ReleaseCapture();
                SendScroll(hwnd_, !(Style() & UDS_HORZ), SB_ENDSCROLL, pos_);
                Redraw(false);
            }
            return 0;
        case UDM_SETRANGE:
            low_ = static_cast<SHORT>(HIWORD(lParam));
            high_ = static_cast<SHORT>(LOWORD(lParam));
            return 0;
        case UDM_SETRANGE32:
            low_ = static_cast<int>(wParam);
            high_ = static_cast<int>(lParam);
            return 0;
        case UDM_GETRANGE:
            return MAKELONG(static_cast<WORD>(high_), static_cast<WORD>(low_));
        case UDM_GETRANGE32:
            if (wParam)
                *reinterpret_cast<int*>(wParam) = low_;
            if (lParam)
                *reinterpret_cast<int*>(lParam) = high_;
            return 0;
        case UDM_SETPOS:
        case UDM_SETPOS32: {
            const int old = pos_;
            pos_ = Clamp(message == UDM_SETPOS ? static_cast<SHORT>(LOWORD(lParam)) : static_cast<int>(lParam));
            UpdateBuddy();
            return old;
        }
        case UDM_GETPOS:
            return MAKELONG(static_cast<WORD>(pos_), 0);
        case UDM_GETPOS32:
            if (lParam)
                *reinterpret_cast<BOOL*>(lParam) = FALSE;
            return pos_;
        case UDM_SETBUDDY: {
            HWND old = buddy_;
            SetBuddy(reinterpret_cast<HWND>(wParam));
            return reinterpret_cast<LRESULT>(old);
        }
        case UDM_GETBUDDY:
            return reinterpret_cast<LRESULT>(buddy_);
        case UDM_SETBASE: { const int old = base_; if (wParam == 10 || wParam == 16) base_ = static_cast<int>(wParam); return old; }
        case UDM_GETBASE: return base_;
        default:
            return Control::Handle(message, wParam, lParam);
        }
    }

private:
    int Clamp(int v) const { return std::clamp(v, std::min(low_, high_), std::max(low_, high_)); }

    void Halves(RECT& up, RECT& down) const
    {
        const RECT c = ClientRect();
        if (Style() & UDS_HORZ) {
            down = RECT{c.left, c.top, c.right / 2, c.bottom};
            up = RECT{c.right / 2, c.top, c.right, c.bottom};
        } else {
            up = RECT{c.left, c.top, c.right, c.bottom / 2};
            down = RECT{c.left, c.bottom / 2, c.right, c.bottom};
        }
    }

    void SetBuddy(HWND buddy)
    {
        buddy_ = buddy;
        if (!buddy_ || !(Style() & (UDS_ALIGNLEFT | UDS_ALIGNRIGHT)))
            return;
        // Sit beside the buddy, taking the edge of its width.
        RECT b{};
        GetWindowRect(buddy_, &b);
        POINT origin{b.left, b.top};
        ScreenToClient(GetParent(hwnd_), &origin);
        const RECT self = ClientRect();
        const int width = self.right > 0 ? self.right : 16;
        const int height = b.bottom - b.top;
        const int buddyWidth = std::max(0, static_cast<int>(b.right - b.left) - width);
        if (Style() & UDS_ALIGNRIGHT) {
            MoveWindow(buddy_, origin.x, origin.y, buddyWidth, height, TRUE);
            MoveWindow(hwnd_, origin.x + buddyWidth, origin.y, width, height, TRUE);
        } else {
            MoveWindow(hwnd_, origin.x, origin.y, width, height, TRUE);
            MoveWindow(buddy_, origin.x + width, origin.y, buddyWidth, height, TRUE);
        }
        UpdateBuddy();
    }

    void UpdateBuddy()
    {
        if (!buddy_ || !(Style() & UDS_SETBUDDYINT))
            return;
        wchar_t text[32];
        if (base_ == 16)
            swprintf(text, 32, L"0x%X", static_cast<unsigned>(pos_));
        else
            swprintf(text, 32, L"%d", pos_);
        SetWindowTextW(buddy_, text);
    }

    void Step(int direction)
    {
        if (buddy_ && (Style() & UDS_SETBUDDYINT)) {
            wchar_t text[32]{};
            GetWindowTextW(buddy_, text, 32);
            pos_ = Clamp(static_cast<int>(wcstol(text, nullptr, base_ == 16 ? 16 : 10)));
        }
        NMUPDOWN nm{};
        nm.iPos = pos_;
        nm.iDelta = direction;
        if (Notify(nm.hdr, UDN_DELTAPOS) || !IsWindow(hwnd_))
            return;
        int next = pos_ + nm.iDelta;
        const int lo = std::min(low_, high_), hi = std::max(low_, high_);
        if (next > hi)
            next = (Style() & UDS_WRAP) ? lo : hi;
        else if (next < lo)
            next = (Style() & UDS_WRAP) ? hi : lo;
        if (low_ > high_)
            next = pos_ - nm.iDelta < lo ? ((Style() & UDS_WRAP) ? hi : lo) : std::min(hi, pos_ - nm.iDelta);
        pos_ = next;
        UpdateBuddy();
        SendScroll(hwnd_, !(Style() & UDS_HORZ), SB_THUMBPOSITION, pos_);
    }

    void Paint(HDC dc)
    {
        RECT up{}, down{};
        Halves(up, down);
        const bool horz = (Style() & UDS_HORZ) != 0;
        const UINT inactive = Enabled() ? 0 : DFCS_INACTIVE;
        DrawFrameControl(dc, &up, DFC_SCROLL, (horz ? DFCS_SCROLLRIGHT : DFCS_SCROLLUP) | DFCS_FLAT | inactive | (pressed_ == 1 ? DFCS_PUSHED : 0));
        DrawFrameControl(dc, &down, DFC_SCROLL, (horz ? DFCS_SCROLLLEFT : DFCS_SCROLLDOWN) | DFCS_FLAT | inactive | (pressed_ == -1 ? DFCS_PUSHED : 0));
    }

    int low_ = 100;
    int high_ = 0;
    int pos_ = 0;
    int base_ = 10;
    int pressed_ = 0;
    HWND buddy_ = nullptr;
};

} // namespace

void RegisterScrollBarControl()
{
    RegisterControlClass(WC_SCROLLBAR, &ControlProc<ScrollBarControl>, CS_DBLCLKS | CS_PARENTDC, IDC_ARROW, -1);
}

void RegisterTrackbar()
{
    RegisterControlClass(TRACKBAR_CLASS, &ControlProc<Trackbar>, CS_DBLCLKS, IDC_ARROW, -1);
}

void RegisterProgress()
{
    RegisterControlClass(PROGRESS_CLASS, &ControlProc<Progress>, 0, IDC_ARROW, -1);
}

void RegisterUpDown()
{
    RegisterControlClass(UPDOWN_CLASS, &ControlProc<UpDown>, CS_DBLCLKS, IDC_ARROW, -1);
}

} // namespace vela::ui::controls
