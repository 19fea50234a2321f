// "ScrollBar": the scroll bar control, sending WM_HSCROLL/WM_VSCROLL to its parent.

#include "controls/Bars.h"

#include "controls/ScrollBars.h"
#include "win/Dialogs.h"

#include <algorithm>

namespace vela::ui::controls {

namespace {

// Turns mouse and keyboard input on a scroll bar into scroll notifications for its parent. A
// button press fixes the pressed part, which decides what follows: arrows and page areas repeat on
// a timer, while the thumb follows the pointer until release. User input doesn't change
// state_.pos; the parent is expected to answer a notification by setting the new position with an
// SBM_ message. Layout and hit testing are recomputed from state_ whenever needed, so they follow
// such changes at once.
constexpr UINT_PTR kRepeatTimer = 1;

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
            // Capture keeps moves and the button release coming while the pointer is outside the
            // control.
            SetCapture(hwnd_);
            if (pressed_ == ScrollPart::Thumb) {
                // Distance from the thumb's leading edge to the pointer, so the thumb doesn't jump
                // when gripped: a press at 46 on a thumb starting at 40 gives 6.
                grab_ = Vertical() ? p.y - l.thumb.top : p.x - l.thumb.left;
                state_.tracking = true;
                // Starting at the current position means a click without movement reports that
                // same position on release.
                state_.trackPos = state_.pos;
            } else {
                SendScroll(hwnd_, Vertical(), ScrollCodeOf(pressed_), 0);
                // The first repeat waits 400 ms; setting the same timer id again in WM_TIMER
                // shortens the interval to 50 ms.
                SetTimer(hwnd_, kRepeatTimer, 400, nullptr);
            }
            Redraw(false);
            return 0;
        }
        case WM_TIMER:
            if (wParam == kRepeatTimer && pressed_ != ScrollPart::None && pressed_ != ScrollPart::Thumb) {
                SetTimer(hwnd_, kRepeatTimer, 50, nullptr);
                const ScrollLayout l = LayoutScrollBar(ClientRect(), Vertical(), state_);
                // Repeats pause when the pointer leaves the pressed part. Paging also stops once
                // the parent has moved the thumb under the pointer.
                if (HitTestScrollBar(l, Vertical(), last_) == pressed_)
                    SendScroll(hwnd_, Vertical(), ScrollCodeOf(pressed_), 0);
            }
            return 0;
        case WM_MOUSEMOVE:
            last_ = POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
            if (pressed_ == ScrollPart::Thumb) {
                // A copy with tracking cleared supplies the layout, leaving the drag recorded in
                // state_ undisturbed.
                ScrollState plain = state_;
                plain.tracking = false;
                const ScrollLayout l = LayoutScrollBar(ClientRect(), Vertical(), plain);
                // Where the thumb's leading edge should be along the track. With the track
                // starting at 17, the pointer at 60 and a grip of 6, the offset is 37.
                const int offset = (Vertical() ? last_.y - l.track.top : last_.x - l.track.left) - grab_;
                const int pos = ScrollPosFromThumb(l, Vertical(), plain, offset);
                // Mouse moves too small to change the position send nothing.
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
            // Must be cleared before ReleaseCapture, which sends WM_CAPTURECHANGED back to this
            // handler; that nested call then returns at the test above instead of reporting the
            // end twice. Losing capture for another reason ends the drag through the same path.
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
            // 0xFFFF marks a key with no scroll action. The horizontal codes have the same values
            // as the vertical ones, so one set serves both directions.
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
                // A key press counts as a complete scroll, so the end is reported straight away.
                SendScroll(hwnd_, Vertical(), SB_ENDSCROLL, 0);
            }
            return 0;
        }
        case WM_GETDLGCODE:
            // Keeps a dialog from using the arrow keys to move the focus.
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
            // Programmatic changes are clamped and don't notify the parent.
            state_.pos = state_.Clamp(static_cast<int>(wParam));
            if (lParam)
                Redraw(false);
            return old;
        }
        case SBM_GETPOS:
            return state_.pos;
        case SBM_SETRANGE:
        case SBM_SETRANGEREDRAW: {
            // SIF_RANGE limits the update to the two limits; the zeros for page and position are
            // ignored.
            SCROLLINFO info{sizeof(SCROLLINFO), SIF_RANGE, static_cast<int>(wParam), static_cast<int>(lParam), 0, 0, 0};
            ApplyScrollInfo(state_, info);
            if (message == SBM_SETRANGEREDRAW)
                Redraw(false);
            return state_.pos;
        }
        case SBM_GETRANGE:
            // Either pointer may be null when the caller wants one limit.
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
    // Remembered for WM_TIMER, which carries no pointer position.
    POINT last_{};
    int grab_ = 0;
};

} // namespace

void RegisterScrollBarControl()
{
    RegisterControlClass(WC_SCROLLBAR, &ControlProc<ScrollBarControl>, CS_DBLCLKS | CS_PARENTDC, IDC_ARROW, -1);
}

} // namespace vela::ui::controls
