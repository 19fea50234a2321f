// "ComboBox": simple, drop-down and drop-down list combo boxes. The items live in a list box
// ("ComboLBox"), a pop-up window shown below the combo box while it is dropped down.

#include "controls/ListBox.h"

#include "win/Dialogs.h"
#include "win/Text.h"

#include <algorithm>

namespace vela::ui::controls {

namespace {

constexpr int kButtonWidth = 17;
constexpr int kEditId = 1001;
constexpr int kListId = 1000;

// Returns the edit's text. The buffer has one extra character for the terminating null, and the
// second resize cuts it to what was really copied, so a failed copy gives an empty string.
std::wstring EditText(HWND edit)
{
    const int length = GetWindowTextLengthW(edit);
    std::wstring text(static_cast<std::size_t>(std::max(length, 0)) + 1, L'\0');
    const int got = GetWindowTextW(edit, text.data(), length + 1);
    text.resize(static_cast<std::size_t>(std::max(got, 0)));
    return text;
}

// The combo box window draws the field and button and keeps no items itself: list_ is the one
// store of items and selection, so CB_ messages about items are passed on to it as LB_ messages. A
// simple combo box has list_ as a visible child, the other kinds as a pop-up that ShowDropDown
// opens and CloseUp hides. edit_ is created for every kind but CBS_DROPDOWNLIST, and where it is
// null the text lives in the window caption instead.
class ComboBox : public Control {
public:
    using Control::Control;

