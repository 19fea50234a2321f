// "msctls_trackbar32": the slider, sending WM_HSCROLL/WM_VSCROLL to its parent as it moves.

#include "controls/Bars.h"

#include "win/Dialogs.h"

#include <algorithm>

namespace vela::ui::controls {

namespace {

// A slider whose drawing and hit testing both rest on ChannelRect(), through PixelOf() and its
// inverse PosFromPixel(). User input by mouse or keyboard changes pos_ through Move(), which tells
// the parent; TBM_SETPOS and the range messages change it silently, so a parent setting the
// position gets no scroll message back.
class Trackbar : public Control {
public:
    using Control::Control;

    LRESULT Handle(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        switch (message) {
        // Without this a dialog would use the arrow keys to move the focus between controls.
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
        // The class has CS_DBLCLKS, so the second of two quick presses arrives as a double click;
        // it is handled as a press so that fast clicking in the channel keeps paging.
        case WM_LBUTTONDOWN:
        case WM_LBUTTONDBLCLK: {
            SetFocus(hwnd_);
            if (!Enabled())
                return 0;
            const POINT p{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
            const RECT thumb = ThumbRect();
            if (PtInRect(&thumb, p)) {
                dragging_ = true;
                // The distance from the thumb's centre to the pointer, taken off again during the
                // drag so that the thumb does not jump. Pressed at 53 with the centre at 50 it is
                // 3, and a pointer at 60 then puts the centre at about 57.
                grab_ = Vertical() ? p.y - (thumb.top + thumb.bottom) / 2 : p.x - (thumb.left + thumb.right) / 2;
                SetCapture(hwnd_);
                Redraw(false);
                return 0;
            }
            // A click beside the thumb moves by one page towards it, not to the clicked place:
            // from 0 with a page of 20, a click near the far end gives 20.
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
                // Several pixels can map to one position; the parent hears of a drag only when the
                // position changes.
                if (pos != pos_)
                    Move(pos, TB_THUMBTRACK);
            }
            return 0;
        case WM_LBUTTONUP:
            if (dragging_) {
                // Cleared before ReleaseCapture(), which sends WM_CAPTURECHANGED to this window at
                // once. The parent then gets the final position, followed by the end of tracking.
                dragging_ = false;
                if (GetCapture() == hwnd_)
                    ReleaseCapture();
                SendScroll(hwnd_, Vertical(), TB_THUMBPOSITION, pos_);
                SendScroll(hwnd_, Vertical(), TB_ENDTRACK, 0);
                Redraw(false);
            }
            return 0;
        case WM_CAPTURECHANGED:
            // If another window takes the capture, the drag ends and pos_ stays at the last
            // tracked position.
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
            // to may lie outside the range here; Move() clamps it.
            Move(to, code);
            SendScroll(hwnd_, Vertical(), TB_ENDTRACK, 0);
            return 0;
        }
        case TBM_GETPOS: return pos_;
        case TBM_GETRANGEMIN: return min_;
        case TBM_GETRANGEMAX: return max_;
        case TBM_SETPOS:
            // std::clamp needs its upper bound not below the lower one, so a range with max_ below
            // min_ is treated as the single position min_.
            pos_ = std::clamp(static_cast<int>(lParam), min_, std::max(min_, max_));
            if (wParam)
                Redraw(false);
            return 0;
        case TBM_SETRANGE:
            // Both ends are packed as signed 16-bit halves; wider ranges have to be set through
            // TBM_SETRANGEMIN and TBM_SETRANGEMAX.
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
        // At least 1, because the value is a divisor in TBM_GETNUMTICS and the step of the loop in
        // Paint().
        case TBM_SETTICFREQ: ticFreq_ = std::max(1, static_cast<int>(wParam)); Redraw(false); return 0;
        case TBM_SETTIC: return TRUE;
        case TBM_CLEARTICS: return 0;
        // Counts the tick at the minimum too: 0 to 100 in steps of 30 gives 100 / 30 + 1 = 4, for
        // 0, 30, 60 and 90.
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
    // The thumb's size along the channel. Being odd, it leaves 5 pixels on either side of the
    // centre one.
    static constexpr int kThumbWidth = 11;

    // Pulls pos_ into the new range without telling the parent.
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
        // With ticks, 40 pixels across and a thumb of 20, the centre is min(20, 2 + 10) = 12: the
        // thumb spans 2 to 22 and the ticks fit at 24 to 28.
        return std::min(across / 2, 2 + std::min<int>(ThumbLength(), across) / 2);
    }

    // The ends are set in by half a thumb plus 2 pixels, so the thumb stays inside the client area
    // at both extremes. A control 200 wide has its channel from 7 to 193, and at the maximum the
    // thumb spans 188 to 199.
    RECT ChannelRect() const
    {
        const RECT c = ClientRect();
        const int centre = CrossCentre();
        if (Vertical())
            return RECT{centre - 2, c.top + kThumbWidth / 2 + 2, centre + 2, c.bottom - kThumbWidth / 2 - 2};
        return RECT{c.left + kThumbWidth / 2 + 2, centre - 2, c.right - kThumbWidth / 2 - 2, centre + 2};
    }

    // Maps a position to the thumb centre's pixel: in a channel from 7 to 193, 50 of 0 to 100 lies
    // at 7 + 50 * 186 / 100 = 100. The product is formed in 64 bits because a large range would
    // overflow an int. An empty range maps to the channel's start.
    int PixelOf(int pos) const
    {
        const RECT ch = ChannelRect();
        const int a = Vertical() ? ch.top : ch.left;
        const int b = Vertical() ? ch.bottom : ch.right;
        if (max_ <= min_)
            return a;
        return a + static_cast<int>(static_cast<long long>(pos - min_) * (b - a) / (max_ - min_));
    }

    // The inverse of PixelOf(). Pixels beyond the channel count as its ends, so a drag past the
    // edge stops at the limit. Adding half the length rounds to the nearest position: offset 94 of
    // 186 is 50.5 of 100 and gives 51. An empty range or channel gives min_.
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

    // The thumb's rectangle, from 5 pixels before the centre to 6 past it and no longer across
    // than the client area. Hit testing, painting and the tick marks all use it.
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

    // Clamps and stores the position before notifying, so a parent that asks for TBM_GETPOS in its
    // handler reads the new value. The message goes out even if nothing changed, as when a key is
    // pressed at the end of the range.
    void Move(int to, WORD code)
    {
        to = std::clamp(to, min_, std::max(min_, max_));
        if (to != pos_) {
            pos_ = to;
            Redraw(false);
        }
        SendScroll(hwnd_, Vertical(), code, pos_);
    }

    // Covers the whole client area, since WM_ERASEBKGND leaves it untouched, and draws from back
    // to front: channel, selection, ticks, thumb, focus.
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
            // Shrinks the selection by one pixel across the channel so that the channel's frame
            // stays visible along it.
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
                // Stops before the step past max_, so v cannot overflow when max_ is close to the
                // largest int. With max_ 100 and a step of 30 it ends at 90.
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
    // 0 or less means the default length that ThumbLength() supplies.
    int thumbLength_ = 0;
    bool dragging_ = false;
    // Has meaning only while dragging_ is set.
    int grab_ = 0;
};

} // namespace

void RegisterTrackbar()
{
    RegisterControlClass(TRACKBAR_CLASS, &ControlProc<Trackbar>, CS_DBLCLKS, IDC_ARROW, -1);
}

} // namespace vela::ui::controls
