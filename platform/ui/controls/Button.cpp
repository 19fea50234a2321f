// "Button": push buttons, check boxes, radio buttons, group boxes and owner-drawn buttons.

#include "controls/Button.h"

#include "win/Dialogs.h"

#include <algorithm>

namespace vela::ui::controls {

namespace {

constexpr int kBoxSize = 13;
constexpr int kBoxGap = 4;

// The class is compared first because the low style bits mean other things in other classes. A
// name too long for the buffer is cut to 15 characters, which still cannot equal "Button".
bool IsAutoRadio(HWND hwnd)
{
    wchar_t cls[16]{};
    GetClassNameW(hwnd, cls, 16);
    return EqualsIgnoreCase(cls, L"Button") &&
        (static_cast<DWORD>(GetWindowLongW(hwnd, GWL_STYLE)) & BS_TYPEMASK) == BS_AUTORADIOBUTTON;
}

} // namespace

// Folds only a to z, so any other letters must match exactly. Neither pointer may be null.
bool EqualsIgnoreCase(const wchar_t* a, const wchar_t* b)
{
    for (; *a && *b; ++a, ++b) {
        const wchar_t x = (*a >= L'a' && *a <= L'z') ? *a - 32 : *a;
        const wchar_t y = (*b >= L'a' && *b <= L'z') ? *b - 32 : *b;
        if (x != y)
            return false;
    }
    // The loop stops at the end of the shorter string, so both must have ended: "But" against
    // "Button" compares the terminator with 't' and fails.
    return *a == *b;
}

Button::Button(HWND hwnd) : Control(hwnd) {}

DWORD Button::Kind() const { return Style() & BS_TYPEMASK; }

// The kinds for which check_ counts; BM_GETCHECK reports the others as unchecked and BM_SETCHECK
// ignores them.
bool Button::IsCheckKind() const
{
    switch (Kind()) {
    case BS_CHECKBOX: case BS_AUTOCHECKBOX: case BS_3STATE: case BS_AUTO3STATE:
    case BS_RADIOBUTTON: case BS_AUTORADIOBUTTON:
        return true;
    default:
        return false;
    }
}

bool Button::IsRadio() const { return Kind() == BS_RADIOBUTTON || Kind() == BS_AUTORADIOBUTTON; }

// Returning early when nothing changes keeps repeated mouse moves and key repeats from notifying
// the parent again. The field is set before the notification, so a parent that asks with
// BM_GETSTATE gets the new state.
void Button::SetPushed(bool pushed)
{
    if (pushed_ == pushed)
        return;
    pushed_ = pushed;
    if (Style() & BS_NOTIFY)
        NotifyCommand(pushed ? BN_HILITE : BN_UNHILITE);
    Redraw(false);
}

void Button::UncheckGroupSiblings()
{
    HWND parent = Parent();
    if (!parent)
        return;
    // The group runs from the nearest WS_GROUP window at or before this one to the next WS_GROUP.
    HWND first = hwnd_;
    // With no WS_GROUP window on the way back, first ends as the first sibling of all. For
    // siblings A (WS_GROUP), B, C, D (WS_GROUP), a start at C stops at A; the walk forward then
    // clears A and B and ends at D.
    for (HWND h = hwnd_; h; h = GetWindow(h, GW_HWNDPREV)) {
        first = h;
        if (GetWindowLongW(h, GWL_STYLE) & WS_GROUP)
            break;
    }
    for (HWND h = first; h; h = GetWindow(h, GW_HWNDNEXT)) {
        // The first window usually carries WS_GROUP itself, so it must not end the walk.
        if (h != first && (GetWindowLongW(h, GWL_STYLE) & WS_GROUP))
            break;
        if (h != hwnd_ && IsAutoRadio(h))
            SendMessageW(h, BM_SETCHECK, BST_UNCHECKED, 0);
    }
}

// Only the auto kinds change their own check; for BS_CHECKBOX, BS_3STATE and BS_RADIOBUTTON the
// parent has to do it on BN_CLICKED. That notification goes last, so the parent reads the new
// check.
void Button::Click()
{
    switch (Kind()) {
    case BS_AUTOCHECKBOX:
        check_ = check_ == BST_CHECKED ? BST_UNCHECKED : BST_CHECKED;
        Redraw(false);
        break;
    case BS_AUTO3STATE:
        // Steps through 0 unchecked, 1 checked, 2 indeterminate and back to 0.
        check_ = (check_ + 1) % 3;
        Redraw(false);
        break;
    case BS_AUTORADIOBUTTON:
        if (check_ != BST_CHECKED) {
            check_ = BST_CHECKED;
            Redraw(false);
        }
        // Done even when this button was already checked, as BM_SETCHECK may have left another of
        // the group checked too.
        UncheckGroupSiblings();
        break;
    default:
        break;
    }
    NotifyCommand(BN_CLICKED);
}

// A mouse click spans several messages: the press takes the capture and sets tracking_, moves set
// pushed_ by whether the pointer is inside, and the release clicks only if pushed_ still holds.
// The space bar uses pushed_ alone, without tracking_.
LRESULT Button::Handle(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_CREATE:
        return 0;
    case WM_GETDLGCODE: {
        switch (Kind()) {
        case BS_DEFPUSHBUTTON: return DLGC_BUTTON | DLGC_DEFPUSHBUTTON;
        case BS_PUSHBUTTON: case BS_OWNERDRAW: return DLGC_BUTTON | DLGC_UNDEFPUSHBUTTON;
        case BS_RADIOBUTTON: case BS_AUTORADIOBUTTON: return DLGC_BUTTON | DLGC_RADIOBUTTON;
        case BS_GROUPBOX: return DLGC_STATIC;
        default: return DLGC_BUTTON;
        }
    }
    case WM_PAINT: {
        PaintScope paint(hwnd_, Font());
        if (paint.dc())
            Paint(paint.dc());
        return 0;
    }
    // Claims the background as erased, which avoids flicker: Paint fills the area itself, except
    // for group boxes and owner-drawn buttons.
    case WM_ERASEBKGND:
        return 1;
    case WM_NCHITTEST:
        // Lets the mouse through to the controls that lie within the frame.
        if (Kind() == BS_GROUPBOX)
            return HTTRANSPARENT;
        return Default(message, wParam, lParam);
    case WM_LBUTTONDBLCLK:
        // These report the double click and start no tracking, so the release that follows does
        // nothing. For the rest the second press counts as a plain one, and two quick clicks
        // toggle a check box twice.
        if (IsRadio() || Kind() == BS_OWNERDRAW || (Style() & BS_NOTIFY)) {
            NotifyCommand(BN_DOUBLECLICKED);
            return 0;
        }
        [[fallthrough]];
    case WM_LBUTTONDOWN:
        if (Kind() == BS_GROUPBOX)
            return 0;
        SetFocus(hwnd_);
        SetCapture(hwnd_);
        tracking_ = true;
        SetPushed(true);
        return 0;
    case WM_MOUSEMOVE:
        if (tracking_) {
            const RECT r = ClientRect();
            SetPushed(PtInRect(&r, POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)}) != FALSE);
        }
        return 0;
    case WM_LBUTTONUP: {
        if (!tracking_)
            return 0;
        // Cleared before ReleaseCapture, so that the WM_CAPTURECHANGED it causes is not taken for
        // a lost capture. The pushed state is saved first because SetPushed(false) wipes it.
        tracking_ = false;
        const bool clicked = pushed_;
        SetPushed(false);
        if (GetCapture() == hwnd_)
            ReleaseCapture();
        if (clicked && IsWindow(hwnd_))
            Click();
        return 0;
    }
    case WM_CAPTURECHANGED:
        // Another window took the capture, so the press is dropped without a click.
        if (tracking_ && reinterpret_cast<HWND>(lParam) != hwnd_) {
            tracking_ = false;
            SetPushed(false);
        }
        return 0;
    case WM_KEYDOWN:
        if (wParam == VK_SPACE && Kind() != BS_GROUPBOX)
            SetPushed(true);
        return 0;
    case WM_KEYUP:
        // A release counts only if the press came here too, not when the focus arrived with the
        // space bar already down.
        if (wParam == VK_SPACE && pushed_) {
            SetPushed(false);
            Click();
        }
        return 0;
    case WM_SETFOCUS:
        if (Style() & BS_NOTIFY)
            NotifyCommand(BN_SETFOCUS);
        Redraw(false);
        return 0;
    case WM_KILLFOCUS:
        if (Style() & BS_NOTIFY)
            NotifyCommand(BN_KILLFOCUS);
        // Losing the focus cancels a press by the space bar; a press by the mouse is left to the
        // capture messages.
        if (pushed_ && !tracking_)
            SetPushed(false);
        Redraw(false);
        return 0;
    case WM_SETTEXT: {
        const LRESULT r = Default(message, wParam, lParam);
        Redraw();
        return r;
    }
    case BM_GETCHECK:
        return IsCheckKind() ? check_ : BST_UNCHECKED;
    case BM_SETCHECK: {
        if (!IsCheckKind())
            return 0;
        UINT value = static_cast<UINT>(wParam);
        // A value the kind cannot show becomes checked: 2 on a two-state box is stored as 1.
        // Neither a click notification nor a change to the group's other buttons follows.
        if (value > BST_INDETERMINATE || (value == BST_INDETERMINATE && Kind() != BS_3STATE && Kind() != BS_AUTO3STATE))
            value = BST_CHECKED;
        if (check_ != value) {
            check_ = value;
            Redraw(false);
        }
        return 0;
    }
    case BM_GETSTATE:
        // The check takes the low two bits: a checked button that is pushed and focused gives 1 |
        // 4 | 8 = 13.
        return (IsCheckKind() ? check_ : 0) | (pushed_ ? BST_PUSHED : 0) | (Focused() ? BST_FOCUS : 0);
    case BM_SETSTATE:
        SetPushed(wParam != 0);
        return 0;
    case BM_SETSTYLE: {
        // Only the low 16 bits, the button's own styles, are replaced; WS_VISIBLE, WS_GROUP and
        // the other window styles stay.
        const DWORD style = (Style() & ~0xFFFFu) | (static_cast<DWORD>(wParam) & 0xFFFFu);
        SetWindowLongW(hwnd_, GWL_STYLE, static_cast<LONG>(style));
        if (LOWORD(lParam))
            Redraw();
        return 0;
    }
    case BM_CLICK:
        if (Enabled() && Kind() != BS_GROUPBOX) {
            SetPushed(true);
            SetPushed(false);
            Click();
        }
        return 0;
    case BM_SETIMAGE: {
        // The previous handle goes back to the sender and is not deleted here.
        HANDLE old = image_;
        image_ = reinterpret_cast<HANDLE>(lParam);
        imageType_ = static_cast<UINT>(wParam);
        Redraw();
        return reinterpret_cast<LRESULT>(old);
    }
    case BM_GETIMAGE:
        return wParam == imageType_ ? reinterpret_cast<LRESULT>(image_) : 0;
    default:
        return Control::Handle(message, wParam, lParam);
    }
}