    LRESULT Handle(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    // The low two bits of the style hold the kind as a number, not as flags: CBS_SIMPLE is 1,
    // CBS_DROPDOWN 2 and CBS_DROPDOWNLIST 3, so the result must be compared with ==.
    DWORD Kind() const { return Style() & 3; }
    int FieldHeight() const { return fieldHeight_ > 0 ? fieldHeight_ : FontHeight(Font()) + 2; }
    // The field plus three pixels above and below, the inset at which Layout places the edit. With
    // a font 13 high, FieldHeight is 15 and the window 21 high.
    int WindowFieldHeight() const { return FieldHeight() + 6; }
    int Count() const { return static_cast<int>(SendMessageW(list_, LB_GETCOUNT, 0, 0)); }
    int Current() const { return static_cast<int>(SendMessageW(list_, LB_GETCURSEL, 0, 0)); }
    std::wstring ItemText(int index) const;
    RECT ButtonRect() const;
    void Layout();
    void SyncEdit();
    void ShowDropDown(bool show);
    void CloseUp(bool ok);
    void Paint(HDC dc);
    void SelectByKey(int target);

    HWND list_ = nullptr;
    HWND edit_ = nullptr;
    // Height set by the owner through WM_MEASUREITEM or CB_SETITEMHEIGHT; 0 means that the height
    // follows the font.
    int fieldHeight_ = 0;
    // Height left for the list: what was asked for the whole window minus the field. ShowDropDown
    // treats it as a limit, but gives the list at least one row.
    int dropHeight_ = 0;
    int droppedWidth_ = 0;
    bool dropped_ = false;
    // Selection and edit text as they were on opening, which CloseUp(false) puts back.
    int selectionAtDrop_ = -1;
    std::wstring textAtDrop_;
    bool pressed_ = false;
    // WS_VSCROLL as given at creation, kept here because WM_NCCREATE strips it from the window. It
    // is used for a simple combo box's list; for a pop-up list ShowDropDown decides.
    bool listScroll_ = false;
};

std::wstring ComboBox::ItemText(int index) const
{
    const LRESULT length = SendMessageW(list_, LB_GETTEXTLEN, static_cast<WPARAM>(index), 0);
    // Owner-drawn items without CBS_HASSTRINGS have no text, and LB_GETTEXT would hand back their
    // item data instead of characters. A negative length means that the index is not valid.
    if (length < 0 || (!(Style() & CBS_HASSTRINGS) && (Style() & (CBS_OWNERDRAWFIXED | CBS_OWNERDRAWVARIABLE))))
        return {};
    std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
    SendMessageW(list_, LB_GETTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(text.data()));
    text.resize(static_cast<std::size_t>(length));
    return text;
}

// The button sits one pixel inside the frame: with a client width of 100 it runs from x = 82 to
// 99.
RECT ComboBox::ButtonRect() const
{
    const RECT c = ClientRect();
    return RECT{c.right - 1 - kButtonWidth, 1, c.right - 1, std::min<LONG>(c.bottom, WindowFieldHeight()) - 1};
}

void ComboBox::Layout()
{
    const RECT c = ClientRect();
    if (edit_) {
        // Leaves one pixel free before the button, or two at the right edge of a simple combo box,
        // which has no button. With a client width of 100, the edit of a drop-down combo box runs
        // from 3 to 81.
        const int right = Kind() == CBS_SIMPLE ? c.right - 2 : ButtonRect().left - 1;
        MoveWindow(edit_, 3, 3, std::max(0, right - 3), std::max(0, WindowFieldHeight() - 6), TRUE);
    }
    if (Kind() == CBS_SIMPLE && list_)
        MoveWindow(list_, 0, WindowFieldHeight(), c.right, std::max<LONG>(0, c.bottom - WindowFieldHeight()), TRUE);
}

// Brings the field in line with the list's selection; no selection empties it. Code that changes
// the selection with LB_SETCURSEL calls this itself, since that message sends no notification.
void ComboBox::SyncEdit()
{
    const int cur = Current();
    const std::wstring text = cur >= 0 ? ItemText(cur) : std::wstring();
    if (edit_) {
        SetWindowTextW(edit_, text.c_str());
        SendMessageW(edit_, EM_SETSEL, 0, -1);
    } else {
        // Goes straight to DefWindowProcW: the WM_SETTEXT case in Handle would look the text up in
        // the list and call SyncEdit again.
        Default(WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()));
    }
    Redraw(false);
}

// Opens the list below the field, or cancels an open one. The request is ignored for a simple
// combo box and when the state is already as asked.
void ComboBox::ShowDropDown(bool show)
{
    if (Kind() == CBS_SIMPLE || show == dropped_ || !list_)
        return;
    if (!show) {
        CloseUp(false);
        return;
    }
    // Sent before anything is measured, because the owner may fill the list in its handler. The
    // handler may also destroy the window, hence the check.
    NotifyCommand(CBN_DROPDOWN);
    if (!IsWindow(hwnd_))
        return;
    RECT window{};
    GetWindowRect(hwnd_, &window);
    const int itemHeight = static_cast<int>(SendMessageW(list_, LB_GETITEMHEIGHT, 0, 0));
    // An empty list still opens one row high.
    const int rows = std::max(1, Count());
    int room = std::max(itemHeight, dropHeight_);
    // Whole rows only, unless the combo asks for its height as it was given.
    if (!(Style() & CBS_NOINTEGRALHEIGHT) && itemHeight > 0)
        room -= room % itemHeight;
    // The 2 is for the top and bottom border. With items 15 high and dropHeight_ 100, room is 90:
    // ten items give a height of 92 and need a scroll bar, since 152 > 92, while three give 47 and
    // need none.
    int height = std::min(rows * itemHeight, room) + 2;
    const int width = std::max<int>(window.right - window.left, droppedWidth_);
    const bool scroll = rows * itemHeight + 2 > height;
    DWORD style = static_cast<DWORD>(GetWindowLongW(list_, GWL_STYLE));
    style = scroll ? (style | WS_VSCROLL) : (style & ~WS_VSCROLL);
    SetWindowLongW(list_, GWL_STYLE, static_cast<LONG>(style));
    selectionAtDrop_ = Current();
    textAtDrop_ = edit_ ? EditText(edit_) : std::wstring();
    dropped_ = true;
    // SWP_FRAMECHANGED makes the window take up the changed WS_VSCROLL style, and SWP_NOACTIVATE
    // keeps the list from taking the activation.
    SetWindowPos(list_, HWND_TOPMOST, window.left, window.bottom, width, height,
        SWP_SHOWWINDOW | SWP_NOACTIVATE | SWP_FRAMECHANGED);
    // Selecting the same item again scrolls it into view, now that the list has its final height.
    if (selectionAtDrop_ >= 0)
        SendMessageW(list_, LB_SETCURSEL, static_cast<WPARAM>(selectionAtDrop_), 0);
    // With the capture, the list also gets mouse messages for points outside it. CloseUp releases
    // it.
    SetCapture(list_);
    Redraw(false);
}

// Hides the list and settles the outcome: ok keeps the list's selection and copies it to the
// field, otherwise the selection and text from the opening come back. The closing notifications
// are sent last, so a handler that queries the combo box finds the final state.
void ComboBox::CloseUp(bool ok)
{
    if (!dropped_)
        return;
    // Cleared first, because a handler of the notifications below may move the focus, and
    // WM_KILLFOCUS calls CloseUp again; the nested call then returns at once.
    dropped_ = false;
    if (GetCapture() == list_)
        ReleaseCapture();
    ShowWindow(list_, SW_HIDE);
    // Read before the selection is restored, so it holds what was selected in the open list.
    const int now = Current();
    // If nothing was selected on opening, the -1 passed here clears the selection.
    if (!ok && now != selectionAtDrop_)
        SendMessageW(list_, LB_SETCURSEL, static_cast<WPARAM>(selectionAtDrop_), 0);
    // A field the user types into keeps its text unless an item was chosen from the list.
    if (edit_ && (!ok || now < 0)) {
        // An unchanged text is not set again, which would only cause needless change notifications
        // from the edit.
        if (!ok && EditText(edit_) != textAtDrop_)
            SetWindowTextW(edit_, textAtDrop_.c_str());
        Redraw(false);
    } else {
        SyncEdit();
    }
    NotifyCommand(ok ? CBN_SELENDOK : CBN_SELENDCANCEL);
    if (!IsWindow(hwnd_))
        return;
    NotifyCommand(CBN_CLOSEUP);
    // Choosing the item that was already selected sends no CBN_SELCHANGE. An earlier handler may
    // have destroyed the window, but this object can still be used, as DispatchToControl frees it
    // only after the outermost message is done.
    if (ok && now != selectionAtDrop_ && IsWindow(hwnd_))
        NotifyCommand(CBN_SELCHANGE);
}

// Common path for arrow keys, typed characters and the wheel. Targets outside the list or equal to
// the current item are dropped, so callers may pass cur + 1 at the last item, or Count() - 1 for
// an empty list, without a check. The field is updated before CBN_SELCHANGE, so a handler that
// reads the text gets the new one.
void ComboBox::SelectByKey(int target)
{
    if (target == Current() || target < 0 || target >= Count())
        return;
    SendMessageW(list_, LB_SETCURSEL, static_cast<WPARAM>(target), 0);
    SyncEdit();
    NotifyCommand(CBN_SELCHANGE);
}

LRESULT ComboBox::Handle(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_NCCREATE:
        // Scroll bar styles are meant for the list; the field itself never shows one.
        listScroll_ = (Style() & WS_VSCROLL) != 0;
        SetWindowLongW(hwnd_, GWL_STYLE, static_cast<LONG>(Style() & ~(WS_VSCROLL | WS_HSCROLL)));
        return Default(message, wParam, lParam);
    case WM_CREATE: {
        auto* cs = reinterpret_cast<CREATESTRUCTW*>(lParam);
        const DWORD style = Style();
        // LBS_NOINTEGRALHEIGHT stops the list from rounding its own height, which ShowDropDown and
        // Layout work out.
        DWORD listStyle = LBS_NOTIFY | LBS_NOINTEGRALHEIGHT | LBS_COMBOBOX |
            ((style & CBS_SORT) ? LBS_SORT : 0) | ((style & CBS_HASSTRINGS) ? LBS_HASSTRINGS : 0) |
            ((style & CBS_OWNERDRAWFIXED) ? LBS_OWNERDRAWFIXED : 0) |
            ((style & CBS_OWNERDRAWVARIABLE) ? LBS_OWNERDRAWVARIABLE : 0);
        if (style & (CBS_OWNERDRAWFIXED | CBS_OWNERDRAWVARIABLE)) {
            // An itemID of -1 asks the parent for the height of the field, not of an item. The
            // height filled in beforehand stays if the parent does not answer.
            MEASUREITEMSTRUCT field{ODT_COMBOBOX, static_cast<UINT>(Id()), static_cast<UINT>(-1), 0,
                static_cast<UINT>(FontHeight(Font()) + 2), 0};
            if (Parent())
                SendMessageW(Parent(), WM_MEASUREITEM, field.CtlID, reinterpret_cast<LPARAM>(&field));
            fieldHeight_ = static_cast<int>(field.itemHeight);
        }
        if (Kind() == CBS_SIMPLE)
            list_ = CreateWindowExW(WS_EX_CLIENTEDGE, L"ComboLBox", L"", WS_CHILD | WS_VISIBLE | (listScroll_ ? WS_VSCROLL : 0) | listStyle,
                0, 0, 0, 0, hwnd_, reinterpret_cast<HMENU>(static_cast<INT_PTR>(kListId)), nullptr, nullptr);
        else
            list_ = CreateWindowExW(WS_EX_TOOLWINDOW | WS_EX_TOPMOST | WS_EX_NOACTIVATE, L"ComboLBox", L"",
                WS_POPUP | WS_BORDER | WS_CLIPSIBLINGS | listStyle, 0, 0, 0, 0, hwnd_, nullptr, nullptr, nullptr);
        // Returning -1 from WM_CREATE makes the creation of the window fail; the code below relies
        // on having a list.
        if (!list_)
            return -1;
        // A simple combo box's list is an ordinary child list box that reports to the combo box.
        if (Kind() != CBS_SIMPLE)
            SendMessageW(list_, kLbSetComboOwner, reinterpret_cast<WPARAM>(hwnd_), 0);
        if (style & CBS_OWNERDRAWFIXED) {
            // Items of fixed height are measured once, here, for the whole list.
            MEASUREITEMSTRUCT item{ODT_COMBOBOX, static_cast<UINT>(Id()), 0, 0, static_cast<UINT>(FontHeight(Font()) + 2), 0};
            if (Parent())
                SendMessageW(Parent(), WM_MEASUREITEM, item.CtlID, reinterpret_cast<LPARAM>(&item));
            SendMessageW(list_, LB_SETITEMHEIGHT, 0, MAKELPARAM(item.itemHeight, 0));
        }
        if (Kind() != CBS_DROPDOWNLIST) {
            DWORD editStyle = WS_CHILD | WS_VISIBLE | ES_AUTOHSCROLL;
            if (style & CBS_UPPERCASE)
                editStyle |= ES_UPPERCASE;
            if (style & CBS_LOWERCASE)
                editStyle |= ES_LOWERCASE;
            // The window text given at creation becomes the edit's first text, unless lpszName is
            // a resource number, which must not be read as a pointer.
            edit_ = CreateWindowExW(0, WC_EDIT, cs && cs->lpszName && !IS_INTRESOURCE(cs->lpszName) ? cs->lpszName : L"",
                editStyle, 0, 0, 0, 0, hwnd_, reinterpret_cast<HMENU>(static_cast<INT_PTR>(kEditId)), nullptr, nullptr);
        }
        if (Kind() != CBS_SIMPLE && cs) {
            // The height passed at creation covers the field and the open list: of 200 with a
            // field of 21, 179 go to the list. The window then shrinks to the field; as it asks
            // for exactly that height, WM_WINDOWPOSCHANGING leaves dropHeight_ alone.
            dropHeight_ = std::max(0, cs->cy - WindowFieldHeight());
            SetWindowPos(hwnd_, nullptr, 0, 0, cs->cx, WindowFieldHeight(), SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        }
        Layout();
        return 0;
    }
    case WM_DESTROY:
        // The pop-up list is not a child window, so it is destroyed here; a simple combo box's
        // list goes with its parent.
        if (list_ && Kind() != CBS_SIMPLE)
            DestroyWindow(list_);
        list_ = nullptr;
        return 0;
    case WM_WINDOWPOSCHANGING: {
        auto* wp = reinterpret_cast<WINDOWPOS*>(lParam);
        // The window keeps the height of its field; any extra height is the list's.
        if (wp && !(wp->flags & SWP_NOSIZE) && Kind() != CBS_SIMPLE && wp->cy != WindowFieldHeight()) {
            // Asking for 150 with a field of 21 gives the list 129. A height below the field's is
            // raised to it and leaves dropHeight_ as it was.
            if (wp->cy > WindowFieldHeight())
                dropHeight_ = wp->cy - WindowFieldHeight();
            wp->cy = WindowFieldHeight();
        }
        return 0;
    }
    case WM_SIZE:
        Layout();
        Redraw();
        return 0;
    case WM_SETFONT:
        font_ = reinterpret_cast<HFONT>(wParam);
        if (list_)
            SendMessageW(list_, WM_SETFONT, wParam, lParam);
        if (edit_)
            SendMessageW(edit_, WM_SETFONT, wParam, lParam);
        // Only a field whose height follows the font is resized; a height set by the owner stays.
        if (Kind() != CBS_SIMPLE && fieldHeight_ == 0) {
            RECT w{};
            GetWindowRect(hwnd_, &w);
            SetWindowPos(hwnd_, nullptr, 0, 0, w.right - w.left, WindowFieldHeight(), SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        }
        // Called here too, since no WM_SIZE comes when the window's size stays the same.
        Layout();
        if (LOWORD(lParam))
            Redraw();
        return 0;
    case WM_GETDLGCODE:
        // While the list is open, Enter and Escape must reach WM_KEYDOWN below; without
        // DLGC_WANTALLKEYS a dialog would take them for its default and cancel buttons.
        return DLGC_WANTARROWS | DLGC_WANTCHARS | (dropped_ ? DLGC_WANTALLKEYS : 0);
    case WM_ERASEBKGND:
        // Paint fills the whole field itself, so erasing first would only add flicker.
        return 1;
    case WM_PAINT: {
        PaintScope paint(hwnd_, Font());
        if (paint.dc())
            Paint(paint.dc());
        return 0;
    }
    case WM_ENABLE:
        if (edit_)
            EnableWindow(edit_, wParam ? TRUE : FALSE);
        Redraw();
        return 0;
    case WM_SETFOCUS:
        if (edit_) {
            // The edit takes the typing, so the focus is passed on. This sends WM_KILLFOCUS to the
            // combo box with edit_ as the receiver, which is not treated as leaving.
            SetFocus(edit_);
            SendMessageW(edit_, EM_SETSEL, 0, -1);
        }
        Redraw(false);
        NotifyCommand(CBN_SETFOCUS);
        return 0;
    case WM_KILLFOCUS: {
        HWND to = reinterpret_cast<HWND>(wParam);
        if (to == edit_ || to == list_)
            return 0;
        CloseUp(false);
        Redraw(false);
        NotifyCommand(CBN_KILLFOCUS);
        return 0;
    }
    case WM_COMMAND: {
        HWND from = reinterpret_cast<HWND>(lParam);
        // The null test matters: edit_ is null in a drop-down list, and WM_COMMAND from a menu has
        // a null lParam, so the two would otherwise compare equal.
        if (from && from == edit_) {
            switch (HIWORD(wParam)) {
            case EN_UPDATE: NotifyCommand(CBN_EDITUPDATE); break;
            case EN_CHANGE: NotifyCommand(CBN_EDITCHANGE); break;
            case EN_KILLFOCUS: {
                HWND focus = GetFocus();
                // Focus moving to the combo box itself or to its list stays inside the control, so
                // the list is not closed and nothing is reported.
                if (focus != hwnd_ && focus != list_) {
                    CloseUp(false);
                    NotifyCommand(CBN_KILLFOCUS);
                }
                break;
            }
            case EN_SETFOCUS: NotifyCommand(CBN_SETFOCUS); break;
            default: break;
            }
        } else if (from && from == list_ && Kind() == CBS_SIMPLE) {
            if (HIWORD(wParam) == LBN_SELCHANGE) {
                SyncEdit();
                NotifyCommand(CBN_SELCHANGE);
            } else if (HIWORD(wParam) == LBN_DBLCLK) {
                NotifyCommand(CBN_DBLCLK);
            }
        }
        return 0;
    }
    case kCbListHot:
        return 0;
    case kCbListChose: {
        CloseUp(wParam != 0);
        // The focus comes back from the dropped list, unless a handler of the close-up
        // notifications has put it elsewhere (an in-place editor gives it back to its list).
        const HWND focus = GetFocus();
        // An accepted choice brings the focus back, and so does a cancel with lParam 0; a cancel
        // with another lParam leaves it alone.
        if ((wParam || lParam == 0) && IsWindow(hwnd_) && (focus == nullptr || focus == list_ || focus == hwnd_ || focus == edit_))
            SetFocus(edit_ ? edit_ : hwnd_);
        return 0;
    }
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORSTATIC:
        // The parent is given the combo box's handle instead of the child's, so it can choose
        // colours by the control it knows.
        return Parent() ? SendMessageW(Parent(), message, wParam, reinterpret_cast<LPARAM>(hwnd_))
                        : Default(message, wParam, lParam);
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: {
        const POINT p{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
        // Setting the focus runs handlers that may destroy the window, hence the IsWindow test
        // that follows.
        if (GetFocus() != hwnd_ && GetFocus() != edit_)
            SetFocus(edit_ ? edit_ : hwnd_);
        if (!IsWindow(hwnd_) || Kind() == CBS_SIMPLE)
            return 0;
        const RECT button = ButtonRect();
        // A drop-down list opens from a click anywhere in it, an editable one only from its
        // button.
        if (Kind() == CBS_DROPDOWNLIST || PtInRect(&button, p)) {
            // Paint draws the button pushed for dropped_ or pressed_; pressed_ covers the time in
            // which the CBN_DROPDOWN handler runs and dropped_ is still false.
            pressed_ = true;
            if (dropped_)
                CloseUp(false);
            else
                ShowDropDown(true);
            pressed_ = false;
            Redraw(false);
        }
        return 0;
    }
    case WM_MOUSEWHEEL:
        if (dropped_) {
            SendMessageW(list_, message, wParam, lParam);
            return 0;
        }
        if (Kind() == CBS_DROPDOWNLIST)
            SelectByKey(std::clamp(Current() - GET_WHEEL_DELTA_WPARAM(wParam) / WHEEL_DELTA, 0, Count() - 1));
        return 0;
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN: {
        if (wParam == VK_F4 || ((message == WM_SYSKEYDOWN) && (wParam == VK_DOWN || wParam == VK_UP))) {
            ShowDropDown(!dropped_);
            return 0;
        }
        // Other keys are left to the open list; CloseUp later keeps or undoes whatever selection
        // they leave.
        if (dropped_) {
            if (wParam == VK_RETURN)
                CloseUp(true);
            else if (wParam == VK_ESCAPE)
                CloseUp(false);
            else
                SendMessageW(list_, WM_KEYDOWN, wParam, lParam);
            return 0;
        }
        // DefWindowProcW needs the remaining system keys, for instance to reach the menu with F10.
        if (message == WM_SYSKEYDOWN)
            return Default(message, wParam, lParam);
        const int cur = Current();
        switch (wParam) {
        // With no selection cur is -1, so Up and Down both lead to item 0.
        case VK_UP: case VK_LEFT: SelectByKey(cur <= 0 ? 0 : cur - 1); break;
        case VK_DOWN: case VK_RIGHT: SelectByKey(cur + 1); break;
        case VK_HOME: SelectByKey(0); break;
        case VK_END: SelectByKey(Count() - 1); break;
        default: break;
        }
        return 0;
    }
    case WM_CHAR:
        if (Kind() == CBS_DROPDOWNLIST && wParam >= 32) {
            const wchar_t prefix[2] = {static_cast<wchar_t>(wParam), 0};
            // The search starts after the current item and wraps round, so repeated presses of a
            // letter step through the items that begin with it. With Red, Rose and Blue in the
            // list and Red selected, R goes to Rose and the next R back to Red.
            const int found = static_cast<int>(SendMessageW(list_, LB_FINDSTRING, static_cast<WPARAM>(Current()), reinterpret_cast<LPARAM>(prefix)));
            if (found >= 0)
                SelectByKey(found);
        }
        return 0;
    case WM_SETTEXT:
        if (edit_)
            return SendMessageW(edit_, WM_SETTEXT, wParam, lParam);
        {
            // Without an edit, the text can only be that of an item: the first exact match,
            // searched from the top because of the -1, is selected, and other text is refused.
            const int found = static_cast<int>(SendMessageW(list_, LB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), lParam));
            if (found < 0)
                return CB_ERR;
            SendMessageW(list_, LB_SETCURSEL, static_cast<WPARAM>(found), 0);
            SyncEdit();
            return TRUE;
        }
    case WM_GETTEXT:
    case WM_GETTEXTLENGTH:
        if (edit_)
            return SendMessageW(edit_, message, wParam, lParam);
        {
            const int cur = Current();
            const std::wstring text = cur >= 0 ? ItemText(cur) : std::wstring();
            if (message == WM_GETTEXTLENGTH)
                return static_cast<LRESULT>(text.size());
            auto* buffer = reinterpret_cast<LPWSTR>(lParam);
            if (!buffer || wParam == 0)
                return 0;
            // wParam counts the terminating null, so the text Apple with a buffer of 4 gives App
            // and returns 3.
            const std::size_t count = std::min<std::size_t>(text.size(), wParam - 1);
            std::copy_n(text.begin(), count, buffer);
            buffer[count] = 0;
            return static_cast<LRESULT>(count);
        }
    // The list's results can be returned as they are, because LB_ERR and LB_ERRSPACE have the same
    // values as CB_ERR and CB_ERRSPACE.
    case CB_ADDSTRING: return SendMessageW(list_, LB_ADDSTRING, wParam, lParam);
    case CB_INSERTSTRING: return SendMessageW(list_, LB_INSERTSTRING, wParam, lParam);
    case CB_DELETESTRING: {
        // Asked before the deletion, after which the index may belong to another item.
        const bool wasCurrent = static_cast<int>(wParam) == Current();
        const LRESULT r = SendMessageW(list_, LB_DELETESTRING, wParam, lParam);
        if (wasCurrent)
            SyncEdit();
        return r;
    }
    case CB_RESETCONTENT:
        SendMessageW(list_, LB_RESETCONTENT, 0, 0);
        SyncEdit();
        return CB_OKAY;
    case CB_GETCOUNT: return Count();
    case CB_GETCURSEL: return Current();
    case CB_SETCURSEL: {
        SendMessageW(list_, LB_SETCURSEL, wParam, 0);
        SyncEdit();
        const int cur = Current();
        // An index of -1 clears the selection and still returns CB_ERR, as the message is defined.
        return static_cast<int>(wParam) < 0 || cur < 0 ? CB_ERR : cur;
    }
    case CB_GETLBTEXT: return SendMessageW(list_, LB_GETTEXT, wParam, lParam);
    case CB_GETLBTEXTLEN: return SendMessageW(list_, LB_GETTEXTLEN, wParam, lParam);
    case CB_FINDSTRING: return SendMessageW(list_, LB_FINDSTRING, wParam, lParam);
    case CB_FINDSTRINGEXACT: return SendMessageW(list_, LB_FINDSTRINGEXACT, wParam, lParam);
    case CB_SELECTSTRING: {
        const LRESULT found = SendMessageW(list_, LB_FINDSTRING, wParam, lParam);
        // Without a match the selection and the field stay as they were.
        if (found >= 0) {
            SendMessageW(list_, LB_SETCURSEL, static_cast<WPARAM>(found), 0);
            SyncEdit();
        }
        return found;
    }
    case CB_GETITEMDATA: return SendMessageW(list_, LB_GETITEMDATA, wParam, lParam);
    case CB_SETITEMDATA: return SendMessageW(list_, LB_SETITEMDATA, wParam, lParam);
    case CB_GETTOPINDEX: return SendMessageW(list_, LB_GETTOPINDEX, 0, 0);
    case CB_SETTOPINDEX: return SendMessageW(list_, LB_SETTOPINDEX, wParam, 0);
    case CB_SHOWDROPDOWN:
        ShowDropDown(wParam != 0);
        return TRUE;
    case CB_GETDROPPEDSTATE:
        return dropped_ ? TRUE : FALSE;
    case CB_GETDROPPEDCONTROLRECT: {
        if (!lParam)
            return CB_ERR;
        RECT w{};
        GetWindowRect(hwnd_, &w);
        w.right = w.left + std::max<int>(w.right - w.left, droppedWidth_);
        // Adds the full height allowed for the list, not the height that ShowDropDown works out
        // from the items.
        w.bottom += dropHeight_;
        *reinterpret_cast<RECT*>(lParam) = w;
        return CB_OKAY;
    }
    case CB_SETDROPPEDWIDTH: {
        RECT w{};
        GetWindowRect(hwnd_, &w);
        // The list does not get narrower than the field: 80 asked for a combo box 120 wide gives
        // 120.
        droppedWidth_ = std::max<int>(static_cast<int>(wParam), w.right - w.left);
        return droppedWidth_;
    }
    case CB_GETDROPPEDWIDTH: {
        RECT w{};
        GetWindowRect(hwnd_, &w);
        return std::max<int>(droppedWidth_, w.right - w.left);
    }
    case CB_SETITEMHEIGHT: {
        const int height = static_cast<int>(lParam);
        if (height <= 0 || height > 255)
            return CB_ERR;
        // Index -1 means the field. Once set, fieldHeight_ no longer follows the font; a height of
        // 20 makes the window 26 high.
        if (static_cast<int>(wParam) == -1) {
            fieldHeight_ = height;
            if (Kind() != CBS_SIMPLE) {
                RECT w{};
                GetWindowRect(hwnd_, &w);
                SetWindowPos(hwnd_, nullptr, 0, 0, w.right - w.left, WindowFieldHeight(), SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
            }
            Layout();
            Redraw();
            return 0;
        }
        return SendMessageW(list_, LB_SETITEMHEIGHT, 0, MAKELPARAM(height, 0));
    }
    case CB_GETITEMHEIGHT:
        if (static_cast<int>(wParam) == -1)
            return FieldHeight();
        return SendMessageW(list_, LB_GETITEMHEIGHT, 0, 0);
    case CB_LIMITTEXT:
        if (!edit_)
            return CB_ERR;
        SendMessageW(edit_, EM_LIMITTEXT, wParam, 0);
        return TRUE;
    case CB_GETEDITSEL:
        if (!edit_)
            return CB_ERR;
        return SendMessageW(edit_, EM_GETSEL, wParam, lParam);
    case CB_SETEDITSEL:
        if (!edit_)
            return CB_ERR;
        // Both ends are signed 16-bit values, so 0xFFFF has to become -1, which EM_SETSEL takes as
        // no selection when it is the start and as the end of the text when it is the end.
        SendMessageW(edit_, EM_SETSEL, static_cast<WPARAM>(static_cast<SHORT>(LOWORD(lParam))),
            static_cast<SHORT>(HIWORD(lParam)));
        return TRUE;
    case CB_GETEXTENDEDUI:
        return FALSE;
    case CB_SETEXTENDEDUI:
        return CB_OKAY;
    default:
        return Control::Handle(message, wParam, lParam);
    }
}

void ComboBox::Paint(HDC dc)
{
    const RECT client = ClientRect();
    const bool enabled = Enabled();
    // ParentColors also sets the text colour in dc, which is read back further down, so the call
    // is needed even when its brush is not used.
    HBRUSH background = ParentColors(dc, edit_ || !enabled ? WM_CTLCOLOREDIT : WM_CTLCOLORLISTBOX);
    RECT field{0, 0, client.right, std::min<LONG>(client.bottom, WindowFieldHeight())};
    FillRect(dc, &field, enabled ? background : GetSysColorBrush(COLOR_3DFACE));
    FrameSolid(dc, field, GetSysColor(COLOR_3DSHADOW));
    // The edit and list of a simple combo box are child windows that paint themselves.
    if (Kind() == CBS_SIMPLE)
        return;
    RECT button = ButtonRect();
    DrawFrameControl(dc, &button, DFC_SCROLL,
        DFCS_SCROLLCOMBOBOX | DFCS_FLAT | (enabled ? 0 : DFCS_INACTIVE) | (dropped_ || pressed_ ? DFCS_PUSHED : 0));
    if (Kind() != CBS_DROPDOWNLIST)
        return;
    RECT item{2, 2, button.left - 1, field.bottom - 2};
    const int cur = Current();
    // The field drops its highlight while the list is open.
    const bool focused = Focused() && !dropped_;
    if (Style() & (CBS_OWNERDRAWFIXED | CBS_OWNERDRAWVARIABLE)) {
        DRAWITEMSTRUCT dis{};
        dis.CtlType = ODT_COMBOBOX;
        dis.CtlID = static_cast<UINT>(Id());
        // With no selection this becomes the UINT value of -1, the usual mark for an empty item,
        // and itemData is 0.
        dis.itemID = static_cast<UINT>(cur);
        dis.itemAction = ODA_DRAWENTIRE;
        dis.itemState = ODS_COMBOBOXEDIT_ | (focused ? ODS_SELECTED | ODS_FOCUS : 0) | (enabled ? 0 : ODS_DISABLED);
        dis.hwndItem = hwnd_;
        dis.hDC = dc;
        dis.rcItem = item;
        dis.itemData = cur >= 0 ? static_cast<ULONG_PTR>(SendMessageW(list_, LB_GETITEMDATA, static_cast<WPARAM>(cur), 0)) : 0;
        if (Parent())
            SendMessageW(Parent(), WM_DRAWITEM, dis.CtlID, reinterpret_cast<LPARAM>(&dis));
        return;
    }
    COLORREF color = enabled ? GetTextColor(dc) : GetSysColor(COLOR_GRAYTEXT);
    if (focused) {
        FillSolid(dc, item, GetSysColor(COLOR_HIGHLIGHT));
        color = GetSysColor(COLOR_HIGHLIGHTTEXT);
    }
    if (cur >= 0) {
        RECT text = item;
        text.left += 2;
        DrawTextIn(dc, ItemText(cur), text, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS, color);
    }
    // DrawFocusRect inverts pixels, so it has to come after the background and text.
    if (focused)
        DrawFocusRect(dc, &item);
}

} // namespace

void RegisterComboBox()
{
    // CS_DBLCLKS turns a quick second press into WM_LBUTTONDBLCLK, which is why Handle treats that
    // message like WM_LBUTTONDOWN. The background of -1 gives the class no brush.
    RegisterControlClass(WC_COMBOBOX, &ControlProc<ComboBox>, CS_DBLCLKS | CS_PARENTDC, IDC_ARROW, -1);
}

} // namespace vela::ui::controls
