// "msctls_progress32": a bar filled in proportion to a position within a range.

#include "controls/Bars.h"

#include "win/Dialogs.h"

#include <algorithm>

namespace vela::ui::controls {

namespace {

// Keeps a range, a position and a step, and paints the position as a filled share of the client
// area. Messages that change the range or position go through SetRange or SetPos, which hold the
// position within the range and ask for a repaint. Paint derives the bar from that state each
// time, so nothing about its geometry is stored. Messages it doesn't know go to Control.
class Progress : public Control {
public:
    using Control::Control;

    LRESULT Handle(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        switch (message) {
        // Claims the background is erased, since Paint fills the whole client area anyway; erasing
        // first would flicker.
        case WM_ERASEBKGND:
            return 1;
        case WM_PAINT: {
            PaintScope paint(hwnd_, Font());
            if (paint.dc())
                Paint(paint.dc());
            return 0;
        }
        // Both limits arrive in one lParam, and the SHORT casts restore their signs: a low word of
        // 0xFFF6 becomes -10. The old range is returned packed the same way, 16 bits per limit.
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
        // The structure is optional; wParam picks which limit is returned, nonzero for the low
        // one.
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
            // Passing the top wraps round by the overshoot: at 95 with step 10 in 0..100, next is
            // 105 and becomes 5. Landing exactly on 100 stays there, and a negative step stops at
            // the low limit through SetPos.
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
        // std::clamp needs ordered bounds, so an inverted range pins the position to low_.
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
        // An empty or inverted range shows just the background and frame, and the divisions below
        // never see a zero span.
        if (high_ <= low_)
            return;
        RECT fill = c;
        InflateRect(&fill, -2, -2);
        // The long long factor keeps width times position from overflowing. With 196 pixels inside
        // the frame and position 25 of 0..100, the bar is 196 * 25 / 100 = 49 pixels wide.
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
    // CLR_DEFAULT is resolved to a system colour at paint time, not when it is set.
    COLORREF bar_ = CLR_DEFAULT;
    COLORREF back_ = CLR_DEFAULT;
};

} // namespace

void RegisterProgress()
{
    RegisterControlClass(PROGRESS_CLASS, &ControlProc<Progress>, 0, IDC_ARROW, -1);
}

} // namespace vela::ui::controls
