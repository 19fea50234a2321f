// "msctls_updown32": two arrows that step a position, shown in a buddy window when asked.

#include "controls/Bars.h"

#include "win/Dialogs.h"

#include <algorithm>
#include <cwchar>

namespace vela::ui::controls {

namespace {

// Steps a position within a range while an arrow is held, and can mirror it as text in a buddy
// window. A press steps once and starts a timer whose ticks step again until the button is
// released or the capture is lost. Each step first reads the buddy's text back, then asks the
// parent with UDN_DELTAPOS, and only then stores the position, rewrites the text and reports the
// scroll. The bounds may be given in either order, and a low bound above the high one reverses the
// arrows.
constexpr UINT_PTR kUpDownRepeatTimer = 1;

class UpDown : public Control {
public:
    using Control::Control;

    LRESULT Handle(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        switch (message) {
        case WM_CREATE:
            if (Style() & UDS_AUTOBUDDY) {
                // The buddy is the window just before this one in the z-order, so it has to exist
                // before the arrows are created.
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
            // Serves both as the direction passed to Step and as the sign that a press is under
            // way; 0 means neither arrow.
            pressed_ = PtInRect(&up, p) ? 1 : PtInRect(&down, p) ? -1 : 0;
            if (!pressed_)
                return 0;
            // With the capture the release arrives even if the mouse has left the arrows.
            SetCapture(hwnd_);
            Step(pressed_);
            SetTimer(hwnd_, kUpDownRepeatTimer, 400, nullptr);
            Redraw(false);
            return 0;
        }
        case WM_TIMER:
            if (wParam == kUpDownRepeatTimer && pressed_) {
                // Setting the same timer again replaces its period: the first repeat comes after
                // 400 ms, later ones every 100 ms.
                SetTimer(hwnd_, kUpDownRepeatTimer, 100, nullptr);
                Step(pressed_);
            }
            return 0;
        case WM_LBUTTONUP:
        case WM_CAPTURECHANGED:
            if (pressed_) {
                // Cleared first, because ReleaseCapture sends WM_CAPTURECHANGED back here and the
                // scroll would otherwise be ended twice.
                pressed_ = 0;
                KillTimer(hwnd_, kUpDownRepeatTimer);
                if (message == WM_LBUTTONUP && GetCapture() == hwnd_)
                    ReleaseCapture();
                SendScroll(hwnd_, !(Style() & UDS_HORZ), SB_ENDSCROLL, pos_);
                Redraw(false);
            }
            return 0;
        case UDM_SETRANGE:
            // The lower bound is in the high word and the upper one in the low word, both signed:
            // 0xFFF6 is -10.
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
            // The older message carries only a signed 16-bit position. Either way it is brought
            // into the range, so 150 in 0 to 100 becomes 100.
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
        // Bases other than 10 and 16 leave the current one in place; the answer is the former base
        // in both cases.
        case UDM_SETBASE: { const int old = base_; if (wParam == 10 || wParam == 16) base_ = static_cast<int>(wParam); return old; }
        case UDM_GETBASE: return base_;
        default:
            return Control::Handle(message, wParam, lParam);
        }
    }

private:
    // The bounds are put in order first, as std::clamp needs its lower limit not to exceed the
    // upper one.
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
        // GetWindowRect gives screen coordinates, while MoveWindow places a child relative to its
        // parent's client area.
        ScreenToClient(GetParent(hwnd_), &origin);
        const RECT self = ClientRect();
        const int width = self.right > 0 ? self.right : 16;
        const int height = b.bottom - b.top;
        // The pair keeps the buddy's former width: 100 with arrows of 16 leaves 84 for the buddy,
        // and never less than zero.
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
        // In base 16 a position of 26 is shown as 0x1A, and a negative one as its unsigned bit
        // pattern.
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
            // Picks up what the user typed since the last step. In base 16 wcstol accepts the 0x
            // prefix written by UpdateBuddy, and text without a leading number reads as 0 before
            // the clamp.
            pos_ = Clamp(static_cast<int>(wcstol(text, nullptr, base_ == 16 ? 16 : 10)));
        }
        NMUPDOWN nm{};
        nm.iPos = pos_;
        nm.iDelta = direction;
        // A nonzero answer refuses the step. The parent may instead change iDelta, which is why
        // the sum below uses it and not the direction.
        if (Notify(nm.hdr, UDN_DELTAPOS) || !IsWindow(hwnd_))
            return;
        int next = pos_ + nm.iDelta;
        const int lo = std::min(low_, high_), hi = std::max(low_, high_);
        // In a range of 0 to 100, a step up from 100 gives 101, which becomes 0 with UDS_WRAP and
        // stays at 100 without it.
        if (next > hi)
            next = (Style() & UDS_WRAP) ? lo : hi;
        else if (next < lo)
            next = (Style() & UDS_WRAP) ? hi : lo;
        // With the bounds reversed the change is subtracted: in the initial range of 100 to 0, the
        // up arrow takes 40 to 39.
        if (low_ > high_)
            next = pos_ - nm.iDelta < lo ? ((Style() & UDS_WRAP) ? hi : lo) : std::min(hi, pos_ - nm.iDelta);
        pos_ = next;
        UpdateBuddy();
        // Sent last, so a parent that asks for the position while handling it gets the new one.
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

    // The initial low bound lies above the high one, so until a range is set the up arrow lowers
    // the position.
    int low_ = 100;
    int high_ = 0;
    int pos_ = 0;
    int base_ = 10;
    int pressed_ = 0;
    HWND buddy_ = nullptr;
};

} // namespace

void RegisterUpDown()
{
    // With CS_DBLCLKS the second of two quick clicks arrives as a double click, which Handle
    // treats as another press.
    RegisterControlClass(UPDOWN_CLASS, &ControlProc<UpDown>, CS_DBLCLKS, IDC_ARROW, -1);
}

} // namespace vela::ui::controls