void Button::Paint(HDC dc)
{
    const RECT client = ClientRect();
    const std::wstring text = Text();
    const bool enabled = Enabled();
    // The parent draws the whole button from this structure; without a parent nothing is drawn.
    if (Kind() == BS_OWNERDRAW) {
        DRAWITEMSTRUCT dis{};
        dis.CtlType = ODT_BUTTON;
        dis.CtlID = static_cast<UINT>(Id());
        dis.itemAction = ODA_DRAWENTIRE;
        dis.itemState = (pushed_ ? ODS_SELECTED : 0) | (enabled ? 0 : ODS_DISABLED) | (Focused() ? ODS_FOCUS : 0);
        dis.hwndItem = hwnd_;
        dis.hDC = dc;
        dis.rcItem = client;
        if (HWND parent = Parent())
            SendMessageW(parent, WM_DRAWITEM, dis.CtlID, reinterpret_cast<LPARAM>(&dis));
        return;
    }
    const bool pushKind = Kind() == BS_PUSHBUTTON || Kind() == BS_DEFPUSHBUTTON || Kind() == BS_USERBUTTON ||
        Kind() == BS_PUSHBOX || (IsCheckKind() && (Style() & BS_PUSHLIKE));
    HBRUSH background = ParentColors(dc, pushKind ? WM_CTLCOLORBTN : WM_CTLCOLORSTATIC);
    // Read after ParentColors, so that a text colour set on dc during that call is used.
    const COLORREF textColor = enabled ? GetTextColor(dc) : GetSysColor(COLOR_GRAYTEXT);
    UINT align = DT_CENTER;
    // BS_CENTER is BS_LEFT and BS_RIGHT together, so it serves as the mask; 0 means no alignment
    // was given, which centres push buttons but puts check box text at the left further down.
    const DWORD h = Style() & BS_CENTER;
    if (h == BS_LEFT)
        align = DT_LEFT;
    else if (h == BS_RIGHT)
        align = DT_RIGHT;
    const UINT lines = (Style() & BS_MULTILINE) ? DT_WORDBREAK : (DT_SINGLELINE | DT_VCENTER);

    if (pushKind) {
        // A push-like check box or radio button stays down while checked.
        const bool down = pushed_ || (IsCheckKind() && check_ == BST_CHECKED);
        FillSolid(dc, client, GetSysColor(down ? COLOR_3DSHADOW : COLOR_3DFACE));
        FrameSolid(dc, client, GetSysColor(Kind() == BS_DEFPUSHBUTTON || Focused() ? COLOR_3DDKSHADOW : COLOR_3DSHADOW));
        RECT inner = client;
        InflateRect(&inner, -1, -1);
        if (Kind() == BS_DEFPUSHBUTTON)
            FrameSolid(dc, inner, GetSysColor(COLOR_3DDKSHADOW));
        // The text keeps clear of the frames at its sides; in height it has all but the outer
        // frame, as a short button's face shows the tops of its letters.
        RECT textRect = client;
        InflateRect(&textRect, -4, -1);
        if (down)
            OffsetRect(&textRect, 1, 1);
        if (image_ && imageType_ == IMAGE_ICON) {
            DrawIconEx(dc, (client.left + client.right - 16) / 2, (client.top + client.bottom - 16) / 2,
                static_cast<HICON>(image_), 16, 16, 0, nullptr, DI_NORMAL);
        } else if (image_ && imageType_ == IMAGE_BITMAP) {
            BITMAP bm{};
            GetObject(image_, sizeof bm, &bm);
            HDC mem = CreateCompatibleDC(dc);
            HGDIOBJ old = SelectObject(mem, image_);
            BitBlt(dc, (client.left + client.right - bm.bmWidth) / 2, (client.top + client.bottom - bm.bmHeight) / 2,
                bm.bmWidth, bm.bmHeight, mem, 0, 0, SRCCOPY);
            // The bitmap must be out of the memory DC before that is deleted.
            SelectObject(mem, old);
            DeleteDC(mem);
        } else {
            DrawTextIn(dc, text, textRect, align | lines, textColor);
        }
        if (Focused()) {
            RECT focus = client;
            InflateRect(&focus, -3, -3);
            DrawFocusRect(dc, &focus);
        }
        return;
    }
    if (Kind() == BS_GROUPBOX) {
        // Only the frame and the label: the controls inside the group show through.
        const int th = FontHeight(Font());
        // The top edge runs through the middle of the label: with text 16 high it lies 8 below the
        // client's top.
        RECT frame{client.left, client.top + th / 2, client.right, client.bottom};
        FrameSolid(dc, frame, GetSysColor(COLOR_3DSHADOW));
        if (!text.empty()) {
            const int width = MeasureText(Font(), text);
            // Filling this strip breaks the frame line behind the text. A text 50 wide gets 8 to
            // 62 and starts at 10, leaving 2 pixels on each side; a long one is cut 8 short of the
            // right edge.
            RECT label{client.left + 8, client.top, std::min<LONG>(client.right - 8, client.left + 8 + width + 4), client.top + th};
            FillRect(dc, &label, background);
            label.left += 2;
            DrawTextIn(dc, text, label, DT_LEFT | DT_SINGLELINE | DT_NOCLIP, textColor);
        }
        return;
    }
    FillRect(dc, &client, background);
    const bool leftText = (Style() & BS_LEFTTEXT) != 0;
    const int top = (client.top + client.bottom - kBoxSize) / 2;
    RECT box = leftText ? RECT{client.right - kBoxSize, top, client.right, top + kBoxSize}
                        : RECT{client.left, top, client.left + kBoxSize, top + kBoxSize};
    UINT state = (IsRadio() ? DFCS_BUTTONRADIO : DFCS_BUTTONCHECK) | DFCS_FLAT;
    if (check_ == BST_CHECKED)
        state |= DFCS_CHECKED;
    if (!enabled)
        state |= DFCS_INACTIVE;
    if (pushed_)
        state |= DFCS_PUSHED;
    DrawFrameControl(dc, &box, DFC_BUTTON, state);
    // Insetting the 13-pixel box by 3 leaves a 7-pixel square as the mark.
    if (check_ == BST_INDETERMINATE) {
        RECT mark = box;
        InflateRect(&mark, -3, -3);
        FillSolid(dc, mark, GetSysColor(COLOR_3DSHADOW));
    }
    RECT textRect = leftText ? RECT{client.left, client.top, box.left - kBoxGap, client.bottom}
                             : RECT{box.right + kBoxGap, client.top, client.right, client.bottom};
    if (h == 0)
        align = DT_LEFT;
    DrawTextIn(dc, text, textRect, align | lines, textColor);
    if (Focused() && !text.empty()) {
        RECT measure = textRect;
        DrawText(dc, text.c_str(), static_cast<int>(text.size()), &measure, DT_CALCRECT | DT_SINGLELINE);
        const int height = measure.bottom - measure.top;
        // The rectangle hugs the text as measured on one line: a height of 16 in a client 20 high
        // gives 1 to 19. Its right side never passes the text area.
        RECT focus{textRect.left - 1, (client.top + client.bottom - height) / 2 - 1,
            std::min<LONG>(textRect.right, textRect.left + (measure.right - measure.left) + 1),
            (client.top + client.bottom + height) / 2 + 1};
        DrawFocusRect(dc, &focus);
    }
}

} // namespace vela::ui::controls
